// The scan panel: its library entries, its life and its calls.

#include "common/SharedFiles.h"
#include "VlmClassLib/VlmPanel.h"
#include "common/Format.h"
#include "common/Interaction.h"
#include "sdk/Driver.h"

#include <cstring>
#include <cwchar>

namespace vlm {

struct VlmPanelC::Entries {
    decltype(&::CreatePanelA) createPanel = nullptr;
    decltype(&::CreatePanelExA) createPanelEx = nullptr;
    decltype(&::PrescanA) prescan = nullptr;
    decltype(&::SetScannerInfoW) setScannerInfo = nullptr;
    decltype(&::DeleteScannerInfo) deleteScannerInfo = nullptr;
    decltype(&::DestroyPanel) destroyPanel = nullptr;
    decltype(&::ShowPanel) showPanel = nullptr;
    decltype(&::CancelPrescan) cancelPrescan = nullptr;
    decltype(&::SetPanelState) setPanelState = nullptr;
    decltype(&::GetPanelState) getPanelState = nullptr;
    decltype(&::VlmMemoryAlloc) memoryAlloc = nullptr;
    decltype(&::VlmMemoryFree) memoryFree = nullptr;
    decltype(&::NotifyPanel) notifyPanel = nullptr;
    decltype(&::GetVersionA) getVersion = nullptr;
    decltype(&::GetWindowType) getWindowType = nullptr;
    decltype(&::GetWindowHandle) getWindowHandle = nullptr;
    decltype(&::SetScrollMode) setScrollMode = nullptr;
};

namespace {

// Every panel of the process, oldest first. Panels come and go on the host thread.
VlmPanelC* g_oldest = nullptr;
VlmPanelC* g_newest = nullptr;

template <typename Fn>
void BindEntry(HMODULE module, const char* name, Fn& entry) {
    entry = module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(module, name)))
                   : nullptr;
}

struct PanelDialog {
    const char* dialog;
    const char* icon;
    int state;
};
constexpr PanelDialog kPanelDialogs[] = {{"NORMALDIALOG", "NORMALICON", 0},
                                         {"PRESCANDIALOG", "PRESCANICON", 1}};
constexpr int kIconState = 0x100;

struct PanelButton {
    int id;
    const char* name;
    std::uint32_t colours[4];
};
constexpr PanelButton kPanelButtons[] = {
    {1000, "STARTBUTTON", {0x7F00, 255, 0xFF00, 0xFFFF00}},
    {1001, "STOPBUTTON", {0xFFFFFF, 0xFFFFFF, 255, 0xC0C0C0}},
};

}  // namespace

VlmPanelC::VlmPanelC(sdk::SDKDriverBaseC* driver) : m_pDriver(driver), m_entries(new Entries) {
    m_hIdle = ::CreateEventA(nullptr, TRUE, TRUE, nullptr);  // idle: no notification in progress
    m_pPrevious = g_newest;
    if (g_newest) g_newest->m_pNext = this;
    g_newest = this;
    if (!g_oldest) g_oldest = this;
    if (m_pDriver) {
        m_language = QdGetLanguage();
        LoadLibraryEntries();
        Configure();
    }
}

VlmPanelC::~VlmPanelC() {
    if (m_hIdle) ::CloseHandle(m_hIdle);
    if (m_entries->deleteScannerInfo && m_hPanel) m_entries->deleteScannerInfo(m_hPanel);
    Destroy();
    if (m_hModule) ::FreeLibrary(m_hModule);
    delete m_entries;
    (m_pPrevious ? m_pPrevious->m_pNext : g_oldest) = m_pNext;
    (m_pNext ? m_pNext->m_pPrevious : g_newest) = m_pPrevious;
}

void VlmPanelC::LoadLibraryEntries() {
    if (!m_hModule) m_hModule = LoadSharedLibrary(kPanelLibrary, nullptr, 0);
    Entries& e = *m_entries;
    BindEntry(m_hModule, "CreatePanelA", e.createPanel);
    BindEntry(m_hModule, "CreatePanelExA", e.createPanelEx);
    BindEntry(m_hModule, "PrescanA", e.prescan);
    BindEntry(m_hModule, "SetScannerInfoW", e.setScannerInfo);
    BindEntry(m_hModule, "DeleteScannerInfo", e.deleteScannerInfo);
    BindEntry(m_hModule, "DestroyPanel", e.destroyPanel);
    BindEntry(m_hModule, "ShowPanel", e.showPanel);
    BindEntry(m_hModule, "CancelPrescan", e.cancelPrescan);
    BindEntry(m_hModule, "SetPanelState", e.setPanelState);
    BindEntry(m_hModule, "GetPanelState", e.getPanelState);
    BindEntry(m_hModule, "VlmMemoryAlloc", e.memoryAlloc);
    BindEntry(m_hModule, "VlmMemoryFree", e.memoryFree);
    BindEntry(m_hModule, "NotifyPanel", e.notifyPanel);
    BindEntry(m_hModule, "GetVersionA", e.getVersion);
    BindEntry(m_hModule, "GetWindowType", e.getWindowType);
    BindEntry(m_hModule, "GetWindowHandle", e.getWindowHandle);
    BindEntry(m_hModule, "SetScrollMode", e.setScrollMode);
}

void VlmPanelC::Configure() {
    m_hPanel = 0;
    m_dwFlags = 0;
    m_bMode1 = true;
    m_bMode2 = false;
    NotifyPanel(nullptr, vlmpanel::kLanguage, m_language, nullptr);
    SetHelpPath(m_szPanelName);
    for (const PanelDialog& d : kPanelDialogs) {
        NotifyPanel(const_cast<char*>(d.dialog), vlmpanel::kPanelDialog, d.state, nullptr);
        NotifyPanel(const_cast<char*>(d.icon), vlmpanel::kPanelDialog, d.state + kIconState,
                    nullptr);
    }
    BOOL screenReader = FALSE;
    ::SystemParametersInfoA(SPI_GETSCREENREADER, 0, &screenReader, 0);
    NotifyPanel(nullptr, vlmpanel::kPanelProperty, 0, nullptr);
    if (!screenReader) NotifyPanel(nullptr, vlmpanel::kPanelProperty, 1, nullptr);
    for (const PanelButton& b : kPanelButtons) {
        NotifyPanel(const_cast<char*>(b.name), b.id, 0, nullptr);
        for (int i = 0; i < 4; ++i)
            NotifyPanel(nullptr, b.id, i + 1,
                        reinterpret_cast<void*>(static_cast<std::uintptr_t>(b.colours[i])));
    }
    NotifyPanel(nullptr, vlmpanel::kPanelReady, 0, nullptr);
    std::memset(m_settings, 0, sizeof m_settings);
}

void VlmPanelC::SetPanelName(const char* name) {
    lstrcpynA(m_szPanelName, name ? name : "", MAX_PATH);
    SetHelpPath(m_szPanelName);
}

void VlmPanelC::SetHelpPath(const char* name) {
    lstrcpynA(m_szHelpPath, FindHelpPath(name, m_language).c_str(), MAX_PATH);
}

int VlmPanelC::Create(const char* dialogName, int state) {
    if (!m_pDriver || !m_bEnabled || (!m_entries->createPanelEx && !m_entries->createPanel))
        return 0;
    Destroy();
    const char* name = dialogName ? dialogName : m_szPanelName;
    m_bCreating = true;
    m_hPanel = m_entries->createPanelEx ? m_entries->createPanelEx(name, m_dwFlags)
                                        : m_entries->createPanel(name);
    m_bCreating = false;
    if (m_hPanel) {
        if (state >= 0) SetPanelState(state, false);
        SendPanelItems(0, 31);
    }
    return m_hPanel;
}

int VlmPanelC::Destroy() {
    if (!m_hPanel || !m_entries->destroyPanel) return 0;
    const int result = m_entries->destroyPanel(m_hPanel);
    if (result) m_hPanel = 0;
    return result;
}

int VlmPanelC::Show(int mode) {
    return m_entries->showPanel
               ? m_entries->showPanel(mode, GetWindowHandle(vlmpanel::kPanelWindow))
               : 0;
}

int VlmPanelC::Prescan(PanelPrescanProc callback, bool hide) {
    HWND window = GetWindowHandle(vlmpanel::kPanelWindow);
    if (!m_entries->prescan || !window) return kErrParam;
    const bool visible = ::IsWindowVisible(window) != FALSE;
    if (hide && visible) ::ShowWindow(window, SW_HIDE);
    m_bPrescanning = true;
    const int result = m_entries->prescan(window, callback);
    m_bPrescanning = false;
    if (hide && visible) ::ShowWindow(window, SW_SHOW);
    SetPanelState(vlmpanel::kStateDone, true);
    return result;
}

int VlmPanelC::CancelPrescan() {
    return m_entries->cancelPrescan
               ? m_entries->cancelPrescan(GetWindowHandle(vlmpanel::kPanelWindow))
               : 0;
}

int VlmPanelC::SetPanelState(int state, bool refresh) {
    if (!m_entries->setPanelState) return 0;
    HWND foreground = ::GetForegroundWindow();
    const int accepted = m_entries->setPanelState(GetWindowHandle(vlmpanel::kPanelWindow), state);
    if (foreground && foreground != ::GetForegroundWindow()) ::SetForegroundWindow(foreground);
    if (accepted && refresh && m_pDriver) SendPanelItems(0, 23);
    return accepted;
}

int VlmPanelC::GetPanelState(int query) {
    HWND window = GetWindowHandle(vlmpanel::kPanelWindow);
    if (!m_entries->getPanelState || !window) return 0;
    return m_entries->getPanelState(window, query);
}

std::string VlmPanelC::GetLibraryVersion() const {
    char version[128] = {};
    if (m_entries->getVersion) m_entries->getVersion(version, sizeof version);
    version[sizeof version - 1] = 0;
    return version;
}

int VlmPanelC::NotifyPanel(void* data, int code, int value, void* extra) {
    if (!m_entries->notifyPanel) return kErrParam;
    return m_entries->notifyPanel(m_hPanel, data, code, value, extra);
}

HWND VlmPanelC::GetWindowHandle(int kind) {
    return m_entries->getWindowHandle ? m_entries->getWindowHandle(m_hPanel, kind) : nullptr;
}

void VlmPanelC::SetConnection(std::uint8_t adapter, std::uint8_t device, std::uint8_t lun,
                              bool stillImage) {
    m_settings[0] = adapter;
    m_settings[1] = device;
    m_settings[2] = lun;
    m_setting = stillImage ? 1 : 0;
}

int VlmPanelC::SetScannerInfo() {
    if (m_bInfoSent || !m_entries->setScannerInfo) return 0;
    PanelScannerInfo info{};
    info.size = sizeof info;
    info.driver = m_pDriver;
    info.textCallback = &VlmPanelC::TextCallback;
    info.notifyCallback = &VlmPanelC::NotifyCallback;
    if (m_pDriver) {
        ::MultiByteToWideChar(CP_ACP, 0, m_szPanelName, -1, info.panelName, 260);
        info.panelName[259] = L'\0';
        info.driverValue = static_cast<std::uint32_t>(m_pDriver->m_iModel);
        std::memcpy(info.settings, m_settings, sizeof m_settings);
        info.noDevice = m_pDriver->IsNoDevice() ? 1 : 0;
        info.setting = m_setting;
    } else {
        std::memset(info.settings, 255, sizeof info.settings);
    }
    m_bInfoSent = true;
    return m_entries->setScannerInfo(m_hPanel, &info);
}

int VlmPanelC::ReceiveSettings() {
    if (!GetWindowHandle(vlmpanel::kPanelWindow) || (m_dwFlags & 0x6)) return 0;
    m_bReceiving = true;
    int result = 0;
    for (int kind = 0;; kind = 1) {
        PanelSetting answer{};
        answer.size = sizeof answer;
        const int asked = NotifyPanel(&answer, vlmpanel::kReceiveSettings, kind, nullptr);
        if (asked == vlmpanel::kAskAgain) continue;
        if (asked == vlmpanel::kNoMoreSettings) break;
        if (asked != 0) {
            result = asked;
            break;
        }
        ApplySetting(answer);
    }
    m_bReceiving = false;
    return result;
}

int VlmPanelC::WaitForButton(int (*test)(void* context), int kind, DWORD interval, void* context) {
    const bool byCallback = (m_dwFlags & 0x4) != 0;
    if (byCallback ? !test : !GetWindowHandle(vlmpanel::kPanelWindow)) return -1;
    ClearStopRequests();
    SetPanelState(vlmpanel::kStateWaiting, true);
    bool combine = m_pDriver && (FeederWord() & 0x40000);
    std::uint32_t answer = 0;
    for (;;) {
        std::uint32_t state = static_cast<std::uint32_t>(GetPanelState(1));
        // A bit, not a sum: a stop both on the panel and asked by the driver is one stop, not the
        // separation key.
        if (StopRequested()) state |= vlmpanel::kStopKey;
        if (test) {
            const auto tested = static_cast<std::uint32_t>(test(context));
            if (!(tested & (vlmpanel::kStartKey | vlmpanel::kStopKey))) combine = true;
            if (combine) state |= tested;
        }
        if (m_pDriver && m_pDriver->IsNoDevice()) {
            if (qx::KeyState(VK_SHIFT) & 0x8000) state |= vlmpanel::kStopKey;
            if (qx::KeyState(VK_CONTROL) & 0x8000) state |= vlmpanel::kStartKey;
        }
        answer = state & vlmpanel::kKeyMask;
        if (answer) break;
        qx::Pause(interval);
    }
    if (answer & vlmpanel::kStartKey) {
        if (!(m_dwFlags & 0x8)) {
            ReceiveSettings();
            ApplyToNextPage();
        }
        SetPanelState(kind, true);
    }
    return static_cast<int>(answer);
}

void VlmPanelC::LockNotifications() {
    ::OutputDebugStringA("LockNotificationMessage start\n");
    if (m_hIdle) ::WaitForSingleObject(m_hIdle, INFINITE);
    m_locked.exchange(1);
    ::OutputDebugStringA("LockNotificationMessage finish\n");
}

void VlmPanelC::UnlockNotifications() { m_locked.exchange(0); }

VlmPanelC* VlmPanelC::FindByDriver(const void* driver) {
    for (VlmPanelC* panel = g_oldest; panel; panel = panel->m_pNext) {
        if (panel->m_pDriver == driver) return panel;
    }
    return nullptr;
}

std::string VlmPanelC::TemporarySettingsFile() {
    char folder[MAX_PATH] = {};
    const DWORD length = ::GetTempPathA(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH) folder[0] = '\0';
    char name[MAX_PATH];
    qx::FormatInto(name, "~%s_vlmpanel.ini", sdk::SDKDriverBaseC::GetModuleBaseName().c_str());
    return std::string(folder) + name;
}

}  // namespace vlm
