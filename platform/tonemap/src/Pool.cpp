// The table output's kept threads.

#include "Pool.h"

#include <algorithm>
#include <new>

#ifdef _WIN32
#include <windows.h>
#else
#include <system_error>
#endif
#include <thread>

namespace qx::tonemap {

namespace {

// Pages of a batch come every second or two; a process that scans no more holds no threads for
// longer than this.
constexpr std::chrono::milliseconds kIdleTime{4000};
// How long a call that is done with its own share looks for its helpers to end before it waits
// to be woken.
constexpr std::chrono::microseconds kLookingTime{2000};

#ifdef _WIN32

struct ModuleThread {
    void (*body)(void*);
    void* argument;
    HMODULE module;
};

DWORD WINAPI RunModuleThread(LPVOID parameter) {
    const ModuleThread thread = *static_cast<ModuleThread*>(parameter);
    delete static_cast<ModuleThread*>(parameter);
    thread.body(thread.argument);
    ::FreeLibraryAndExitThread(thread.module, 0);
}

/// Runs `body(argument)` on a thread of its own that holds a reference on this module until it
/// ends. The reference is taken here, where the module is surely loaded (the starting thread is in
/// one of its calls, or holds a reference itself), not on the new thread, which may first run
/// after the caller has freed the library.
bool StartThread(void (*body)(void*), void* argument) {
    HMODULE module = nullptr;
    if (!::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                              reinterpret_cast<LPCWSTR>(&RunModuleThread), &module))
        return false;
    auto* thread = new (std::nothrow) ModuleThread{body, argument, module};
    HANDLE handle = thread == nullptr
                        ? nullptr
                        : ::CreateThread(nullptr, 0, RunModuleThread, thread, 0, nullptr);
    if (handle == nullptr) {
        delete thread;
        ::FreeLibrary(module);
        return false;
    }
    ::CloseHandle(handle);
    return true;
}

#else

bool StartThread(void (*body)(void*), void* argument) {
    try {
        std::thread(body, argument).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

#endif

struct ThreadStart {
    Pool* pool;
    int count;
};

}  // namespace

Pool::Pool(std::chrono::milliseconds idle) : m_idle(idle) {}

Pool::~Pool() {
    std::unique_lock<std::mutex> hold(m_lock);
    m_closing = true;
    m_wake.notify_all();
    m_gone.wait(hold, [&] { return m_threads == 0; });
}

Pool& Pool::Shared() {
    static Pool& pool = *new Pool(kIdleTime);
    return pool;
}

int Pool::Threads() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_threads;
}

long long Pool::Started() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_started;
}

void Pool::Share(const std::function<void()>& work, int helpers,
                 const std::function<void()>& afterwards) {
    Batch batch(work, afterwards);
    if (helpers > 0) {
        int wake = 0;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            // Threads neither busy nor wanted by another batch wait for work, or will look for
            // some as they start; the rest are started for this call.
            const int spare = m_threads - m_busy - m_unclaimed;
            batch.wanted = helpers;
            Link(batch);
            wake = std::clamp(spare, 0, helpers);
            m_threads += helpers - wake;
        }
        // One call wakes them all, once the lock is free for them to take: where each wake-up
        // is a request to the system, waking them one by one holds up this thread's own share.
        if (wake > 0) m_wake.notify_all();
        if (helpers > wake) StartThreads(helpers - wake);
    }
    work();
    std::unique_lock<std::mutex> hold(m_lock);
    // Helpers that have not begun by now would find nothing left to do.
    if (batch.begun < batch.wanted) Unlink(batch);
    // The helpers still at work are about done: being woken by the last of them would take
    // longer than looking for a while.
    const int begun = batch.begun;
    const auto until = std::chrono::steady_clock::now() + kLookingTime;
    while (batch.finished != begun && std::chrono::steady_clock::now() < until) {
        hold.unlock();
        while (batch.ended.load(std::memory_order_acquire) != begun &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        hold.lock();
    }
    batch.done.wait(hold, [&] { return batch.finished == batch.begun; });
}

void Pool::Link(Batch& batch) {
    Batch** end = &m_first;
    while (*end != nullptr) end = &(*end)->next;
    *end = &batch;
    m_unclaimed += batch.wanted - batch.begun;
}

void Pool::Unlink(Batch& batch) {
    for (Batch** at = &m_first; *at != nullptr; at = &(*at)->next) {
        if (*at == &batch) {
            *at = batch.next;
            m_unclaimed -= batch.wanted - batch.begun;
            batch.wanted = batch.begun;
            return;
        }
    }
}

void Pool::StartThreads(int count) {
    auto* start = new (std::nothrow) ThreadStart{this, count};
    if (start != nullptr && StartThread(ThreadBody, start)) {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_started;
        return;
    }
    delete start;
    // The threads this one stood for will not be had.
    std::lock_guard<std::mutex> hold(m_lock);
    m_threads -= count;
    m_gone.notify_all();
}

void Pool::ThreadBody(void* start) {
    const ThreadStart own = *static_cast<ThreadStart*>(start);
    delete static_cast<ThreadStart*>(start);
    own.pool->Serve(own.count);
}

void Pool::Serve(int count) {
    // Half of the threads left to start are started by a new thread, then half of the rest, and
    // so on: the last starts after as many thread starts as halvings, not one per thread (a start
    // takes a millisecond and more under load).
    for (int left = count; left > 1;) {
        const int half = left / 2;
        StartThreads(half);
        left -= half;
    }
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        if (m_first == nullptr) {
            const bool woken =
                m_wake.wait_for(hold, m_idle, [&] { return m_closing || m_first != nullptr; });
            if (!woken || m_closing) break;
            continue;
        }
        Batch& batch = *m_first;
        ++batch.begun;
        --m_unclaimed;
        if (batch.begun == batch.wanted) m_first = batch.next;
        ++m_busy;
        hold.unlock();
        batch.work();
        // The batch lives on its caller's stack until its end is seen under the lock.
        std::function<void()> afterwards;
        try {
            afterwards = batch.afterwards;
        } catch (...) {
            // Without the memory for it, it is left out.
        }
        hold.lock();
        --m_busy;
        batch.ended.store(++batch.finished, std::memory_order_release);
        if (batch.finished == batch.begun) batch.done.notify_one();
        if (afterwards) {
            hold.unlock();
            afterwards();
            hold.lock();
        }
    }
    --m_threads;
    m_gone.notify_all();
}

}  // namespace qx::tonemap
