#include "common/KeptBlocks.h"

#include <cstdlib>
#include <new>

#include "common/SpinLock.h"

namespace qx {

// Each block starts with its size and the store it may go back to (none for small blocks).
struct alignas(16) KeptBlocks::Head {
    std::size_t size;
    KeptBlocks* store;
};

namespace {

constexpr std::size_t kGranule = 0x10000;  // kept block sizes are whole granules

}  // namespace

void* KeptBlocks::Take(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(-1) - sizeof(Head) - kGranule) throw std::bad_alloc();
    std::size_t size = bytes + sizeof(Head);
    const bool large = bytes >= m_minimum;
    if (large) size = (size + kGranule - 1) / kGranule * kGranule;
    Head* block = large ? TakeKept(size) : nullptr;
    if (block == nullptr) {
        block = static_cast<Head*>(std::malloc(size));
        if (block == nullptr) throw std::bad_alloc();
        block->size = size;
        block->store = large && size <= m_limit ? this : nullptr;
    }
    return block + 1;
}

void KeptBlocks::GiveBack(void* p) noexcept {
    if (p == nullptr) return;
    Head* block = static_cast<Head*>(p) - 1;
    if (block->store == nullptr) {
        std::free(block);
        return;
    }
    block->store->Keep(block);
}

KeptBlocks::Head* KeptBlocks::TakeKept(std::size_t size) {
    SpinLock lock(m_busy);
    // The smallest kept block that holds the size, when it is not more than an eighth larger.
    std::size_t best = m_count;
    for (std::size_t i = 0; i < m_count; ++i) {
        const std::size_t s = m_blocks[i]->size;
        if (s >= size && s - size <= size / 8 && (best == m_count || s < m_blocks[best]->size))
            best = i;
    }
    if (best == m_count) return nullptr;
    Head* block = m_blocks[best];
    Remove(best);
    return block;
}

void KeptBlocks::Keep(Head* block) noexcept {
    // The newest block is the likeliest to be asked for again: the oldest make room for it.
    Head* evicted[kMaxBlocks];
    std::size_t evictedCount = 0;
    {
        SpinLock lock(m_busy);
        while (m_count > 0 && (m_count == kMaxBlocks || m_bytes + block->size > m_limit)) {
            evicted[evictedCount++] = m_blocks[0];
            Remove(0);
        }
        m_blocks[m_count++] = block;
        m_bytes += block->size;
    }
    for (std::size_t i = 0; i < evictedCount; ++i) std::free(evicted[i]);
}

void KeptBlocks::Remove(std::size_t i) {
    m_bytes -= m_blocks[i]->size;
    for (; i + 1 < m_count; ++i) m_blocks[i] = m_blocks[i + 1];
    --m_count;
}

void KeptBlocks::Release() noexcept {
    Head* blocks[kMaxBlocks];
    std::size_t count = 0;
    {
        SpinLock lock(m_busy);
        count = m_count;
        for (std::size_t i = 0; i < count; ++i) blocks[i] = m_blocks[i];
        m_count = 0;
        m_bytes = 0;
    }
    for (std::size_t i = 0; i < count; ++i) std::free(blocks[i]);
}

std::size_t KeptBlocks::Bytes() noexcept {
    SpinLock lock(m_busy);
    return m_bytes;
}

}  // namespace qx
