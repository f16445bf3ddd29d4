#pragma once
// The framework's view of the dialog engine: the one object of the dialog library that shows
// property sheets, runs the plain dialogs' procedure, keeps the window classes of the tag-bound
// controls and refreshes the live controls. The framework holds no control code of its own; the
// module that carries a driver installs the engine once (dialogs::InstallDialogEngine), and a
// driver without one answers its dialog requests with the driver error -4433.

#include <windows.h>

#include <cstdint>
#include <string>

namespace sdk {

class SDKDriverBaseC;
class SDKCustCtrlC;  // a live control of an open dialog; defined by the dialog library
class SDKTagBaseC;

/// The parameters of a driver dialog or sheet, handed to its procedure as creation parameter.
class SDKDlgParamsC {
public:
    virtual ~SDKDlgParamsC() = default;
    virtual bool IsModeless() const { return false; }

    SDKDriverBaseC* m_pDriver = nullptr;
    std::string m_szTemplate;  // plain dialogs: the template name without language suffix
    std::int32_t m_nWidth = 0, m_nHeight = 0;
    bool m_bWindow0 = true;      // the dialog works on window 0
    std::uint32_t m_dwVeto = 0;  // 0x8000: the next OK or Cancel of a sheet is refused
    HWND m_hSheet = nullptr;
    std::int32_t m_nLastPage = -1;  // the last page entry built
};

inline constexpr std::uint32_t kSheetVeto = 0x8000;

/// A modeless dialog's or sheet's parameters, with the host's record of five 32-bit words: the
/// window, close-on-OK, the dialog flags, the Apply function and the Cancel function.
class SDKModelessDlgParamsC : public SDKDlgParamsC {
public:
    bool IsModeless() const override { return true; }

    std::int32_t* m_pRecord = nullptr;
    std::int32_t m_nValueSaves = 0;   // 1 while the tag values saved at open are pending
    std::int32_t m_nWindowSaves = 0;  // pending saves of Window and SubWindow
};

/// The host's functions in words 3 and 4 of its modeless record.
using SDKModelessHostFn = std::int32_t(__stdcall*)(std::int32_t* record);

/// What a panel registration hands to the engine's panel list.
struct SDKPanelRecord {
    std::int32_t id = 0;
    char templateName[64] = {};
    char caption[128] = {};
    char tag[128] = {};
    std::int32_t position = 0;  // 0 top, 1 left, 2 right, 3 bottom
};

class SDKDialogEngineC {
public:
    virtual ~SDKDialogEngineC() = default;

    /// Shows the sheet of the pages in `pages` ("A|B|C"); `record` is the host's modeless record
    /// (five 32-bit words, may be null). Answers 0, -4526 or an error code.
    virtual std::int32_t ShowPropertySheet(SDKDriverBaseC& driver, HWND owner, const char* caption,
                                           const char* pages, std::uint32_t flags, bool modeless,
                                           std::int32_t* record) = 0;
    /// The procedure of every plain driver dialog; its creation parameter is the dialog's
    /// parameter record.
    virtual DLGPROC DialogProcedure() = 0;
    /// Calls Refresh on every live control of the driver, newest first.
    virtual void RefreshControls(SDKDriverBaseC& driver) = 0;
    /// The command of a control of `dialog` (its id as the whole word) goes to that control.
    virtual void DispatchControlCommand(SDKDriverBaseC& driver, WPARAM command, HWND dialog) = 0;
    /// Stores the control with `id` in `dialog` and answers whether it takes the Enter key; false
    /// and nothing stored when there is none.
    virtual bool FindFocusedControl(SDKDriverBaseC& driver, int id, HWND dialog,
                                    SDKCustCtrlC** control) = 0;
    /// Sets the tags of the controls on `page` to their defaults.
    virtual void SetPageDefaults(SDKDriverBaseC& driver, HWND page) = 0;
    /// Registers (true) or unregisters the window classes of every control.
    virtual void RegisterClasses(bool on) = 0;
    /// Adds a panel description for the next sheet; answers its identifier.
    virtual std::int32_t AddPanel(SDKPanelRecord& record) = 0;
    /// Makes `driver` the one that is opening the current dialog (none: no dialog).
    virtual void SetDialogDriver(SDKDriverBaseC* driver) = 0;
    /// The tag bound to the control whose control window is `control`; none for a window that
    /// holds no control or a control without tag.
    virtual SDKTagBaseC* BoundTag(HWND control) = 0;
};

/// The engine that the module installed, or none.
SDKDialogEngineC* GetDialogEngine();
/// The installed engine; without one (a module that carries none) the driver error -4433.
SDKDialogEngineC& InstalledDialogEngine();
void SetDialogEngine(SDKDialogEngineC* engine);

}  // namespace sdk

namespace sdk {

/// Calls the driver module's export for a dialog event with (driver, window): "%s_%s" (joined) or
/// "%s%s", else the decorated "_%s_%s@8" or "_%s%s@8". Answers its result, 0 when there is none.
std::int32_t SDKCallDialogHandler(const char* prefix, const char* event, SDKDriverBaseC* driver,
                                  HWND window, bool joined);

}  // namespace sdk
