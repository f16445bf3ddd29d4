#pragma once
// Driving a program's dialogs from a test on the thread that runs them: each step waits for a
// window by its caption and acts on it, from a thread timer, so that it also runs inside the modal
// loop of a dialog that the previous step opened.

#include <windows.h>

#include <deque>
#include <functional>
#include <string>

namespace testsupport {

/// The visible top-level window of this thread whose caption begins with `caption`, or null.
HWND FindDialog(const std::string& caption);

/// Runs this thread's messages until `done` answers true or `milliseconds` have passed; false
/// on the time-out.
bool PumpUntil(const std::function<bool()>& done, DWORD milliseconds = 30000);

/// Steps that run one after the other while the script lives. A step that waits more than 20 s
/// for its window cancels the active window, so that the test ends and fails instead of hanging.
/// With QX_DIALOG_TRACE set, each wait prints the visible windows.
class DialogScript {
public:
    struct Step {
        std::string caption;
        std::function<void(HWND)> action;
    };
    explicit DialogScript(std::deque<Step> steps);
    ~DialogScript();
    DialogScript(const DialogScript&) = delete;
    DialogScript& operator=(const DialogScript&) = delete;

    bool Done() const { return m_steps.empty(); }
    /// The caption the next step waits for; empty when all have run.
    std::string Waiting() const { return m_steps.empty() ? "" : m_steps.front().caption; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    std::deque<Step> m_steps;
    UINT_PTR m_timer = 0;
    DWORD m_start = 0;
    bool m_busy = false;
};

}  // namespace testsupport
