#include "EnrollWindow.h"

#include <commctrl.h>

#include <string>

#include "Setup.h"
#include "common/Interaction.h"

namespace enroll {

namespace {

constexpr int kListId = 200;
constexpr int kMargin = 8;
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 26;

struct Button {
    WORD command;
    const wchar_t* text;
};
constexpr Button kButtons[] = {{kEditJob, L"&Edit..."},
                               {kCopyJob, L"&Copy..."},
                               {kAdministrator, L"&Administrator..."},
                               {kDefaultJobs, L"&Default jobs"},
                               {kAbout, L"A&bout..."},
                               {kExit, L"Close"}};

const wchar_t* FunctionName(FUNCTION_ID function) {
    static constexpr const wchar_t* kNames[] = {
        L"Save as file",     L"Send by E-Mail", L"Print", L"Open by Application",
        L"Attach to E-mail", L"Start",          L"Stop",  L"Launcher",
        L"No Scan Job"};
    const auto index = static_cast<unsigned>(function);
    return index < std::size(kNames) ? kNames[index] : L"";
}

HMENU MakeMenu() {
    HMENU job = ::CreatePopupMenu();
    ::AppendMenuW(job, MF_STRING, kEditJob, L"&Edit...\tEnter");
    ::AppendMenuW(job, MF_STRING, kCopyJob, L"&Copy...");
    ::AppendMenuW(job, MF_STRING, kDefaultJobs, L"&Default jobs");
    ::AppendMenuW(job, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuW(job, MF_STRING, kExit, L"E&xit");
    HMENU tools = ::CreatePopupMenu();
    ::AppendMenuW(tools, MF_STRING, kAdministrator, L"&Administrator settings...");
    HMENU help = ::CreatePopupMenu();
    ::AppendMenuW(help, MF_STRING, kHelp, L"&Help topics");
    ::AppendMenuW(help, MF_STRING, kAbout, L"&About...");
    HMENU bar = ::CreateMenu();
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(job), L"&Job");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(tools), L"&Tools");
    ::AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), L"&Help");
    return bar;
}

}  // namespace

HWND CEnrollWindow::Create(HINSTANCE instance, int show) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kWindowClass;
    if (!::RegisterClassExW(&windowClass)) return nullptr;
    m_window = ::CreateWindowExW(0, kWindowClass, L"QX-410 Job Enrollment Tool",
                                 WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                                 CW_USEDEFAULT, 640, 400, nullptr, MakeMenu(), instance, this);
    if (m_window) ::ShowWindow(m_window, show);
    return m_window;
}

LRESULT CALLBACK CEnrollWindow::Procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<CEnrollWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
        self->m_window = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<CEnrollWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->Handle(message, w, l) : ::DefWindowProcW(window, message, w, l);
}

LRESULT CEnrollWindow::Handle(UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_CREATE:
        CreateControls();
        RefreshJobs();
        return 0;
    case WM_SIZE:
        LayOut();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(w));
        return 0;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(l);
        if (header->idFrom == kListId && (header->code == NM_DBLCLK || header->code == NM_RETURN))
            OnCommand(kEditJob);
        return 0;
    }
    case kJobsChanged:
        m_jobs->read();
        RefreshJobs();
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(m_window, message, w, l);
    }
}

void CEnrollWindow::CreateControls() {
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(::GetWindowLongPtrW(m_window, GWLP_HINSTANCE));
    HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    m_list = ::CreateWindowExW(
        WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, 0, 0,
        0, 0, m_window, reinterpret_cast<HMENU>(kListId), instance, nullptr);
    ::SendMessageW(m_list, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    ListView_SetExtendedListViewStyle(m_list, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    const struct {
        const wchar_t* text;
        int width;
    } columns[] = {{L"No.", 50}, {L"Job title", 260}, {L"Function", 150}};
    for (int i = 0; i < static_cast<int>(std::size(columns)); ++i) {
        LVCOLUMNW column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.pszText = const_cast<wchar_t*>(columns[i].text);
        column.cx = columns[i].width;
        ListView_InsertColumn(m_list, i, &column);
    }
    for (const Button& button : kButtons) {
        HWND control = ::CreateWindowExW(
            0, WC_BUTTONW, button.text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0,
            0, m_window, reinterpret_cast<HMENU>(button.command), instance, nullptr);
        ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void CEnrollWindow::LayOut() {
    RECT client{};
    ::GetClientRect(m_window, &client);
    const int listWidth = client.right - 3 * kMargin - kButtonWidth;
    ::MoveWindow(m_list, kMargin, kMargin, listWidth, client.bottom - 2 * kMargin, TRUE);
    int y = kMargin;
    for (const Button& button : kButtons) {
        ::MoveWindow(::GetDlgItem(m_window, button.command), client.right - kMargin - kButtonWidth,
                     y, kButtonWidth, kButtonHeight, TRUE);
        y += kButtonHeight + kMargin / 2;
    }
}

void CEnrollWindow::RefreshJobs() {
    const long selected = SelectedJob();
    ListView_DeleteAllItems(m_list);
    long count = 0;
    m_jobs->get_NumOfJob(&count);
    for (long number = 1; number <= count; ++number) {
        BSTR title = nullptr;
        FUNCTION_ID function = NONE;
        if (FAILED(m_jobs->GetTitleAndFunctionID(number, &title, &function))) function = NONE;
        std::wstring numberText = std::to_wstring(number);
        LVITEMW item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = number - 1;
        item.pszText = numberText.data();
        item.lParam = number;
        const int row = ListView_InsertItem(m_list, &item);
        ListView_SetItemText(m_list, row, 1, title ? title : const_cast<wchar_t*>(L""));
        ListView_SetItemText(m_list, row, 2, const_cast<wchar_t*>(FunctionName(function)));
        ::SysFreeString(title);
    }
    const int row = selected > 0 ? static_cast<int>(selected - 1) : 0;
    ListView_SetItemState(m_list, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

long CEnrollWindow::SelectedJob() const {
    const int row = ListView_GetNextItem(m_list, -1, LVNI_SELECTED);
    return row < 0 ? 0 : row + 1;
}

void CEnrollWindow::ShowFailure(HRESULT hr) {
    wchar_t* text = nullptr;
    ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = text ? text : L"Unknown error";
    if (text) ::LocalFree(text);
    qx::ShowMessageBox(m_window, message.c_str(), L"Error", MB_OK | MB_ICONWARNING);
}

void CEnrollWindow::OnCommand(WORD id) {
    const long job = SelectedJob();
    switch (id) {
    case kEditJob:
        if (job) m_gui->DoModal(job);
        break;
    case kCopyJob:
        if (job) m_gui->CopyDialog(job);
        break;
    case kAdministrator:
        if (HRESULT hr = m_gui->ControlDialog2(); FAILED(hr)) ShowFailure(hr);
        break;
    case kDefaultJobs:
        RecreateDefaultJobs(m_jobs);
        break;
    case kAbout:
        m_gui->AboutDialog();
        break;
    case kHelp:
        m_gui->HelpDialog(reinterpret_cast<wireHWND>(m_window));
        break;
    case kExit:
        ::DestroyWindow(m_window);
        return;
    default:
        return;
    }
    m_jobs->read();
    RefreshJobs();
}

}  // namespace enroll
