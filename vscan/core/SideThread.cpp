#include "SideThread.h"

#include <chrono>
#include <utility>

#include "Trace.h"

namespace vscan {

namespace {

// Where threads are a layer over the system's own objects, waking a thread that sleeps on a
// condition costs a good part of a millisecond; the sides of a piece take about as long as each
// other and the next task follows at once, so a waiter first looks for a while without sleeping.
constexpr auto kNextTaskSpin = std::chrono::microseconds(300);
constexpr auto kResultSpin = std::chrono::milliseconds(3);

/// Yields until `ready` holds or `limit` has passed; whether it holds.
template <typename Ready>
bool SpinUntil(std::chrono::steady_clock::duration limit, Ready ready) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::yield();
    }
    return true;
}

}  // namespace

CVlmSideThread::CVlmSideThread(const char* traceName) {
    try {
        m_thread = std::thread([this, traceName] { Main(traceName); });
    } catch (...) {
        // No thread: every task runs on its caller's thread.
    }
}

CVlmSideThread::~CVlmSideThread() {
    if (!m_thread.joinable()) return;
    {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return !m_pending; });
        m_quit = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CVlmSideThread::Main(const char* traceName) {
    SetThreadTraceName(traceName);
    std::unique_lock lock(m_lock);
    for (;;) {
        lock.unlock();
        SpinUntil(kNextTaskSpin, [&] { return m_quit || m_pending; });
        lock.lock();
        m_changed.wait(lock, [&] { return m_quit || (m_pending && m_task); });
        if (m_quit) break;
        std::function<bool()> task = std::move(m_task);
        m_task = nullptr;
        lock.unlock();
        bool result = false;
        std::exception_ptr error;
        try {
            result = task();
        } catch (...) {
            error = std::current_exception();
        }
        task = nullptr;  // gives back what the task held before the caller goes on
        lock.lock();
        m_result = result;
        m_error = error;
        m_pending = false;
        lock.unlock();
        m_changed.notify_all();
        lock.lock();
    }
    ClearThreadTraceName();
}

void CVlmSideThread::Start(std::function<bool()> task) {
    {
        std::lock_guard lock(m_lock);
        m_task = std::move(task);
        m_pending = true;
        m_error = nullptr;
    }
    if (m_thread.joinable()) m_changed.notify_all();
}

bool CVlmSideThread::Wait() {
    std::unique_lock lock(m_lock);
    if (!m_thread.joinable() && m_pending) {
        std::function<bool()> task = std::move(m_task);
        m_task = nullptr;
        m_pending = false;
        lock.unlock();
        return task();
    }
    lock.unlock();
    SpinUntil(kResultSpin, [&] { return !m_pending; });
    lock.lock();
    m_changed.wait(lock, [&] { return !m_pending; });
    if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
    return m_result;
}

bool RunOnBothThreads(CVlmSideThread* side, const std::function<bool()>& here,
                      std::function<bool()> there) {
    if (side == nullptr) return here() && there();
    CVlmKeptEffects kept;  // dropped unless released: it outlives the task that fills it
    side->Start([&kept, there = std::move(there)] {
        CVlmKeepEffects keep(kept);
        return there();
    });
    bool hereDone = false;
    try {
        hereDone = here();
    } catch (...) {
        try {
            side->Wait();  // what `there` works on lives in the caller's frame
        } catch (...) {
        }
        throw;
    }
    const bool thereDone = side->Wait();
    if (hereDone) kept.Release();
    return hereDone && thereDone;
}

}  // namespace vscan
