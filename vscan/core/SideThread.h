#pragma once
// A second thread of the edit stage: the two sides of a two-sided piece are independent, so the
// back side is collected and filtered here while the edit thread works on the front.

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace vscan {

class CVlmSideThread {
public:
    /// `traceName` names the thread in the trace, as the stage it works for.
    explicit CVlmSideThread(const char* traceName);
    /// Waits for the task in hand, then ends the thread.
    ~CVlmSideThread();
    CVlmSideThread(const CVlmSideThread&) = delete;
    CVlmSideThread& operator=(const CVlmSideThread&) = delete;

    /// Hands `task` to the thread; one task at a time: each Start is followed by a Wait. A task
    /// that cannot be handed over (the thread did not start) runs at the Wait, on the caller's
    /// thread.
    void Start(std::function<bool()> task);
    /// The task's answer once it has run; what it threw is thrown here.
    bool Wait();

private:
    void Main(const char* traceName);

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::function<bool()> m_task;        // guarded by m_lock
    std::atomic<bool> m_pending{false};  // a task is handed over and not finished; set under m_lock
    std::atomic<bool> m_quit{false};
    bool m_result = false;
    std::exception_ptr m_error;
    std::thread m_thread;
};

/// Runs `there` on `side` (on this thread when `side` is null) while `here` runs on this thread;
/// true when both did. `there` has ended before this returns, also when `here` throws. The trace
/// lines and dumps of `there` come out after those of `here`, and not at all when `here` fails or
/// throws: what the log and the dumps show is what running `here`, then `there` only if `here`
/// succeeded, would show.
bool RunOnBothThreads(CVlmSideThread* side, const std::function<bool()>& here,
                      std::function<bool()> there);

}  // namespace vscan
