// The TWAIN driver object: opening, scanning a batch, one page or a multistream set, and ending it.
#include "enrollui/twain/TwainDriver.h"

#include <mbstring.h>

#include <cstring>

#include "ScanMessages.h"
#include "common/Format.h"
#include "enrollui/twain/ScanLog.h"
#include "enrollui/twain/Trace.h"

namespace lmr {
namespace {

constexpr int kTextStopping = 45;
constexpr int kTextBatchEnd = 373;
constexpr const char* kSettingsSection = "CustomDsData";

char g_defaultSettingsFile[MAX_PATH] = {};
CTwainDriver* g_yieldDriver = nullptr;

/// The source calls this while it scans: not 0 asks it to stop.
int __stdcall YieldCallback() { return g_yieldDriver ? g_yieldDriver->m_cancel : 0; }

std::uint32_t Address(const void* p) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

const char* DefaultSettingsFile() { return g_defaultSettingsFile; }

void SetDefaultSettingsFile(const char* path) {
    std::memset(g_defaultSettingsFile, 0, sizeof g_defaultSettingsFile);
    if (path && std::strlen(path) < sizeof g_defaultSettingsFile)
        std::strcpy(g_defaultSettingsFile, path);
}

CTwainDriver::CTwainDriver(HWND mainWindow, ClientVariant variant)
    : CTwain(variant), m_mainWindow(mainWindow) {
    ResetSupportedItems();
    m_serialEvent = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);
    char folder[MAX_PATH + 1] = {};
    char file[MAX_PATH + 1] = {};
    ::GetTempPathA(MAX_PATH, folder);
    if (::GetTempFileNameA(folder, "KoC", 0, file) != 0 && std::strlen(file) < MAX_PATH)
        SetDefaultSettingsFile(file);
    else
        SetDefaultSettingsFile("");
    g_yieldDriver = this;
}

CTwainDriver::~CTwainDriver() {
    ScanLogLine("CTwainDriver::~CTwainDriver() start");
    ScanLogFormat("CloseHandle(0x%x) start",
                  static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_serialEvent)));
    // Close what is open before the event that guards it goes.
    CTwain::CloseSourceManager(nullptr);
    ::CloseHandle(m_serialEvent);
    m_serialEvent = nullptr;
    ScanLogLine("CloseHandle() end");
    ScanLogFormat("DeleteFile(%s) start", g_defaultSettingsFile);
    if (g_defaultSettingsFile[0]) ::DeleteFileA(g_defaultSettingsFile);
    ScanLogLine("DeleteFile() end");
    ReleasePageBuffer();
    FreeBarcodes();
    if (g_yieldDriver == this) g_yieldDriver = nullptr;
}

void CTwainDriver::SetScanLog(BOOL on) { SetScanLogEnabled(on != 0); }

void CTwainDriver::PreloadSourceManager() { LoadSourceManager(false); }

BOOL CTwainDriver::OpenManager(HWND window) {
    if (!IsSourceManagerAvailable()) return FALSE;
    m_parentWindow = window;
    if (!OpenSourceManager(window)) OnAcquireFailed(kStageSourceManager);
    SetTransferMechanism(TWSX_NATIVE);
    return m_state >= kSourceManagerOpen;
}

BOOL CTwainDriver::CloseSourceManager() { return CTwain::CloseSourceManager(nullptr); }

BOOL CTwainDriver::OpenDriver() { return OpenSource(TRUE); }

BOOL CTwainDriver::CloseDriver() { return CloseSource(); }

bool CTwainDriver::ReopenSource() { return OpenDriver(); }

BOOL CTwainDriver::OpenSourceByName(const char* name, BOOL showError) {
    if (name) SetProductName(name);
    OpenSource(showError);
    if (m_state < kSourceOpen) return FALSE;
    GetScannerSupportedItems();
    return TRUE;
}

void CTwainDriver::OnAcquireFailed(int stage) { ScanLogFormat("OnAcquireFailed stage=%d", stage); }

int CTwainDriver::IsBusy() {
    if (m_transferReady) return 1;
    if (m_bIsShowDSUI) return 2;
    return 0;
}

BOOL CTwainDriver::Setting(HWND window) {
    m_settingOpened = false;
    if (!OpenDriver()) {
        ScanLogLine("CTwainDriver::Setting Not Open Driver");
        return FALSE;
    }
    m_settingOpened = SetupSource(window) != FALSE;
    return m_settingOpened;
}

BOOL CTwainDriver::Setting(HWND window, int disableItems) {
    SetDisableItem(disableItems);
    return Setting(window);
}

BOOL CTwainDriver::Select(HWND window) {
    m_bIsShowDSUI = 1;
    const std::string before = m_productName;
    CloseDriver();
    CTwain::CloseSourceManager(nullptr);
    OpenSourceManager(window);
    SelectSource(window);
    CTwain::CloseSourceManager(window);
    OpenSourceManager(m_scanWindow);
    if (_mbsicmp(reinterpret_cast<const unsigned char*>(before.c_str()),
                 reinterpret_cast<const unsigned char*>(m_productName.c_str())) != 0)
        ResetSupportedItems();
    m_bIsShowDSUI = 0;
    return TRUE;
}

void CTwainDriver::CloseDsRequest() {
    SaveDriverSettings(nullptr);
    ::SendMessageA(m_scanWindow, kMsgCloseDriver, 0, 0);
    ScanLogLine("CTwain:m_bIsShowDSUI FALSE");
}

void CTwainDriver::SaveDriverSettings(const char* file) {
    const char* path = file ? file : g_defaultSettingsFile;
    SaveSettingsFile(kSettingsSection, path);
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, path);
}

void CTwainDriver::RestoreDriverSettings(const char* file) {
    RestoreSettingsFile(kSettingsSection, file ? file : g_defaultSettingsFile);
}

void CTwainDriver::ScanThreadProgressMessage(UINT message, int textId, int total, int done) {
    ScanLogFormat("CTwainDriver::ScanThreadProgressMessage WM_MESSAGE = %d",
                  static_cast<int>(message));
    ProgressInfo info{textId, total, done};
    if (m_scanWindow) ::SendMessageA(m_scanWindow, message, 0, reinterpret_cast<LPARAM>(&info));
}

void CTwainDriver::CheckStopCancel() {
    if (m_stop) {
        ScanThreadProgressMessage(kProgressStep, kTextStopping, 100, 0);
        Stop();
        m_stop = 0;
    } else if (m_cancel) {
        ScanThreadProgressMessage(kProgressStep, kTextStopping, 100, 0);
        Cancel();
        m_cancel = 0;
    }
}

BOOL CTwainDriver::StartScan(const char* trace, int mode, void (CTwainDriver::*prepare)()) {
    ScanLogLine(trace);
    if (!OpenDriver()) {
        ScanBatchEnd2();
        ScanLogFormat("%s Not Open Driver", trace);
        return FALSE;
    }
    m_scanMode = mode;
    m_transferReady = 1;
    m_batchFailed = false;
    m_transferFailed = false;
    m_page.failed = 0;
    (this->*prepare)();
    return TRUE;
}

void CTwainDriver::Scan(HWND window) {
    if (!StartScan("CTwainDriver::Scan", 2, &CTwainDriver::PrepareScan)) return;
    if (!BeginAcquire(window)) {
        m_batchFailed = true;
        ScanBatchEnd();
    }
}

void CTwainDriver::ScanPage(HWND window) {
    if (!StartScan("CTwainDriver::ScanPage", 1, &CTwainDriver::PrepareScanPage)) return;
    if (!BeginAcquire(window)) {
        m_batchFailed = true;
        ScanBatchEnd();
    }
}

void CTwainDriver::ScanMultiStream(HWND window) {
    if (!StartScan("CTwainDriver::ScanMultiStream", 2, &CTwainDriver::PrepareScanMultiStream))
        return;
    if (!BeginAcquire(window)) {
        m_batchFailed = true;
        ScanBatchEnd();
    }
}

void CTwainDriver::PrepareCommon() {
    m_showUI = 0;
    SetCapOneValue(CAP_INDICATORS, TWTY_BOOL, 0);
    SetCapOneValue(ICAP_UNITS, TWTY_UINT16, TWUN_INCHES);
    SetCapOneValue(vlmcap::kCustom8100, TWTY_BOOL, static_cast<std::uint32_t>(m_custom8100));
    SetCapOneValue(ICAP_UNDEFINEDIMAGESIZE, TWTY_BOOL, 1);
}

void CTwainDriver::SetCompression() {
    if (m_jpeg && SetCapOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_JPEG)) {
        SetCapOneValue(ICAP_JPEGQUALITY, TWTY_UINT16, static_cast<std::uint32_t>(m_jpegQuality));
    } else {
        SetCapOneValue(ICAP_COMPRESSION, TWTY_UINT16, TWCP_NONE);
    }
}

void CTwainDriver::ResetWindowCounts() {
    SetCapOneValue(vlmcap::kWindowCountFront, TWTY_INT32, 1);
    SetCapOneValue(vlmcap::kWindowCountBack, TWTY_INT32, 1);
    SetCapOneValue(vlmcap::kWindow, TWTY_INT32, 0);
}

void CTwainDriver::SetYieldProcedure() {
    SetCapOneValue(vlmcap::kYieldProc, TWTY_INT32,
                   Address(reinterpret_cast<void*>(&YieldCallback)));
}

void CTwainDriver::PrepareScan() {
    m_side.SetFeederType(m_feeder);
    m_side.Clear();
    PrepareCommon();
    SetCompression();
    ResetWindowCounts();
    if (!m_yieldSwitch) SetYieldProcedure();
}

void CTwainDriver::PrepareScanPage() {
    m_side.Clear();
    PrepareCommon();
    SetCompression();
    ResetWindowCounts();
    SaveDriverSettings(nullptr);
    std::int32_t feederAuto = 0;
    GetCapLong(vlmcap::kFeederAuto, TWTY_UINT32, feederAuto);
    SetCapOneValue(CAP_DUPLEXENABLED, TWTY_BOOL, 0);
    if (feederAuto != 0)
        SetCapOneValue(vlmcap::kFeederAuto, TWTY_UINT32, static_cast<std::uint32_t>(feederAuto));
    SetCapOneValue(CAP_JOBCONTROL, TWTY_UINT16, 0);
    std::int32_t autoScan = 0;
    GetCapLong(CAP_AUTOSCAN, TWTY_BOOL, autoScan);
    m_savedAutoScan = static_cast<TW_UINT16>(autoScan);
    SetCapOneValue(CAP_AUTOSCAN, TWTY_BOOL, 0);
    std::int32_t count = -1;
    GetCapLong(CAP_XFERCOUNT, TWTY_INT16, count);
    m_savedXferCount = static_cast<TW_INT16>(count);
    SetCapOneValue(CAP_XFERCOUNT, TWTY_INT16, 1);
}

void CTwainDriver::PrepareScanMultiStream() {
    PrepareCommon();
    SetYieldProcedure();
}

void CTwainDriver::EndScanPage() {
    RestoreDriverSettings(nullptr);
    SetCapOneValue(CAP_XFERCOUNT, TWTY_INT16, static_cast<std::uint16_t>(m_savedXferCount));
    SetCapOneValue(CAP_AUTOSCAN, TWTY_BOOL, m_savedAutoScan);
}

void CTwainDriver::EndScan() {
    if (m_scanMode == 1) EndScanPage();
}

bool CTwainDriver::XferReady(MSG* /*message*/) {
    ScanLogLine("XferReady in");
    TW_IMAGEINFO info{};
    DS(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    do {
        ScanLogLine("\t\t...loop...");
        std::int32_t window = 0;
        GetCapLong(vlmcap::kWindow, TWTY_INT32, window);
        m_page.window = window;
        int resolution = 0;
        GetResolution(&resolution);
        m_page.resolution = resolution;
        ScanLogFormat(" ScanResolution=%d", resolution);
        ClearTransferMark();
        const bool transferred = TransferOneImage();
        if (!transferred && !ReachedTransferring() && m_state == kTransferReady) {
            // The image never left the source; asking again would fail the same way for ever.
            CancelXfers();
            m_batchFailed = true;
            break;
        }
        CheckStopCancel();
        if (m_state > kTransferReady) {
            DropToState(kSourceEnabled, nullptr);
            break;
        }
    } while (m_state == kTransferReady);
    ScanLogLine("XferReady out");
    return true;
}

void CTwainDriver::ScanBatchEnd() {
    ScanLogLine("CTwainDriver:ScanBatchEnd");
    ::SendMessageA(m_scanWindow, kMsgCloseDriver, 0, 0);
    const bool reopened = ::SendMessageA(m_scanWindow, kMsgOpenDriver, 0, 0) != 0;
    EndScan();
    ReleasePageBuffer();
    GetScannerSupportedItems();
    ResetWindowCounts();
    m_transferReady = 0;
    m_cancel = 0;
    m_stop = 0;  // a late stop must not cut the next batch short
    ScanThreadProgressMessage(kProgressEnd, kTextBatchEnd, 0, 0);
    const bool failed = !reopened || m_page.failed || m_batchFailed || m_transferFailed;
    ::PostMessageA(m_mainWindow, kBatchEndMessage, failed ? 1 : 0, 0);
}

void CTwainDriver::ScanBatchEnd2() {
    ScanLogLine("CTwainDriver:ScanBatchEnd2");
    ReleasePageBuffer();
    m_transferReady = 0;
    m_cancel = 0;
    m_stop = 0;
    ScanThreadProgressMessage(kProgressEnd, kTextBatchEnd, 0, 0);
    ::SendMessageA(m_mainWindow, kBatchEndMessage, 1, 0);
}

BOOL CTwainDriver::SetDisableItem(int flag) {
    ScanLogFormat("CTwainDriver::SetDisableItem = %d", flag);
    return SetCapOneValue(vlmcap::kDisableItem, TWTY_INT32, flag ? 7 : 0);
}

}  // namespace lmr
