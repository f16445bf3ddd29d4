// Backups and restores of the job store through IJobs, over the in-memory registry, with files that
// are cut short, spoilt or written to name keys outside the job trees, and with a disk that fills.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "JobsObject.h"
#include "jobstore/StagedKey.h"
#include "testsupport/TestFiles.h"
#include "jobstoretest/StoreFixture.h"

using namespace jobstoretest;
using jobstore::Root;

namespace {

constexpr HRESULT kInvalidData = static_cast<HRESULT>(0x8007000D);
constexpr HRESULT kOutsideJobTrees = static_cast<HRESULT>(0x80070FA2);
constexpr HRESULT kDiskFull = static_cast<HRESULT>(0x80070070);

Variant Bytes(std::size_t count, char fill) {
    Variant v;
    v.Raw().vt = VT_ARRAY | VT_I1;
    v.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(count));
    void* data = nullptr;
    ::SafeArrayAccessData(v.Raw().parray, &data);
    std::memset(data, fill, count);
    ::SafeArrayUnaccessData(v.Raw().parray);
    return v;
}

// A disk with room for a given number of bytes: a write takes what fits and reports it, as a full
// disk may.
DWORD g_room = 0;
BOOL WINAPI FillingDisk(HANDLE file, LPCVOID data, DWORD size, LPDWORD written, LPOVERLAPPED) {
    const DWORD fits = std::min(size, g_room);
    g_room -= fits;
    return ::WriteFile(file, data, fits, written, nullptr);
}

class Backups : public StoreFixture {
protected:
    /// Jobs 1 to 3, job n's settings filled with `fill` + n, and the common password.
    void StoreJobs(std::size_t driverBytes, const wchar_t* password, char fill = 'a') {
        for (long n = 1; n <= 3; ++n) {
            ComPtr<IJob> job;
            ASSERT_TRUE(SUCCEEDED(jobs->get_Job(n, &job)));
            Put(job.Get(), L"function id", Variant::I4(0));
            Put(job.Get(), L"title", Variant::Text((L"job " + std::to_wstring(n)).c_str()));
            Put(job.Get(), L"driver", Bytes(driverBytes, static_cast<char>(fill + n)));
            ASSERT_EQ(job->write(), S_OK);
        }
        Bstr name(L"password");
        ASSERT_EQ(jobs->put_data(name, *Variant::Text(password)), S_OK);
        ASSERT_EQ(jobs->write(), S_OK);
    }

    HRESULT Restore(const std::string& bytes) {
        testsupport::WriteFileBytes(m_file, bytes);
        Bstr path(std::wstring(m_file.begin(), m_file.end()).c_str());
        return jobs->restore(path);
    }

    std::string Backup() {
        Bstr path(std::wstring(m_file.begin(), m_file.end()).c_str());
        EXPECT_EQ(jobs->backup(path), S_OK);
        return testsupport::ReadFileBytes(m_file);
    }

    /// Job n's title and settings, or what it is missing, as a text to compare.
    std::string ShowJob(long n) {
        ComPtr<IJob> job;
        if (FAILED(jobs->get_Job(n, &job))) return "no job";
        std::string out;
        Variant title;
        Bstr titleName(L"title");
        if (job->get_data(titleName, &title) == S_OK && title.Raw().vt == VT_BSTR) {
            for (const wchar_t* c = title.Raw().bstrVal; *c; ++c) out += static_cast<char>(*c);
        }
        Variant driver;
        Bstr driverName(L"driver");
        if (job->get_data(driverName, &driver) == S_OK && driver.Raw().vt == (VT_ARRAY | VT_I1)) {
            const SAFEARRAY* array = driver.Raw().parray;
            const char* bytes = static_cast<const char*>(array->pvData);
            const std::size_t size = array->rgsabound[0].cElements;
            out += " " + std::to_string(size) + "x" + std::string(1, bytes[0]);
            if (std::count(bytes, bytes + size, bytes[0]) != static_cast<long>(size))
                out += " mixed";
        }
        return out;
    }

    std::string ShowPassword() {
        auto common = MakeJobs();
        if (common->read() != S_OK) return "unreadable";
        Bstr name(L"password");
        Variant password;
        if (common->get_data(name, &password) != S_OK || password.Raw().vt != VT_BSTR)
            return "none";
        const std::wstring text = password.Raw().bstrVal;
        return std::to_string(text.size()) + "x" + std::string(1, static_cast<char>(text[0]));
    }

    void TearDown() override {
        ::DeleteFileA(m_file.c_str());
        StoreFixture::TearDown();
    }

    const std::string m_file = testsupport::TemporaryPath("store-backup-test.reg");
};

}  // namespace

TEST_F(Backups, ACutOrSpoiltBackupIsRefusedBeforeAnythingIsWritten) {
    StoreJobs(1500, L"secret");
    const std::string whole = Backup();
    const std::size_t job2 = whole.find("Job02]");
    ASSERT_NE(job2, std::string::npos);
    const std::size_t title2 = whole.find("\"title\"", job2);
    std::string nul = whole;
    nul[title2] = '\0';  // the rest of the file would be lost behind it
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside the last line", whole.substr(0, whole.size() - 6)},
        {"cut inside a value line", whole.substr(0, title2 + 5)},
        {"cut after a line continuation", whole.substr(0, whole.find("\\\r\n", job2) + 3)},
        {"cut inside a line end", whole.substr(0, whole.find("\r\n", title2) + 1)},
        {"a NUL before a line", nul},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(jobs->AllDelete(), S_OK);
        const std::string emptied = registry.Dump(Root::CurrentUser);
        EXPECT_EQ(Restore(c.bytes), kInvalidData) << c.what;
        EXPECT_TRUE(registry.Dump(Root::CurrentUser) == emptied)
            << c.what << ": something was written";
    }
    ASSERT_EQ(Restore(whole), S_OK);
    EXPECT_TRUE(Backup() == whole) << "the whole file restores the store";
}

TEST_F(Backups, ARestoreWritesOnlyTheJobTreesOfTheCurrentUser) {
    const std::string header = "REGEDIT4\r\n\r\n";
    const std::string good =
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit\\Job01]\r\n"
        "\"title\"=\"restored\"\r\n\r\n";
    const std::string driverKey = "SOFTWARE\\Velmo Electronics Inc.\\QX410";
    const char* refused[] = {
        "[HKEY_CLASSES_ROOT\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit\\Job01]",
        "[HKEY_USERS\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit\\Job01]",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX410\\Preferences]",
        "[-HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX410]",
        "[-HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.]",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKitX\\Job01]",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\Other-JobKit.x\\Job01]",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX410\\x-JobKit]",
        "[HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run]",
    };
    for (const char* line : refused) {
        registry.SetValue(Root::CurrentUser, driverKey, "Unit", 4,
                          std::vector<std::uint8_t>{1, 0, 0, 0});
        const std::string before = registry.Dump(Root::CurrentUser);
        EXPECT_EQ(Restore(header + good + line + "\r\n\"Unit\"=dword:00000002\r\n"),
                  kOutsideJobTrees)
            << line;
        EXPECT_TRUE(registry.Dump(Root::CurrentUser) == before)
            << line << ": the user's keys changed";
        for (Root root : {Root::ClassesRoot, Root::Users, Root::LocalMachine})
            EXPECT_TRUE(registry.Dump(root).empty()) << line << ": written under another root";
    }
    // Another model's job tree, which its conversion reads, any case, and the local machine's
    // trees, which move to the current user.
    ASSERT_EQ(Restore(header + good +
                      "[HKEY_LOCAL_MACHINE\\software\\velmo electronics inc.\\QX-708-jobkit\\Job02]"
                      "\r\n\"title\"=\"older\"\r\n"),
              S_OK);
    jobstore::RegistryValue title;
    EXPECT_EQ(registry.QueryValue(Root::CurrentUser, JobPath(1), "title", title), 0u);
    EXPECT_EQ(registry.QueryValue(Root::CurrentUser,
                                  "SOFTWARE\\Velmo Electronics Inc.\\QX-708-JobKit\\Job02", "title",
                                  title),
              0u);
    EXPECT_EQ(registry.Dump(Root::LocalMachine), "");
}

// A name with a line feed would let a backup carry a key block of its own to any reader that ends
// lines there, as the registry editor does: a restore refuses it, and a title holding one is
// written as bytes.
TEST_F(Backups, NoLineFeedPlantsAKeyBlockInABackup) {
    const std::string run =
        "[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run]";
    StoreJobs(100, L"secret");
    const std::string before = registry.Dump(Root::CurrentUser);
    EXPECT_EQ(Restore("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + JobPath(2) + "\n" + run +
                      "\r\n\"evil\"=\"C:\\\\evil.exe\"\r\n\r\n"),
              kInvalidData);
    EXPECT_TRUE(registry.Dump(Root::CurrentUser) == before) << "the restore changed the store";

    ComPtr<IJob> job = GetJob(2);
    const std::wstring title =
        L"x\n[HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion"
        L"\\Run]\n\"evil\"=\"C:\\\\evil.exe\"";
    Put(job.Get(), L"title", Variant::Text(title.c_str()));
    ASSERT_EQ(job->write(), S_OK);
    const std::string file = Backup();
    for (std::size_t start = 0; start < file.size();) {
        const std::size_t end = std::min(file.find_first_of("\r\n", start), file.size());
        const std::string line = file.substr(start, end - start);
        if (!line.empty() && line[0] == '[') {
            EXPECT_EQ(line.rfind(std::string("[HKEY_CURRENT_USER\\") + kTree, 0), 0u) << line;
        }
        EXPECT_EQ(line.find("evil"), std::string::npos) << line;
        start = end + 1;
    }
    ASSERT_EQ(jobs->AllDelete(), S_OK);
    ASSERT_EQ(Restore(file), S_OK);
    EXPECT_TRUE(Text(GetJob(2).Get(), L"title") == title) << "the title did not come back whole";
}

TEST_F(Backups, ARestoredValueHoldsOnlyThePiecesOfTheFile) {
    StoreJobs(2500, L"short");
    const std::string backup = Backup();
    StoreJobs(5000, std::wstring(1500, L'x').c_str());  // longer values, more pieces
    ASSERT_EQ(Restore(backup), S_OK);
    EXPECT_TRUE(Backup() == backup) << "the restored store differs from the file";
    auto other = MakeJobs();
    ASSERT_EQ(other->read(), S_OK);
    Bstr name(L"password");
    Variant password;
    ASSERT_EQ(other->get_data(name, &password), S_OK);
    EXPECT_STREQ(password.Raw().bstrVal, L"short");
}

// A restore ended after each number of registry changes in turn leaves each job, and the common
// values, as they were before it or as the file has them: never part of each, also when the
// file's values have fewer or more pieces than the stored ones.
TEST_F(Backups, ARestoreEndedAtAnyMomentLeavesEachJobOldOrRestored) {
    const std::wstring longPassword(1500, L'p');
    const struct {
        std::size_t fileBytes;
        const wchar_t* filePassword;
        std::size_t storedBytes;
        const wchar_t* storedPassword;
    } cases[] = {
        {1500, L"short", 4500, longPassword.c_str()},  // fewer pieces in the file
        {4500, longPassword.c_str(), 1500, L"short"},  // more pieces in the file
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileBytes);
        StoreJobs(c.fileBytes, c.filePassword, 'k');
        const std::string file = Backup();
        std::string restored[4], stored[4];
        for (long n = 1; n <= 3; ++n) restored[n] = ShowJob(n);
        const std::string restoredPassword = ShowPassword();
        StoreJobs(c.storedBytes, c.storedPassword, 'a');
        for (long n = 1; n <= 3; ++n) stored[n] = ShowJob(n);
        const std::string storedPassword = ShowPassword();

        bool finished = false;
        for (int changes = 0; changes < 400 && !finished; ++changes) {
            SCOPED_TRACE(changes);
            registry.EndAfterChanges(-1);
            StoreJobs(c.storedBytes, c.storedPassword, 'a');
            registry.EndAfterChanges(changes);
            Restore(file);
            finished = registry.ChangesLeft() > 0;
            registry.EndAfterChanges(-1);
            for (long n = 1; n <= 3; ++n) {
                const std::string seen = ShowJob(n);
                EXPECT_TRUE(seen == stored[n] || seen == restored[n])
                    << "job " << n << ": " << seen;
            }
            const std::string password = ShowPassword();
            EXPECT_TRUE(password == storedPassword || password == restoredPassword) << password;
        }
        ASSERT_TRUE(finished);
        EXPECT_TRUE(Backup() == file) << "the whole restore gives the file's store";
    }
}

// A backup taken after a write that was ended midway holds the jobs as a read finds them, and
// restores them so.
TEST_F(Backups, ABackupAfterAnEndedWriteHoldsTheJobsAsTheyRead) {
    StoreJobs(4500, L"short", 'k');
    std::string before[4], after[4];
    for (long n = 1; n <= 3; ++n) before[n] = ShowJob(n);
    StoreJobs(1500, L"short", 'a');
    for (long n = 1; n <= 3; ++n) after[n] = ShowJob(n);
    bool finished = false;
    for (int changes = 0; changes < 200 && !finished; ++changes) {
        SCOPED_TRACE(changes);
        registry.EndAfterChanges(-1);
        StoreJobs(4500, L"short", 'k');
        registry.EndAfterChanges(changes);
        // Past the end nothing is written, so the calls' answers say nothing.
        for (long n = 1; n <= 3; ++n) {
            ComPtr<IJob> job;
            jobs->get_Job(n, &job);
            Put(job.Get(), L"driver", Bytes(1500, static_cast<char>('a' + n)));
            job->write();
        }
        finished = registry.ChangesLeft() > 0;
        registry.EndAfterChanges(-1);
        const std::string file = Backup();
        std::size_t keys = 0;
        for (auto at = file.find("\r\n["); at != std::string::npos; at = file.find("\r\n[", at + 1))
            ++keys;
        EXPECT_EQ(keys, 5u) << "the tree, three jobs and the common values, nothing of the write";
        ASSERT_EQ(jobs->AllDelete(), S_OK);
        ASSERT_EQ(Restore(file), S_OK);
        for (long n = 1; n <= 3; ++n) {
            const std::string seen = ShowJob(n);
            EXPECT_TRUE(seen == before[n] || seen == after[n]) << "job " << n << ": " << seen;
        }
    }
    EXPECT_TRUE(finished);
}

// Another process applies its staged write of a job while the backup lists the staged values: the
// backup still succeeds and holds the job whole, the new version.
TEST_F(Backups, ABackupDuringAnotherProcesssWriteHoldsTheJobWhole) {
    StoreJobs(4500, L"short", 'k');
    const std::string path = JobPath(2);
    const std::string staging = path + "\\~JobKit staged";
    int changes = 0;
    for (; changes < 200; ++changes) {
        registry.EndAfterChanges(-1);
        StoreJobs(4500, L"short", 'k');
        ComPtr<IJob> job;
        ASSERT_EQ(jobs->get_Job(2, &job), S_OK);
        Put(job.Get(), L"driver", Bytes(1500, 'n'));
        registry.EndAfterChanges(changes);
        job->write();
        registry.EndAfterChanges(-1);
        if (registry.KeyExists(Root::CurrentUser, staging + "\\~JobKit complete") == 0) break;
    }
    ASSERT_LT(changes, 200);
    registry.BeforeReads([&](std::string_view read, std::string_view) {
        if (read == staging) jobstore::FinishStagedWrite(registry, Root::CurrentUser, path);
    });
    const std::string file = Backup();
    registry.BeforeReads(nullptr);
    ASSERT_EQ(jobs->AllDelete(), S_OK);
    ASSERT_EQ(Restore(file), S_OK);
    EXPECT_EQ(ShowJob(2), "job 2 1500xn");
}

TEST_F(Backups, ABackupThatDoesNotFitOnTheDiskIsAnError) {
    StoreJobs(1500, L"secret");
    const std::string whole = Backup();
    g_room = 100;
    jobstore::SetBackupFileWriter(FillingDisk);
    Bstr path(std::wstring(m_file.begin(), m_file.end()).c_str());
    const HRESULT result = jobs->backup(path);
    jobstore::SetBackupFileWriter(nullptr);
    EXPECT_EQ(result, kDiskFull);
    EXPECT_EQ(testsupport::ReadFileBytes(m_file), whole.substr(0, 100))
        << "the part that fitted stays";
}

// A restore gives the common values that the file's "Jobs" key lacks their defaults, as a store
// emptied before it would, once the client reads; a restore that fails leaves the memory alone.
TEST_F(Backups, ARestoreGivesTheCommonValuesTheFileLacksTheirDefaults) {
    const auto common = [&](const wchar_t* name) {
        Bstr key(name);
        Variant value;
        EXPECT_EQ(jobs->get_data(key, &value), S_OK);
        if (value.Raw().vt == VT_BSTR) return std::wstring(value.Raw().bstrVal);
        ::VariantChangeType(&value.Raw(), &value.Raw(), 0, VT_I4);
        return std::to_wstring(value.Raw().lVal);
    };
    const auto put = [&](const wchar_t* name, Variant value) {
        Bstr key(name);
        ASSERT_EQ(jobs->put_data(key, *value), S_OK);
    };
    put(L"SMTP_ID", Variant::I4(2));
    put(L"username", Variant::Text(L"bob"));
    put(L"MailSize", Variant::I4(20));
    ASSERT_EQ(jobs->write(), S_OK);
    put(L"MailSize", Variant::I4(30));  // not written

    EXPECT_EQ(Restore("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + std::string(kTree) +
                      "\\Jobs]\r\n\"MailSize\"=bogus:1\r\n"),
              kInvalidData);
    EXPECT_EQ(common(L"MailSize"), L"30") << "a failed restore changed the memory";
    EXPECT_EQ(common(L"username"), L"bob");

    ASSERT_EQ(Restore("REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\" + std::string(kTree) +
                      "\\Jobs]\r\n\"MailSize\"=dword:00000007\r\n"),
              S_OK);
    ASSERT_EQ(jobs->read(), S_OK);
    EXPECT_EQ(common(L"MailSize"), L"7");
    EXPECT_EQ(common(L"SMTP_ID"), L"0");
    EXPECT_EQ(common(L"username"), L"");
    EXPECT_EQ(common(L"MonitorOpen"), L"1");
}
