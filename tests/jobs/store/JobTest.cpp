/*
 * Puts values into single jobs through IJob, writes them to the in-memory registry, and checks
 * either the stored names and bytes or what a job fetched anew reads back. The rewrite tests store
 * an old version of job 2, put a new one over it and end the registry after a set number of
 * changes. They then compare what is read with the two versions expected. That limit and the
 * failure and read hooks belong to the shared registry, so a test lifts them before it sets up or
 * inspects the next state. The last two tests need no store at all.
 */
#include <cstring>

#include "JobObject.h"
#include "JobStore.h"
#include "jobstore/StagedKey.h"
#include "jobstoretest/StoreFixture.h"

using namespace jobstoretest;
using jobstore::Root;

namespace {

// Kept in sorted order, because the lists are compared element by element with what StoredNames
// returns. The single "driver0" fits the few driver bytes that the function table test puts.
const std::vector<std::string> kCommon = {"driver0", "function id", "function id name", "title"};

// Sorts after appending, so calls can be nested and the additions given in any order. The sort
// goes by byte value, which puts "Flags" before "app path".
std::vector<std::string> With(std::vector<std::string> names,
                              std::initializer_list<const char*> more) {
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

// Stored for functions 0, 1, 3, 4 and 65537 in the tests below, but not for 2 or 6. "password0" is
// there even when no password was put, so an empty password still takes one piece.
const std::initializer_list<const char*> kSaveValues = {
    "pdf_CompRate",       "pdf_AddOCR",     "pdf_OCRLangID", "pdf_MultiPage",  "pdf_UserPassword0",
    "pdf_OwnerPassword0", "pdf_CryptLevel", "pdf_Flag",      "tiff_MultiPage", "tiff_Comp",
    "jpeg_Comp",          "save_path",      "filename",      "overwrite",      "save",
    "mypicture",          "filetype",       "username",      "password0"};

// For tests that look only at the names stored, since the contents are not set here. The type in
// vt has to agree with the element type of the array.
Variant Bytes(std::size_t count) {
    Variant v;
    v.Raw().vt = VT_ARRAY | VT_I1;
    v.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(count));
    return v;
}

// One version of a job as the rewrite tests store it: distinct fill bytes and texts, so that a
// job made of parts of two versions reads as neither.
struct JobVersion {
    // Function 2 is the one that Store, Read and Expected treat as having no password.
    long function;
    const wchar_t* title;
    // The sizes used decide the number of stored pieces: 2500 bytes give driver0 to driver2, and
    // 4500 give driver0 to driver4.
    std::size_t driverBytes;
    char fill;
    std::size_t passwordLength;  ///< of `fill`; the print function has no password
};

// The defaults match no JobVersion, as no version has function -1, so a job that could not be
// fetched fails the comparison. Equality covers every driver byte, so one byte from the other
// version is enough to fail.
struct SeenJob {
    long function = -1;
    std::wstring title;
    std::string driver;
    std::wstring password;
    bool operator==(const SeenJob&) const = default;
};

// What Read must return for a version stored whole. For {0, "new", 1500, 'n', 5} that is 1500
// bytes of 'n' and the password "nnnnn". For function 2 the password is empty, as Read does not
// ask for it.
SeenJob Expected(const JobVersion& version) {
    return {version.function, version.title, std::string(version.driverBytes, version.fill),
            version.function == 2 ? L"" : std::wstring(version.passwordLength, version.fill)};
}

// Text for failure messages only. The first and last driver byte differ when a value begins in one
// version and ends in the other, as in "from 'n' to 'o'". The narrowing cast is enough for the
// plain ASCII titles used here.
std::string ShowJob(const SeenJob& job) {
    std::string out = std::to_string(job.function) + " ";
    for (wchar_t c : job.title) out += static_cast<char>(c);
    out += " driver " + std::to_string(job.driver.size()) + " bytes";
    if (!job.driver.empty())
        out += " from '" + job.driver.substr(0, 1) + "' to '" +
               job.driver.substr(job.driver.size() - 1) + "'";
    out += " password " + std::to_string(job.password.size());
    return out;
}

Variant Bytes(std::size_t count, char fill) {
    Variant v = Bytes(count);
    void* data = nullptr;
    ::SafeArrayAccessData(v.Raw().parray, &data);
    std::memset(data, fill, count);
    ::SafeArrayUnaccessData(v.Raw().parray);
    return v;
}

class JobValues : public StoreFixture {
protected:
    // Changes the job in memory only; the caller decides when to write and how many registry
    // changes that may make. The function id goes first because a rewrite can turn function 2 into
    // 0, and the password that follows belongs to the new function.
    void Store(IJob* job, const JobVersion& version) {
        Put(job, L"function id", Variant::I4(version.function));
        Put(job, L"title", Variant::Text(version.title));
        Put(job, L"driver", Bytes(version.driverBytes, version.fill));
        if (version.function != 2) {
            Put(job, L"password",
                Variant::Text(std::wstring(version.passwordLength, version.fill).c_str()));
        }
    }

    // Fetches the job anew instead of asking the object that wrote it, so the result shows what
    // the registry holds.
    SeenJob Read(long number) {
        SeenJob seen;
        auto job = GetJob(number);  // a stored job: S_OK, not the code of an absent one
        if (!job) return seen;
        seen.function = Number(job.Get(), L"function id");
        seen.title = Text(job.Get(), L"title");
        Bstr name(L"driver");
        Variant driver;
        EXPECT_EQ(job->get_data(name, &driver), S_OK);
        // With any other type the driver text stays empty, which no expected version matches.
        if (driver.Raw().vt == (VT_ARRAY | VT_I1)) {
            void* data = nullptr;
            ::SafeArrayAccessData(driver.Raw().parray, &data);
            // One element of VT_I1 is one byte, so the element count of the first dimension is
            // also the length.
            seen.driver.assign(static_cast<const char*>(data),
                               driver.Raw().parray->rgsabound[0].cElements);
            ::SafeArrayUnaccessData(driver.Raw().parray);
        }
        if (seen.function != 2) seen.password = Text(job.Get(), L"password");
        return seen;
    }
};

}  // namespace

TEST_F(JobValues, AnAbsentJobReadsAsADefaultScanToPcJobAndWritesWhole) {
    // The absent code still comes with a usable object, filled with defaults.
    auto job = GetJob(3, jobstore::kJobKeyAbsent);
    ASSERT_TRUE(job);
    Bstr name(L"function id");
    Variant fid;
    ASSERT_EQ(job->get_data(name, &fid), S_OK);
    // Put takes the id as VT_I4, but reading it gives VT_I2 here.
    EXPECT_EQ(fid.Raw().vt, VT_I2);
    EXPECT_EQ(fid.Raw().iVal, 0);
    // The HRESULT form of ERROR_FILE_NOT_FOUND. The failed read does not stop the job from being
    // written whole afterwards.
    EXPECT_EQ(job->read(), static_cast<HRESULT>(0x80070002));
    Put(job.Get(), L"driver", Bytes(2500));
    ASSERT_EQ(job->write(), S_OK);
    EXPECT_EQ(StoredNames(3),
              With({"driver0", "driver1", "driver2", "function id", "function id name", "title"},
                   kSaveValues));
    EXPECT_EQ(Text(job.Get(), L"function id name"), L"ScanToPC");
}

TEST_F(JobValues, AKeyHoldsExactlyTheValuesOfItsFunction) {
    const struct {
        long functionId;
        // The exact list: a name too many fails the test as much as a missing one.
        std::vector<std::string> stored;
        long shown;
    } cases[] = {
        {6, kCommon, 6},
        {2,
         With(kCommon, {"devmode0", "devname0", "printername", "Flags", "nFromPage", "nToPage",
                        "nMinPage", "nMaxPage", "nCopies", "printsize"}),
         2},
        {1, With(With(kCommon, {"send", "from", "subject", "text0"}), kSaveValues), 1},
        {65537, With(With(kCommon, {"send", "from", "subject", "text0"}), kSaveValues), 1},
        {3, With(With(kCommon, {"app path"}), kSaveValues), 3},
        {4, With(kCommon, kSaveValues), 4},
    };
    // 65537 is 0x10001, with 1 in its low 16 bits: it stores the same names as function 1, yet
    // reads back as 65537 and is not cut to 1.
    for (const auto& c : cases) {
        // Without the delete, names of the previous function could stay in the key and hide a
        // wrong list. It also has to succeed in the first round, when there is no job yet.
        ASSERT_EQ(jobs->DeleteJobFromRegistry(1), S_OK);
        auto job = GetJob(1, jobstore::kJobKeyAbsent);
        Put(job.Get(), L"title", Variant::Text(L"kept"));
        Put(job.Get(), L"driver", Bytes(10));
        // Put after the title and the driver on purpose: a change of function must keep the common
        // values already in memory.
        Put(job.Get(), L"function id", Variant::I4(c.functionId));
        EXPECT_EQ(Text(job.Get(), L"title"), L"kept");
        // devmode and devname are empty, so they store no pieces: give them bytes for the listing.
        if (c.functionId == 2) {
            Put(job.Get(), L"devmode", Bytes(1));
            Put(job.Get(), L"devname", Bytes(1));
        }
        if (c.functionId == 1 || c.functionId == 65537)
            Put(job.Get(), L"text", Variant::Text(L"body"));
        ASSERT_EQ(job->write(), S_OK);
        EXPECT_EQ(StoredNames(1), c.stored) << c.functionId;
        auto again = GetJob(1);
        EXPECT_EQ(Number(again.Get(), L"function id"), c.shown) << c.functionId;
        EXPECT_EQ(Text(again.Get(), L"title"), L"kept");
    }
}

TEST_F(JobValues, RefusesAFunctionIdThatIsNotANumber) {
    auto job = GetJob(1, jobstore::kJobKeyAbsent);
    Put(job.Get(), L"function id", Variant::I4(2));
    // The text "1" is not converted to a number, and the refused put leaves function 2 in place,
    // as the name checked next shows.
    Put(job.Get(), L"function id", Variant::Text(L"1"), E_INVALIDARG);
    EXPECT_EQ(Text(job.Get(), L"function id name"), L"ScanToPrint");
}

TEST_F(JobValues, AnUnknownNameChangesNothing) {
    auto job = GetJob(2, jobstore::kJobKeyAbsent);
    Bstr name(L"no such value");
    Variant got;
    EXPECT_EQ(job->get_data(name, &got), jobstore::kUnknownValueName);
    EXPECT_EQ(job->put_data(name, *Variant::I4(1)), jobstore::kUnknownValueName);
    EXPECT_EQ(job->write(), S_OK);
    // The job was absent at first, so this read can succeed only because the write before it
    // created the key.
    EXPECT_EQ(job->read(), S_OK);
}

TEST_F(JobValues, DriverSettingsGoOnlyIntoAnEmptyVariant) {
    auto job = GetJob(2, jobstore::kJobKeyAbsent);
    Bstr name(L"driver");
    // The caller must pass an empty variant; one that already holds a number is refused, not
    // overwritten.
    Variant busy = Variant::I4(3);
    EXPECT_EQ(job->get_data(name, &busy), E_INVALIDARG);
}

TEST_F(JobValues, PasswordsAreStoredInvertedAndReadBackPlain) {
    auto job = GetJob(1, jobstore::kJobKeyAbsent);
    Put(job.Get(), L"password", Variant::Text(L"abc"));
    ASSERT_EQ(job->write(), S_OK);
    jobstore::RegistryValue stored;
    ASSERT_EQ(registry.QueryValue(Root::CurrentUser, JobPath(1), "password0", stored), 0u);
    // Each character byte is complemented, 'a' 0x61 to 0x9E, 'b' 0x62 to 0x9D and 'c' 0x63 to
    // 0x9C, while the closing zero is stored as it is.
    EXPECT_EQ(stored.data, (std::vector<std::uint8_t>{0x9E, 0x9D, 0x9C, 0}));
    EXPECT_EQ(Text(GetJob(1).Get(), L"password"), L"abc");
}

TEST_F(JobValues, NothingReachesTheRegistryBeforeWrite) {
    auto job = GetJob(4, jobstore::kJobKeyAbsent);
    Put(job.Get(), L"title", Variant::Text(L"pending"));
    Bstr mail(L"MailSize");
    jobs->put_data(mail, *Variant::I4(9));
    // The dump of a registry with nothing but its root. It covers both the job's title and the
    // common value put through the jobs object.
    EXPECT_EQ(registry.Dump(Root::CurrentUser), "[]\n");
}

TEST_F(JobValues, AFailedWriteLeavesTheStoredJob) {
    auto job = GetJob(5, jobstore::kJobKeyAbsent);
    Put(job.Get(), L"title", Variant::Text(L"original"));
    ASSERT_EQ(job->write(), S_OK);
    const std::string before = registry.Dump(Root::CurrentUser);
    Put(job.Get(), L"title", Variant::Text(L"changed"));
    bool failed = false;  // the first try only: the old values then go back in
    // A status other than 0 makes the write of that value fail. Failing each write of save_path
    // would also block putting the old value back, so the flag lets the second one through.
    registry.FailWrites([&failed](std::string_view, std::string_view name) -> jobstore::Status {
        if (name != "save_path" || failed) return 0;
        failed = true;
        return 5;
    });
    // Status 5 comes back to the caller as the HRESULT for access denied.
    EXPECT_EQ(job->write(), static_cast<HRESULT>(0x80070005));
    registry.FailWrites({});
    // Comparing the whole dump also shows that no staged key or new value is left behind.
    EXPECT_EQ(registry.Dump(Root::CurrentUser), before);
}

// The process that rewrites a job is ended after each number of registry changes in turn: the job
// then reads back whole as the old one or the new one, never as none or as a mixture, also when a
// value kept in pieces becomes shorter or longer.
TEST_F(JobValues, ARewrittenJobSurvivesAnEndAtAnyMomentOfItsWrite) {
    const struct {
        JobVersion old, now;
    } cases[] = {
        {{2, L"old", 2500, 'o', 0}, {0, L"new", 1500, 'n', 5}},     // another function
        {{0, L"old", 4500, 'o', 1500}, {0, L"new", 1500, 'n', 5}},  // shorter pieces
        {{0, L"old", 1500, 'o', 5}, {0, L"new", 4500, 'n', 1500}},  // longer pieces
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(ShowJob(Expected(c.now)));
        bool finished = false;
        // Each round allows one change more. If a write needs 60 changes, round 60 leaves 0 and
        // does not count as finished; round 61 leaves 1 and ends the loop. The bound of 400 only
        // stops a write that would not end.
        for (int changes = 0; changes < 400 && !finished; ++changes) {
            SCOPED_TRACE(changes);
            // Lifts the limit of the round before, or the delete and the old job's write would be
            // cut short too.
            registry.EndAfterChanges(-1);
            ASSERT_EQ(jobs->DeleteJobFromRegistry(2), S_OK);
            auto old = GetJob(2, jobstore::kJobKeyAbsent);
            Store(old.Get(), c.old);
            ASSERT_EQ(old->write(), S_OK);

            auto job = GetJob(2);
            Store(job.Get(), c.now);
            registry.EndAfterChanges(changes);
            // The result is not checked, as an ended write may report anything; what counts is
            // what is read afterwards.
            job->write();
            finished = registry.ChangesLeft() > 0;
            registry.EndAfterChanges(-1);

            const SeenJob seen = Read(2);
            EXPECT_TRUE(seen == Expected(c.old) || seen == Expected(c.now)) << ShowJob(seen);
            // The short query for title and function must pick the same version as the full read,
            // also while a staged copy exists.
            Bstr title;
            FUNCTION_ID function = NONE;
            ASSERT_EQ(jobs->GetTitleAndFunctionID(2, &title, &function), S_OK);
            EXPECT_EQ(title.Text(), seen.title);
            EXPECT_EQ(function, seen.function);
        }
        ASSERT_TRUE(finished);
        // The whole write leaves exactly the new job, in its usual layout.
        EXPECT_TRUE(Read(2) == Expected(c.now));
        // The staged copy lives in a subkey of the job, so an empty list shows that it was
        // removed.
        std::vector<std::string> subkeys;
        ASSERT_EQ(registry.EnumSubkeys(Root::CurrentUser, JobPath(2), subkeys), 0u);
        EXPECT_TRUE(subkeys.empty());
    }
    // Looks at the job left by the last case, with 4500 driver bytes and 1500 password characters.
    // The prefix test leaves out names such as "pdf_UserPassword0", which do not begin with
    // "password".
    std::vector<std::string> pieces;
    for (const auto& name : StoredNames(2)) {
        if (name.rfind("driver", 0) == 0 || name.rfind("password", 0) == 0) pieces.push_back(name);
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"driver0", "driver1", "driver2", "driver3",
                                                "driver4", "password0", "password1"}));
}

// A write ended while its new values were being put in place leaves them staged; a delete of that
// job, ended after each number of changes in turn, then leaves the new job or none, never the
// mixture that the job key holds meanwhile.
TEST_F(JobValues, ADeleteEndedAtAnyMomentAfterAnEndedWriteLeavesTheNewJobOrNone) {
    const JobVersion old{0, L"old", 4500, 'o', 1500}, now{0, L"new", 1500, 'n', 5};
    // The key whose presence says that the staged copy is complete. KeyExists answers with a
    // status, so 0 means that it exists.
    const std::string mark = JobPath(2) + "\\~JobKit staged\\~JobKit complete";
    int staged = 0;
    bool finished = false;
    for (int changes = 0; changes < 400 && !finished; ++changes) {
        registry.EndAfterChanges(-1);
        ASSERT_EQ(jobs->DeleteJobFromRegistry(2), S_OK);
        auto first = GetJob(2, jobstore::kJobKeyAbsent);
        Store(first.Get(), old);
        ASSERT_EQ(first->write(), S_OK);
        auto job = GetJob(2);
        Store(job.Get(), now);
        registry.EndAfterChanges(changes);
        job->write();
        finished = registry.ChangesLeft() > 0;
        registry.EndAfterChanges(-1);
        // Without the mark the write ended before its copy was complete or after the copy was
        // removed, which the rewrite test covers.
        if (registry.KeyExists(Root::CurrentUser, mark) != 0) continue;
        ++staged;
        // Once marked, the staged values are what a read gives, whatever mixture the job key
        // itself holds.
        ASSERT_TRUE(Read(2) == Expected(now));
        // Taken after a read, while the state rebuilt below is dumped without one, so the
        // comparison would also notice a read that changed the registry.
        const std::string ended = registry.Dump(Root::CurrentUser);
        for (int deleting = 0; deleting < 4; ++deleting) {
            SCOPED_TRACE(std::to_string(changes) + " changes of the write, " +
                         std::to_string(deleting) + " of the delete");
            registry.EndAfterChanges(deleting);
            jobs->DeleteJobFromRegistry(2);
            registry.EndAfterChanges(-1);
            ComPtr<IJob> left;
            // No job at all is a valid outcome; otherwise the new version must be there whole.
            if (jobs->get_Job(2, &left) != jobstore::kJobKeyAbsent) {
                const SeenJob seen = Read(2);
                EXPECT_TRUE(seen == Expected(now)) << ShowJob(seen);
            }
            ASSERT_EQ(jobs->DeleteJobFromRegistry(2), S_OK);
            // the same ended write again, for the next end of the delete
            registry.EndAfterChanges(-1);
            auto again = GetJob(2, jobstore::kJobKeyAbsent);
            Store(again.Get(), old);
            ASSERT_EQ(again->write(), S_OK);
            auto rewrite = GetJob(2);
            Store(rewrite.Get(), now);
            registry.EndAfterChanges(changes);
            rewrite->write();
            registry.EndAfterChanges(-1);
            // The next end of the delete must begin from exactly the same state, or its result
            // would say nothing about this end of the write.
            ASSERT_EQ(registry.Dump(Root::CurrentUser), ended);
        }
    }
    // Keeps the test from passing without having tried a single delete on a marked copy.
    EXPECT_GT(staged, 0);
}

// Another process finishes a write of the job while it is being read: it removes the staged copy
// that the read took the values from, or begins copying the staged values over the job's own. The
// read then gives the old job or the new one, whole, never the rest of its values as defaults or
// from the other version.
TEST_F(JobValues, AReadDuringAnotherProcesssWriteGivesTheOldOrTheNewJobWhole) {
    // The two functions store different values, so a mixture could show in the set of values as
    // well as in their contents.
    const JobVersion old{0, L"old", 4500, 'o', 1500}, now{3, L"new", 1500, 'n', 5};
    const std::string mark = JobPath(2) + "\\~JobKit staged\\~JobKit complete";
    // The number of changes after which the new write has just marked its staged copy.
    const auto writeEndedAfter = [&](int changes) {
        registry.EndAfterChanges(-1);
        EXPECT_EQ(jobs->DeleteJobFromRegistry(2), S_OK);
        auto first = GetJob(2, jobstore::kJobKeyAbsent);
        Store(first.Get(), old);
        EXPECT_EQ(first->write(), S_OK);
        auto job = GetJob(2);
        Store(job.Get(), now);
        registry.EndAfterChanges(changes);
        job->write();
        registry.EndAfterChanges(-1);
    };
    // Finds the smallest number of changes after which the mark exists; one fewer leaves the
    // staged copy just short of its mark.
    int marked = 0;
    for (; marked < 400; ++marked) {
        writeEndedAfter(marked);
        if (registry.KeyExists(Root::CurrentUser, mark) == 0) break;
    }
    ASSERT_LT(marked, 400);
    const struct {
        const char* other;  // what the other process does
        int changes;        // where the write ended before the read
        std::function<void()> act;
    } cases[] = {
        {"applies the marked copy", marked,
         [&] { jobstore::FinishStagedWrite(registry, Root::CurrentUser, JobPath(2)); }},
        {"marks its copy and copies three values", marked - 1,
         [&] {
             // Created before the limit is set, so the three changes allowed all go to
             // FinishStagedWrite, which is then cut off while the staged copy is being applied.
             registry.CreateKey(Root::CurrentUser, mark);
             registry.EndAfterChanges(3);
             jobstore::FinishStagedWrite(registry, Root::CurrentUser, JobPath(2));
             registry.EndAfterChanges(-1);
         }},
    };
    for (const auto& c : cases) {
        // Moves the other process's step to each of the first 39 registry reads in turn. If the
        // job needs fewer reads, the step does not happen and the old or new job is still the
        // right answer.
        for (int reads = 1; reads < 40; ++reads) {
            SCOPED_TRACE(std::string(c.other) + " after " + std::to_string(reads) + " reads");
            writeEndedAfter(c.changes);
            int count = 0;
            registry.BeforeReads([&](std::string_view, std::string_view) {
                // Testing for equality runs the step once, even if registry reads made by the step
                // itself come back through this hook.
                if (++count == reads) c.act();
            });
            const SeenJob seen = Read(2);
            // The hook refers to locals of this round, so it must be gone before they are.
            registry.BeforeReads(nullptr);
            EXPECT_TRUE(seen == Expected(old) || seen == Expected(now)) << ShowJob(seen);
        }
    }
}

TEST_F(JobValues, AJobOutlivesItsJobsObject) {
    auto job = GetJob(6, jobstore::kJobKeyAbsent);
    // Drops the test's reference to the jobs object; the job must keep what it needs for its write
    // by itself.
    jobs.Reset();
    Put(job.Get(), L"title", Variant::Text(L"alone"));
    EXPECT_EQ(job->write(), S_OK);
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, JobPath(6)), 0u);
}

TEST(UnattachedJob, AnswersOnlyItsHelpTexts) {
    ComPtr<IJob> job;
    // Created directly instead of through get_Job, so it has no store and no number, and the calls
    // that need them answer E_UNEXPECTED.
    ASSERT_EQ(qx::com::CreateObject<jobstore::CJob>(nullptr, IID_IJob, &job), S_OK);
    EXPECT_EQ(job->read(), E_UNEXPECTED);
    EXPECT_EQ(job->write(), E_UNEXPECTED);
    long number = 0;
    EXPECT_EQ(job->get_JobNo(&number), E_UNEXPECTED);
    Bstr help;
    ASSERT_EQ(job->HelpOfSMTPIDEnum(NOMAL, &help), S_OK);
    const char kSmtpHelp[] =
        "\x53\x4D\x54\x50\x82\xCC\x8E\xED\x97\xDE\x82\xF0\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\x81\x42";
    // The expected bytes go through the ANSI code page of the running system, so the test does not
    // depend on one certain code page. The length -1 converts the closing zero as well.
    wchar_t expected[64] = {};
    ::MultiByteToWideChar(CP_ACP, 0, kSmtpHelp, -1, expected, 64);
    EXPECT_EQ(help.Text(), expected);
    EXPECT_EQ(job->HelpOfPrintSizeIDEnum(ACTUALSIZE, nullptr), E_POINTER);
}

// For Chinese the sublanguage decides: Singapore gives 8, Traditional and Hong Kong give 9. A
// failure prints the language id as a number, for example 1031 for German, which is 0x0407.
TEST(OcrLanguage, FollowsTheUserLanguage) {
    const struct {
        LANGID language;
        int ocr;
    } cases[] = {{MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 2},
                 {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_TRADITIONAL), 9},
                 {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), 9},
                 {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), 8},
                 {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), 5},
                 {MAKELANGID(LANG_SPANISH, SUBLANG_SPANISH_MODERN), 3},
                 {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH), 4},
                 {MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), 6},
                 {MAKELANGID(LANG_DUTCH, SUBLANG_DUTCH), 7},
                 {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), 1}};
    for (const auto& c : cases)
        EXPECT_EQ(jobstore::OcrLanguageFromLanguageId(c.language), c.ocr) << c.language;
}
