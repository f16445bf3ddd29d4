#include "sdk/Queues.h"

#include <chrono>

#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSlice = std::chrono::milliseconds(100);

unsigned Address(const void* p) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

void TraceTaken(const SDKQueueC* queue, const SDKMsgC* message, std::int32_t category) {
    if (!TraceOn(category)) return;
    SDKPrintf(category, "SDKQueueC(0x%x)::GetBuffer() returning 0x%x\n", Address(queue),
              Address(message));
    const std::int32_t type = message->GetType();
    SDKPrintf(category, "pTemp->GetType() = %d\n", type);
    static const char* const kShort[] = {"WINDOW_START", "WINDOW_DONE", "TAG_LONG",  "DATA",
                                         "ERROR",        "SCAN_DONE",   "TAG_ASCII", "TAG_RAT",
                                         "BARDATAREADY", "NEXTPAGE"};
    if (type == SDK_MSG_TAG_LONG) {
        const auto* tag = static_cast<const SDKMsgTagLongC*>(message);
        SDKPrintf(category, "SDKQueueC(0x%x)::GetBuffer returning TAG_LONG wTag=0x%x  lValue=%d\n",
                  Address(queue), tag->wTag, tag->lValue);
    } else if (type == SDK_MSG_TAG_ASCII) {
        const auto* tag = static_cast<const SDKMsgTagAsciiC*>(message);
        SDKPrintf(category,
                  "SDKQueueC(0x%x)::GetBuffer returning TAG_ASCII wTag=0x%x  lpcValue=%s\n",
                  Address(queue), tag->wTag, tag->lpcValue.c_str());
    } else if (type < 0 || type > 9) {
        SDKPrintf(category, "SDKQueueC(0x%x)::GetBuffer returning unknown message type %d\n",
                  Address(queue), type);
    } else {
        SDKPrintf(category, "SDKQueueC(0x%x)::GetBuffer returning %s\n", Address(queue),
                  kShort[type]);
    }
}

}  // namespace

SDKMsgC* SDKQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield, std::int32_t category) {
    auto start = Clock::now();
    std::unique_lock lock(m_lock);
    for (;;) {
        if (yield) {
            lock.unlock();
            SDK_TRACE(category, "SDKQueueC(0x%x)::GetBuffer About to yield\n", Address(this));
            const std::int32_t answer = yield();
            SDK_TRACE(category, "SDKQueueC(0x%x)::GetBuffer Yield returned %d\n", Address(this),
                      answer);
            if (answer < 0) {
                SDK_TRACE(category, "SDKQueueC(0x%x)::GetBuffer got %d from lpfnYield; throwing\n",
                          Address(this), answer);
                throw static_cast<int>(answer);
            }
            lock.lock();
        }
        if (m_Head) break;
        if (timeout > 0) {
            const auto now = Clock::now();
            if (now < start) {
                start = now;  // the clock jumped back: start again
            } else if (now - start > std::chrono::milliseconds(timeout)) {
                SDK_TRACE(category, "SDKQueueC(0x%x)::GetBuffer timed out; returning NULL\n",
                          Address(this));
                return nullptr;
            }
        }
        SDK_TRACE(kTraceDefault, "SDKQueueC::GetBuffer waiting on m_hEvent\n");
        if (m_event.wait_for(lock, kSlice, [this] { return m_bSignalled; })) {
            SDK_TRACE(category,
                      "SDKQueueC(0x%x)::GetBuffer wait on m_hEvent success; m_Head = 0x%x; about "
                      "to ResetEvent()\n",
                      Address(this), Address(m_Head));
            m_bSignalled = false;
            SDK_TRACE(category, "SDKQueueC(0x%x)::GetBuffer ResetEvent done\n", Address(this));
        } else {
            SDK_TRACE(category, "SDKQueueC(0x%x)::GetBuffer wait on m_hEvent failed\n",
                      Address(this));
        }
    }
    SDKMsgC* message = m_Head;
    m_Head = message->m_pNext;
    message->m_pNext = nullptr;
    lock.unlock();
    TraceTaken(this, message, category);
    return message;
}

void SDKQueueC::PutBuffer(SDKMsgC* message) {
    std::lock_guard lock(m_lock);
    SDK_TRACE(kTraceDefault, "SDKQueueC(0x%x)::PutBuffer(0x%x) called\n", Address(this),
              Address(message));
    message->m_pNext = nullptr;
    if (!m_Head) {
        m_Head = m_Tail = message;
        SDK_TRACE(kTraceDefault, "SDKQueueC(0x%x)::PutBuffer about to set m_hEvent\n",
                  Address(this));
        m_bSignalled = true;
        m_event.notify_all();
    } else {
        m_Tail->m_pNext = message;
        m_Tail = message;
    }
    SDK_TRACE(kTraceDefault, "SDKQueueC(0x%x)::PutBuffer(0x%x) returning w/m_Head = 0x%x\n",
              Address(this), Address(message), Address(m_Head));
}

bool SDKQueueC::IsEmpty() const {
    std::lock_guard lock(m_lock);
    return m_Head == nullptr;
}

void SDKQueueC::MoveAll(SDKQueueC& other) {
    if (&other == this) return;
    std::scoped_lock lock(m_lock, other.m_lock);
    if (!other.m_Head) return;
    if (m_Head) {
        m_Tail->m_pNext = other.m_Head;
    } else {
        m_Head = other.m_Head;
        m_bSignalled = true;
        m_event.notify_all();
    }
    m_Tail = other.m_Tail;
    other.m_Head = other.m_Tail = nullptr;
}

// MaxCountSemaphore

void MaxCountSemaphore::SetMax(std::uint32_t maximum) {
    std::lock_guard lock(m_lock);
    m_max = maximum;
    m_event.notify_all();
}

void MaxCountSemaphore::Add(std::uint32_t bytes, std::int32_t wait) {
    std::unique_lock lock(m_lock);
    m_count += bytes;
    if (m_count <= m_max) return;
    SDK_TRACE(kTraceDefault, "Buffer = %ld; Pausing\n", static_cast<long>(m_count));
    SDK_TRACE(kTraceDefault, "MaxCountSemaphore about to wait\n");
    const auto below = [this] { return m_count <= m_max; };
    if (wait > 0) {
        if (!m_event.wait_for(lock, std::chrono::milliseconds(wait), below)) {
            SDK_TRACE(kTraceDefault, "MaxCountSemaphore returning timeout\n");
            throw PIX_ERR_TIMEOUT;
        }
    } else {
        m_event.wait(lock, below);
    }
    SDK_TRACE(kTraceDefault, "MaxCountSemaphore wait over\n");
}

void MaxCountSemaphore::Subtract(std::uint32_t bytes) {
    std::lock_guard lock(m_lock);
    const bool wasOver = m_count > m_max;
    m_count = bytes > m_count ? 0 : m_count - bytes;
    if (wasOver && m_count <= m_max) {
        SDK_TRACE(kTraceDefault, "Buffer == %ld; Restarting\n", static_cast<long>(m_count));
        SDK_TRACE(kTraceDefault, "MaxCountSemaphore about to be set\n");
        m_event.notify_all();
    }
}

std::uint32_t MaxCountSemaphore::Count() const {
    std::lock_guard lock(m_lock);
    return m_count;
}

// byte-limited and scan layers

namespace {

std::uint32_t DataBytes(const SDKMsgC* message) {
    if (message->GetType() != SDK_MSG_DATA) return 0;
    const std::int32_t size = static_cast<const SDKMsgDataBaseC*>(message)->GetSize();
    return size > 0 ? static_cast<std::uint32_t>(size) : 0;
}

}  // namespace

SDKMsgC* SDKMaxByteQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                     std::int32_t category) {
    SDKMsgC* message = SDKQueueC::GetBuffer(timeout, yield, category);
    if (message) m_bytes.Subtract(DataBytes(message));
    return message;
}

void SDKMaxByteQueueC::PutBuffer(SDKMsgC* message) {
    // Counted before it is linked: the reader may take and delete it at once.
    const std::uint32_t bytes = DataBytes(message);
    SDKQueueC::PutBuffer(message);
    m_bytes.Add(bytes, kWaitForever);
}

void SDKScanQueueC::PutBuffer(SDKMsgC* message) {
    const std::int32_t type = message->GetType();
    if (type == SDK_MSG_WINDOW_START) m_lPagesScannedAhead.fetch_add(1);
    SDKMaxByteQueueC::PutBuffer(message);
    if (type != SDK_MSG_WINDOW_DONE) return;
    SDK_TRACE(kTraceDefault, "Window Done; PageScannedAhead = %ld; Pause?\n",
              static_cast<long>(m_lPagesScannedAhead.load()));
    std::unique_lock lock(m_lock);
    m_released.wait(lock, [this] { return m_permits > 0; });
    --m_permits;
    SDK_TRACE(kTraceDefault, "Window Done Continuing\n");
}

void SDKScanQueueC::SetScanAheadPages(std::int32_t pages) {
    if (pages < 1) pages = 1;
    std::lock_guard lock(m_lock);
    m_maxPermits = pages;
    m_permits = pages - 1;
}

void SDKScanQueueC::FinishedWindow() {
    m_lPagesScannedAhead.fetch_sub(1);
    SDK_TRACE(kTraceDefault, "FinishedWindow; PagesScannedAhead = %ld\n",
              static_cast<long>(m_lPagesScannedAhead.load()));
    std::lock_guard lock(m_lock);
    if (m_permits < m_maxPermits) ++m_permits;
    m_released.notify_all();
}

}  // namespace sdk
