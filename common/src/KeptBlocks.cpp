#include "common/KeptBlocks.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "common/SpinLock.h"

namespace qx {

// Each block starts with its size and the store that made it, which frees or keeps it.
struct alignas(16) KeptBlocks::Head {
    std::size_t size;
    KeptBlocks* store;
};

namespace {

constexpr std::size_t kGranule = 0x10000;  // kept block sizes are whole granules

}  // namespace

void* KeptBlocks::HeapTake(std::size_t bytes) noexcept { return std::malloc(bytes); }
void KeptBlocks::HeapRelease(void* block) noexcept { std::free(block); }

bool KeptBlocks::Keeps(std::size_t size) const noexcept {
    return size >= m_minimum + sizeof(Head) && size <= m_limit;
}

KeptBlocks::Head* KeptBlocks::TakeBlock(std::size_t bytes, bool& fresh) {
    if (bytes > static_cast<std::size_t>(-1) - sizeof(Head) - kGranule) throw std::bad_alloc();
    std::size_t size = bytes + sizeof(Head);
    const bool large = bytes >= m_minimum;
    if (large) size = (size + kGranule - 1) / kGranule * kGranule;
    fresh = false;
    if (large) {
        if (Head* block = TakeKept(size)) return block;
    }
    fresh = true;
    void* memory = m_source.take(size);
    if (memory == nullptr) {
        // What is kept for later is the first memory to give up when the source has none.
        Release();
        memory = m_source.take(size);
    }
    if (memory == nullptr) throw std::bad_alloc();
    Head* block = static_cast<Head*>(memory);
    block->size = size;
    block->store = this;
    return block;
}

void* KeptBlocks::Take(std::size_t bytes) {
    bool fresh = false;
    return TakeBlock(bytes, fresh) + 1;
}

void* KeptBlocks::TakeZeroed(std::size_t bytes) {
    bool fresh = false;
    Head* block = TakeBlock(bytes, fresh);
    if (!fresh || !m_source.zeroed) std::memset(block + 1, 0, bytes);
    return block + 1;
}

void KeptBlocks::GiveBack(void* p) noexcept {
    if (p == nullptr) return;
    Head* block = static_cast<Head*>(p) - 1;
    KeptBlocks& store = *block->store;
    if (store.Keeps(block->size)) {
        store.Keep(block);
    } else {
        store.m_source.release(block);
    }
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
    for (std::size_t i = 0; i < evictedCount; ++i) m_source.release(evicted[i]);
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
    for (std::size_t i = 0; i < count; ++i) m_source.release(blocks[i]);
}

std::size_t KeptBlocks::Bytes() noexcept {
    SpinLock lock(m_busy);
    return m_bytes;
}

}  // namespace qx
