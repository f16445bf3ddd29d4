#include "testsupport/DialogScript.h"

#include <cstdio>
#include <cstdlib>

namespace testsupport {
namespace {

constexpr UINT kTickMilliseconds = 50;
constexpr DWORD kLongestWait = 20000;

/// The script whose timer runs; a thread timer carries no data of its own.
DialogScript* g_running = nullptr;

struct FoundWindow {
    std::string caption;
    HWND window = nullptr;
};

BOOL CALLBACK FindCaptioned(HWND window, LPARAM l) {
    auto* found = reinterpret_cast<FoundWindow*>(l);
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    if (!::IsWindowVisible(window) || std::string(text).rfind(found->caption, 0) != 0) return TRUE;
    found->window = window;
    return FALSE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    if (::IsWindowVisible(window)) std::printf("window \"%s\"\n", text);
    return TRUE;
}

}  // namespace

HWND FindDialog(const std::string& caption) {
    FoundWindow found{caption};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindCaptioned, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    while (!done()) {
        const DWORD waited = ::GetTickCount() - start;
        if (waited >= milliseconds) return false;
        MSG message;
        if (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - waited, QS_ALLINPUT);
        }
    }
    return true;
}

DialogScript::DialogScript(std::deque<Step> steps) : m_steps(std::move(steps)) {
    g_running = this;
    m_start = ::GetTickCount();
    m_timer = ::SetTimer(nullptr, 0, kTickMilliseconds, Tick);
}

DialogScript::~DialogScript() {
    ::KillTimer(nullptr, m_timer);
    g_running = nullptr;
}

void CALLBACK DialogScript::Tick(HWND, UINT, UINT_PTR, DWORD) {
    DialogScript* self = g_running;
    if (!self || self->m_steps.empty() || self->m_busy) return;
    HWND window = FindDialog(self->m_steps.front().caption);
    if (!window) {
        if (std::getenv("QX_DIALOG_TRACE"))
            ::EnumThreadWindows(::GetCurrentThreadId(), PrintWindow, 0);
        if (::GetTickCount() - self->m_start > kLongestWait)
            if (HWND active = ::GetActiveWindow()) ::PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    Step step = std::move(self->m_steps.front());
    self->m_steps.pop_front();
    // A step's action may run a modal loop of its own, in which this timer ticks on.
    self->m_busy = true;
    step.action(window);
    self->m_busy = false;
    self->m_start = ::GetTickCount();
}

}  // namespace testsupport
