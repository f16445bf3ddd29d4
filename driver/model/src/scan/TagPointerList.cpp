// The driver's doubly linked list of tag pointers.

#include <new>

#include "model/TagPointerList.h"

namespace model {

TagPointerNode* TagPointerNode::AppendAfter() {
    auto* node = new (std::nothrow) TagPointerNode;
    if (!node) return nullptr;
    node->previous = this;
    node->next = next;
    if (next) next->previous = node;
    next = node;
    return node;
}

void TagPointerNode::Unlink() {
    if (previous) previous->next = next;
    if (next) next->previous = previous;
    delete this;
}

void TagPointerList::Reset() {
    m_pHead = m_pTail = nullptr;
    m_lCount = 0;
}

TagPointerNode* TagPointerList::StartList() {
    auto* node = new (std::nothrow) TagPointerNode;
    if (node) m_pHead = m_pTail = node;
    return node;
}

sdk::SDKTagBaseC* TagPointerList::AddTail(sdk::SDKTagBaseC* tag) {
    TagPointerNode* node = m_pTail ? m_pTail->AppendAfter() : StartList();
    if (!node) return tag;
    m_pTail = node;
    node->tag = tag;
    ++m_lCount;
    return tag;
}

std::int32_t TagPointerList::Find(const sdk::SDKTagBaseC* tag, std::int32_t start) const {
    if (m_lCount == 0 || start < 0 || start > m_lCount) return -1;
    const TagPointerNode* node = m_pHead;
    for (std::int32_t i = 0; i < start && node; ++i) node = node->next;
    for (std::int32_t position = start; node; node = node->next, ++position)
        if (node->tag == tag) return position;
    return -1;
}

void TagPointerList::RemoveNode(TagPointerNode* node) {
    if (m_lCount == 0 || !node) return;
    if (node == m_pHead) m_pHead = node->next;
    if (node == m_pTail) m_pTail = node->previous;
    node->Unlink();
    --m_lCount;
}

void TagPointerList::RemoveAll() {
    while (m_pTail) RemoveNode(m_pTail);
}

}  // namespace model
