#pragma once
// Bounded message queues between the pipeline stages: a full queue blocks its producer, an empty
// one its consumer, without a time limit.

#include <condition_variable>
#include <deque>
#include <mutex>

#include "Messages.h"

namespace vscan {

/// A bounded queue of owned items. Whatever is held when it is destroyed or drained is destroyed,
/// outside the lock.
template <typename T>
class CVlmQueue {
public:
    explicit CVlmQueue(int capacity) : m_capacity(capacity) {}
    virtual ~CVlmQueue() { Drain(); }
    CVlmQueue(const CVlmQueue&) = delete;
    CVlmQueue& operator=(const CVlmQueue&) = delete;

    /// Waits for an item.
    virtual T Pop() {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [&] { return !m_items.empty(); });
        T item = std::move(m_items.front());
        m_items.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return item;
    }
    /// Waits for room and takes the item at the back (or front); on failure the caller keeps it.
    virtual bool Push(T& item) { return Insert(item, false); }
    virtual bool PushTop(T& item) { return Insert(item, true); }

    /// Destroys every item still held.
    void Drain() {
        std::deque<T> old;
        {
            std::lock_guard lock(m_lock);
            old.swap(m_items);
        }
        m_changed.notify_all();
        old.clear();  // semaphore messages give their pages back here, outside the lock
    }
    std::size_t Count() {
        std::lock_guard lock(m_lock);
        return m_items.size();
    }
    /// While set, every item held or pushed is destroyed at once and the push reports success,
    /// so that a producer blocked on a full queue goes on to its end.
    void SetDiscarding(bool discarding) {
        {
            std::lock_guard lock(m_lock);
            m_discarding = discarding;
        }
        if (discarding) Drain();  // also wakes the producers that wait for room
    }

protected:
    bool Insert(T& item, bool front) {
        std::unique_lock lock(m_lock);
        m_changed.wait(
            lock, [&] { return m_discarding || static_cast<int>(m_items.size()) < m_capacity; });
        if (m_discarding) {
            lock.unlock();
            T discarded = std::move(item);  // destroyed here, outside the lock
            return true;
        }
        if (front) {
            m_items.push_front(std::move(item));
        } else {
            m_items.push_back(std::move(item));
        }
        lock.unlock();
        m_changed.notify_all();
        return true;
    }

private:
    int m_capacity;
    bool m_discarding = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<T> m_items;
};

/// The queue between two stages: it traces every transfer, and an abort message overtakes queued
/// work.
class CVlmMsgQueue : public CVlmQueue<MsgPtr> {
public:
    explicit CVlmMsgQueue(int capacity) : CVlmQueue(capacity) {}
    MsgPtr Pop() override;
    /// Takes the message on success (an abort goes to the front); on failure the caller keeps it.
    bool Push(MsgPtr& message) override;
    bool Push(MsgPtr&& message) { return Push(message); }
    bool PushTop(MsgPtr& message) override;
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
