#pragma once

#include <atomic>
#include <thread>

namespace qx {

/// Holds a flag for the few instructions of a free list's change; a thread that finds it taken
/// yields until it is free.
class SpinLock {
public:
    explicit SpinLock(std::atomic_flag& flag) : m_flag(flag) {
        while (m_flag.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~SpinLock() { m_flag.clear(std::memory_order_release); }
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

private:
    std::atomic_flag& m_flag;
};

}  // namespace qx
