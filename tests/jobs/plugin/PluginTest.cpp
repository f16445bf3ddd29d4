// The model plug-in as the watcher and the registration program call it, over a registered job
// store in the test's own registry.

#include <gtest/gtest.h>

#include "jobstore/JobCommon.h"
#include "jobstoretest/Com.h"
#include "testsupport/Watcher.h"

using namespace jobstoretest;

namespace {

using GetFunctionIdFn = int(WINAPI*)(int);
using InitJobFn = void(WINAPI*)(int);

// Lies in the range from WM_APP (0x8000) up, which Windows leaves to applications, so no system
// message can raise the count.
constexpr UINT kJobsChanged = 0x800A;
// Global because a plain window procedure carries no test object; SetUp therefore has to reset it
// before each test.
int g_jobsChanged = 0;

LRESULT CALLBACK RegistrationWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == kJobsChanged) ++g_jobsChanged;
    return ::DefWindowProcW(window, message, w, l);
}

template <typename T>
T Export(HMODULE module, const char* name) {
    // The cast checks nothing: T must give the export's exact parameters and the WINAPI
    // convention, or the call corrupts the stack in a 32-bit build.
    return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

// Each test starts from a wiped registry branch and a new store object, while the plug-in stays
// loaded for the whole suite. The tests prepare values through `jobs`, write them, call the
// plug-in's exports and then look at what the store holds.
class Plugin : public ::testing::Test {
protected:
    // Registration has to come before SetUp, whose CoCreateInstance finds the store's class only
    // once DllRegisterServer has run.
    static void SetUpTestSuite() {
        ::CoInitialize(nullptr);
        HMODULE store = ::LoadLibraryW(L"JobCommon.dll");
        ASSERT_EQ(Export<HRESULT(WINAPI*)()>(store, "DllRegisterServer")(), S_OK);
        s_plugin = ::LoadLibraryW(L"QX410.dll");
        ASSERT_TRUE(s_plugin);
    }

    void SetUp() override {
        ::RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Velmo Electronics Inc.");
        g_jobsChanged = 0;
        ASSERT_EQ(::CoCreateInstance(CLSID_Jobs, nullptr, CLSCTX_INPROC_SERVER, IID_IJobs, &jobs),
                  S_OK);
        jobs->put_NumOfJob(10);
        Bstr name(L"QX-410");
        jobs->put_scanner_name(name);
    }

    int GetFunctionId(int button) {
        return Export<GetFunctionIdFn>(s_plugin, "GetFunctionID")(button);
    }
    void InitJob(int mode) { Export<InitJobFn>(s_plugin, "InitJob")(mode); }

    // A failed lookup is recorded but does not stop the test; the caller gets whatever pointer the
    // store left.
    ComPtr<IJob> Job(long number) {
        ComPtr<IJob> job;
        EXPECT_EQ(jobs->get_Job(number, &job), S_OK) << number;
        return job;
    }
    // Unlike Job, takes a missing job as an ordinary answer, so a test can ask for one without
    // failing.
    bool Exists(long number) {
        ComPtr<IJob> job;
        return jobs->get_Job(number, &job) == S_OK;
    }
    static long Number(IJob* job, const wchar_t* name) {
        Bstr key(name);
        Variant value;
        EXPECT_EQ(job->get_data(key, &value), S_OK);
        // The store may hand back 16-bit or 32-bit numbers. A VARIANT is a union, so reading lVal
        // for a VT_I2 value would take in two bytes that were never set.
        return value.Raw().vt == VT_I2 ? value.Raw().iVal : value.Raw().lVal;
    }
    static std::wstring Text(IJob* job, const wchar_t* name) {
        Bstr key(name);
        Variant value;
        EXPECT_EQ(job->get_data(key, &value), S_OK);
        // The question mark makes a value of another type fail the caller's comparison instead of
        // being followed as a string pointer.
        return value.Raw().vt == VT_BSTR ? value.Raw().bstrVal : L"?";
    }
    long Common(const wchar_t* name) {
        // Reads the store again, so that values the plug-in has written since are seen.
        jobs->read();
        Bstr key(name);
        Variant value;
        EXPECT_EQ(jobs->get_data(key, &value), S_OK);
        return value.Raw().vt == VT_I2 ? value.Raw().iVal : value.Raw().lVal;
    }
    // Writes the job alone. No button leads to it until a RegistedJobNo value names it.
    void Store(long number, long functionId, const wchar_t* title) {
        ComPtr<IJob> job;
        jobs->get_Job(number, &job);
        Bstr fid(L"function id"), name(L"title");
        job->put_data(fid, *Variant::I4(functionId));
        job->put_data(name, *Variant::Text(title));
        ASSERT_EQ(job->write(), S_OK);
    }
    // Changes the value in the object only; the tests call jobs->write() afterwards, before they
    // ask the plug-in.
    void PutCommon(const wchar_t* name, Variant value) {
        Bstr key(name);
        ASSERT_EQ(jobs->put_data(key, *value), S_OK);
    }

    static HMODULE s_plugin;
    ComPtr<IJobs> jobs;
};

HMODULE Plugin::s_plugin = nullptr;

// Posted messages wait in this thread's queue until they are dispatched, so a test must pump
// before it looks at the count. Returns as soon as the queue is empty.
void PumpMessages() {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
}

}  // namespace

TEST_F(Plugin, AnEmptyStoreGetsItsDefaultJobsAtTheFirstQuestion) {
    // The window has to exist, on this thread, before the first question; otherwise the notice has
    // no receiver and the count stays 0.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = RegistrationWindow;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"QX-410 JobEnroll Window Class";
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowW(windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);

    EXPECT_EQ(GetFunctionId(1), SCANNER_START);
    PumpMessages();
    EXPECT_EQ(g_jobsChanged, 1);
    EXPECT_EQ(Number(Job(1).Get(), L"function id"), SCANNER_START);
    EXPECT_EQ(Number(Job(2).Get(), L"function id"), SCANNER_STOP);
    auto scan = Job(3);
    EXPECT_EQ(Number(scan.Get(), L"function id"), SCAN_TO_PC);
    EXPECT_EQ(Number(scan.Get(), L"filetype"), PDF);
    EXPECT_EQ(Number(scan.Get(), L"pdf_CompRate"), 1);
    Bstr driverName(L"driver");
    Variant driver;
    ASSERT_EQ(scan->get_data(driverName, &driver), S_OK);
    ASSERT_EQ(driver.Raw().vt, VT_ARRAY | VT_I1);
    // The array holds bare characters, so the length comes from its bound and not from a
    // terminator.
    const std::string settings(static_cast<const char*>(driver.Raw().parray->pvData),
                               driver.Raw().parray->rgsabound[0].cElements);
    EXPECT_EQ(settings,
              "[CustomDsData]\r\nScanAhead=1\r\nSamplesPerPixel=1\r\nBitsPerSample=1\r\n");
    // Buttons count from 1 but these names from 0: RegistedJobNo2 belongs to button 3 and holds
    // job 3.
    EXPECT_EQ(Common(L"RegistedJobNo0"), 1);
    EXPECT_EQ(Common(L"RegistedJobNo2"), 3);
    EXPECT_EQ(Common(L"MailSize"), 5);

    EXPECT_EQ(GetFunctionId(2), SCANNER_STOP);
    EXPECT_EQ(GetFunctionId(3), SCAN_TO_PC);
    PumpMessages();
    EXPECT_EQ(g_jobsChanged, 1);  // the store had jobs: nothing was written again
    ::DestroyWindow(window);
}

TEST_F(Plugin, AStoreWhoseJobsWereDeletedKeepsItsCommonValues) {
    PutCommon(L"SMTPServerName", Variant::Text(L"mail.example"));
    PutCommon(L"MonitorPath0", Variant::Text(L"C:\\watch"));
    ASSERT_EQ(jobs->write(), S_OK);
    // The store now has common values but no jobs, which still brings the default jobs; the two
    // texts must come through that.
    EXPECT_EQ(GetFunctionId(3), SCAN_TO_PC);
    Bstr server(L"SMTPServerName"), folder(L"MonitorPath0");
    jobs->read();
    Variant got, path;
    jobs->get_data(server, &got);
    jobs->get_data(folder, &path);
    EXPECT_STREQ(got.Raw().bstrVal, L"mail.example");
    EXPECT_STREQ(path.Raw().bstrVal, L"C:\\watch");
    EXPECT_EQ(Common(L"RegistedJobNo1"), 2);
}

TEST_F(Plugin, AnswersNoneForButtonsWithoutAJob) {
    // One job, on no button, is enough for the store not to count as empty, so no defaults appear
    // and job 1 stays missing.
    Store(7, SCAN_TO_PR, L"seven");
    EXPECT_EQ(GetFunctionId(1), NONE);
    EXPECT_FALSE(Exists(1));
    EXPECT_EQ(GetFunctionId(0), NONE);
    EXPECT_EQ(GetFunctionId(4), NONE);
    // Index 2 is button 3, which now leads to job 7 and answers with that job's function.
    PutCommon(L"RegistedJobNo2", Variant::I4(7));
    ASSERT_EQ(jobs->write(), S_OK);
    EXPECT_EQ(GetFunctionId(3), SCAN_TO_PR);
}

TEST_F(Plugin, ShowsTheFailureOfAButtonWhoseJobIsGone) {
    Store(1, SCAN_TO_PC, L"one");
    // Button 2 names job 4, which was never stored. Unlike a button without a job, this is shown
    // to the user in one box.
    PutCommon(L"RegistedJobNo1", Variant::I4(4));
    ASSERT_EQ(jobs->write(), S_OK);
    testsupport::ExpectBox(L"");
    EXPECT_EQ(GetFunctionId(2), NONE);
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
}

TEST_F(Plugin, PartialDefaultsCarryTheTitleAndSaveValuesOfJobOne) {
    Store(1, SCAN_TO_PC, L"My scans");
    {
        auto job = Job(1);
        Bstr folder(L"save_path");
        job->put_data(folder, *Variant::Text(L"D:\\archive"));
        ASSERT_EQ(job->write(), S_OK);
    }
    PutCommon(L"MailSize", Variant::I4(9));
    ASSERT_EQ(jobs->write(), S_OK);
    // Mode 1 takes title and save path from job 1 and leaves the common values alone, so MailSize
    // stays 9; mode 0 below puts it back to 5.
    InitJob(1);
    for (long n = 1; n <= 3; ++n) EXPECT_EQ(Text(Job(n).Get(), L"title"), L"My scans") << n;
    EXPECT_EQ(Text(Job(3).Get(), L"save_path"), L"D:\\archive");
    EXPECT_EQ(Common(L"MailSize"), 9);
    InitJob(0);
    EXPECT_EQ(Common(L"MailSize"), 5);
    EXPECT_EQ(g_jobsChanged, 0);
}
