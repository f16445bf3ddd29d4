// The administrator's restore of the whole store, over the job store's own code and an in-memory
// registry that can end the restore after any number of changes.
#include <windows.h>

#include <cstring>
#include <string>

#include "StoreRestore.h"
#include "jobstoretest/StoreFixture.h"
#include "testsupport/TestFiles.h"

using namespace jobstoretest;

namespace {

struct StoredJob {
    long number;
    const wchar_t* title;
    std::size_t driverBytes;
};

class AdminRestore : public StoreFixture {
protected:
    /// The store holds exactly these jobs and the attachment size.
    void Hold(std::initializer_list<StoredJob> stored, long mailSize) {
        ASSERT_EQ(jobs->AllDelete(), S_OK);
        for (const StoredJob& s : stored) {
            ComPtr<IJob> job;
            ASSERT_TRUE(SUCCEEDED(jobs->get_Job(s.number, &job)));
            Put(job.Get(), L"function id", Variant::I4(0));
            Put(job.Get(), L"title", Variant::Text(s.title));
            if (s.driverBytes) Put(job.Get(), L"driver", Bytes(s.driverBytes, s.title[0]));
            ASSERT_EQ(job->write(), S_OK);
        }
        Bstr name(L"MailSize");
        ASSERT_EQ(jobs->put_data(name, *Variant::I4(mailSize)), S_OK);
        ASSERT_EQ(jobs->write(), S_OK);
    }

    static Variant Bytes(std::size_t count, wchar_t fill) {
        Variant v;
        v.Raw().vt = VT_ARRAY | VT_I1;
        v.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(count));
        std::memset(v.Raw().parray->pvData, static_cast<char>(fill), count);
        return v;
    }

    /// Job n as a fresh reader finds it: "absent", or its title and driver settings.
    std::string Show(long n) {
        auto reader = MakeJobs();
        ComPtr<IJob> job;
        if (reader->get_Job(n, &job) != S_OK) return "absent";
        std::string out;
        for (wchar_t c : Text(job.Get(), L"title")) out += static_cast<char>(c);
        Bstr name(L"driver");
        Variant driver;
        if (job->get_data(name, &driver) == S_OK && driver.Raw().vt == (VT_ARRAY | VT_I1)) {
            const SAFEARRAY* array = driver.Raw().parray;
            const char* bytes = static_cast<const char*>(array->pvData);
            out += " driver " + std::to_string(array->rgsabound[0].cElements) + "x" + bytes[0];
        }
        return out;
    }

    long MailSize() {
        auto reader = MakeJobs();
        reader->read();
        Bstr name(L"MailSize");
        Variant size;
        EXPECT_EQ(reader->get_data(name, &size), S_OK);
        return size.Raw().lVal;
    }

    std::string Backup() {
        Bstr path(std::wstring(m_backup.begin(), m_backup.end()).c_str());
        EXPECT_EQ(jobs->backup(path), S_OK);
        return testsupport::ReadFileBytes(m_backup);
    }

    void TearDown() override {
        ::DeleteFileA(m_file.c_str());
        ::DeleteFileA(m_backup.c_str());
        StoreFixture::TearDown();
    }

    const std::string m_file = testsupport::TemporaryPath("admin-restore-file.reg");
    const std::string m_backup = testsupport::TemporaryPath("admin-restore-backup.reg");
};

}  // namespace

// The restore is ended after each number of registry changes in turn. A job of both the store and
// the file is then the store's or the file's, never gone; a job of one of them only is that one's
// or absent; the common values are the store's or the file's.
TEST_F(AdminRestore, EndedAtAnyMomentLeavesEachJobAsStoredOrAsInTheFile) {
    const auto inFile = {StoredJob{1, L"file one", 0}, StoredJob{2, L"file two", 1500},
                         StoredJob{4, L"file four", 1000}};
    const auto inStore = {StoredJob{1, L"store one", 2500}, StoredJob{2, L"store two", 4500},
                          StoredJob{3, L"store three", 10}};
    Hold(inFile, 7);
    const std::string file = Backup();
    testsupport::WriteFileBytes(m_file, file);
    std::string fromFile[5], stored[5];
    for (long n = 1; n <= 4; ++n) fromFile[n] = Show(n);
    Hold(inStore, 3);
    for (long n = 1; n <= 4; ++n) stored[n] = Show(n);

    bool finished = false;
    for (int changes = 0; changes < 600 && !finished; ++changes) {
        SCOPED_TRACE(changes);
        registry.EndAfterChanges(-1);
        Hold(inStore, 3);
        registry.EndAfterChanges(changes);
        try {
            enrollui::RestoreJobStore(*jobs.Get(), m_file);
        } catch (...) {  // past the end the calls' answers say nothing
        }
        finished = registry.ChangesLeft() > 0;
        registry.EndAfterChanges(-1);
        for (long n = 1; n <= 4; ++n) {
            const std::string seen = Show(n);
            const bool old = seen == stored[n] || (seen == "absent" && n == 4);
            const bool restored = seen == fromFile[n] || (seen == "absent" && n == 3);
            EXPECT_TRUE(old || restored) << "job " << n << ": " << seen;
        }
        const long mailSize = MailSize();
        EXPECT_TRUE(mailSize == 3 || mailSize == 7) << mailSize;
    }
    ASSERT_TRUE(finished);
    EXPECT_TRUE(Backup() == file) << "the whole restore gives exactly the file's store";
}

// A file that names a job without the line of its tree: the tree stays for the job, the store's
// other keys go.
TEST_F(AdminRestore, AFileWithoutItsTreeLineKeepsTheTreeOfItsJobs) {
    Hold({StoredJob{1, L"store one", 2500}, StoredJob{2, L"store two", 10}}, 3);
    testsupport::WriteFileBytes(
        m_file,
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit"
        "\\Job01]\r\n\"function id\"=dword:00000000\r\n\"title\"=\"only\"\r\n");
    enrollui::RestoreJobStore(*jobs.Get(), m_file);
    EXPECT_EQ(Show(1), "only");
    EXPECT_EQ(Show(2), "absent");
    EXPECT_EQ(MailSize(), 5) << "the common values are gone with their key";
}
