// The driver's modeless dialogs and sheets: the extended settings and the WIA dialog. The host
// keeps a record of five words for each (the window, unused, the flags, its OK and its cancel
// function); the tag values saved at the opening are committed on OK, unless the host's OK function
// undoes it, and restored on cancel or with the close box.

#include <new>
#include <string>

#include "common/CodePage.h"
#include "common/Interaction.h"
#include "sdk/DialogEngine.h"
#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Help.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr std::uint32_t kSheet = 0x80;
constexpr std::uint32_t kProfileMode = 0x800;
constexpr WORD kDialogResource = 5;  // the resource type of a dialog template

/// The window properties that keep the driver's dialog and its flags from before a modeless one
/// opened.
constexpr char kPreviousDialog[] = "SDKPreviousDialog";
constexpr char kPreviousFlags[] = "SDKPreviousFlags";

/// The words of the host's record of a modeless dialog.
enum RecordWord { kRecordWindow = 0, kRecordFlags = 2, kRecordOk = 3, kRecordCancel = 4 };

std::int32_t CallHost(std::int32_t* record, RecordWord word) {
    if (!record || !record[word]) return 0;
    auto fn = reinterpret_cast<SDKModelessHostFn>(static_cast<std::intptr_t>(record[word]));
    return fn(record);
}

/// Saves, restores or discards Window and SubWindow, as often as they were saved.
void ForWindowTags(SDKDriverBaseC& driver, void (SDKTagBaseC::*op)()) {
    for (SDKTagBaseC* tag : {driver.WindowTag(), driver.m_Std.pSubWindow}) {
        if (tag && tag->HasValues()) (tag->*op)();
    }
}

/// The opening: a caption that names a tag becomes that tag's value, Window and SubWindow are
/// saved, the template's start handler runs, and the size that the dialog opens with is kept
/// (its height is the least it can be given).
void OpenModeless(SDKDriverBaseC& driver, HWND window, SDKModelessDlgParamsC& params) {
    ::SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(&params));
    QdTranslateWindow(window);
    ::SetPropA(window, kPreviousDialog, driver.m_Dialog.m_hDialogWnd);
    driver.m_Dialog.m_hDialogWnd = window;
    char caption[256] = {};
    ::GetWindowTextA(window, caption, sizeof caption);
    if (SDKTagBaseC* named = driver.FindTagByName(caption); named && named->HasValues())
        ::SetWindowTextA(window, named->GetValueString(0, 0).c_str());
    ForWindowTags(driver, &SDKTagBaseC::SaveValue);
    params.m_nWindowSaves = 1;
    SDKCallDialogHandler(params.m_szTemplate.c_str(), "start", &driver, window, true);
    RECT area{};
    ::GetWindowRect(window, &area);
    params.m_nWidth = area.right - area.left;
    params.m_nHeight = area.bottom - area.top;
    driver.UpdateControls(1);
    ::ShowWindow(window, SW_SHOW);
    ::SetForegroundWindow(window);
}

/// OK: the host's OK function decides whether the values chosen since the opening stay. A negative
/// answer puts back the values from before the dialog (the modeless clean-up with restore);
/// anything else commits them. Either way the dialog's saves are used up, so a later Cancel has
/// nothing left to restore, and the dialog stays open.
void AcceptModeless(SDKDriverBaseC& driver, SDKModelessDlgParamsC& params) {
    if (CallHost(params.m_pRecord, kRecordOk) < 0) {
        SDKDriverBaseC::EndModelessValues(&driver, params, true);
    } else {
        for (; params.m_nWindowSaves > 0; --params.m_nWindowSaves)
            ForWindowTags(driver, &SDKTagBaseC::FlushValue);
        if (params.m_nValueSaves > 0) {
            params.m_nValueSaves = 0;
            driver.TagFlushValue(0);
        }
    }
    driver.UpdateControls(1);
}

/// Cancel puts the saved values back; answers whether the dialog closes. A host that answers the
/// cancel with an error keeps it open, and an error other than a cancel of its own is shown.
bool CancelModeless(SDKDriverBaseC& driver, HWND window, SDKModelessDlgParamsC& params) {
    const std::int32_t answer = CallHost(params.m_pRecord, kRecordCancel);
    SDKDriverBaseC::EndModelessValues(&driver, params, true);
    if (answer == 0) return true;
    if (answer != PIX_ERR_CANCEL) driver.ShowDialogError(window, static_cast<DWORD>(answer));
    return false;
}

SDKModelessDlgParamsC* ParamsOf(HWND window) {
    return reinterpret_cast<SDKModelessDlgParamsC*>(::GetWindowLongPtrA(window, DWLP_USER));
}

}  // namespace

void SDKDriverBaseC::EndModelessValues(SDKDriverBaseC* driver, SDKModelessDlgParamsC& params,
                                       bool restore) {
    if (!driver) return;
    for (; params.m_nWindowSaves > 0; --params.m_nWindowSaves)
        ForWindowTags(*driver, &SDKTagBaseC::RestoreValue);
    if (params.m_nValueSaves > 0) {
        params.m_nValueSaves = 0;
        if (restore) {
            driver->TagRestoreValue(0);
        } else {
            driver->TagFlushValue(0);
        }
    }
    driver->UpdateControls(1);
    driver->m_pModelessScope.reset();
    driver->CallExitCancel(params.m_szTemplate.c_str());
}

void SDKDriverBaseC::ShowDialogError(HWND owner, DWORD code) {
    char* text = nullptr;
    ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    const std::string shown = text ? text : "";
    if (text) ::LocalFree(text);
    qx::ShowMessageBox(owner, qx::Widen(shown).c_str(), qx::Widen(Localize("Dialog Error")).c_str(),
                       MB_ICONINFORMATION);
}

void SDKDriverBaseC::CloseModeless(HWND window, SDKModelessDlgParamsC&) {
    ::DestroyWindow(window);  // the window's last message gives the rest back
}

void SDKDriverBaseC::ForgetModeless(HWND window, SDKModelessDlgParamsC& params) {
    // A dialog that was open before this one (a modal one still running) is the driver's again,
    // with its own flags.
    const HWND previous = static_cast<HWND>(::RemovePropA(window, kPreviousDialog));
    const auto previousFlags = static_cast<std::uint32_t>(
        reinterpret_cast<std::uintptr_t>(::RemovePropA(window, kPreviousFlags)));
    ::SetWindowLongPtrA(window, DWLP_USER, 0);
    if (params.m_pRecord) params.m_pRecord[kRecordWindow] = 0;
    if (m_Dialog.m_hDialogWnd == window) {
        m_Dialog.m_hDialogWnd = previous && ::IsWindow(previous) ? previous : nullptr;
        m_Dialog.m_dwDialogFlags = previousFlags;
    }
    m_pModelessScope.reset();
    ReleaseDialogClasses();
}

std::int32_t SDKDriverBaseC::ShowModelessDialog(HWND owner, const char* name, std::int32_t* record,
                                                std::uint32_t flags) {
    SDKDialogEngineC& engine = InstalledDialogEngine();
    engine.SetDialogDriver(this);
    const std::string text = name ? name : "";
    const std::uint32_t hostFlags = record ? static_cast<std::uint32_t>(record[kRecordFlags]) : 0;
    if (flags & kSheet) {
        SDKLocaleScopeC scope(*this);
        const std::size_t comma = text.find(',');
        const std::string pages = text.substr(0, comma);
        const std::string caption =
            comma == std::string::npos ? Localize("Properties for %s") : text.substr(comma + 1);
        // The sheet runs with these flags and the host's word as the driver's dialog flags, and
        // gives back those it found when it ends: they are the flags of a dialog still running.
        return ShowPropertySheet(owner, caption.c_str(), pages.c_str(), flags | hostFlags, true,
                                 record);
    }
    if (!m_pModeless) m_pModeless = std::make_unique<SDKModelessDlgParamsC>();
    SDKModelessDlgParamsC& params = *m_pModeless;
    params.m_pDriver = this;
    TagSaveValue(0);
    params.m_nValueSaves = 1;
    const std::uint32_t previousFlags = m_Dialog.m_dwDialogFlags;
    m_Dialog.m_dwDialogFlags = hostFlags;
    params.m_pRecord = record;
    params.m_szTemplate = text;
    AcquireDialogClasses();
    m_pModelessScope = std::make_unique<SDKLocaleScopeC>(*this);
    std::string chosen = text + "_" + std::to_string(m_iModel);
    if (!::FindResourceA(g_hModule, chosen.c_str(), MAKEINTRESOURCEA(kDialogResource)))
        chosen = text;
    HWND window = ::CreateDialogParamA(g_hModule, chosen.c_str(), owner, ModelessDialogProc,
                                       reinterpret_cast<LPARAM>(&params));
    if (!window || !::IsWindow(window)) {
        // Nothing is shown and the host hears of it. Either no dialog could be made, and the
        // opening is undone here, or the opening failed inside the dialog, which showed the error,
        // ended its values and gave its use back when it closed itself (the system may still hand
        // out the closed window's handle then). The driver's flags are those from before.
        m_Dialog.m_dwDialogFlags = previousFlags;
        if (params.m_nValueSaves > 0) {
            params.m_nValueSaves = 0;
            TagRestoreValue(0);
            m_pModelessScope.reset();
            ReleaseDialogClasses();
        }
        return PIX_ERR_SOFTWARE;
    }
    ::SetPropA(window, kPreviousFlags,
               reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(previousFlags)));
    if (record)
        record[kRecordWindow] = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(window));
    return 0;
}

INT_PTR CALLBACK SDKDriverBaseC::ModelessDialogProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    SDKModelessDlgParamsC* params =
        message == WM_INITDIALOG ? reinterpret_cast<SDKModelessDlgParamsC*>(l) : ParamsOf(window);
    if (!params || !params->m_pDriver) return FALSE;
    SDKDriverBaseC& driver = *params->m_pDriver;
    // An error ends the dialog: it is shown, the values stay as they are and the window goes.
    const auto fail = [&](std::int32_t code) {
        SDKShowError(&driver, code);
        if (params->m_nValueSaves > 0 || params->m_nWindowSaves > 0)
            EndModelessValues(&driver, *params, false);
        driver.CloseModeless(window, *params);
        return TRUE;
    };
    try {
        return driver.OnModelessMessage(window, message, w, l, *params);
    } catch (int code) {
        return fail(code);
    } catch (const std::bad_alloc&) {
        return fail(PIX_ERR_NOMEM);  // nothing may leave a window procedure
    }
}

INT_PTR SDKDriverBaseC::OnModelessMessage(HWND window, UINT message, WPARAM w, LPARAM l,
                                          SDKModelessDlgParamsC& params) {
    switch (message) {
    case WM_INITDIALOG:
        OpenModeless(*this, window, params);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(w) == IDOK) {
            AcceptModeless(*this, params);
        } else if (LOWORD(w) == IDCANCEL) {
            if (CancelModeless(*this, window, params)) CloseModeless(window, params);
        } else {
            DispatchControlCommand(w, window);
        }
        return TRUE;
    case WM_CLOSE:
        // The dialog's own procedure turns the close box into its Cancel button.
        return FALSE;
    case WM_DESTROY:
    case WM_QUIT:
        if (params.m_nValueSaves > 0 || params.m_nWindowSaves > 0)
            EndModelessValues(this, params, false);
        return FALSE;
    case WM_NCDESTROY:
        // Whoever destroys the window, the driver or the host: its controls are gone now, so
        // their classes can be given back.
        ForgetModeless(window, params);
        return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
        // Help belongs to the dialog, as in the modal ones: the context help of the driver's help
        // file when it has one, and the request never travels on to the host's window behind it.
        if (IsHelpAvailable()) ShowContextHelp(window, m_Help.m_szFile, message, w, l);
        return TRUE;
    case WM_SIZE:
        UpdateControls(1);
        return FALSE;
    case WM_GETMINMAXINFO: {
        auto* sizes = reinterpret_cast<MINMAXINFO*>(l);
        sizes->ptMinTrackSize.x = 0;
        sizes->ptMinTrackSize.y = params.m_nHeight;
        return FALSE;
    }
    default:
        return FALSE;
    }
}

std::int32_t SDKDriverBaseC::ExtendedDialog(std::int32_t owner, std::int32_t l2) {
    std::string name;
    bool sheet = false;
    std::uint32_t flags = 0;
    GetDialogName(2, name, sheet, flags);
    auto* record = reinterpret_cast<std::int32_t*>(static_cast<std::intptr_t>(l2));
    const HWND window = reinterpret_cast<HWND>(static_cast<std::intptr_t>(owner));
    if (!sheet) return ShowModelessDialog(window, name.c_str(), record, 0);
    if (!(flags & kProfileMode))
        return ShowModelessDialog(window, name.c_str(), record, kSheet | flags);
    // The sheet ends the profile mode when it is applied or cancelled; a sheet that never opened
    // ends it here, as a cancel would.
    m_Dialog.m_bProfileMode = true;
    BackupPresets();
    const auto endProfile = [this] {
        RestorePresets();
        m_Dialog.m_bProfileMode = false;
    };
    std::int32_t result = 0;
    try {
        result = ShowModelessDialog(window, name.c_str(), record, kSheet | flags);
    } catch (...) {
        endProfile();
        throw;
    }
    if (result != 0) endProfile();
    return result;
}

std::int32_t SDKDriverBaseC::WiaDialog(std::int32_t owner, std::int32_t l2) {
    return ShowModelessDialog(reinterpret_cast<HWND>(static_cast<std::intptr_t>(owner)),
                              "WIADIALOG",
                              reinterpret_cast<std::int32_t*>(static_cast<std::intptr_t>(l2)), 0);
}

}  // namespace sdk
