#include "SideThread.h"

#include <utility>

#include "Trace.h"

namespace vscan {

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
    m_changed.wait(lock, [&] { return !m_pending; });
    if (m_error) std::rethrow_exception(std::exchange(m_error, nullptr));
    return m_result;
}

bool RunOnBothThreads(CVlmSideThread* side, const std::function<bool()>& here,
                      std::function<bool()> there) {
    if (side == nullptr) return here() && there();
    side->Start(std::move(there));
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
    return hereDone && thereDone;
}

}  // namespace vscan
