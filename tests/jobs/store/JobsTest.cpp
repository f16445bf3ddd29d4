/*
 * Drives the jobs object through its COM interface while the tests seed, hook and inspect the
 * registry behind it through the fixture. A typical test stores jobs with StoreJob, makes a call
 * and checks the HRESULT together with the out values, since several success codes and untouched
 * outputs are part of the contract. Where a value must have reached storage, a second jobs object
 * reads it back, so nothing cached in the first can satisfy the check.
 */
#include "jobstore/StagedKey.h"
#include "jobstoretest/StoreFixture.h"

using namespace jobstoretest;
using jobstore::Root;

namespace {

// Only the write is asserted, so a failed get_Job or put_data shows up there or later. A failed
// assertion ends this helper, not the test that called it.
void StoreJob(IJobs* jobs, long number, long functionId, const wchar_t* title) {
    ComPtr<IJob> job;
    jobs->get_Job(number, &job);
    Bstr fid(L"function id");
    job->put_data(fid, *Variant::I4(functionId));
    Bstr name(L"title");
    job->put_data(name, *Variant::Text(title));
    ASSERT_EQ(job->write(), S_OK);
}

}  // namespace

using JobsObject = StoreFixture;

TEST_F(JobsObject, HandsOutAbsentJobsWithTheirOwnSuccessCodeAndRaisesTheSlots) {
    jobs->put_NumOfJob(5);
    auto job = GetJob(3, jobstore::kJobKeyAbsent);
    long slots = 0;
    jobs->get_NumOfJob(&slots);
    EXPECT_EQ(slots, 5);
    // Job 3 lay within the five slots and left the count alone; asking for job 12 raises it to 12.
    GetJob(12, jobstore::kJobKeyAbsent);
    jobs->get_NumOfJob(&slots);
    EXPECT_EQ(slots, 12);
    EXPECT_EQ(jobs->get_Job(1, nullptr), E_INVALIDARG);
    EXPECT_EQ(jobs->get_NumOfJob(nullptr), E_POINTER);
}

TEST_F(JobsObject, FindsABlankJobNumber) {
    for (long n = 1; n <= 6; ++n) StoreJob(jobs.Get(), n, 0, L"used");
    long blank = 0;
    // The search begins at 4, finds 4, 5 and 6 used and stops at 7.
    ASSERT_EQ(jobs->get_BlankJob(4, &blank), S_OK);
    EXPECT_EQ(blank, 7);
    // A key without "function id", as a restore may leave, is blank too.
    registry.SetValue(Root::CurrentUser, JobPath(7), "title", 1, std::vector<std::uint8_t>{'t', 0});
    ASSERT_EQ(jobs->get_BlankJob(4, &blank), S_OK);
    EXPECT_EQ(blank, 7);
    for (long n = 7; n <= 10; ++n) StoreJob(jobs.Get(), n, 0, L"used");
    // With 1 to 10 all used the call still succeeds and answers 1, whatever the start, so S_OK
    // alone does not prove that the number is blank.
    ASSERT_EQ(jobs->get_BlankJob(4, &blank), S_OK);
    EXPECT_EQ(blank, 1);
    ASSERT_EQ(jobs->get_BlankJob(1, &blank), S_OK);
    EXPECT_EQ(blank, 1);
    EXPECT_EQ(jobs->get_BlankJob(0, &blank), E_INVALIDARG);
    EXPECT_EQ(jobs->get_BlankJob(11, &blank), E_INVALIDARG);
    ASSERT_EQ(jobs->DeleteJobFromRegistry(2), S_OK);
    // The search wraps: 9 and 10 are used, then 1, and the deleted job 2 is the first blank.
    ASSERT_EQ(jobs->get_BlankJob(9, &blank), S_OK);
    EXPECT_EQ(blank, 2);
}

// Job 2 has a marked staged copy, which another process applies just as this one reads it: the
// job is still found where it is, with its new title and function.
TEST_F(JobsObject, AJobWhoseStagedCopyIsAppliedDuringTheReadIsStillThere) {
    for (long n = 1; n <= 3; ++n) StoreJob(jobs.Get(), n, 0, L"used");
    const std::string staging = JobPath(2) + "\\~JobKit staged";
    // Stages function id 2 (little-endian 2, 0, 0, 0) and title "n" below the job's own key. The
    // marker key comes last, once both values are in place.
    const auto stage = [&] {
        registry.SetValue(Root::CurrentUser, staging, "function id", jobstore::kRegDword,
                          std::vector<std::uint8_t>{2, 0, 0, 0});
        registry.SetValue(Root::CurrentUser, staging, "title", jobstore::kRegSz,
                          std::vector<std::uint8_t>{'n', 0});
        registry.CreateKey(Root::CurrentUser, staging + "\\~JobKit complete");
    };
    registry.BeforeReads([&](std::string_view path, std::string_view) {
        if (path == staging) jobstore::FinishStagedWrite(registry, Root::CurrentUser, JobPath(2));
    });
    stage();
    long blank = 0;
    // Jobs 2 and 3 are used, so 4 is right; an answer of 2 would mean the job seemed to vanish
    // during the read.
    ASSERT_EQ(jobs->get_BlankJob(2, &blank), S_OK);
    EXPECT_EQ(blank, 4);
    // The hook has applied the first copy, so the second call needs a new one.
    stage();
    Bstr title;
    FUNCTION_ID fid = NONE;
    ASSERT_EQ(jobs->GetTitleAndFunctionID(2, &title, &fid), S_OK);
    EXPECT_EQ(title.Text(), L"n");
    EXPECT_EQ(fid, SCAN_TO_PR);
    // The hook refers to locals of this test and must go before they do.
    registry.BeforeReads(nullptr);
}

TEST_F(JobsObject, CopiesAJobUnderANewTitle) {
    StoreJob(jobs.Get(), 2, 2, L"Printer");
    Bstr title(L"Copy of printer");
    ASSERT_EQ(jobs->Copy(2, 5, title), S_OK);
    auto copy = GetJob(5);
    EXPECT_EQ(Number(copy.Get(), L"function id"), 2);
    EXPECT_EQ(Text(copy.Get(), L"title"), L"Copy of printer");
    EXPECT_EQ(Text(GetJob(2).Get(), L"title"), L"Printer");
    // Job 9 was never stored, yet copying it succeeds and job 8 shows the name of function 0.
    ASSERT_EQ(jobs->Copy(9, 8, title), S_OK);
    EXPECT_EQ(Text(GetJob(8).Get(), L"function id name"), L"ScanToPC");
}

TEST_F(JobsObject, ReadsTitleAndFunctionStraightFromTheKey) {
    registry.SetValue(Root::CurrentUser, JobPath(4), "title", 1, std::vector<std::uint8_t>{'R', 0});
    Bstr title;
    FUNCTION_ID fid = SCAN_TO_PC;
    ASSERT_EQ(jobs->GetTitleAndFunctionID(4, &title, &fid), S_OK);
    EXPECT_EQ(title.Text(), L"R");
    // The key has no "function id", which reads as NONE and replaces the starting value.
    EXPECT_EQ(fid, NONE);
    // A marker pointer that is only compared: when the key is missing, both outputs must stay as
    // they were.
    BSTR untouched = reinterpret_cast<BSTR>(0x1234);
    fid = SCAN_TO_MAIL;
    EXPECT_EQ(jobs->GetTitleAndFunctionID(9, &untouched, &fid), static_cast<HRESULT>(0x80070002));
    EXPECT_EQ(untouched, reinterpret_cast<BSTR>(0x1234));
    EXPECT_EQ(fid, SCAN_TO_MAIL);
}

TEST_F(JobsObject, CommonValuesKeepTheirDeclaredTypeAcrossObjects) {
    Bstr mail(L"MailSize");
    ASSERT_EQ(jobs->put_data(mail, *Variant::I2(10)), S_OK);
    ASSERT_EQ(jobs->write(), S_OK);
    auto other = MakeJobs();
    ASSERT_EQ(other->read(), S_OK);
    Variant got;
    ASSERT_EQ(other->get_data(mail, &got), S_OK);
    // Put as a 16-bit integer, the value comes back as the declared 32-bit type.
    EXPECT_EQ(got.Raw().vt, VT_I4);
    EXPECT_EQ(got.Raw().lVal, 10);
    Bstr unknown(L"Nonsense");
    Variant none;
    EXPECT_EQ(other->get_data(unknown, &none), jobstore::kUnknownValueName);
    EXPECT_EQ(other->read(), S_OK);
    EXPECT_EQ(other->write(), S_OK);
}

TEST_F(JobsObject, ACommonPasswordThatGetsShorterLeavesNoPiecesBehind) {
    Bstr password(L"password");
    std::wstring longText(2500, L'x');
    ASSERT_EQ(jobs->put_data(password, *Variant::Text(longText.c_str())), S_OK);
    ASSERT_EQ(jobs->write(), S_OK);
    ASSERT_EQ(jobs->put_data(password, *Variant::Text(L"short")), S_OK);
    ASSERT_EQ(jobs->write(), S_OK);
    auto other = MakeJobs();
    ASSERT_EQ(other->read(), S_OK);
    Variant got;
    ASSERT_EQ(other->get_data(password, &got), S_OK);
    EXPECT_STREQ(got.Raw().bstrVal, L"short");
}

TEST_F(JobsObject, AllDeleteWipesTheTreeAndResetsTheCommonValues) {
    Bstr mail(L"MailSize");
    ASSERT_EQ(jobs->put_data(mail, *Variant::I4(7)), S_OK);
    ASSERT_EQ(jobs->AllDelete(), S_OK);  // no maker key yet: nothing changes
    Variant kept;
    jobs->get_data(mail, &kept);
    EXPECT_EQ(kept.Raw().lVal, 7);

    StoreJob(jobs.Get(), 1, 0, L"a");
    ASSERT_EQ(jobs->write(), S_OK);
    ASSERT_EQ(jobs->AllDelete(), S_OK);
    // KeyExists gives a Win32 code: 2 is "file not found", 0 means present. The store's tree is
    // gone, its parent key stays.
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, kTree), 2u);
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, "SOFTWARE\\Velmo Electronics Inc."), 0u);
    Variant reset;
    jobs->get_data(mail, &reset);
    EXPECT_EQ(reset.Raw().lVal, 5);
}

TEST_F(JobsObject, SelectsTheLocalMachineOnRequest) {
    ASSERT_EQ(jobs->put_reg_parent_key(LOCAL_MACHINE), S_OK);
    // 7 is no member of HKEYID. It is accepted but changes nothing: the job below still lands
    // under the local machine.
    ASSERT_EQ(jobs->put_reg_parent_key(static_cast<HKEYID>(7)), S_OK);
    StoreJob(jobs.Get(), 1, 5, L"start");
    EXPECT_EQ(registry.KeyExists(Root::LocalMachine, JobPath(1)), 0u);
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, JobPath(1)), 2u);
}
