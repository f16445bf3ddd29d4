#pragma once
// Bounded message queues between the pipeline stages: a full queue blocks its producer, an empty
// one its consumer, without a time limit. An abort message overtakes queued work.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "Messages.h"

namespace vscan {

class CVlmMsgQueue {
public:
    explicit CVlmMsgQueue(int capacity) : m_capacity(capacity) {}
    virtual ~CVlmMsgQueue();
    CVlmMsgQueue(const CVlmMsgQueue&) = delete;
    CVlmMsgQueue& operator=(const CVlmMsgQueue&) = delete;

    /// Takes the message on success (an abort goes to the front); on failure the caller keeps it.
    virtual bool Push(MsgPtr& message);
    bool Push(MsgPtr&& message) { return Push(message); }
    bool PushTop(MsgPtr& message);
    /// Waits for a message.
    MsgPtr Pop();
    /// Destroys every message still held.
    void Drain();
    std::size_t Count();
    /// While set, every message held or pushed is destroyed at once and the push reports success,
    /// so that a producer blocked on a full queue goes on to its end.
    void SetDiscarding(bool discarding);

private:
    bool Insert(MsgPtr& message, bool front);

    int m_capacity;
    bool m_discarding = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<MsgPtr> m_items;
};

/// The end of the pipeline: whatever is pushed is destroyed at once.
class CVlmMsgNullQueue : public CVlmMsgQueue {
public:
    CVlmMsgNullQueue() : CVlmMsgQueue(1) {}
    bool Push(MsgPtr& message) override {
        message.reset();
        return true;
    }
};

}  // namespace vscan
