// The procedure of the plain driver dialogs (single templates): localisation, the window-0 rule,
// the template's exported callbacks, and the commands of its bound controls.

#include "common/Interaction.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "dialogs/Text.h"
#include "dialogs/ToolTips.h"
#include "isis/Qd1.h"
#include "sdk/Errors.h"
#include "sdk/Help.h"

namespace sdk {
namespace {

constexpr UINT kDefaultButtonQuery = DM_GETDEFID;  // the dialog manager asks it on Enter
constexpr int kCaptionRead = 99;

// Shared by the dialogs that use this procedure. OnOk needs it to tell Enter, which the dialog
// manager precedes with DM_GETDEFID, from a click on the button.
UINT g_previousMessage = 0;

// Null until InitDialog has stored the record, so messages that arrive earlier must cope without
// one.
SDKDlgParamsC* Record(HWND dialog) {
    return reinterpret_cast<SDKDlgParamsC*>(::GetWindowLongPtrA(dialog, DWLP_USER));
}

/// Whether `window` lies in `dialog` as its child or grandchild.
bool InDialog(HWND window, HWND dialog) {
    // Two levels are enough for a control and for an edit field inside a custom control.
    HWND parent = window ? ::GetParent(window) : nullptr;
    return parent && (parent == dialog || ::GetParent(parent) == dialog);
}

// Both values are saved before Window is set to 0. Without a Window tag nothing is saved,
// SubWindow included, and RestoreWindowTags tests the same condition.
void SaveWindowTags(SDKDriverBaseC& driver) {
    SDKTagBaseC* window = driver.FindTagByName("Window");
    if (!window) return;
    window->SaveValue();
    if (SDKTagBaseC* sub = driver.FindTagByName("SubWindow")) sub->SaveValue();
    window->SetLong(0, 0);
}

void RestoreWindowTags(SDKDriverBaseC& driver) {
    SDKTagBaseC* window = driver.FindTagByName("Window");
    if (!window) return;
    window->RestoreValue();
    if (SDKTagBaseC* sub = driver.FindTagByName("SubWindow")) sub->RestoreValue();
    driver.UpdateControls(1);
}

void SetCaption(HWND dialog, SDKDlgParamsC& record) {
    SDKDriverBaseC& driver = *record.m_pDriver;
    std::string caption = GetWindowTextString(dialog, kCaptionRead);
    // A caption such as "Scan,1" sets m_bWindow0 and leaves "Scan"; "Scan,0" clears it. At least
    // one character must stand before the comma, so ",1" stays as it is.
    if (caption.size() > 2 && caption[caption.size() - 2] == ',' &&
        (caption.back() == '0' || caption.back() == '1')) {
        record.m_bWindow0 = caption.back() == '1';
        caption.resize(caption.size() - 2);
        ::SetWindowTextA(dialog, driver.Localize(caption).c_str());
    }
    // The lookup uses the caption without its suffix and before localisation, so a tag's name
    // works in any language. The tag's value then replaces the title.
    if (SDKTagBaseC* tag = caption.empty() ? nullptr : driver.FindTagByName(caption.c_str()))
        ::SetWindowTextA(dialog, tag->GetValueString(0, 0).c_str());
}

// The order matters: m_bWindow0 starts true, SetCaption may clear it, and only then is it known
// whether to save the window tags. The "start" callback runs after that and so already sees Window
// at 0. The size is measured after the callback, which may have changed it.
INT_PTR InitDialog(HWND dialog, SDKDlgParamsC& record) {
    SDKDriverBaseC& driver = *record.m_pDriver;
    // Lives until InitDialog returns, so the caption, the tooltips and the "start" callback all
    // run under it.
    SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    QdTranslateWindow(dialog);
    driver.m_Dialog.m_hDialogWnd = dialog;
    record.m_bWindow0 = true;
    if (HICON icon = ::LoadIconA(SDKDialogModule(), "MAINICON")) {
        ::SendMessageA(dialog, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        ::SendMessageA(dialog, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    const LONG_PTR exStyle = ::GetWindowLongPtrA(dialog, GWL_EXSTYLE);
    // Windows draws the caption's help button only together with the system menu, hence WS_SYSMENU
    // as well.
    if (driver.IsHelpAvailable()) {
        ::SetWindowLongPtrA(dialog, GWL_EXSTYLE, exStyle | WS_EX_CONTEXTHELP);
        ::SetWindowLongPtrA(dialog, GWL_STYLE, ::GetWindowLongPtrA(dialog, GWL_STYLE) | WS_SYSMENU);
    } else {
        ::SetWindowLongPtrA(dialog, GWL_EXSTYLE,
                            exStyle & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
    }
    SetCaption(dialog, record);
    SDKStartToolTips(dialog, driver);
    ::SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&record));
    if (record.m_bWindow0) SaveWindowTags(driver);
    SDKCallDialogHandler(record.m_szTemplate.c_str(), "start", &driver, dialog, true);
    RECT rect = {};
    ::GetWindowRect(dialog, &rect);
    record.m_nWidth = rect.right - rect.left;
    record.m_nHeight = rect.bottom - rect.top;
    driver.UpdateControls(1);
    return TRUE;
}

INT_PTR OnOk(HWND dialog, SDKDlgParamsC& record, UINT previous) {
    SDKDriverBaseC& driver = *record.m_pDriver;
    HWND focus = ::GetFocus();
    if (previous == kDefaultButtonQuery && InDialog(focus, dialog)) {
        // Enter on a control that takes it runs the control instead of closing the dialog.
        HWND controlWindow = ::GetParent(focus) == dialog ? focus : ::GetParent(focus);
        SDKCustCtrlC* control = nullptr;
        if (driver.FindFocusedControl(::GetDlgCtrlID(controlWindow), dialog, &control) && control) {
            control->OnCommand();
            return TRUE;
        }
    }
    if (InDialog(focus, dialog)) {
        // An edit in progress reaches its tag before the dialog decides.
        HWND controlWindow = ::GetParent(focus) == dialog ? focus : ::GetParent(focus);
        if (SDKCustCtrlC::FromWindow(controlWindow)) ::SendMessageA(focus, WM_KILLFOCUS, 0, 0);
    }
    // Only PIX_ERR_CANCEL from "exit" keeps the dialog open; "OnCancel" keeps it open with any
    // nonzero answer.
    if (SDKCallDialogHandler(record.m_szTemplate.c_str(), "exit", &driver, dialog, true) ==
        PIX_ERR_CANCEL)
        return TRUE;
    SDKEndToolTips(dialog);
    ::EndDialog(dialog, 0);
    // EndDialog only marks the dialog as finished, so its windows still exist while the restore
    // updates the controls.
    if (record.m_bWindow0) RestoreWindowTags(driver);
    return TRUE;
}

INT_PTR OnCancel(HWND dialog, SDKDlgParamsC& record) {
    SDKDriverBaseC& driver = *record.m_pDriver;
    if (SDKCallDialogHandler(record.m_szTemplate.c_str(), "OnCancel", &driver, dialog, true) != 0)
        return TRUE;
    if (record.m_bWindow0) RestoreWindowTags(driver);
    SDKEndToolTips(dialog);
    ::EndDialog(dialog, PIX_ERR_CANCEL);
    return TRUE;
}

INT_PTR Dispatch(HWND dialog, UINT message, WPARAM w, LPARAM l, UINT previous) {
    if (message == WM_INITDIALOG) {
        auto* record = reinterpret_cast<SDKDlgParamsC*>(l);
        // The driver pointer is tested only here. A record reaches DWLP_USER through InitDialog
        // alone, so later messages may use its driver untested.
        return record && record->m_pDriver ? InitDialog(dialog, *record) : FALSE;
    }
    SDKDlgParamsC* record = Record(dialog);
    switch (message) {
    case WM_COMMAND:
        if (!record) return TRUE;
        if (LOWORD(w) == IDOK && HIWORD(w) == 0) return OnOk(dialog, *record, previous);
        if (LOWORD(w) == IDCANCEL && HIWORD(w) == 0) return OnCancel(dialog, *record);
        record->m_pDriver->DispatchControlCommand(w, dialog);
        return TRUE;
    case WM_SIZE:
        if (record) record->m_pDriver->UpdateControls(1);
        return FALSE;
    case WM_GETMINMAXINFO:
        if (record) {
            auto* info = reinterpret_cast<MINMAXINFO*>(l);
            // The height measured at start is the least the user can drag to; for the width, 0
            // sets no limit of its own.
            info->ptMinTrackSize.x = 0;
            info->ptMinTrackSize.y = record->m_nHeight;
        }
        return FALSE;
    case WM_NOTIFY:
        if (record && l && SDKToolTips().IsActive())
            record->m_pDriver->OnToolTipNeedText(reinterpret_cast<NMHDR*>(l));
        return FALSE;
    case WM_HELP:
    case WM_CONTEXTMENU:
        if (record && record->m_pDriver->IsHelpAvailable())
            ShowContextHelp(dialog, record->m_pDriver->m_Help.m_szFile, message, w, l);
        return TRUE;
    default:
        return FALSE;
    }
}

}  // namespace

// Stops error codes and failed allocations here, because a C++ exception must not pass through the
// system's code that called this procedure. Such an error is shown and closes the dialog as
// cancelled.
INT_PTR CALLBACK SDKDialogFunc(HWND dialog, UINT message, WPARAM w, LPARAM l) {
    // Copied before the overwrite, since messages sent while Dispatch runs enter here again and
    // change the global.
    const UINT previous = g_previousMessage;
    g_previousMessage = message;
    // During WM_INITDIALOG the window holds no record yet, so it comes from the message itself.
    SDKDlgParamsC* record =
        message == WM_INITDIALOG ? reinterpret_cast<SDKDlgParamsC*>(l) : Record(dialog);
    try {
        return Dispatch(dialog, message, w, l, previous);
    } catch (int code) {
        SDKShowError(record ? record->m_pDriver : nullptr, code);
    } catch (const std::bad_alloc&) {
        SDKShowError(record ? record->m_pDriver : nullptr, PIX_ERR_NOMEM);
    }
    // An error ends the dialog; its window saves go back as a cancel would put them.
    if (record && record->m_pDriver && record->m_bWindow0 && message != WM_INITDIALOG) {
        // An error code thrown by the restore is dropped, so that the dialog still ends below.
        try {
            RestoreWindowTags(*record->m_pDriver);
        } catch (int) {
        }
    }
    SDKEndToolTips(dialog);
    ::EndDialog(dialog, PIX_ERR_CANCEL);
    return TRUE;
}

}  // namespace sdk
