#include "Queue.h"

#include "Trace.h"

namespace vscan {

const char* KindName(int kind) {
    static const char* const kNames[] = {
        "VLM_MSG_ABORT",       "VLM_MSG_BATCH_START", "VLM_MSG_IMAGE_START",
        "VLM_MSG_IMAGE",       "VLM_MSG_IMAGE_DONE",  "VLM_MSG_NEXT_INFORMATION",
        "VLM_MSG_NEXT_PAGE",   "VLM_MSG_BATCH_DONE",  "VLM_MSG_ERROR",
        "VLM_MSG_TAG_LONG",    "VLM_MSG_TAG_ASCII",   "VLM_MSG_TAG_RAT",
        "VLM_MSG_TAG_POINTER", "VLM_MSG_TAG_RASTER",  "VLM_MSG_SEMAPHORE"};
    return kind >= 0 && kind <= 14 ? kNames[kind] : "UnKnownMessage";
}

namespace {
void TraceMessage(const char* label, const CVlmMsg* message) {
    if (!TraceOn() || message == nullptr) return;
    if (const auto* image = dynamic_cast<const CVlmImgMsg*>(message); image && image->m_raster) {
        Trace("%s,(pMsg=0x%p)%s w=%d,h=%d,dpi=%d", label, static_cast<const void*>(message),
              KindName(message->GetType()), image->m_raster->GetWidth(),
              image->m_raster->GetHeight(), image->m_raster->Info().xres);
        return;
    }
    Trace("%s,(pMsg=0x%p)%s", label, static_cast<const void*>(message),
          KindName(message->GetType()));
    if (const auto* error = dynamic_cast<const CVlmErrorMsg*>(message)) {
        TraceHex("Error Sense Data", error->m_sense.Bytes());
    }
}
}  // namespace

CVlmSemaphoreMsg::~CVlmSemaphoreMsg() {
    if (m_semaphore) m_semaphore->Release();
    Trace("ScanPage close handle end(semaphore)");
}

CVlmMsgQueue::~CVlmMsgQueue() { Drain(); }

bool CVlmMsgQueue::Insert(MsgPtr& message, bool front) {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return static_cast<int>(m_items.size()) < m_capacity; });
    if (front) {
        m_items.push_front(std::move(message));
    } else {
        m_items.push_back(std::move(message));
    }
    lock.unlock();
    m_changed.notify_all();
    return true;
}

bool CVlmMsgQueue::Push(MsgPtr& message) {
    if (!message) return false;
    const bool abort = message->GetType() == VLM_MSG_ABORT;
    TraceMessage(abort ? "PushTop" : "Push", message.get());
    return Insert(message, abort);
}

bool CVlmMsgQueue::PushTop(MsgPtr& message) {
    if (!message) return false;
    TraceMessage("PushTop", message.get());
    return Insert(message, true);
}

MsgPtr CVlmMsgQueue::Pop() {
    std::unique_lock lock(m_lock);
    m_changed.wait(lock, [&] { return !m_items.empty(); });
    MsgPtr message = std::move(m_items.front());
    m_items.pop_front();
    lock.unlock();
    m_changed.notify_all();
    TraceMessage("Pop", message.get());
    return message;
}

void CVlmMsgQueue::Drain() {
    std::deque<MsgPtr> old;
    {
        std::lock_guard lock(m_lock);
        old.swap(m_items);
    }
    m_changed.notify_all();
    old.clear();  // semaphore messages give their pages back here, outside the lock
}

std::size_t CVlmMsgQueue::Count() {
    std::lock_guard lock(m_lock);
    return m_items.size();
}

}  // namespace vscan
