#pragma once
// The queues at which the driver's threads meet. A reader waits for a put, waking at least every
// 100 ms to call its yield callback; a negative yield answer ends the wait as that error. The
// byte-limited layer holds a writer while too many data bytes wait, the scan layer holds the scan
// thread at the end of a window while enough pages wait for the host.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "sdk/Messages.h"

namespace sdk {

/// The host's yield procedure: no arguments, a negative answer cancels the wait.
using SDKYieldFn = std::int32_t (*)();

/// Waits without a time limit when given 0 or less.
inline constexpr std::int32_t kWaitForever = -1;

class SDKQueueC {
public:
    SDKQueueC() = default;
    SDKQueueC(const SDKQueueC&) = delete;
    SDKQueueC& operator=(const SDKQueueC&) = delete;
    /// Does not delete messages still linked: whoever drains the queue does.
    virtual ~SDKQueueC() = default;

    /// The first message, owned by the caller, or null when `timeout` ms passed first.
    virtual SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category);
    /// Appends the message; the queue owns it from here.
    virtual void PutBuffer(SDKMsgC* message);
    virtual bool IsEmpty() const;
    /// Moves every message of `other` to the end of this queue.
    void MoveAll(SDKQueueC& other);

private:
    mutable std::mutex m_lock;
    std::condition_variable m_event;
    bool m_bSignalled = false;  // set by a put into an empty list, cleared by a reader that woke
    SDKMsgC* m_Head = nullptr;
    SDKMsgC* m_Tail = nullptr;
};

/// Counts queued data bytes; a writer that crosses the maximum waits until readers took enough.
class MaxCountSemaphore {
public:
    /// 0xFFFFFFFF: no limit.
    void SetMax(std::uint32_t maximum);
    /// Waits `wait` ms (0 or less: without limit) while over the maximum; -4410 when it gave up.
    void Add(std::uint32_t bytes, std::int32_t wait);
    void Subtract(std::uint32_t bytes);
    std::uint32_t Count() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_event;
    std::uint32_t m_count = 0;
    std::uint32_t m_max = 0;
};

class SDKMaxByteQueueC : public SDKQueueC {
public:
    SDKMsgC* GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) override;
    void PutBuffer(SDKMsgC* message) override;
    void SetMaxBytes(std::uint32_t maximum) { m_bytes.SetMax(maximum); }
    std::uint32_t QueuedBytes() const { return m_bytes.Count(); }

private:
    MaxCountSemaphore m_bytes;
};

class SDKScanQueueC : public SDKMaxByteQueueC {
public:
    /// A window done waits here until the host has finished a window, once `n` wait.
    void PutBuffer(SDKMsgC* message) override;
    /// The number of finished pages that may wait for the host (at least 1).
    void SetScanAheadPages(std::int32_t pages);
    /// The host took a window's end: one more page may be scanned ahead.
    void FinishedWindow();
    std::int32_t GetPagesScannedAhead() const { return m_lPagesScannedAhead.load(); }
    void ClearPagesScannedAhead() { m_lPagesScannedAhead.store(0); }

private:
    std::atomic<std::int32_t> m_lPagesScannedAhead{0};
    std::mutex m_lock;
    std::condition_variable m_released;
    std::int32_t m_permits = 0;  // count 0, maximum 1 until the first SetScanAheadPages
    std::int32_t m_maxPermits = 1;
};

/// A stopwatch over the high-resolution counter, for timing the hand-over of a page.
class CPerfTimer {
public:
    using Clock = std::chrono::steady_clock;

    void Reset() { m_start = m_stop = 0; }
    void Start() { m_start = Now(); }
    void Stop() { m_stop = Now(); }
    /// Microseconds from start to stop; `stopFirst` takes the stop reading now.
    std::int64_t ElapsedMicroseconds(bool stopFirst) {
        if (stopFirst) Stop();
        return ToMicroseconds(m_stop - m_start);
    }
    /// Counter ticks as microseconds, whole seconds first so that long spans do not overflow.
    static std::int64_t ToMicroseconds(std::int64_t ticks) {
        constexpr std::int64_t kFrequency = Clock::period::den / Clock::period::num;
        constexpr std::int64_t kMicro = 1000000;
        return ticks / kFrequency * kMicro + ticks % kFrequency * kMicro / kFrequency;
    }

private:
    static std::int64_t Now() {
        return static_cast<std::int64_t>(Clock::now().time_since_epoch().count());
    }
    std::int64_t m_start = 0;
    std::int64_t m_stop = 0;
};

}  // namespace sdk
