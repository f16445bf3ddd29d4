// The job editor's function list and the stacking of its pages.

#include "Controls.h"
#include "JobEditDlg.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

struct Function {
    const char* text;
    long id;
    const char* description;
};
constexpr Function kFunctions[] = {
    {"Save as file", SCAN_TO_PC, "Scan and save documents to PC."},
    {"Print", SCAN_TO_PR, "Scan and print documents."},
    {"Attach to E-mail", SCAN_TO_MAPI, "Scan and send documents via E-mail application."},
    {"Send by E-Mail", SCAN_TO_MAIL, "Scan and send documents via E-mail."},
    {"Open by Application", SCAN_TO_PC_RUNAPP,
     "Scan and save documents then open with Application"},
    {"Start", SCANNER_START, "Start"},
    {"Stop", SCANNER_STOP, "Stop"},
    {"Launcher", LAUNCHER, "Launcher"},
    {"No Scan Job", NONE, "No Scan Job"},
};

const Function* FunctionOf(long id) {
    for (const Function& f : kFunctions)
        if (f.id == id) return &f;
    return nullptr;
}

RECT ChildRect(HWND child, HWND parent) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

}  // namespace

void CJobEditDlg::FillFunctionList() {
    HWND list = Item(IDC_EDITOR_FUNCTION);
    if (!list) throw TextError{"no memory"};
    const long current = GetLong(Job(), "function id");
    for (const Function& f : kFunctions) {
        if (m_settings.fixedFunction != 0 ? f.id != current : m_settings.IsDisabled(f.id)) continue;
        const std::string text = LookupText(f.text);
        const LRESULT index =
            ::SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (index == CB_ERRSPACE) throw TextError{"no memory"};
        if (index == CB_ERR) throw TextError{"failed to add string to combobox"};
        if (::SendMessageA(list, CB_SETITEMDATA, static_cast<WPARAM>(index), f.id) == CB_ERR)
            throw TextError{"combobox error"};
    }
    const LRESULT count = ::SendMessageA(list, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        if (::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == current) {
            ::SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            break;
        }
    }
}

std::vector<CJobPage*> CJobEditDlg::PagesOf(long functionId) {
    switch (functionId) {
    case SCAN_TO_PC:
        return {m_pcSavePage.get()};
    case SCAN_TO_MAIL:
        return {m_mailSavePage.get(), m_mailPage.get()};
    case SCAN_TO_PR:
        return {m_printerPage.get()};
    case SCAN_TO_PC_RUNAPP:
        return {m_appSavePage.get(), m_appPage.get()};
    case SCAN_TO_MAPI:
        return {m_mapiSavePage.get()};
    case SCANNER_START:
    case SCANNER_STOP:
    case LAUNCHER:
    case NONE:
        return {};
    default:
        throw TextError{"not support function error"};
    }
}

void CJobEditDlg::ShowPagesOfFunction() {
    for (CJobPage* page :
         {m_pcSavePage.get(), m_mapiSavePage.get(), m_appSavePage.get(), m_appPage.get(),
          m_mailPage.get(), m_mailSavePage.get(), m_printerPage.get()})
        ::ShowWindow(page->Window(), SW_HIDE);
    const long function = GetLong(Job(), "function id");
    std::vector<CJobPage*> pages = PagesOf(function);
    // The mail job shows its mail page above its save page; the stores run the other way round.
    if (function == SCAN_TO_MAIL) pages = {m_mailPage.get(), m_mailSavePage.get()};
    LayOut(pages);
    const Function* shown = FunctionOf(function);
    SetItemText(IDC_EDITOR_DESCRIPTION, shown ? LookupText(shown->description) : std::string());
}

void CJobEditDlg::LayOut(const std::vector<CJobPage*>& pages) {
    HWND anchor = Item(IDC_EDITOR_PAGE_ANCHOR);
    HWND setting = Item(IDC_EDITOR_SETTING);
    if (!anchor || !setting) throw TextError{"no memory"};
    const RECT anchorRect = ChildRect(anchor, Window());
    ::EnableWindow(setting, !pages.empty());
    int x = anchorRect.left;
    int y = anchorRect.top;
    for (CJobPage* page : pages) {
        const RECT rect = ChildRect(page->Window(), Window());
        ::SetWindowPos(page->Window(), nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        y += rect.bottom - rect.top;
        x = 0;
    }
    ::SetWindowPos(m_bar.Window(), nullptr, 0, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);

    RECT bar = ChildRect(m_bar.Window(), Window());
    POINT barBottom{0, bar.bottom};
    ::ClientToScreen(Window(), &barBottom);
    RECT window{};
    ::GetWindowRect(Window(), &window);
    const int height = barBottom.y + ::GetSystemMetrics(SM_CYDLGFRAME) - window.top;
    if (!::SetWindowPos(Window(), nullptr, 0, 0, window.right - window.left, height,
                        SWP_NOMOVE | SWP_NOZORDER))
        ::MoveWindow(Window(), window.left, window.top, window.right - window.left, height, TRUE);
    for (CJobPage* page : pages) ::ShowWindow(page->Window(), SW_SHOW);
    ::ShowWindow(m_bar.Window(), SW_SHOW);
}

void CJobEditDlg::OnFunctionChange() {
    HWND list = Item(IDC_EDITOR_FUNCTION);
    const LRESULT selected = ::SendMessageA(list, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) throw TextError{"no memory"};
    const LRESULT id = ::SendMessageA(list, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
    if (id == CB_ERR) throw TextError{"GetItemData error"};
    PutLong(Job(), "function id", static_cast<std::int32_t>(id));
    ShowPagesOfFunction();
}

}  // namespace enrollui
