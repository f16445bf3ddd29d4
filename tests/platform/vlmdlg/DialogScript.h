#pragma once
// Runs a script on the next dialog that the calling thread opens, from inside the dialog's own
// message loop, so that a test can look at a modal dialog, fill it in and close it.

#include <windows.h>

#include <functional>

namespace dialogscript {

class DialogScript {
public:
    /// `script` gets the dialog once it has been set up; it must close it (IDOK or IDCANCEL).
    explicit DialogScript(std::function<void(HWND)> script) {
        State().script = std::move(script);
        State().runs = 0;
        State().hook =
            ::SetWindowsHookExA(WH_CALLWNDPROCRET, &OnMessage, nullptr, ::GetCurrentThreadId());
    }
    ~DialogScript() {
        if (State().hook) ::UnhookWindowsHookEx(State().hook);
        State().hook = nullptr;
    }
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;
    /// How many dialogs the script has run on.
    int Runs() const { return State().runs; }

private:
    struct Shared {
        HHOOK hook = nullptr;
        std::function<void(HWND)> script;
        int runs = 0;
    };
    static Shared& State() {
        static Shared shared;
        return shared;
    }
    static void CALLBACK Run(HWND dialog, UINT, UINT_PTR timer, DWORD) {
        ::KillTimer(dialog, timer);
        ++State().runs;
        if (State().script) State().script(dialog);
    }
    static LRESULT CALLBACK OnMessage(int code, WPARAM wParam, LPARAM lParam) {
        const auto* message = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
        if (code == HC_ACTION && message->message == WM_INITDIALOG)
            ::SetTimer(message->hwnd, 0x5C21, 10, &Run);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

/// Presses a button of the dialog.
inline void Press(HWND dialog, int id) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

/// Clicks the dialog's surface at a point of control `id`, `fx` and `fy` being fractions of its
/// width and height.
inline void ClickIn(HWND dialog, int id, double fx, double fy) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    const int x = r.left + static_cast<int>((r.right - r.left - 1) * fx);
    const int y = r.top + static_cast<int>((r.bottom - r.top - 1) * fy);
    ::SendMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    ::SendMessageA(dialog, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

}  // namespace dialogscript
