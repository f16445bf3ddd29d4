/*
 * Carries the driver's log and its message buffers. Log lines go to one installed sink, and
 * buffers come from an allocator that can pause and try again when memory is short.
 * SDKMsgDataListC queues such buffers and keeps a running byte total, which GetAllData uses to
 * size one joined block before it empties the queue. The log sink and the retry settings are
 * shared by the whole module, each behind its own mutex.
 */
#include "sdk/DataList.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "sdk/Errors.h"

namespace sdk {
namespace {

std::mutex g_logLock;
std::function<void(const char*)> g_logSink;
std::mutex g_retryLock;
SDKAllocRetry g_retry;

}  // namespace

void SetDriverLogSink(std::function<void(const char* line)> sink) {
    std::lock_guard lock(g_logLock);
    g_logSink = std::move(sink);
}

bool DriverLogOn() {
    std::lock_guard lock(g_logLock);
    return static_cast<bool>(g_logSink);
}

void WriteDriverLog(const char* text) {
    std::lock_guard lock(g_logLock);
    // The sink runs with g_logLock held, and the mutex is not recursive, so a sink must not log or
    // replace itself. A null text is passed on as an empty line.
    if (g_logSink) g_logSink(text ? text : "");
}

void WriteDriverLogF(const char* format, ...) {
    // With no sink the formatting is skipped. The sink may still go away after this test, so
    // WriteDriverLog tests again under the lock. Lines are cut at 1023 characters.
    if (!DriverLogOn()) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    WriteDriverLog(line);
}

void SetMsgDataRetry(SDKAllocRetry retry) {
    std::lock_guard lock(g_retryLock);
    g_retry = std::move(retry);
}

SDKMsgDataVarC* CreateSDKMsgDataC(std::int32_t bytes) {
    SDKAllocRetry retry;
    {
        std::lock_guard lock(g_retryLock);
        // A copy is taken so that pause() runs without the lock held.
        retry = g_retry;
    }
    // At least one attempt is made, even if attempts is 0 or negative. With attempts 3 and no
    // memory, there are three tries with a pause after each, the last included, and then the
    // throw.
    std::int32_t tries = std::max<std::int32_t>(retry.attempts, 1);
    while (tries > 0) {
        WriteDriverLogF("CreateSDKMsgDataC( %d )", static_cast<int>(bytes));
        try {
            return SDKMsgDataVarC::Create(bytes);
        } catch (const std::bad_alloc&) {
            WriteDriverLogF("DataList.cpp(%d) : PIX_ERR_NOMEM", __LINE__);
        }
        if (retry.pause) retry.pause();
        --tries;
    }
    WriteDriverLogF("DataList.cpp(%d) : throw %d", __LINE__, static_cast<int>(PIX_ERR_NOMEM));
    throw PIX_ERR_NOMEM;
}

SDKMsgDataListC::~SDKMsgDataListC() {
    // A list that does not own its messages leaves those still queued to their owner.
    if (m_bOwning) Clear();
}

SDKMsgDataBaseC* SDKMsgDataListC::GetBufferData(std::int32_t timeout, SDKYieldFn yield,
                                                std::int32_t category) {
    std::lock_guard lock(m_lock);
    auto* message = static_cast<SDKMsgDataBaseC*>(GetBuffer(timeout, yield, category));
    const std::int32_t bytes = message ? message->GetSize() : 0;
    // Each message taken out lowers the total by the same GetSize() that PutBufferData added, so a
    // message's size must not change while it is queued.
    m_lTotal -= bytes;
    WriteDriverLogF("SDKMsgDataListC::GetBufferData %d(Total = %d)", static_cast<int>(bytes),
                    static_cast<int>(m_lTotal));
    return message;
}

void SDKMsgDataListC::PutBufferData(SDKMsgDataBaseC* message) {
    std::lock_guard lock(m_lock);
    const std::int32_t bytes = message ? message->GetSize() : 0;
    m_lTotal += bytes;
    if (message) PutBuffer(message);  // a queue holds no empty places
    WriteDriverLogF("SDKMsgDataListC::PutBufferData %d(Total = %d)", static_cast<int>(bytes),
                    static_cast<int>(m_lTotal));
}

std::int32_t SDKMsgDataListC::GetTotal() const {
    std::lock_guard lock(m_lock);
    return m_lTotal;
}

SDKMsgDataVarC* SDKMsgDataListC::GetAllData(std::int32_t timeout, SDKYieldFn yield,
                                            std::int32_t category) {
    // GetTotal and GetBufferData take m_lock again below, so it must be a lock that the same
    // thread can enter more than once.
    std::lock_guard lock(m_lock);
    // The sum is made in 64 bits so that it cannot overflow before the test. A total of 1000 with
    // padding 3 gives a block of 1003 bytes, the last 3 of them zero.
    const std::int64_t size = std::int64_t{GetTotal()} + (m_lPadding > 0 ? m_lPadding : 0);
    if (size > INT32_MAX) throw PIX_ERR_NOMEM;
    SDKMsgDataVarC* joined = nullptr;
    try {
        // The block is allocated before any part is taken, so a failure here leaves the queue as
        // it was.
        joined = CreateSDKMsgDataC(static_cast<std::int32_t>(size));
    } catch (int code) {
        WriteDriverLog("SDKMsgDataListC::GetAllData : PIX_ERR_NOMEM");
        throw code;
    }
    unsigned char* out = joined->GetData();
    std::int64_t written = 0;
    while (!IsEmpty()) {
        SDKMsgDataBaseC* part = GetBufferData(timeout, yield, category);
        if (!part) continue;
        // The total said how much room there is; a part never writes past it.
        const std::int64_t room = size - written;
        const std::int64_t bytes = std::min<std::int64_t>(part->GetSize(), room);
        if (bytes > 0) std::memcpy(out + written, part->GetData(), static_cast<std::size_t>(bytes));
        written += bytes;
        // Parts of a non-owning list are only copied and unlinked. The joined block itself is not
        // kept by the list and passes to the caller.
        if (m_bOwning) delete part;
    }
    if (written < size) std::memset(out + written, 0, static_cast<std::size_t>(size - written));
    return joined;
}

void SDKMsgDataListC::Clear() {
    // Messages leave through GetBufferData, so the total falls along with the queue.
    std::lock_guard lock(m_lock);
    while (!IsEmpty()) delete GetBufferData(kWaitForever, nullptr, 0);
}

}  // namespace sdk
