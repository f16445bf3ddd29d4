#include "testsupport/FileDialogAnswer.h"

#include <utility>

namespace testsupport {
namespace {

constexpr UINT kEvery = 50;         // ms between looks for the dialog
constexpr DWORD kPatience = 20000;  // ms before whatever is open is cancelled
// The dialog's name box: a combo box in the newer form, an edit in the older.
constexpr int kNameCombo = 0x47C, kNameEdit = 0x480;

BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (::IsWindowVisible(window) && std::string(name) == "#32770") {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

FileDialogAnswer::FileDialogAnswer(std::wstring path) : m_path(std::move(path)) {
    s_self = this;
    m_start = ::GetTickCount();
    m_timer = ::SetTimer(nullptr, 0, kEvery, Tick);
}

FileDialogAnswer::~FileDialogAnswer() {
    ::KillTimer(nullptr, m_timer);
    s_self = nullptr;
}

void CALLBACK FileDialogAnswer::Tick(HWND, UINT, UINT_PTR, DWORD) {
    FileDialogAnswer* self = s_self;
    if (!self || self->m_answered) return;
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, reinterpret_cast<LPARAM>(&dialog));
    if (!dialog) {
        if (::GetTickCount() - self->m_start > kPatience) {
            if (HWND active = ::GetActiveWindow()) ::PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
        }
        return;
    }
    if (!::SetDlgItemTextW(dialog, kNameCombo, self->m_path.c_str()))
        ::SetDlgItemTextW(dialog, kNameEdit, self->m_path.c_str());
    self->m_answered = true;
    ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace testsupport
