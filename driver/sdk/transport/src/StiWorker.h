#pragma once
// The one thread that makes every still-image call of a connection when the 32-bit driver runs in
// 64-bit Windows. Callers hand it one call at a time and wait for the result, with a limit: a call
// that outlasts it answers -4410 and is left to the worker, which owns everything such a call
// touches (the call holds shared references to it).

#include <windows.h>

#include <functional>
#include <memory>

namespace transport {

class StiWorker {
public:
    /// Starts the thread; throws -4500 when it cannot be had.
    StiWorker();
    /// Asks the thread to end and waits up to 5000 ms for it. A thread that is still inside a call
    /// then ends on its own and frees its state when it does.
    ~StiWorker();
    StiWorker(const StiWorker&) = delete;
    StiWorker& operator=(const StiWorker&) = delete;

    /// Runs `call` on the worker and answers its result (a thrown driver code becomes the result).
    /// Called on the worker itself, it runs directly. Answers -4410 when the worker does not take
    /// the call or finish it within `limitMs`.
    int Run(std::function<int()> call, DWORD limitMs);
    DWORD ThreadId() const;

private:
    struct State;
    static DWORD WINAPI Main(void* parameter);
    std::shared_ptr<State> m_state;
    HANDLE m_thread = nullptr;
};

}  // namespace transport
