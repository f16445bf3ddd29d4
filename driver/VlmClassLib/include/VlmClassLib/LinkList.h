/*
 * Hands each stored item its own heap node: AddHead and AddTail allocate it, and Remove is the one
 * place that frees it, with RemoveAll and the destructor going through Remove. Both end pointers
 * are null exactly when the count is 0. Nothing here locks.
 */
#pragma once
// A doubly linked list of item pointers. It never owns its items.

#include <cstdint>

namespace vlm {

template <typename T>
class CLinkList {
public:
    struct Node {
        Node* previous;
        Node* next;
        T* item;
    };

    CLinkList() = default;
    CLinkList(const CLinkList&) = delete;
    CLinkList& operator=(const CLinkList&) = delete;
    virtual ~CLinkList() { RemoveAll(); }

    virtual std::int32_t GetCount() const { return m_count; }
    virtual bool IsEmpty() const { return m_count == 0; }

    T* AddHead(T* item) {
        auto* node = new Node{nullptr, m_head, item};
        if (m_head) m_head->previous = node;
        m_head = node;
        if (!m_tail) m_tail = node;
        ++m_count;
        return item;
    }

    T* AddTail(T* item) {
        auto* node = new Node{m_tail, nullptr, item};
        if (m_tail) m_tail->next = node;
        m_tail = node;
        if (!m_head) m_head = node;
        ++m_count;
        return item;
    }

    void Remove(Node* node) {
        // The node must belong to this list, as membership is not checked. Its neighbours are
        // joined before the delete, so the caller's pointer dangles afterwards.
        if (!node || m_count == 0) return;
        if (node == m_head) m_head = node->next;
        if (node == m_tail) m_tail = node->previous;
        if (node->previous) node->previous->next = node->next;
        if (node->next) node->next->previous = node->previous;
        delete node;
        --m_count;
    }

    void RemoveAll() {
        while (m_tail) Remove(m_tail);
    }

    Node* GetHead() const { return m_head; }
    Node* GetTail() const { return m_tail; }
    /// The node `index` links from the head, or null.
    Node* GetAt(std::int32_t index) const {
        // In a list of two, index 2 walks off the tail and gives null; a negative index skips the
        // loop.
        Node* node = m_head;
        for (; node && index > 0; --index) node = node->next;
        return index < 0 ? nullptr : node;
    }

private:
    Node* m_head = nullptr;
    Node* m_tail = nullptr;
    std::int32_t m_count = 0;
};

}  // namespace vlm
