#pragma once
// The maker's panel library as the driver sees it: its log service (VlmLogC), the on-screen scan
// panel (VlmPanelC) and the host-application check. Entries are bound by name; a missing library
// or entry is never an error, each call answers its fallback (0, -1, -4501, or the last error).

#include "vlmpanel/vlmchkap.h"
#include "vlmpanel/vlmpanel.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <utility>

namespace sdk {
class SDKDriverBaseC;
class SDKTagBaseC;
}  // namespace sdk

namespace vlm {

constexpr int kErrParam = -4501;
constexpr int kErrNoPanel = -4519;
constexpr int kErrCancel = -4526;
constexpr int kErrPanelLocked = -4542;
constexpr const char* kPanelLibrary = "vlmpanel.dll";

class VlmLogC {
public:
    /// The log named after the host executable.
    VlmLogC();
    /// The log named after `path`'s file name.
    explicit VlmLogC(const char* path);
    explicit VlmLogC(HMODULE module);
    VlmLogC(const VlmLogC&) = delete;
    VlmLogC& operator=(const VlmLogC&) = delete;
    ~VlmLogC();

    void Terminate();
    void SetWriting(bool on) { m_bWriting = on; }
    bool IsLoaded() const { return m_hModule != nullptr; }

    /// Nothing is written while writing is off (answer 0); -1 without the entry.
    int WriteLog(const char* text);
    int WriteMemoryLog(const void* data, DWORD length, const char* title);
    int WriteHandleMessageLog(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    /// The name of constant `id` of `category` (2 tag names, 4 error names) into `buffer` of
    /// `size` bytes; the library's answer, -1 without the entry.
    int GetConstantString(int id, char* buffer, int size, int category, int extra);
    /// Process id 0 is this process.
    void VMMap(VMMapProc callback, DWORD processId, DWORD option);

private:
    void Start(const char* path);

    HMODULE m_hModule = nullptr;
    decltype(&::GetLogMaxSize) m_getLogMaxSize = nullptr;
    decltype(&::SetLogMaxSize) m_setLogMaxSize = nullptr;
    decltype(&::GetLogFileA) m_getLogFile = nullptr;
    decltype(&::SetLogFileA) m_setLogFile = nullptr;
    decltype(&::WriteLogA) m_writeLog = nullptr;
    decltype(&::WriteMemoryLog) m_writeMemoryLog = nullptr;
    decltype(&::GetConstantStringA) m_getConstantString = nullptr;
    decltype(&::WriteHandleMessageLog) m_writeHandleMessageLog = nullptr;
    decltype(&::VMMap) m_vmMap = nullptr;
    bool m_bWriting = false;
    std::string m_szHost;
};

/// The scan panel of one driver. The model driver supplies the operations that read and apply
/// settings and its hooks around notifications; the panel's notifications arrive on the
/// library's threads and stay refused (-4542) until the driver has started.
class VlmPanelC {
public:
    /// Binds to `driver` (or none); loads the library and configures the panel when bound.
    explicit VlmPanelC(sdk::SDKDriverBaseC* driver);
    VlmPanelC(const VlmPanelC&) = delete;
    VlmPanelC& operator=(const VlmPanelC&) = delete;
    virtual ~VlmPanelC();

    // Supplied by the model driver's panel code.
    /// The panel's items of the setting `tagId` (0: all of them) with the item flags `flags` (23
    /// a refresh, 31 after the window is made).
    virtual int SendPanelItems(std::uint16_t tagId, int flags) = 0;
    /// One setting changed on the panel.
    virtual int ApplySetting(const PanelSetting& setting) = 0;
    /// After Start: what the panel changed reaches the next page.
    virtual int ApplyToNextPage() = 0;
    /// Whether the driver takes notification `code` (refused: -4526).
    virtual bool AcceptNotification(int code) = 0;
    virtual void AfterNotification(int code) = 0;
    /// After the driver's settings went to the panel's settings file, or came back from it.
    virtual void AfterSaveSettings() = 0;
    virtual void AfterRestoreSettings(bool restored) = 0;
    /// The panel's help (code 5) for its window `type`.
    virtual int ShowPanelHelp(HWND window, int type) = 0;
    /// The pictograms beside the panel's sliders (code 20), in `window` or the panel's own.
    virtual int AttachPanelPictograms(HWND window) = 0;
    virtual int OnFurtherCode(int code, void* data, int value, const char* text) = 0;
    /// Whether the driver's two stop requests are set; clearing them.
    virtual bool StopRequested() = 0;
    virtual void ClearStopRequests() = 0;
    /// The driver's controls after a setting came from the panel.
    virtual void UpdateDriverControls() = 0;
    /// The driver's derived feeder word.
    virtual std::uint32_t FeederWord() = 0;

    int Create(const char* dialogName, int state);
    int Destroy();
    /// Shows the panel in `mode` (0 hides it), as the library takes it.
    int Show(int mode);
    int Prescan(PanelPrescanProc callback, bool hide);
    int CancelPrescan();
    int SetPanelState(int state, bool refresh);
    int GetPanelState(int query);
    /// The panel library's version text; empty when the library lacks the entry.
    std::string GetLibraryVersion() const;
    /// The version of this wrapper, which the driver log shows beside the library's.
    static const char* GetObjectVersion() { return "VlmPanelC 1.00"; }
    int NotifyPanel(void* data, int code, int value, void* extra);
    HWND GetWindowHandle(int kind);
    void SetHelpPath(const char* name);
    const char* GetHelpPath() const { return m_szHelpPath; }
    /// Polls for the start and stop keys every `interval` ms; answers the key bits (0x70000), or -1
    /// without the window or the test callback that the panel flags ask for.
    int WaitForButton(int (*test)(void* context), int kind, DWORD interval,
                      void* context = nullptr);
    /// Waits until no notification is in progress, then refuses new ones.
    void LockNotifications();
    void UnlockNotifications();
    /// The scanner's connection as the scanner information gives it to the library: adapter,
    /// device and logical unit numbers, and whether it is a still-image device; all 0 without a
    /// scanner. Set before the information is sent.
    void SetConnection(std::uint8_t adapter, std::uint8_t device, std::uint8_t lun,
                       bool stillImage);
    /// Sends the scanner information the first time it is asked.
    int SetScannerInfo();
    /// NotifyPanel code 6 for one tag; tags other than ASCII, LONG and RATIONAL answer their type.
    int SendSetting(sdk::SDKTagBaseC& tag, int controlId, std::uint32_t flags, int position,
                    bool enabled, const char* label = nullptr);
    /// As SendSetting, for a panel control that offers the tag's items: with flag 0x10 every item
    /// of the tag's choice goes along with its text and value, in place of the range.
    int SendListItem(sdk::SDKTagBaseC& tag, int controlId, std::uint32_t flags, int position,
                     bool enabled, const char* label = nullptr);
    /// NotifyPanel code 11 until the library has no more changed settings.
    int ReceiveSettings();

    int GetPanel() const { return m_hPanel; }
    sdk::SDKDriverBaseC* GetDriver() const { return m_pDriver; }
    /// The panel flags the window is made with; answers the flags before.
    std::uint32_t SetFlags(std::uint32_t flags) { return std::exchange(m_dwFlags, flags); }
    void SetPanelName(const char* name);
    void SetPanelEnabled(bool on) { m_bEnabled = on; }
    void SetStartQuery(int (*query)(void* driver)) { m_lpfnStartQuery = query; }
    void SetLanguage(int id) { m_language = id; }
    bool IsLocked() const { return m_locked.load() != 0; }
    /// Settings from the panel are being delivered (ReceiveSettings runs).
    bool IsReceiving() const { return m_bReceiving; }

    // ---- the busy mark that a rebuild of a settings list holds ----
    /// Marks the panel busy as while it delivers settings, so that nothing is sent to it;
    /// answers the mark as it was.
    bool ExchangeBusy(bool busy) { return std::exchange(m_bReceiving, busy); }
    int GetMode() const { return m_bMode1 ? 1 : m_bMode2 ? 2 : 0; }

    /// The panel of `driver`, searched from the oldest.
    static VlmPanelC* FindByDriver(const void* driver);
    /// The library's calls into the driver.
    static int WINAPI NotifyCallback(void* driver, void* data, int code, int value,
                                     const char* text);
    static int WINAPI TextCallback(PanelTextRequest* request);
    /// The panel settings file: the temporary folder and "~%s_vlmpanel.ini".
    static std::string TemporarySettingsFile();

private:
    struct Entries;
    void LoadLibraryEntries();
    void Configure();
    int Notified(void* data, int code, int value, const char* text);
    int SendOne(sdk::SDKTagBaseC& tag, int controlId, std::uint32_t flags, int position,
                bool enabled, const char* label, bool list);
    int SendValue(sdk::SDKTagBaseC& tag, PanelSetting& setting, std::uint32_t flags, bool list);

    sdk::SDKDriverBaseC* m_pDriver = nullptr;
    HMODULE m_hModule = nullptr;
    Entries* m_entries = nullptr;
    int m_hPanel = 0;
    char m_szPanelName[MAX_PATH] = {};
    char m_szHelpPath[MAX_PATH] = {};
    std::uint32_t m_dwFlags = 0;
    std::uint8_t m_settings[3] = {};
    std::uint32_t m_setting = 0;
    bool m_bEnabled = false;
    bool m_bPrescanning = false;
    bool m_bReceiving = false;
    bool m_bInfoSent = false;
    bool m_bCreating = false;
    bool m_bMode1 = false;
    bool m_bMode2 = false;
    int m_language = 1033;
    int (*m_lpfnStartQuery)(void* driver) = nullptr;
    std::atomic<LONG> m_locked{1};
    HANDLE m_hIdle = nullptr;
    std::atomic<LONG> m_busy{0};
    VlmPanelC* m_pPrevious = nullptr;
    VlmPanelC* m_pNext = nullptr;
};

/// The host-application check of vlmchkap.dll; the library is loaded for each call.
struct ApplicationCheck {
    ApplicationInformation information{};
    int result = -1;  ///< the entry's answer, -1 when it is missing
};
ApplicationCheck GetApplicationInformation();
/// The entry's answer, or the last system error when the library or the entry is missing.
int SetMultiStreamApp(int value);
int SetBatchSepApp(int value);

/// The help file of a panel or dialog `name`, by the ISIS language: the maker's folder under the
/// program files, in the language, its primary language or English; else "name.HLP".
std::string FindHelpPath(const char* name, int language);

}  // namespace vlm
