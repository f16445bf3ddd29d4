// The driver's modal dialogs and sheets around the dialog engine: the template for a request, the
// tag values kept safe (saved before, restored on cancel, discarded on OK) and the hooks that the
// templates name.

#include <cstdio>
#include <string>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "sdk/DialogEngine.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/StandardTags.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

// Makes ShowDialog return PIX_ERR_CANCEL after a cancel; without it a cancel comes back as 0, like
// OK.
constexpr std::uint32_t kReportCancel = 0x4;
// Makes ShowDialog leave out saving, restoring and discarding the tag values, so a cancel does not
// undo them there.
constexpr std::uint32_t kKeepValues = 0x20;
// Sends the request to the property sheet, with the name read as "pages,caption".
constexpr std::uint32_t kSheet = 0x80;
// Turns on profile mode; SetDialog then also backs up the presets around the dialog.
constexpr std::uint32_t kProfileMode = 0x800;

/// The model's own template "%s_%d" when the module has it, else the plain name.
std::string TemplateFor(const std::string& name, std::int32_t model) {
    char specific[160];
    // Name "ABOUTDIALOG" with model 3 is looked up as "ABOUTDIALOG_3".
    std::snprintf(specific, sizeof specific, "%s_%d", name.c_str(), static_cast<int>(model));
    if (::FindResourceA(g_hModule, specific, MAKEINTRESOURCEA(5))) return specific;
    return name;
}

/// The system's text for the thread's last error, in a box captioned "Dialog Error".
void ShowDialogError(SDKDriverBaseC& driver) {
    char* text = nullptr;
    ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, ::GetLastError(), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // The system allocates the text, so it is copied and then given back with LocalFree. If there
    // is no text for the error, the box is shown empty.
    const std::string message = text ? text : "";
    if (text) ::LocalFree(text);
    qx::ShowMessageBox(nullptr, qx::Widen(message).c_str(),
                       qx::Widen(driver.Localize("Dialog Error")).c_str(), MB_ICONINFORMATION);
}

}  // namespace

// Runs one modal dialog, or passes a sheet request on. For a dialog the result is 0 for OK,
// PIX_ERR_CANCEL or 0 for a cancel depending on kReportCancel, and any other value for a failure,
// which the user has then already been shown.
std::int32_t SDKDriverBaseC::ShowDialog(HWND owner, const char* name, std::uint32_t flags) {
    SDKLocaleScopeC scope(*this);
    SDKDialogEngineC& engine = InstalledDialogEngine();
    engine.SetDialogDriver(this);
    const std::string text = name ? name : "";
    if (flags & kSheet) {
        // "PAGE1,My title" gives page "PAGE1" and caption "My title". With no comma the whole text
        // names the pages and the default caption is used. This branch returns before the saving
        // of tag values below.
        const std::size_t comma = text.find(',');
        const std::string pages = text.substr(0, comma);
        const std::string caption =
            comma == std::string::npos ? Localize("Properties for %s") : text.substr(comma + 1);
        return ShowPropertySheet(owner, caption.c_str(), pages.c_str(), flags, false, nullptr);
    }
    SDKDlgParamsC params;
    params.m_pDriver = this;
    params.m_szTemplate = text;
    const HWND keptWindow = m_Dialog.m_hDialogWnd;
    // Holding Shift and Ctrl while the about dialog opens turns on the tag information.
    if (text == "ABOUTDIALOG" && (qx::KeyState(VK_SHIFT) & 0x8000) &&
        (qx::KeyState(VK_CONTROL) & 0x8000))
        m_Dialog.m_bShowTagInfo = true;
    m_Dialog.m_dwDialogFlags = flags;
    AcquireDialogClasses();
    // A dialog can open from within another, so the outer window handle is kept and put back. The
    // guard does this, and releases the classes, on exceptions too.
    const auto release = qx::ScopeExit([&] {
        m_Dialog.m_hDialogWnd = keptWindow;
        ReleaseDialogClasses();
    });
    const bool keep = (flags & kKeepValues) != 0;
    // The values must be saved before the dialog can change them. Every return below then either
    // restores or discards that copy.
    if (!keep) TagSaveValue(0);
    const std::string chosen = TemplateFor(text, m_iModel);
    std::int32_t result = static_cast<std::int32_t>(
        ::DialogBoxParamA(g_hModule, chosen.c_str(), owner, engine.DialogProcedure(),
                          reinterpret_cast<LPARAM>(static_cast<SDKDlgParamsC*>(&params))));
    m_Dialog.m_hDialogWnd = keptWindow;
    if (result == PIX_ERR_CANCEL) {
        // The restore comes first, so the exit hook and the refreshed controls see the old values.
        // The hook is looked up by the requested name, without a model suffix.
        if (!keep) TagRestoreValue(0);
        CallExitCancel(text.c_str());
        UpdateControls(1);
        if (!(m_Dialog.m_dwDialogFlags & kReportCancel)) result = 0;
    } else if (result != 0) {
        if (!keep) TagRestoreValue(0);
        UpdateControls(1);
        ShowDialogError(*this);
    } else if (!keep) {
        TagFlushValue(0);
    }
    return result;
}

namespace {

/// Window 0 and the open-dialog flag while a settings dialog runs; both go back on every exit.
class SettingsDialogScope {
public:
    explicit SettingsDialogScope(SDKDriverBaseC& driver)
        : m_driver(driver), m_window(driver.WindowTag()) {
        m_driver.m_Dialog.m_bDialogOpen = true;
        if (m_window && m_window->HasValues()) {
            m_saved = m_window->GetLong(0);
            m_window->SetLong(0, 0);
        } else {
            // A window tag without values is forgotten, so the destructor does not write 0 into
            // it.
            m_window = nullptr;
        }
    }
    ~SettingsDialogScope() {
        if (m_window) m_window->SetLong(0, m_saved);
        m_driver.m_Dialog.m_bDialogOpen = false;
    }
    // A copy would put the saved window value back a second time and clear the flag early.
    SettingsDialogScope(const SettingsDialogScope&) = delete;
    SettingsDialogScope& operator=(const SettingsDialogScope&) = delete;

private:
    SDKDriverBaseC& m_driver;
    SDKTagBaseC* m_window;
    std::int32_t m_saved = 0;
};

}  // namespace

std::int32_t SDKDriverBaseC::SetDialog(std::int32_t owner, std::int32_t callerFlags) {
    SettingsDialogScope open(*this);
    std::string name;
    bool sheet = false;
    auto flags = static_cast<std::uint32_t>(callerFlags);
    // The driver may change the flags here as well as the name, so profile mode is tested only
    // afterwards.
    GetDialogName(0, name, sheet, flags);
    const bool profile = (flags & kProfileMode) != 0;
    if (profile) {
        m_Dialog.m_bProfileMode = true;
        // The backup is settled on every way out: restored on a cancel, failure or exception,
        // removed on OK.
        BackupPresets();
    }
    const auto profileOff = qx::ScopeExit([&] { m_Dialog.m_bProfileMode = false; });
    const HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(owner));
    std::int32_t result = 0;
    try {
        // Cancel is always asked for here, as otherwise it would look like OK and the profile
        // would be saved. With callerFlags 0, a cancel restores the presets and is turned into 0
        // only at the end.
        result = ShowDialog(window, name.c_str(), flags | kReportCancel | (sheet ? kSheet : 0));
    } catch (...) {
        if (profile) RestorePresets();
        throw;
    }
    if (profile) {
        if (result != 0) {
            RestorePresets();
        } else {
            RemovePresetBackup();
            ProfileSaveSelected(0);
        }
    }
    if (!(static_cast<std::uint32_t>(callerFlags) & kReportCancel) && result == PIX_ERR_CANCEL)
        result = 0;
    return result;
}

void SDKDriverBaseC::MoreDialog(std::int32_t owner) {
    SettingsDialogScope open(*this);
    std::string name;
    bool sheet = false;
    std::uint32_t flags = 0;
    GetDialogName(1, name, sheet, flags);
    if (flags & kProfileMode) m_Dialog.m_bProfileMode = true;
    const auto profileOff = qx::ScopeExit([&] { m_Dialog.m_bProfileMode = false; });
    // A plain dialog gets flags 0, whatever GetDialogName set; only a sheet receives them. Profile
    // mode is switched on but no presets are backed up, and the result is dropped.
    ShowDialog(reinterpret_cast<HWND>(static_cast<std::intptr_t>(owner)), name.c_str(),
               sheet ? (kSheet | flags) : 0);
}

void SDKDriverBaseC::AboutDialog(std::int32_t owner) {
    ShowDialog(reinterpret_cast<HWND>(static_cast<std::intptr_t>(owner)), "ABOUTDIALOG", 0);
}

std::int32_t SDKDriverBaseC::AreaDialog(std::int32_t owner, std::int32_t flags) {
    // Only the open flag is set; unlike SettingsDialogScope, the window tag keeps its value.
    m_Dialog.m_bDialogOpen = true;
    const auto closed = qx::ScopeExit([&] { m_Dialog.m_bDialogOpen = false; });
    return ShowDialog(reinterpret_cast<HWND>(static_cast<std::intptr_t>(owner)), "AREADIALOG",
                      static_cast<std::uint32_t>(flags));
}

std::int32_t SDKDriverBaseC::ConfigureDialog(HWND owner) {
    SDK_TRACE(kTraceIsisMsg, "ConfigureDialog\n");
    auto* config = dynamic_cast<SDKTagConfig_1C*>(FindTagByID(kTagConfig1));
    // The pointer is null when the tag is missing or has another type; the dialog is then shown
    // without the steps around it.
    if (config) config->ClearList();
    const std::int32_t result = ShowDialog(owner, "CONFIGUREDIALOG", kKeepValues);
    if (config && config->HasValues()) {
        // This runs whatever the dialog returned. Setting the same text again is needed for the
        // setter's effect, not for the value.
        const std::string text = config->GetAscii();
        config->SetAscii(text.c_str());  // its setter applies the chosen configuration
    }
    return result;
}

}  // namespace sdk
