#include "StiWorker.h"

#include <utility>

#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace transport {

using sdk::kTraceScsiCmd;

// The hand-over uses a slim lock and a condition variable: a command crosses to the worker and
// back without a round trip through the kernel's event objects.
struct StiWorker::State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    DWORD threadId = 0;
    // Guarded by the lock.
    bool gateTaken = false;    // a caller is between hand-over and result
    bool busy = false;         // the worker holds a call, also one whose caller gave up
    std::uint64_t posted = 0;  // number of the last call handed over
    std::uint64_t finished = 0;
    bool quit = false;
    std::function<int()> call;
    int result = 0;
};

namespace {

/// Waits on the condition until `ready` holds or `deadline` (GetTickCount64) passes.
template <typename Ready>
bool WaitUntil(SRWLOCK& lock, CONDITION_VARIABLE& changed, ULONGLONG deadline, Ready ready) {
    while (!ready()) {
        const ULONGLONG now = ::GetTickCount64();
        if (now >= deadline) return false;
        const ULONGLONG left = deadline - now;
        ::SleepConditionVariableSRW(&changed, &lock,
                                    left > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<DWORD>(left), 0);
    }
    return true;
}

/// Wakes the waiters with the lock released and takes it again: a waiter woken while the lock is
/// still held would only wake to wait for the lock, a second trip through the scheduler on every
/// hand-over. The waiters test their condition again, so what changed in between does no harm.
void WakeOutsideLock(SRWLOCK& lock, CONDITION_VARIABLE& changed) {
    ::ReleaseSRWLockExclusive(&lock);
    ::WakeAllConditionVariable(&changed);
    ::AcquireSRWLockExclusive(&lock);
}

}  // namespace

StiWorker::StiWorker() : m_state(std::make_shared<State>()) {
    // The thread holds its own reference, so that it may outlive this object.
    auto* held = new std::shared_ptr<State>(m_state);
    DWORD id = 0;
    m_thread = ::CreateThread(nullptr, 0, &StiWorker::Main, held, 0, &id);
    if (!m_thread) {
        delete held;
        throw sdk::PIX_ERR_NOMEM;
    }
    m_state->threadId = id;
}

StiWorker::~StiWorker() {
    ::AcquireSRWLockExclusive(&m_state->lock);
    m_state->quit = true;
    ::ReleaseSRWLockExclusive(&m_state->lock);
    ::WakeAllConditionVariable(&m_state->changed);
    if (::WaitForSingleObject(m_thread, 5000) != WAIT_OBJECT_0) {
        SDK_TRACE(kTraceScsiCmd, "64BIT Thread - still busy at stop; it ends on its own\n");
    }
    ::CloseHandle(m_thread);
}

DWORD StiWorker::ThreadId() const { return m_state->threadId; }

DWORD WINAPI StiWorker::Main(void* parameter) {
    std::unique_ptr<std::shared_ptr<State>> held(static_cast<std::shared_ptr<State>*>(parameter));
    State& s = **held;
    SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 101\n");
    ::AcquireSRWLockExclusive(&s.lock);
    for (;;) {
        SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 102\n");
        SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 103\n");
        while (!s.quit && s.posted == s.finished) {
            ::SleepConditionVariableSRW(&s.changed, &s.lock, INFINITE, 0);
        }
        SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 104\n");
        if (s.posted == s.finished) break;  // quit, with nothing left to run
        std::function<int()> call = std::move(s.call);
        const std::uint64_t number = s.posted;
        ::ReleaseSRWLockExclusive(&s.lock);
        int result = 0;
        SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 105\n");
        try {
            result = call();
        } catch (int code) {
            result = code;
        } catch (...) {
            result = 0;
        }
        SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 112\n");
        call = nullptr;  // gives back what the call held, outside the lock
        ::AcquireSRWLockExclusive(&s.lock);
        s.result = result;
        s.finished = number;
        s.busy = false;
        if (s.quit) break;
        WakeOutsideLock(s.lock, s.changed);
        SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 115\n");
    }
    ::ReleaseSRWLockExclusive(&s.lock);
    ::WakeAllConditionVariable(&s.changed);  // a caller waiting for the last call
    SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 113\n");
    SDK_TRACE(kTraceScsiCmd, "64BIT Thread - 116\n");
    return 0;
}

int StiWorker::Run(std::function<int()> call, DWORD limitMs) {
    State& s = *m_state;
    SDK_TRACE(kTraceScsiCmd, "64BIT - 1\n");
    if (::GetCurrentThreadId() == s.threadId) {
        SDK_TRACE(kTraceScsiCmd, "64BIT - 14\n");
        return call();
    }
    const ULONGLONG deadline = ::GetTickCount64() + limitMs;
    ::AcquireSRWLockExclusive(&s.lock);
    SDK_TRACE(kTraceScsiCmd, "64BIT - 2\n");
    // One caller at a time, and not while the worker still runs a call that its caller gave up.
    if (!WaitUntil(s.lock, s.changed, deadline, [&] { return !s.gateTaken && !s.busy; })) {
        ::ReleaseSRWLockExclusive(&s.lock);
        return sdk::PIX_ERR_TIMEOUT;
    }
    SDK_TRACE(kTraceScsiCmd, "64BIT - 3\n");
    s.gateTaken = true;
    s.busy = true;
    s.call = std::move(call);
    const std::uint64_t number = ++s.posted;
    WakeOutsideLock(s.lock, s.changed);
    SDK_TRACE(kTraceScsiCmd, "64BIT - 10\n");
    int result = sdk::PIX_ERR_TIMEOUT;
    if (WaitUntil(s.lock, s.changed, deadline, [&] { return s.finished >= number; })) {
        result = s.result;
        SDK_TRACE(kTraceScsiCmd, "64BIT - 12\n");
    } else {
        SDK_TRACE(kTraceScsiCmd, "64BIT - call left to the worker after %lu ms\n",
                  static_cast<unsigned long>(limitMs));
    }
    s.gateTaken = false;
    ::ReleaseSRWLockExclusive(&s.lock);
    ::WakeAllConditionVariable(&s.changed);
    SDK_TRACE(kTraceScsiCmd, "64BIT - 13\n");
    return result;
}

}  // namespace transport
