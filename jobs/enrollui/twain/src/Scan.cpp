// The scan front end and its scan thread: requests cross to the thread as window messages to the
// hidden window, whose procedure calls the driver object.
#include "enrollui/twain/Scan.h"

#include <algorithm>
#include <mbstring.h>
#include <objbase.h>

#include "Boxes.h"
#include "ScanMessages.h"
#include "common/Format.h"
#include "enrollui/twain/Trace.h"

namespace lmr {

namespace {

constexpr const char* kWindowClass = "Lmr Scan Thread";
constexpr DWORD kThreadEndWaitMs = 20 * 1000;
constexpr UINT_PTR kOpenTimer = 1000;
constexpr int kTextScanStart = 374;

/// The module that holds this code: the GUI library, or the program that links these classes.
/// The scan window's class is registered there, so that a library freed and loaded again at
/// another address registers a class of its own rather than meeting one whose procedure is gone.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    ::GetModuleHandleExA(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

}  // namespace

/// The user-interface thread of a scan front end.
class CScanThread {
public:
    CScanThread(CTwainDriver* driver, HANDLE ready)
        : m_pScanDriver(driver), m_hEventCompleteInitialize(ready) {
        WNDCLASSA windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = WindowProc;
        windowClass.hInstance = ThisModule();
        windowClass.hCursor = ::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        windowClass.lpszClassName = kWindowClass;
        ::RegisterClassA(&windowClass);
    }
    ~CScanThread() {
        if (m_hThread) ::CloseHandle(m_hThread);
    }

    bool Start() {
        m_hThread = ::CreateThread(nullptr, 0, ThreadMain, this, CREATE_SUSPENDED, &m_threadId);
        if (!m_hThread) return false;
        ::ResumeThread(m_hThread);
        return true;
    }

    HWND GetScanWnd() const { return m_hScanWnd; }
    HANDLE ThreadHandle() const { return m_hThread; }

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    static DWORD WINAPI ThreadMain(void* self) {
        auto* thread = static_cast<CScanThread*>(self);
        thread->InitInstance();
        thread->Run();
        thread->ExitInstance();
        return 0;
    }

    void InitInstance();
    void Run() {
        MSG message;
        while (::GetMessageA(&message, nullptr, 0, 0) > 0) {
            if (PreTranslateMessage(&message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
    }
    /// The source sees every message first; one it claims is consumed.
    bool PreTranslateMessage(MSG* message);
    void ExitInstance() { ::CoUninitialize(); }

    HWND m_hScanWnd = nullptr;
    CTwainDriver* m_pScanDriver;
    HANDLE m_hEventCompleteInitialize;
    DWORD m_threadId = 0;
    HANDLE m_hThread = nullptr;
};

void CScanThread::InitInstance() {
    Trace("CScanThread::InitInstance() start");
    ::CoInitialize(nullptr);
    // The window knows its own thread, and through it its own driver: several front ends of one
    // process each reach theirs, whichever was made last or has already ended.
    m_hScanWnd = ::CreateWindowExA(0, kWindowClass, "", WS_MINIMIZE, 0, 0, 0, 0, nullptr, nullptr,
                                   ThisModule(), this);
    if (!m_hScanWnd) {
        const std::string text =
            qx::Format("CreateWindow failed %d", static_cast<int>(::GetLastError()));
        ShowBox(nullptr, text.c_str(), nullptr, MB_OK);
        Trace("%s", text.c_str());
    } else {
        ::ShowWindow(m_hScanWnd, SW_HIDE);
        ::UpdateWindow(m_hScanWnd);
    }
    Trace("m_pScanDriver->OpenManager(pWnd) start");
    m_pScanDriver->OpenManager(m_hScanWnd);
    Trace("m_pScanDriver->OpenManager(pWnd) end");
    m_pScanDriver->SetScanThreadHandle(m_hScanWnd);
    if (m_hEventCompleteInitialize) {
        Trace("SetEvent(m_hEventCompleteInitialize)");
        ::SetEvent(m_hEventCompleteInitialize);
    } else {
        Trace("m_hEventCompleteInitialize is NULL");
    }
    m_threadId = ::GetCurrentThreadId();
    Trace("CScanThread::InitInstance() end");
}

bool CScanThread::PreTranslateMessage(MSG* message) {
    return m_pScanDriver && m_pScanDriver->MessageHook(message);
}

namespace {

/// The owner's requests to open, close, set up and scan.
std::optional<LRESULT> DriverAction(CTwainDriver* d, HWND window, UINT message, WPARAM wParam,
                                    LPARAM lParam) {
    auto lp = [&]<typename T>(T*) { return reinterpret_cast<T*>(lParam); };
    switch (message) {
    case WM_TIMER:
        if (wParam != kOpenTimer) return std::nullopt;
        ::KillTimer(window, kOpenTimer);
        [[fallthrough]];
    case kMsgOpenOwnDriver:
        d->OpenDriver();
        return 0;
    case kMsgSetting:
        d->Setting(reinterpret_cast<HWND>(lParam), static_cast<int>(wParam));
        return 0;
    case kMsgSelect:
        d->Select(reinterpret_cast<HWND>(lParam));
        return 0;
    case kMsgOpenDriver:
        return d->OpenDriver();
    case kMsgCloseDriver:
        d->CloseDriver();
        return 0;
    case kMsgScan:
        d->Scan(reinterpret_cast<HWND>(lParam));
        return 0;
    case kMsgScanPage:
        d->ScanPage(reinterpret_cast<HWND>(lParam));
        return 0;
    case kMsgOpenByName:
        return d->OpenSourceByName(lp(static_cast<const char*>(nullptr)), wParam != 0);
    case kMsgOpenManager:
        d->OpenManager(nullptr);
        return 0;
    case kMsgCloseManager:
        d->CloseSourceManager();
        return 0;
    case kMsgSaveSettings:
        d->SaveDriverSettings(lp(static_cast<const char*>(nullptr)));
        return 0;
    case kMsgRestoreSettings:
        // Every tag to its default, on the source as it stands: like the restore itself, this
        // takes effect only once the owner has opened the source.
        d->SetTagDefault(0);
        d->RestoreDriverSettings(lp(static_cast<const char*>(nullptr)));
        return 0;
    case kMsgSetMultiStream:
        return d->SetMultiStream(lp(static_cast<const MultiStreamRecord*>(nullptr)));
    case kMsgScanMultiStream:
        d->ScanMultiStream(reinterpret_cast<HWND>(lParam));
        return 0;
    case kMsgDummy:
        ShowBox(nullptr, "Dummy", nullptr, MB_OK);
        return 0;
    default:
        return std::nullopt;
    }
}

/// The owner's reads and writes of one setting.
std::optional<LRESULT> SettingRequest(CTwainDriver* d, UINT message, WPARAM wParam, LPARAM lParam) {
    auto lp = [&]<typename T>(T*) { return reinterpret_cast<T*>(lParam); };
    const int value = static_cast<int>(lParam);
    switch (message) {
    case kMsgSetFeeder:
        return d->SetFeeder(value);
    case kMsgGetFeeder:
        return d->GetFeeder(lp(static_cast<int*>(nullptr)));
    case kMsgSetImageType:
        return d->SetImageType(static_cast<int>(LOWORD(lParam)));
    case kMsgGetImageType:
        return d->GetImageType(lp(static_cast<int*>(nullptr)));
    case kMsgSetResolution:
        return d->SetResolution(value);
    case kMsgGetResolution:
        return d->GetResolution(lp(static_cast<int*>(nullptr)));
    case kMsgHalftoneString:
        return d->GetHalfToneString(lp(static_cast<std::string*>(nullptr)),
                                    static_cast<int>(wParam));
    case kMsgSetJobControl:
        return d->SetJobControl(value);
    case kMsgGetJobControl:
        return d->GetJobControl(lp(static_cast<int*>(nullptr)));
    case kMsgJobControlDialog:
        return d->SetJobControlDialog(reinterpret_cast<HWND>(wParam),
                                      lp(static_cast<const char*>(nullptr)));
    case kMsgSetFeedingOption:
        return d->SetFeedingOption(value);
    case kMsgGetFeedingOption:
        return d->GetFeedingOption(lp(static_cast<int*>(nullptr)));
    case kMsgSetJobSeparator:
        return d->SetJobSeparator(value);
    case kMsgGetJobSeparator:
        return d->GetJobSeparator(lp(static_cast<int*>(nullptr)));
    case kMsgSetJobSepType:
        return d->SetJobSepType(value);
    case kMsgGetJobSepType:
        return d->GetJobSepType(lp(static_cast<int*>(nullptr)));
    case kMsgGetDropOut:
        return d->GetDropOut(static_cast<int>(wParam), lp(static_cast<int*>(nullptr)));
    case kMsgSetDropOut:
        return d->SetDropOut(value);
    case kMsgSetDisableItem:
        return d->SetDisableItem(value);
    default:
        return std::nullopt;
    }
}

/// The lists of what a setting may be, filled into the owner's vector.
std::optional<LRESULT> ChoiceListRequest(CTwainDriver* d, UINT message, LPARAM lParam) {
    auto* list = reinterpret_cast<std::vector<int>*>(lParam);
    switch (message) {
    case kMsgEnumFeeder:
        return d->GetEnumFeeder(list);
    case kMsgEnumImageType:
        return d->GetEnumImageType(list);
    case kMsgEnumResolution:
        return d->GetEnumResolution(list);
    case kMsgEnumResolutionAll:
        return d->GetEnumResolutionAll(list);
    case kMsgEnumHalftones:
        return d->GetEnumHalfToneString(reinterpret_cast<std::vector<std::string>*>(lParam));
    case kMsgEnumJobControl:
        return d->GetEnumJobControl(list);
    case kMsgEnumJobControlAll:
        return d->GetEnumJobControlAll(list);
    case kMsgEnumDropOut:
        return d->GetEnumDropOut(list);
    default:
        return std::nullopt;
    }
}

/// Reads and writes of a TWAIN capability or of a driver tag by its id and index, which share
/// the word parameter as its high and low halves.
std::optional<LRESULT> DirectRequest(CTwainDriver* d, UINT message, WPARAM wParam, LPARAM lParam) {
    auto lp = [&]<typename T>(T*) { return reinterpret_cast<T*>(lParam); };
    const int high = static_cast<int>(HIWORD(wParam));
    const int low = static_cast<int>(LOWORD(wParam));
    switch (message) {
    case kMsgSetCapability:
        return d->SetCCapability(static_cast<int>(wParam), static_cast<std::int32_t>(lParam));
    case kMsgGetCapability:
        return d->GetCCapability(static_cast<int>(wParam), lp(static_cast<std::int32_t*>(nullptr)));
    case kMsgSetTagLong:
        return d->SetTagLongISISPath(high, low, static_cast<std::int32_t>(lParam));
    case kMsgGetTagLong:
        return d->GetTagLongISISPath(high, low, lp(static_cast<std::int32_t*>(nullptr)));
    case kMsgSetTagAscii:
        return d->SetTagASCIIISISPath(high, lp(static_cast<const char*>(nullptr)));
    case kMsgGetTagAscii:
        return d->GetTagASCIIISISPath(high, low, lp(static_cast<char*>(nullptr)));
    default:
        return std::nullopt;
    }
}

}  // namespace

LRESULT CALLBACK CScanThread::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Every scan window ends its thread, whether or not its front end is the current one.
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    const auto* thread =
        reinterpret_cast<const CScanThread*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    CTwainDriver* d = thread ? thread->m_pScanDriver : nullptr;
    if (!d) return ::DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        ::BeginPaint(window, &paint);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_COMMAND:
    case kMsgDibReceived:
    case kMsgIgnoredFirst:
    case kMsgIgnoredSecond:
    case kMsgIgnoredThird:
        return 0;
    default:
        break;
    }
    if (const std::optional<LRESULT> answer = DriverAction(d, window, message, wParam, lParam))
        return *answer;
    if (const std::optional<LRESULT> answer = SettingRequest(d, message, wParam, lParam))
        return *answer;
    if (const std::optional<LRESULT> answer = ChoiceListRequest(d, message, lParam)) return *answer;
    if (const std::optional<LRESULT> answer = DirectRequest(d, message, wParam, lParam))
        return *answer;
    return ::DefWindowProcA(window, message, wParam, lParam);
}

CScan::CScan(HWND mainWindow, ClientVariant variant) {
    Trace("CScan::CScan() start");
    HANDLE ready = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Trace("CreateEvent returns 0x%x",
          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(ready)));
    Trace("m_pScanDriver = (CTwainDriver*) new CTwainDriver; start");
    m_pScanDriver = new CTwainDriver(mainWindow, variant);
    Trace("m_pScanDriver = (CTwainDriver*) new CTwainDriver; end");
    m_pScanDriver->PreloadSourceManager();
    Trace("AfxBeginThread start");
    m_pScanThread = new CScanThread(m_pScanDriver, ready);
    const bool started = m_pScanThread->Start();
    Trace("AfxBeginThread end");
    Trace("WaitForSingleObject(hEvent, INFINITE) start");
    if (started && ready) ::WaitForSingleObject(ready, INFINITE);
    Trace("WaitForSingleObject(hEvent, INFINITE) end");
    Trace("CloseHandle %s", ready && ::CloseHandle(ready) ? "success" : "failed");
    Trace("CScan::CScan() end");
}

CScan::~CScan() {
    Trace("CScan::~CScan() start");
    ReleaseDriver();
    Trace("SendMessage(WM_CLOSE)");
    if (HWND window = ScanWindow()) ::SendMessageA(window, WM_CLOSE, 0, 0);
    Trace("WaitForSingleObject( m_pScanThread->m_hThread, 20*1000) start");
    const bool ended =
        !m_pScanThread->ThreadHandle() ||
        ::WaitForSingleObject(m_pScanThread->ThreadHandle(), kThreadEndWaitMs) == WAIT_OBJECT_0;
    Trace("WaitForSingleObject( m_pScanThread->m_hThread, 20*1000) end");
    if (!ended) {
        // The thread still uses both: leave them, rather than pull them from under it.
        Trace("CScan::~CScan() end");
        return;
    }
    Trace("delete m_pScanThread; start");
    delete m_pScanThread;
    Trace("delete m_pScanThread; end");
    Trace("delete m_pScanDriver; start");
    delete m_pScanDriver;
    Trace("delete m_pScanDriver; end");
    Trace("CScan::~CScan() end");
}

HWND CScan::ScanWindow() const { return m_pScanThread ? m_pScanThread->GetScanWnd() : nullptr; }

LRESULT CScan::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = ScanWindow();
    return window ? ::SendMessageA(window, message, wParam, lParam) : 0;
}

BOOL CScan::Probe(const char* productName, BOOL showError) {
    Trace("CScan::Probe");
    if (!::IsWindow(ScanWindow())) {
        ShowBox(nullptr, "IsWindow(m_pScanThread->GetScanWnd()) returns 0", nullptr, MB_OK);
        Trace("IsWindow(m_pScanThread->GetScanWnd()) return 0; error!!!");
        return FALSE;
    }
    return static_cast<BOOL>(
        Send(kMsgOpenByName, showError ? 1 : 0, reinterpret_cast<LPARAM>(productName)));
}

void CScan::SetScanOptions(BOOL logOn, int mechanism) {
    m_pScanDriver->SetScanLog(logOn);
    m_pScanDriver->SetTransferMechanism(mechanism);
}

void CScan::SetSourceName(const char* name) { m_pScanDriver->SetSourceName(name); }

std::string CScan::GetSourceName() { return m_pScanDriver->GetSourceName(); }

void CScan::StartScan(const char* trace, UINT message, HWND window, bool paintFirst) {
    Trace("%s", trace);
    if (m_pScanDriver->IsBusy()) {
        Trace("\t.....Busy!....");
        ::SendMessageA(m_pScanDriver->MainWindow(), kBatchEndMessage, 0, 0);
        return;
    }
    m_pScanDriver->ScanThreadProgressMessage(kProgressStart, kTextScanStart, 100, 0);
    if (window) {
        if (paintFirst) ::PostMessageA(window, WM_PAINT, 0, 0);
        ::InvalidateRect(window, nullptr, TRUE);
        ::UpdateWindow(window);
    }
    ::PostMessageA(ScanWindow(), message, 0, reinterpret_cast<LPARAM>(window));
}

void CScan::ScanStart(HWND window) { StartScan("CScan::ScanStart", kMsgScan, window, true); }
void CScan::ScanPageStart(HWND window) {
    StartScan("CScan::ScanPageStart", kMsgScanPage, window, false);
}
void CScan::ScanMultiStream(HWND window) {
    StartScan("CScan::ScanMultiStream", kMsgScanMultiStream, window, true);
}

void CScan::ScanStop() {
    if (m_pScanDriver->IsBusy()) m_pScanDriver->m_stop = 1;
}

void CScan::ScanCancel() {
    if (m_pScanDriver->IsBusy()) m_pScanDriver->m_cancel = 1;
}

LRESULT CScan::ScannerSetting(HWND window, int disableItems) {
    if (const int busy = m_pScanDriver->IsBusy()) return busy;
    return Send(kMsgSetting, static_cast<WPARAM>(disableItems), reinterpret_cast<LPARAM>(window));
}

int CScan::ScannerSelect(HWND window) {
    if (const int busy = m_pScanDriver->IsBusy()) return busy;
    return m_pScanDriver->Select(window);
}

void CScan::ReleaseDriver() {
    Send(kMsgCloseDriver);
    Send(kMsgCloseManager);
}

void CScan::ReleaseImage(HANDLE image) { m_pScanDriver->ReleaseImage(image); }
void CScan::StoreSetting(const char* file) {
    Send(kMsgSaveSettings, 0, reinterpret_cast<LPARAM>(file));
}
void CScan::RestoreSetting(const char* file) {
    Send(kMsgRestoreSettings, 0, reinterpret_cast<LPARAM>(file));
}
void CScan::SetCompType(BOOL jpeg, int quality) { m_pScanDriver->SetCompType(jpeg, quality); }
void CScan::SetDivision(int columns, int rows, int orderOption) {
    m_pScanDriver->SetDivision(columns, rows, orderOption);
}
void CScan::SetCustom8100(int value) { m_pScanDriver->SetCustom8100(value); }
void CScan::SetYieldSwitch(BOOL ownYield) { m_pScanDriver->SetYieldSwitch(ownYield); }

BOOL CScan::IsModel(const char* trace, std::initializer_list<const char*> names) {
    Trace("%s", trace);
    const auto* current = reinterpret_cast<const unsigned char*>(m_pScanDriver->GetSourceName());
    for (const char* name : names)
        if (_mbsicmp(current, reinterpret_cast<const unsigned char*>(name)) == 0) return TRUE;
    return FALSE;
}

BOOL CScan::IsScannerDessa() { return IsModel("CScan:IsScannerDessa", {"Velmo QX-280 TWAIN"}); }
BOOL CScan::IsScannerQuendal() {
    return IsModel("CScan:IsScannerQuendal", {"Velmo LV300 TWAIN", "Velmo LV350 TWAIN"});
}
BOOL CScan::IsScannerVarnox() {
    return IsModel("CScan:IsScannerVarnox", {"Velmo QX-580 TWAIN", "Velmo QX-520 TWAIN"});
}
BOOL CScan::IsScannerTirsel() {
    return IsModel("CScan:IsScannerTirsel",
                   {"Velmo QX-380 TWAIN", "Velmo QX-360 TWAIN", "Velmo QX-380II TWAIN"});
}
BOOL CScan::IsScannerPombrey() {
    return IsModel("CScan:IsScannerPombrey", {"Velmo QX-690 TWAIN", "Velmo QX-660 TWAIN"});
}

namespace {
template <typename T>
LPARAM Ptr(T* p) {
    return reinterpret_cast<LPARAM>(p);
}
WPARAM TagWord(int tag, int low) {
    return (static_cast<WPARAM>(tag & 0xFFFF) << 16) | static_cast<WPARAM>(low & 0xFFFF);
}
}  // namespace

LRESULT CScan::SetFeeder(int code) { return Send(kMsgSetFeeder, 0, code); }
LRESULT CScan::GetFeeder(int* out) { return Send(kMsgGetFeeder, 0, Ptr(out)); }
LRESULT CScan::SetImageType(int code) { return Send(kMsgSetImageType, 0, code & 0xFFFF); }
LRESULT CScan::GetImageType(int* out) { return Send(kMsgGetImageType, 0, Ptr(out)); }
LRESULT CScan::SetResolution(int dpi) { return Send(kMsgSetResolution, 0, dpi); }
LRESULT CScan::GetResolution(int* out) { return Send(kMsgGetResolution, 0, Ptr(out)); }
BOOL CScan::SetPageSize(int code) { return m_pScanDriver->SetPageSize(code); }
BOOL CScan::GetPageSize(int* out) { return m_pScanDriver->GetPageSize(out); }
int CScan::GetEnumPageSize(std::vector<int>* list) { return m_pScanDriver->GetEnumPageSize(list); }
LRESULT CScan::SetJobControl(int value) { return Send(kMsgSetJobControl, 0, value); }
LRESULT CScan::GetJobControl(int* out) { return Send(kMsgGetJobControl, 0, Ptr(out)); }
LRESULT CScan::GetEnumJobControl(std::vector<int>* list) {
    return Send(kMsgEnumJobControl, 0, Ptr(list));
}
LRESULT CScan::GetEnumJobControlAll(std::vector<int>* list) {
    return Send(kMsgEnumJobControlAll, 0, Ptr(list));
}
BOOL CScan::SetJobControlDialog(HWND window, const char* title) {
    return m_pScanDriver->SetJobControlDialog(window, title);
}
LRESULT CScan::SetFeedingOption(int value) { return Send(kMsgSetFeedingOption, 0, value); }
LRESULT CScan::GetFeedingOption(int* out) { return Send(kMsgGetFeedingOption, 0, Ptr(out)); }
LRESULT CScan::SetJobSeparator(int value) { return Send(kMsgSetJobSeparator, 0, value); }
LRESULT CScan::GetJobSeparator(int* out) { return Send(kMsgGetJobSeparator, 0, Ptr(out)); }
LRESULT CScan::SetJobSepType(int value) { return Send(kMsgSetJobSepType, 0, value); }
LRESULT CScan::GetJobSepType(int* out) { return Send(kMsgGetJobSepType, 0, Ptr(out)); }
LRESULT CScan::SetDropOut(int code) { return Send(kMsgSetDropOut, 0, code); }
LRESULT CScan::GetDropOut(int window, int* out) {
    return Send(kMsgGetDropOut, static_cast<WPARAM>(window), Ptr(out));
}
LRESULT CScan::SetMultiStream(const MultiStreamRecord* record) {
    return Send(kMsgSetMultiStream, 0, Ptr(record));
}
LRESULT CScan::SetDisableItem(int flag) { return Send(kMsgSetDisableItem, 0, flag); }
LRESULT CScan::SetCCapability(int capability, std::int32_t value) {
    return Send(kMsgSetCapability, static_cast<WPARAM>(capability), value);
}
LRESULT CScan::GetCCapability(int capability, std::int32_t* out) {
    return Send(kMsgGetCapability, static_cast<WPARAM>(capability), Ptr(out));
}
LRESULT CScan::SetTagLong(int tag, int index, std::int32_t value) {
    return Send(kMsgSetTagLong, TagWord(tag, index), value);
}
LRESULT CScan::GetTagLong(int tag, int index, std::int32_t* out) {
    return Send(kMsgGetTagLong, TagWord(tag, index), Ptr(out));
}
LRESULT CScan::SetTagAscii(int tag, const char* text) {
    return Send(kMsgSetTagAscii, TagWord(tag, 0), Ptr(text));
}
LRESULT CScan::GetTagAscii(int tag, int length, char* out) {
    return Send(kMsgGetTagAscii, TagWord(tag, length), Ptr(out));
}

int CScan::CopyList(List which, std::vector<int>& out) {
    using Choices = CTwainDriver::Choices;
    struct Source {
        List list;
        std::vector<int> Choices::*items;
        int Choices::*index;
    };
    static constexpr Source kSources[] = {
        {List::ImageTypes, &Choices::imageTypes, &Choices::imageTypeIndex},
        {List::Resolutions, &Choices::resolutions, &Choices::resolutionIndex},
        {List::ResolutionsAll, &Choices::resolutionsAll, &Choices::resolutionAllIndex},
        {List::DropOuts, &Choices::dropOuts, &Choices::dropOutIndex},
        {List::JobControls, &Choices::jobControls, &Choices::jobControlIndex},
        {List::JobControlsAll, &Choices::jobControlsAll, &Choices::jobControlAllIndex},
        {List::Feeders, &Choices::feeders, &Choices::feederIndex},
    };
    const Choices& c = m_pScanDriver->SupportedItems();
    for (const Source& source : kSources) {
        if (source.list != which) continue;
        out = c.*source.items;
        return c.*source.index;
    }
    return 0;
}

int CScan::CurrentPosition(List which) {
    int current = 0;
    switch (which) {
    case List::ImageTypes:
        GetImageType(&current);
        break;
    case List::Resolutions:
    case List::ResolutionsAll:
        GetResolution(&current);
        break;
    case List::DropOuts:
        GetDropOut(0, &current);
        break;
    case List::JobControls:
    case List::JobControlsAll:
        GetJobControl(&current);
        break;
    case List::Feeders:
        GetFeeder(&current);
        break;
    }
    std::vector<int> items;
    CopyList(which, items);
    const auto hit = std::find(items.begin(), items.end(), current);
    return hit == items.end() ? 0 : static_cast<int>(hit - items.begin());
}

int CScan::CopyHalftones(std::vector<std::string>& out) {
    out = m_pScanDriver->SupportedItems().halftones;
    return m_pScanDriver->SupportedItems().halftoneIndex;
}

int CScan::GetImageClass() {
    const int type = m_pScanDriver->CurrentImageType();
    if (type >= kImageTypeBW && type < kImageTypeGray) return 0;
    if (type >= kImageTypeGray && type < kImageTypeColor) return 1;
    return 2;
}

}  // namespace lmr
