// The lower own layers of the page queue: window holding, the put trace, line order and the
// photometric fix.

#include <cstring>
#include <utility>

#include "sdk/Errors.h"
#include "sdk/Trace.h"
#include "sdk/engine/ImageQueues.h"

namespace sdk {
namespace {

// Reorders, holds back and corrects scan messages as the consumer reads them; writers only pass a
// trace on their way to SDKScanQueueC. SDKDeferErrorQueueC keeps the opening of a window back
// until its data, end or separator arrives, and drops pages marked for discarding.
// SDKFixLineOrderQueueC joins separate colour planes into triples and replays data that waited for
// a later window. SDKFixPhotometricQueueC reads from it and settles the photometric value at a
// window's first data. Each GetBuffer empties its own output list before reading further down,
// which keeps the order, and each message has one owner at a time.
std::int32_t ErrorCode(const SDKMsgC* message) {
    return static_cast<const SDKMsgErrorC*>(message)->m_lError;
}

bool IsTagLong(const SDKMsgC* message, std::uint16_t id) {
    return message->GetType() == SDK_MSG_TAG_LONG &&
           static_cast<const SDKMsgTagLongC*>(message)->wTag == id;
}

// For traces only: in a 64-bit process the upper half of the address is lost, so the result must
// not be turned back into a pointer.
unsigned Address(const void* p) {
    return static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace

// The caller becomes the owner of the returned message; an empty list gives null.
SDKMsgC* SDKMsgListC::TakeFirst() {
    if (m_items.empty()) return nullptr;
    SDKMsgC* message = m_items.front().release();
    m_items.pop_front();
    return message;
}

bool IsFlushingMessage(const SDKMsgC* message) {
    const std::int32_t type = message->GetType();
    return type == SDK_MSG_SCAN_DONE ||
           (type == SDK_MSG_ERROR && ErrorCode(message) != PIX_ERR_BATCHSEP);
}

// ---------------------------------------------------------------- window holding

SDKMsgC* SDKDeferErrorQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                        std::int32_t category) {
    for (;;) {
        // Held messages go out before anything new is read. Route relies on this: a message that
        // it returns directly cannot overtake a released one.
        if (!m_bHolding && !m_Held.Empty()) return m_Held.TakeFirst();
        SDKMsgC* message = SDKScanQueueC::GetBuffer(timeout, yield, category);
        if (!message) return nullptr;
        // Null from Route means that the message was held or deleted, not that the queue is empty,
        // so the loop goes on.
        if (SDKMsgC* passed = Route(message)) return passed;
    }
}

SDKMsgC* SDKDeferErrorQueueC::Route(SDKMsgC* message) {
    switch (message->GetType()) {
    case SDK_MSG_WINDOW_START:
        m_bHolding = true;
        return HoldOrPass(message);
    case SDK_MSG_TAG_LONG:
        if (IsTagLong(message, kTagDiscardPage)) {
            TakeDiscardSwitch(message);
            return nullptr;
        }
        // This tag starts the holding before the window does, and is itself the first message
        // held.
        if (IsTagLong(message, kTagHoldWindow)) m_bHolding = true;
        return HoldOrPass(message);
    case SDK_MSG_DATA:
        KeepWindowPart(message);
        return nullptr;
    case SDK_MSG_WINDOW_DONE:
        if (m_bDiscarding) FinishedWindow();  // nobody downstream sees this window end
        KeepWindowPart(message);
        return nullptr;
    case SDK_MSG_ERROR:
        return TakeError(message);
    case SDK_MSG_SCAN_DONE:
        m_bHolding = false;
        m_bDiscarding = false;
        // Appended behind the held messages with the holding switched off, so a window still
        // without data comes out first and the scan's end after it. An error other than the
        // separator drops such a window instead.
        m_Held.Append(message);
        return nullptr;
    case SDK_MSG_NEXTPAGE:
        return TakeNextPage(message);
    default:
        return HoldOrPass(message);  // other tags, bar data
    }
}

SDKMsgC* SDKDeferErrorQueueC::HoldOrPass(SDKMsgC* message) {
    // Discarding is tested first, because a window start inside a discarded page still sets
    // m_bHolding.
    if (m_bDiscarding) {
        delete message;
    } else if (m_bHolding) {
        m_Held.Append(message);
    } else {
        return message;
    }
    return nullptr;
}

void SDKDeferErrorQueueC::TakeDiscardSwitch(SDKMsgC* message) {
    // The value is read before the message is deleted. The switch is used up here and never
    // reaches the consumer.
    m_bDiscarding = static_cast<SDKMsgTagLongC*>(message)->lValue != 0;
    delete message;
    if (m_bDiscarding) m_Held.Clear();
}

void SDKDeferErrorQueueC::KeepWindowPart(SDKMsgC* message) {
    if (m_bDiscarding) {
        delete message;
        return;
    }
    // The first data or the window end releases the window. After a start, a tag and a data block,
    // nothing has come out until the block arrives; then all three follow in that order.
    m_bHolding = false;
    m_Held.Append(message);
}

SDKMsgC* SDKDeferErrorQueueC::TakeError(SDKMsgC* message) {
    if (ErrorCode(message) == PIX_ERR_BATCHSEP) {
        if (!m_bHolding) return message;
        // The separator closes the held window, so it is queued behind it and the holding ends.
        // This happens even while a page is being discarded.
        m_Held.Append(message);
        m_bHolding = false;
        return nullptr;
    }
    // The half-opened window never reaches the consumer; the next batch starts clean.
    if (m_bHolding) m_Held.Clear();
    m_bHolding = false;
    m_bDiscarding = false;
    return message;
}

SDKMsgC* SDKDeferErrorQueueC::TakeNextPage(SDKMsgC* message) {
    if (!m_bDiscarding) return message;
    // The next-page message of a discarded page is swallowed with it and ends the discarding, so
    // the following page passes normally.
    m_bDiscarding = false;
    m_bHolding = false;
    delete message;
    return nullptr;
}

void SDKThresholdQueueC::PutBuffer(SDKMsgC* message) {
    // Traced before the call below, since the queue owns the message afterwards and a reader may
    // delete it at once.
    SDK_TRACE(kTraceDefault, "SDKThresholdQueueC::PutBuffer %s",
              MessageTypeText(message->GetType()));
    SDKScanQueueC::PutBuffer(message);
}

// ---------------------------------------------------------------- line order

SDKFixLineOrderQueueC::~SDKFixLineOrderQueueC() { DiscardRing(); }

SDKMsgC* SDKFixLineOrderQueueC::NextSource(std::int32_t timeout, SDKYieldFn yield,
                                           std::int32_t category) {
    // A held window end lets the pending data out first and follows once the list is empty.
    // Replayed messages go through the switch in GetBuffer again, now with their changed codes.
    if (m_pHeldA) {
        if (!m_Pending.Empty()) return m_Pending.TakeFirst();
        return m_pHeldA.release();
    }
    if (m_pHeldB) {
        SDKMsgListC& side = m_Side[m_iHeldB];
        if (!side.Empty()) return side.TakeFirst();
        return m_pHeldB.release();
    }
    return SDKThresholdQueueC::GetBuffer(timeout, yield, category);
}

void SDKFixLineOrderQueueC::StorePlane(SDKMsgC* message, std::int32_t plane) {
    const std::int32_t k = plane - 1;
    // An empty ring has capacity 0, and the modulo would divide by zero. Otherwise the slot wraps:
    // with capacity 8, head 6 and 3 messages of this plane, it is 9 % 8 = 1.
    auto capacity = static_cast<std::int32_t>(m_anRGBMsgs.size());
    std::int32_t slot =
        capacity == 0 ? m_iHead + m_anCount[k] : (m_iHead + m_anCount[k]) % capacity;
    // This plane has used every slot. Sizes run 0, 8, 24, 56; the copy starts at the head, so with
    // capacity 8 and head 5 old slot 5 becomes 0 and old slot 4 becomes 7. The head then returns
    // to 0 and the new message goes right after the copied ones.
    if (m_anCount[k] >= capacity) {
        // Grow, keeping the triples in ring order from the head.
        std::vector<Triple> grown(static_cast<std::size_t>(2 * capacity + 8), Triple{});
        for (std::int32_t i = 0; i < capacity; ++i)
            grown[static_cast<std::size_t>(i)] =
                m_anRGBMsgs[static_cast<std::size_t>((m_iHead + i) % capacity)];
        m_anRGBMsgs = std::move(grown);
        capacity = static_cast<std::int32_t>(m_anRGBMsgs.size());
        m_iHead = 0;
        slot = m_anCount[k];
    }
    m_anRGBMsgs[static_cast<std::size_t>(slot)][static_cast<std::size_t>(k)] = message;
    ++m_anCount[k];
    // Between calls at least one plane has a count of 0, and a call adds one message, so at most
    // one triple can become complete and no loop is needed.
    if (m_anCount[0] >= 1 && m_anCount[1] >= 1 && m_anCount[2] >= 1) {
        Triple& triple = m_anRGBMsgs[static_cast<std::size_t>(m_iHead)];
        // The planes go out in the order 1, 2, 3 whatever order they came in. Nulling the slot
        // passes ownership to m_Ready; otherwise DiscardRing would delete the message a second
        // time.
        for (SDKMsgC*& part : triple) m_Ready.Append(std::exchange(part, nullptr));
        for (std::int32_t& n : m_anCount) --n;
        m_iHead = (m_iHead + 1) % capacity;
    }
}

void SDKFixLineOrderQueueC::DiscardRing() {
    for (std::size_t j = 0; j < m_anRGBMsgs.size(); ++j) {
        for (std::size_t plane = 0; plane < 3; ++plane) {
            SDKMsgC*& message = m_anRGBMsgs[j][plane];
            if (!message) continue;
            SDK_TRACE(kTraceDefault, "cleaning up m_anRGBMsgs[%d][j=%d]=0x%x\n",
                      static_cast<int>(plane), static_cast<int>(j), Address(message));
            delete std::exchange(message, nullptr);
        }
    }
    m_anRGBMsgs.clear();
    m_iHead = 0;
    for (std::int32_t& n : m_anCount) n = 0;
}

SDKMsgC* SDKFixLineOrderQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                          std::int32_t category) {
    for (;;) {
        if (!m_Ready.Empty()) return m_Ready.TakeFirst();
        SDKMsgC* message = NextSource(timeout, yield, category);
        if (!message) return nullptr;
        switch (message->GetType()) {
        case SDK_MSG_DATA: {
            m_bWindowOpen = false;
            auto* data = static_cast<SDKMsgDataBaseC*>(message);
            const std::int32_t code = data->m_lArgument;
            if (code < 0) {
                // Negative codes wait in m_Pending with the sign removed. Code -2 becomes 2 and is
                // stored as plane 2 when it is replayed.
                data->m_lArgument = -code;
                m_Pending.Append(message);
                continue;
            }
            if (code > 4 && code <= 8) {
                // Codes 5 to 8 become 1 to 4 for the replay: code 6 gives 5 % 4 + 1 = 2 and goes
                // to m_Side[1], as 5 / 4 is 1.
                data->m_lArgument = (code - 1) % 4 + 1;
                m_Side[(code - 1) / 4].Append(message);
                continue;
            }
            if (code >= 1 && code <= 3) {
                StorePlane(message, code);
                continue;
            }
            return message;  // ordinary data (a code past 8 has no place and counts as ordinary)
        }
        case SDK_MSG_WINDOW_START:
            m_bWindowOpen = true;
            // Planes left without partners must not be joined with planes of the new window.
            DiscardRing();
            return message;
        case SDK_MSG_WINDOW_DONE: {
            const bool hold = m_bWindowOpen;
            // Cleared before the window end is held, so that it passes when NextSource returns it
            // after the replay instead of being held again.
            m_bWindowOpen = false;
            DiscardRing();
            if (!hold) return message;
            // No data since the window started: what waits for it comes first.
            if (!m_Side[0].Empty() || !m_Side[1].Empty()) {
                m_iHeldB = m_Side[0].Empty() ? 1 : 0;
                m_pHeldB.reset(message);
            } else {
                m_pHeldA.reset(message);
            }
            continue;
        }
        case SDK_MSG_ERROR:
        case SDK_MSG_SCAN_DONE:
            // A batch separator does not flush, so unfinished triples and pending data survive it.
            if (IsFlushingMessage(message)) {
                m_Ready.Clear();
                m_Pending.Clear();
                m_pHeldA.reset();
                DiscardRing();
            }
            return message;
        default:
            return message;
        }
    }
}

// ---------------------------------------------------------------- photometric

SDKMsgC* SDKFixPhotometricQueueC::GetBuffer(std::int32_t timeout, SDKYieldFn yield,
                                            std::int32_t category) {
    for (;;) {
        if (!m_Private.Empty()) return m_Private.TakeFirst();
        SDKMsgC* message = SDKFixLineOrderQueueC::GetBuffer(timeout, yield, category);
        if (!message) return nullptr;
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_START:
            m_bFirstData = true;
            return message;
        case SDK_MSG_TAG_LONG: {
            const auto* tag = static_cast<const SDKMsgTagLongC*>(message);
            if (tag->wTag == 259) m_lCompression = tag->lValue;
            if (tag->wTag == 262) m_lPhotoMetric = tag->lValue;
            if (tag->wTag == 277) m_lSamplesPerPixel = tag->lValue;
            return message;
        }
        case SDK_MSG_DATA: {
            // Decided once for each window, at its first data, when the tags in front of it have
            // been seen. Later blocks of the window reuse m_bInvert.
            if (m_bFirstData) {
                m_bFirstData = false;
                m_bInvert = false;
                if (m_lCompression == 1) {
                    if (m_lSamplesPerPixel == 3) {
                        m_bInvert = m_lPhotoMetric == 0;
                        m_lPhotoMetric = 2;
                    } else if (m_lPhotoMetric == 1) {
                        // In TIFF terms, uncompressed single-sample data marked 1 (black is zero)
                        // is delivered as 0 (white is zero) with its bits complemented. Data
                        // already marked 0 passes unchanged and gets no extra tag.
                        m_lPhotoMetric = 0;
                        m_bInvert = true;
                    }
                }
                if (m_bInvert || m_lSamplesPerPixel != 1)
                    m_Private.Append(new SDKMsgTagLongC(262, m_lPhotoMetric));
            }
            // The complement is made where the bytes are next read or copied.
            if (m_bInvert) static_cast<SDKMsgDataBaseC*>(message)->OweComplement();
            // When a corrected tag 262 is waiting, the block is queued behind it, so the consumer
            // learns the new value before it gets the data.
            if (m_Private.Empty()) return message;  // nothing in front of it
            m_Private.Append(message);
            continue;
        }
        default:
            if (IsFlushingMessage(message)) m_Private.Clear();
            return message;
        }
    }
}

}  // namespace sdk
