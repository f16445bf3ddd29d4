#include "JobObject.h"
#include "JobStore.h"
#include "jobstoretest/StoreFixture.h"

using namespace jobstoretest;
using jobstore::Root;

namespace {

const std::vector<std::string> kCommon = {"driver0", "function id", "function id name", "title"};

std::vector<std::string> With(std::vector<std::string> names,
                              std::initializer_list<const char*> more) {
    names.insert(names.end(), more.begin(), more.end());
    std::sort(names.begin(), names.end());
    return names;
}

const std::initializer_list<const char*> kSaveValues = {
    "pdf_CompRate",       "pdf_AddOCR",     "pdf_OCRLangID", "pdf_MultiPage",  "pdf_UserPassword0",
    "pdf_OwnerPassword0", "pdf_CryptLevel", "pdf_Flag",      "tiff_MultiPage", "tiff_Comp",
    "jpeg_Comp",          "save_path",      "filename",      "overwrite",      "save",
    "mypicture",          "filetype",       "username",      "password0"};

Variant Bytes(std::size_t count) {
    Variant v;
    v.Raw().vt = VT_ARRAY | VT_I1;
    v.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(count));
    return v;
}

}  // namespace

using JobValues = StoreFixture;

TEST_F(JobValues, AnAbsentJobReadsAsADefaultScanToPcJobAndWritesWhole) {
    auto job = GetJob(3, jobstore::kJobKeyAbsent);
    ASSERT_TRUE(job);
    Bstr name(L"function id");
    Variant fid;
    ASSERT_EQ(job->get_data(name, &fid), S_OK);
    EXPECT_EQ(fid.Raw().vt, VT_I2);
    EXPECT_EQ(fid.Raw().iVal, 0);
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
    for (const auto& c : cases) {
        ASSERT_EQ(jobs->DeleteJobFromRegistry(1), S_OK);
        auto job = GetJob(1, jobstore::kJobKeyAbsent);
        Put(job.Get(), L"title", Variant::Text(L"kept"));
        Put(job.Get(), L"driver", Bytes(10));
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
    EXPECT_EQ(job->read(), S_OK);
}

TEST_F(JobValues, DriverSettingsGoOnlyIntoAnEmptyVariant) {
    auto job = GetJob(2, jobstore::kJobKeyAbsent);
    Bstr name(L"driver");
    Variant busy = Variant::I4(3);
    EXPECT_EQ(job->get_data(name, &busy), E_INVALIDARG);
}

TEST_F(JobValues, PasswordsAreStoredInvertedAndReadBackPlain) {
    auto job = GetJob(1, jobstore::kJobKeyAbsent);
    Put(job.Get(), L"password", Variant::Text(L"abc"));
    ASSERT_EQ(job->write(), S_OK);
    jobstore::RegistryValue stored;
    ASSERT_EQ(registry.QueryValue(Root::CurrentUser, JobPath(1), "password0", stored), 0u);
    EXPECT_EQ(stored.data, (std::vector<std::uint8_t>{0x9E, 0x9D, 0x9C, 0}));
    EXPECT_EQ(Text(GetJob(1).Get(), L"password"), L"abc");
}

TEST_F(JobValues, NothingReachesTheRegistryBeforeWrite) {
    auto job = GetJob(4, jobstore::kJobKeyAbsent);
    Put(job.Get(), L"title", Variant::Text(L"pending"));
    Bstr mail(L"MailSize");
    jobs->put_data(mail, *Variant::I4(9));
    EXPECT_EQ(registry.Dump(Root::CurrentUser), "[]\n");
}

TEST_F(JobValues, AFailedWriteLeavesTheStoredJob) {
    auto job = GetJob(5, jobstore::kJobKeyAbsent);
    Put(job.Get(), L"title", Variant::Text(L"original"));
    ASSERT_EQ(job->write(), S_OK);
    const std::string before = registry.Dump(Root::CurrentUser);
    Put(job.Get(), L"title", Variant::Text(L"changed"));
    bool failed = false;  // the first try only: the old values then go back in
    registry.FailWrites([&failed](std::string_view, std::string_view name) -> jobstore::Status {
        if (name != "save_path" || failed) return 0;
        failed = true;
        return 5;
    });
    EXPECT_EQ(job->write(), static_cast<HRESULT>(0x80070005));
    registry.FailWrites({});
    EXPECT_EQ(registry.Dump(Root::CurrentUser), before);
}

// The process that rewrites a job is ended after each number of registry changes in turn: the key
// then holds the old job or the new one, never none.
TEST_F(JobValues, ARewrittenJobSurvivesAnEndAtAnyMomentOfItsWrite) {
    bool finished = false;
    for (int changes = 0; changes < 200 && !finished; ++changes) {
        SCOPED_TRACE(changes);
        registry.EndAfterChanges(-1);
        ASSERT_EQ(jobs->DeleteJobFromRegistry(2), S_OK);
        auto old = GetJob(2, jobstore::kJobKeyAbsent);
        Put(old.Get(), L"function id", Variant::I4(2));
        Put(old.Get(), L"title", Variant::Text(L"old"));
        Put(old.Get(), L"driver", Bytes(2500));
        ASSERT_EQ(old->write(), S_OK);

        auto job = GetJob(2);
        Put(job.Get(), L"function id", Variant::I4(0));
        Put(job.Get(), L"title", Variant::Text(L"new"));
        Put(job.Get(), L"driver", Bytes(1500));
        registry.EndAfterChanges(changes);
        job->write();
        finished = registry.ChangesLeft() > 0;
        registry.EndAfterChanges(-1);

        Bstr title;
        FUNCTION_ID function = NONE;
        ASSERT_EQ(jobs->GetTitleAndFunctionID(2, &title, &function), S_OK);
        EXPECT_TRUE(title.Text() == L"old" || title.Text() == L"new")
            << testsupport_narrow(title.Text().c_str());
        GetJob(2);  // a stored job: S_OK, not the code of an absent one
    }
    ASSERT_TRUE(finished);
    // The whole write leaves exactly the new job.
    EXPECT_EQ(
        StoredNames(2),
        With({"driver0", "driver1", "function id", "function id name", "title"}, kSaveValues));
    EXPECT_EQ(Text(GetJob(2).Get(), L"title"), L"new");
}

TEST_F(JobValues, AJobOutlivesItsJobsObject) {
    auto job = GetJob(6, jobstore::kJobKeyAbsent);
    jobs.Reset();
    Put(job.Get(), L"title", Variant::Text(L"alone"));
    EXPECT_EQ(job->write(), S_OK);
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, JobPath(6)), 0u);
}

TEST(UnattachedJob, AnswersOnlyItsHelpTexts) {
    ComPtr<IJob> job;
    ASSERT_EQ(qx::com::CreateObject<jobstore::CJob>(nullptr, IID_IJob, &job), S_OK);
    EXPECT_EQ(job->read(), E_UNEXPECTED);
    EXPECT_EQ(job->write(), E_UNEXPECTED);
    long number = 0;
    EXPECT_EQ(job->get_JobNo(&number), E_UNEXPECTED);
    Bstr help;
    ASSERT_EQ(job->HelpOfSMTPIDEnum(NOMAL, &help), S_OK);
    const char kSmtpHelp[] =
        "\x53\x4D\x54\x50\x82\xCC\x8E\xED\x97\xDE\x82\xF0\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\x81\x42";
    wchar_t expected[64] = {};
    ::MultiByteToWideChar(CP_ACP, 0, kSmtpHelp, -1, expected, 64);
    EXPECT_EQ(help.Text(), expected);
    EXPECT_EQ(job->HelpOfPrintSizeIDEnum(ACTUALSIZE, nullptr), E_POINTER);
}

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
