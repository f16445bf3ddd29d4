// The sheet's creation callback, the page procedure that every page shares, and the subclass of
// the sheet's frame.

#include <commctrl.h>
#include <prsht.h>

#include <utility>

#include "common/Interaction.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Localize.h"
#include "dialogs/Panels.h"
#include "dialogs/Sheet.h"
#include "dialogs/SheetState.h"
#include "dialogs/Text.h"
#include "dialogs/ToolTips.h"
#include "sdk/Errors.h"
#include "sdk/Help.h"

namespace sdk {
namespace {

/// The bits of a system command that name it; the system uses the low four itself.
constexpr WPARAM kSystemCommandMask = 0xFFF0;
constexpr std::uint32_t kFlagNoDefault = 0x100;
constexpr std::uint32_t kFlagCopy = 0x200;
constexpr std::uint32_t kFlagHelp = 0x2000;
constexpr std::int32_t kHelpHtml = 0x20;
constexpr std::int32_t kHelpContext = 0x40;
constexpr int kDefaultId = 6;
constexpr int kCopyId = 7;
constexpr int kHelpId = 9;
constexpr DWORD kDefaultHelpId = 1048836;
constexpr DWORD kCopyHelpId = 1048837;
constexpr int kTabLabelRead = 512;
constexpr std::size_t kTabLabelKept = 131;

SheetSession* Session() {
    SheetEngineState& engine = SheetEngine();
    return engine.session ? engine.session : engine.modeless;
}

SDKDriverBaseC* Driver() {
    SDKDlgParamsC* record = SheetEngine().record;
    return record ? record->m_pDriver : nullptr;
}

bool ShiftHeld() { return qx::KeyState(VK_SHIFT) < 0; }
bool ShiftAndCtrlHeld() { return ShiftHeld() && qx::KeyState(VK_CONTROL) < 0; }

HWND TabControl(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
}

int CurrentIndex(HWND sheet) {
    HWND tab = TabControl(sheet);
    return tab ? static_cast<int>(::SendMessageA(tab, TCM_GETCURSEL, 0, 0)) : -1;
}

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

const SheetPage* PageAt(int index) {
    SheetSession* session = Session();
    if (!session || index < 0 || index >= static_cast<int>(session->pages.size())) return nullptr;
    return &session->pages[static_cast<std::size_t>(index)];
}

/// The page entry of a page window: its index is kept in the window's DWLP_USER.
const SheetPage* PageOf(HWND page) {
    return PageAt(static_cast<int>(::GetWindowLongPtrA(page, DWLP_USER)) - 1);
}

/// Calls the page callback `event` of every page of the sheet with window 0; any objection sets
/// the veto.
void CallEveryPage(const char* event) {
    SheetSession* session = Session();
    SDKDlgParamsC* record = SheetEngine().record;
    if (!session || !record) return;
    for (const SheetPage& page : session->pages) {
        if (SDKCallDialogHandler(page.name.c_str(), event, session->driver, nullptr, true) != 0)
            record->m_dwVeto |= kSheetVeto;
    }
}

void CreateSheetButton(HWND sheet, int id, const char* text, DWORD helpId, int x, const RECT& ok,
                       HWND after) {
    HWND button = ::CreateWindowExA(
        0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP, x, ok.top,
        ok.right - ok.left, ok.bottom - ok.top, sheet,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), SDKDialogModule(), nullptr);
    if (!button) return;
    ::SendMessageA(button, WM_SETFONT, ::SendMessageA(sheet, WM_GETFONT, 0, 0), FALSE);
    ::SetWindowContextHelpId(button, helpId);
    if (after) ::SetWindowPos(button, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    (id == kDefaultId ? SheetEngine().defaultButton : SheetEngine().copyButton) = button;
}

/// Once per sheet: the sheet's metrics, and the Default and Copy buttons where they are missing.
void AddDefaultAndCopy(HWND sheet, HWND page, std::uint32_t flags) {
    SheetEngineState& engine = SheetEngine();
    if (engine.metricsTaken) return;
    engine.metricsTaken = true;
    HWND ok = ::GetDlgItem(sheet, IDOK);
    HWND cancel = ::GetDlgItem(sheet, IDCANCEL);
    HWND tab = TabControl(sheet);
    if (!ok || !tab) return;
    RECT okRect = {}, tabRect = {}, cancelRect = {};
    ::GetWindowRect(ok, &okRect);
    ::GetWindowRect(tab, &tabRect);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&okRect), 2);
    ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&tabRect), 2);
    int gap = 6;
    if (cancel) {
        ::GetWindowRect(cancel, &cancelRect);
        ::MapWindowPoints(nullptr, sheet, reinterpret_cast<POINT*>(&cancelRect), 2);
        gap = cancelRect.left - okRect.right;
    }
    int x = tabRect.left;
    HWND after = page;
    if (!(flags & kFlagNoDefault) && !::GetDlgItem(sheet, kDefaultId)) {
        CreateSheetButton(sheet, kDefaultId, "Default", kDefaultHelpId, x, okRect, after);
        after = engine.defaultButton;
        x += (okRect.right - okRect.left) + gap;
    }
    if ((flags & kFlagCopy) && !::GetDlgItem(sheet, kCopyId))
        CreateSheetButton(sheet, kCopyId, "Copy", kCopyHelpId, x, okRect, after);
}

/// Help asked for on the sheet or a page: the context help of the control it names, or the
/// current page's topic.
void ShowHelp(HWND window, UINT message, WPARAM w, LPARAM l) {
    SheetEngineState& engine = SheetEngine();
    SDKDriverBaseC* driver = Driver();
    if (!engine.helpAvailable || !driver || !engine.record) return;
    HWND sheet = engine.record->m_hSheet;
    if (engine.helpFlags & kHelpContext) {
        // The window that holds the sheet's record answers: the sheet itself, or a page's sheet.
        const auto holdsRecord = [&](HWND candidate) {
            return candidate && ::GetWindowLongPtrA(candidate, GWLP_USERDATA) ==
                                    reinterpret_cast<LONG_PTR>(engine.record);
        };
        HWND target = holdsRecord(window) ? window : ::GetParent(window);
        if (holdsRecord(target)) ShowContextHelp(target, driver->m_Help.m_szFile, message, w, l);
        return;
    }
    const SheetPage* page = PageAt(CurrentIndex(sheet));
    driver->ShowHelpTopic(CurrentPage(sheet), page ? page->topic.c_str() : "");
}

// ---- the page procedure's steps ----

INT_PTR InitPage(HWND page, LPARAM l) {
    const auto* entry = reinterpret_cast<const PROPSHEETPAGEA*>(l);
    auto* record = reinterpret_cast<SDKDlgParamsC*>(entry->lParam);
    SheetEngineState& engine = SheetEngine();
    engine.record = record;
    SDKDriverBaseC& driver = *record->m_pDriver;
    SheetSession* session = Session();
    HWND sheet = ::GetParent(page);
    record->m_hSheet = sheet;
    if (session) {
        for (std::size_t i = 0; i < session->pages.size(); ++i) {
            if (session->pages[i].name == entry->pszTemplate)
                ::SetWindowLongPtrA(page, DWLP_USER, static_cast<LONG_PTR>(i + 1));
        }
    }
    const std::uint32_t flags = driver.m_Dialog.m_dwDialogFlags;
    SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    if (!engine.openNotified) {
        engine.openNotified = true;
        SDKCallDialogHandler("OnSDKDialog", "Open", &driver, sheet, false);
    }
    SDKLocalizePage(driver, page);
    if (!engine.layout.IsInitialised()) engine.layout.Init(sheet);
    AddDefaultAndCopy(sheet, page, flags);
    engine.layout.AddPanels(driver, SDKPanelList());
    SDKLocalizeSheet(driver, sheet);
    if (SDKPanelList().Count() > 0) SDKLocalizePanelFonts(driver, sheet, page);
    SDKPanelList().Clear();  // only the first page of a sheet creates panels
    engine.layout.FitSheetToPage(page);
    engine.layout.SizeLeftButtons();
    engine.layout.SetButtonList(driver.GetSheetButtons());
    engine.layout.RecalcLayout();
    if (const SheetPage* own = PageOf(page))
        SDKCallDialogHandler(own->name.c_str(), "start", &driver, page, true);
    return FALSE;
}

/// Apply of a modeless sheet. The host's Apply function decides whether the values chosen since
/// the opening stay: a negative answer puts back the values from before the sheet (the modeless
/// clean-up with restore), anything else commits them. Either way the sheet's saves are used up,
/// so a later Cancel has nothing left to restore, and the sheet stays open.
void RunModelessApply(SheetSession& session, SDKModelessDlgParamsC& record) {
    SDKDriverBaseC& driver = *session.driver;
    if (driver.m_Dialog.m_bProfileMode) {
        driver.RemovePresetBackup();
        driver.ProfileSaveSelected(0);
        driver.m_Dialog.m_bProfileMode = false;
    }
    std::int32_t* host = record.m_pRecord;
    if (host && host[1]) host[0] = 0;
    bool undone = false;
    if (host && host[3]) {
        auto apply = reinterpret_cast<SDKModelessHostFn>(static_cast<INT_PTR>(host[3]));
        undone = apply(host) < 0;
    }
    if (undone) {
        SDKDriverBaseC::EndModelessValues(&driver, record, true);
    } else {
        SDKTagBaseC* window = driver.FindTagByName("Window");
        SDKTagBaseC* subWindow = driver.FindTagByName("SubWindow");
        for (; record.m_nWindowSaves > 0; --record.m_nWindowSaves) {
            if (window) window->FlushValue();
            if (subWindow) subWindow->FlushValue();
        }
        if (record.m_nValueSaves > 0) {
            driver.TagFlushValue(0);
            record.m_nValueSaves = 0;
        }
    }
    session.valuesSaved = false;
    driver.UpdateControls(1);
}

void DestroyAfterHandlers(HWND sheet, SDKDriverBaseC& driver);

void RunModelessCancel(SheetSession& session, SDKModelessDlgParamsC& record, HWND sheet) {
    SDKDriverBaseC& driver = *session.driver;
    if (driver.m_Dialog.m_bProfileMode) {
        driver.RestorePresets();
        driver.m_Dialog.m_bProfileMode = false;
    }
    SDKTagBaseC* window = driver.FindTagByName("Window");
    SDKTagBaseC* subWindow = driver.FindTagByName("SubWindow");
    for (; record.m_nWindowSaves > 0; --record.m_nWindowSaves) {
        if (window) window->RestoreValue();
        if (subWindow) subWindow->RestoreValue();
    }
    if (record.m_nValueSaves > 0) {
        driver.TagRestoreValue(0);
        record.m_nValueSaves = 0;
        session.valuesSaved = false;
    }
    std::int32_t* host = record.m_pRecord;
    if (host && host[4]) {
        auto cancel = reinterpret_cast<SDKModelessHostFn>(static_cast<INT_PTR>(host[4]));
        if (cancel(host) < 0) SDKDriverBaseC::EndModelessValues(&driver, record, true);
    }
    // The sheet's own cancel is still running (this is its query to the page): it goes once
    // every handler of the sheet has returned.
    DestroyAfterHandlers(sheet, driver);
}

/// The page paints the button face that its controls paint, not the tab body of a visual style:
/// the property sheet gives each page that texture once the page exists, before showing it.
void UsePlainPageBackground(HWND page) {
    using EnableTextureFn = HRESULT(WINAPI*)(HWND, DWORD);
    constexpr DWORD kTextureDisabled = 0x1;
    // Only a sheet drawn with styles has the style library loaded; without it there is no texture.
    HMODULE styles = ::GetModuleHandleA("uxtheme.dll");
    if (!styles) return;
    auto enable = reinterpret_cast<EnableTextureFn>(
        reinterpret_cast<void*>(::GetProcAddress(styles, "EnableThemeDialogTexture")));
    if (enable) enable(page, kTextureDisabled);
}

INT_PTR NotifyPage(HWND page, const NMHDR& header) {
    SheetEngineState& engine = SheetEngine();
    SDKDlgParamsC* record = engine.record;
    SheetSession* session = Session();
    if (!record || !session) return FALSE;
    SDKDriverBaseC& driver = *record->m_pDriver;
    HWND sheet = ::GetParent(page);
    record->m_hSheet = sheet;
    ::SetWindowLongPtrA(sheet, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record));
    auto answer = [&](LONG_PTR value) {
        ::SetWindowLongPtrA(page, DWLP_MSGRESULT, value);
        return TRUE;
    };
    if (SDKToolTips().IsActive()) driver.OnToolTipNeedText(const_cast<NMHDR*>(&header));
    switch (header.code) {
    case PSN_SETACTIVE: {
        if (!TabControl(sheet)) return FALSE;
        UsePlainPageBackground(page);
        driver.m_Dialog.m_bDialogFlag = true;
        if (const SheetPage* current = PageAt(CurrentIndex(sheet)))
            SDKCallDialogHandler(current->name.c_str(), "activate", &driver, page, true);
        if (engine.defaultButton)
            ::EnableWindow(engine.defaultButton, driver.m_Dialog.m_bDialogFlag);
        ::SetWindowLongPtrA(page, DWLP_MSGRESULT, 0);
        SDKStartToolTips(page, driver);
        driver.UpdateControls(1);
        return TRUE;
    }
    case PSN_KILLACTIVE: {
        if (!TabControl(sheet)) return FALSE;
        SDKEndToolTips(page);
        const SheetPage* own = PageOf(page);
        const std::int32_t keep =
            own ? SDKCallDialogHandler(own->name.c_str(), "killactive", &driver, page, true) : 0;
        return answer(keep != 0 ? TRUE : FALSE);
    }
    case PSN_APPLY:
        // A refusal keeps the page that is in front: the system sends Apply to every page from
        // the first, and a plain "invalid" would bring the answering page forward.
        if (record->m_dwVeto & kSheetVeto) return answer(PSNRET_INVALID_NOCHANGEPAGE);
        CloseHtmlHelpWindows();
        if (record->IsModeless()) {
            RunModelessApply(*session, static_cast<SDKModelessDlgParamsC&>(*record));
            session->applied = true;
            // The modeless sheet stays until its frame closes it.
            return answer(PSNRET_INVALID_NOCHANGEPAGE);
        }
        engine.defaultButton = engine.copyButton = nullptr;
        return answer(PSNRET_NOERROR);
    case PSN_QUERYCANCEL:
        if (record->m_dwVeto & kSheetVeto) return answer(TRUE);
        CloseHtmlHelpWindows();
        if (record->IsModeless())
            RunModelessCancel(*session, static_cast<SDKModelessDlgParamsC&>(*record), sheet);
        engine.defaultButton = engine.copyButton = nullptr;
        return answer(FALSE);
    default:
        return FALSE;
    }
}

// ---- the frame's commands ----

void OnOk(HWND sheet) {
    SheetEngineState& engine = SheetEngine();
    SDKDlgParamsC* record = engine.record;
    if (!record) return;
    record->m_dwVeto = 0;
    CallEveryPage("exit");
    engine.startPage = CurrentIndex(sheet);
    if (SDKCallDialogHandler("OnSDKDialog", "Close", record->m_pDriver, sheet, false) != 0)
        record->m_dwVeto |= kSheetVeto;
    else
        engine.openNotified = false;
}

void OnCancel(HWND sheet) {
    SheetEngineState& engine = SheetEngine();
    SDKDlgParamsC* record = engine.record;
    if (!record) return;
    record->m_dwVeto = 0;
    CallEveryPage("exitcancel");
    if (SDKCallDialogHandler("OnSDKDialog", "Cancel", record->m_pDriver, sheet, false) != 0)
        record->m_dwVeto |= kSheetVeto;
    else
        engine.openNotified = false;
}

/// Help with Shift and Ctrl held: every tab shows its page's help topic.
void ShowTopicsAsLabels(HWND sheet) {
    HWND tab = TabControl(sheet);
    SheetSession* session = Session();
    if (!tab || !session) return;
    for (std::size_t i = 0; i < session->pages.size(); ++i) {
        TCITEMA item = {};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<char*>(session->pages[i].topic.c_str());
        ::SendMessageA(tab, TCM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
    }
    ::InvalidateRect(sheet, nullptr, TRUE);
}

/// The frame's own command handling; answers true when the sheet's procedure must not see it.
bool OnFrameCommand(HWND sheet, int id) {
    SheetEngineState& engine = SheetEngine();
    SDKDlgParamsC* record = engine.record;
    SDKDriverBaseC* driver = Driver();
    if (!record || !driver) return false;
    const int index = CurrentIndex(sheet);
    const SheetPage* page = PageAt(index);
    const char* name = page ? page->name.c_str() : "";
    switch (id) {
    case IDOK:
        OnOk(sheet);
        return false;
    case IDCANCEL:
        OnCancel(sheet);
        return false;
    case kDefaultId:
        driver->OnDefaults(CurrentPage(sheet), name);
        record->m_dwVeto = 0;
        return false;
    case kCopyId:
        driver->OnCopy(CurrentPage(sheet), name);
        record->m_dwVeto = 0;
        return false;
    case kHelpId:
        if (ShiftAndCtrlHeld()) {
            ShowTopicsAsLabels(sheet);
            return true;
        }
        driver->ShowHelpTopic(CurrentPage(sheet), page ? page->topic.c_str() : "");
        record->m_dwVeto = 0;
        return false;
    default:
        return false;
    }
}

// A modeless sheet's window can go while one of its handlers still runs (Cancel destroys it from
// inside a page notification), so its session is deleted only when the outermost handler of the
// sheet or its pages has returned.
int g_handlerDepth = 0;
SheetSession* g_endedSession = nullptr;
// A cancelled modeless sheet waits here for the property sheet's own cancel to return: the
// property sheet still reads its page table after the page's answer, which the window's
// destruction frees.
HWND g_sheetToDestroy = nullptr;
SDKDriverBaseC* g_driverToRefresh = nullptr;

class HandlerScope {
public:
    HandlerScope() { ++g_handlerDepth; }
    ~HandlerScope() {
        if (--g_handlerDepth > 0) return;
        if (HWND sheet = std::exchange(g_sheetToDestroy, nullptr)) {
            SDKDriverBaseC* driver = std::exchange(g_driverToRefresh, nullptr);
            ::DestroyWindow(sheet);
            if (driver) driver->UpdateControls(1);
        }
        if (!g_endedSession) return;
        SheetSession* ended = g_endedSession;
        g_endedSession = nullptr;
        delete ended;
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;
};

void DestroyAfterHandlers(HWND sheet, SDKDriverBaseC& driver) {
    if (g_handlerDepth == 0) {
        ::DestroyWindow(sheet);
        driver.UpdateControls(1);
        return;
    }
    g_sheetToDestroy = sheet;
    g_driverToRefresh = &driver;
}

/// A modeless sheet's session goes once its window is gone.
void EndModelessSession(HWND sheet) {
    SheetEngineState& engine = SheetEngine();
    SheetSession* session = engine.modeless;
    if (!session || session->sheet != sheet) return;
    engine.modeless = nullptr;
    HWND& current = session->driver->m_Dialog.m_hDialogWnd;
    // By now the sheet's tab control, which the pages made current, is gone as well.
    if (current && (current == sheet || !::IsWindow(current) || ::GetParent(current) == sheet))
        current = session->savedDialog;
    EndOpenNotification(*session->driver, sheet);
    if (std::int32_t* host = static_cast<SDKModelessDlgParamsC&>(*session->params).m_pRecord)
        host[0] = 0;
    delete g_endedSession;
    g_endedSession = session;
}

LRESULT PassOn(HWND sheet, UINT message, WPARAM w, LPARAM l) {
    SheetEngineState& engine = SheetEngine();
    if (engine.record && (engine.record->m_dwVeto & kSheetVeto) && ShiftHeld())
        engine.record->m_dwVeto = 0;  // Shift overrides a refusing callback
    return ::CallWindowProcA(engine.frameProc, sheet, message, w, l);
}

}  // namespace

int CALLBACK SDKSheetCallback(HWND sheet, UINT message, LPARAM) {
    if (message != PSCB_INITIALIZED || !sheet) return 0;
    SheetEngineState& engine = SheetEngine();
    LONG_PTR exStyle = ::GetWindowLongPtrA(sheet, GWL_EXSTYLE);
    if (engine.helpAvailable && (engine.helpFlags & kHelpContext)) {
        ::SetWindowLongPtrA(sheet, GWL_EXSTYLE, exStyle | WS_EX_CONTEXTHELP);
        ::SetWindowLongPtrA(sheet, GWL_STYLE, ::GetWindowLongPtrA(sheet, GWL_STYLE) | WS_SYSMENU);
    } else {
        ::SetWindowLongPtrA(sheet, GWL_EXSTYLE,
                            exStyle & ~static_cast<LONG_PTR>(WS_EX_CONTEXTHELP));
    }
    if (HWND tab = TabControl(sheet); tab && Driver()) {
        const int count = static_cast<int>(::SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < count; ++i) {
            char label[kTabLabelRead] = {};
            TCITEMA item = {};
            item.mask = TCIF_TEXT;
            item.pszText = label;
            item.cchTextMax = sizeof label;
            ::SendMessageA(tab, TCM_GETITEMA, i, reinterpret_cast<LPARAM>(&item));
            std::string translated = Driver()->Localize(label);
            if (translated.size() > kTabLabelKept) translated.resize(kTabLabelKept);
            item.pszText = translated.data();
            ::SendMessageA(tab, TCM_SETITEMA, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    engine.frameProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(sheet, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SDKSheetFrameProc)));
    if (SheetSession* session = Session()) session->sheet = sheet;
    return 0;
}

INT_PTR CALLBACK SDKPageDlgProc(HWND page, UINT message, WPARAM w, LPARAM l) {
    HandlerScope scope;
    SDKDriverBaseC* driver = Driver();
    try {
        switch (message) {
        case WM_INITDIALOG:
            return InitPage(page, l);
        case WM_NOTIFY:
            return NotifyPage(page, *reinterpret_cast<const NMHDR*>(l));
        case WM_COMMAND:
            if (l) {
                ::SendMessageA(reinterpret_cast<HWND>(l), WM_COMMAND, 0, 0);
                return TRUE;
            }
            return FALSE;
        case WM_SIZE:
            SheetEngine().layout.FitSheetToPage(page);
            return FALSE;
        case WM_HELP:
        case WM_CONTEXTMENU:
            ShowHelp(page, message, w, l);
            return TRUE;
        default:
            return FALSE;
        }
    } catch (int code) {
        SDKShowError(driver, code);
    } catch (const std::bad_alloc&) {
        SDKShowError(driver, PIX_ERR_NOMEM);
    }
    return FALSE;
}

LRESULT CALLBACK SDKSheetFrameProc(HWND sheet, UINT message, WPARAM w, LPARAM l) {
    HandlerScope scope;
    SheetEngineState& engine = SheetEngine();
    try {
        switch (message) {
        case WM_COMMAND: {
            HCURSOR cursor = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
            const int id = LOWORD(w);
            const bool own = OnFrameCommand(sheet, id);
            ::SetCursor(cursor);
            if (own) return 0;
            SheetSession* session = Session();
            if (id == IDOK && session && session->modeless) {
                auto& record = static_cast<SDKModelessDlgParamsC&>(*session->params);
                if (record.m_pRecord && record.m_pRecord[1]) {
                    session->applied = false;
                    const LRESULT answer = PassOn(sheet, message, w, l);
                    // A refused OK (a callback's veto, or a page in front that will not be left)
                    // keeps the sheet and what the user chose in it; only an OK whose Apply went
                    // through closes it.
                    if (session->applied) ::DestroyWindow(sheet);
                    return answer;
                }
            }
            break;
        }
        case WM_SYSCOMMAND:
            if ((w & kSystemCommandMask) == SC_CLOSE && engine.record) {
                engine.record->m_dwVeto = 0;
                CallEveryPage("exitcancel");
            }
            break;
        case WM_SETCURSOR:
            if (LOWORD(l) == static_cast<WORD>(HTNOWHERE) &&
                (HIWORD(l) == WM_LBUTTONDOWN || HIWORD(l) == WM_RBUTTONDOWN) &&
                ::GetActiveWindow() != sheet)
                ::SetActiveWindow(sheet);
            break;
        case WM_HELP:
        case WM_CONTEXTMENU:
            ShowHelp(sheet, message, w, l);
            return 1;
        case WM_NCDESTROY: {
            const LRESULT answer = PassOn(sheet, message, w, l);
            EndModelessSession(sheet);
            return answer;
        }
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(Driver(), code);
    }
    return PassOn(sheet, message, w, l);
}

}  // namespace sdk
