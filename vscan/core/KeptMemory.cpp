#include "KeptMemory.h"

#include <atomic>
#include <cstdlib>
#include <thread>

namespace vscan {
namespace {

// Each block starts with its size; the caller's bytes follow, aligned as the heap aligns.
struct alignas(16) BlockHead {
    std::size_t size;
};
constexpr std::size_t kGranule = 0x10000;  // block sizes are whole granules

std::size_t BlockSizeFor(std::size_t bytes) {
    if (bytes > static_cast<std::size_t>(-1) - sizeof(BlockHead) - kGranule) throw std::bad_alloc();
    const std::size_t total = bytes + sizeof(BlockHead);
    return (total + kGranule - 1) / kGranule * kGranule;
}

// The kept blocks, oldest first. Nothing here has a destructor, so a block given back while the
// module unloads still finds the list; the lock is held only to move a few pointers.
struct Kept {
    std::atomic_flag busy;
    BlockHead* blocks[kKeptBlockCount] = {};
    std::size_t count = 0;
    std::size_t bytes = 0;

    void Remove(std::size_t i) {
        bytes -= blocks[i]->size;
        for (; i + 1 < count; ++i) blocks[i] = blocks[i + 1];
        --count;
    }
};
constinit Kept g_kept;

class KeptLock {
public:
    KeptLock() {
        while (g_kept.busy.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    ~KeptLock() { g_kept.busy.clear(std::memory_order_release); }
    KeptLock(const KeptLock&) = delete;
    KeptLock& operator=(const KeptLock&) = delete;
};

BlockHead* TakeKept(std::size_t size) {
    KeptLock lock;
    // The smallest kept block that holds the size, when it is not more than an eighth larger.
    std::size_t best = g_kept.count;
    for (std::size_t i = 0; i < g_kept.count; ++i) {
        const std::size_t s = g_kept.blocks[i]->size;
        if (s >= size && s - size <= size / 8 &&
            (best == g_kept.count || s < g_kept.blocks[best]->size))
            best = i;
    }
    if (best == g_kept.count) return nullptr;
    BlockHead* block = g_kept.blocks[best];
    g_kept.Remove(best);
    return block;
}

}  // namespace

void* TakeLargeBlock(std::size_t bytes) {
    const std::size_t size = BlockSizeFor(bytes);
    BlockHead* block = TakeKept(size);
    if (block == nullptr) {
        block = static_cast<BlockHead*>(std::malloc(size));
        if (block == nullptr) throw std::bad_alloc();
        block->size = size;
    }
    return block + 1;
}

void GiveBackLargeBlock(void* p) noexcept {
    if (p == nullptr) return;
    BlockHead* block = static_cast<BlockHead*>(p) - 1;
    if (block->size > kKeptBytesLimit) {
        std::free(block);
        return;
    }
    // The newest block is the likeliest to be asked for again: the oldest make room for it.
    BlockHead* evicted[kKeptBlockCount];
    std::size_t evictedCount = 0;
    {
        KeptLock lock;
        while (g_kept.count > 0 &&
               (g_kept.count == kKeptBlockCount || g_kept.bytes + block->size > kKeptBytesLimit)) {
            evicted[evictedCount++] = g_kept.blocks[0];
            g_kept.Remove(0);
        }
        g_kept.blocks[g_kept.count++] = block;
        g_kept.bytes += block->size;
    }
    for (std::size_t i = 0; i < evictedCount; ++i) std::free(evicted[i]);
}

void ReleaseKeptBlocks() noexcept {
    BlockHead* blocks[kKeptBlockCount];
    std::size_t count = 0;
    {
        KeptLock lock;
        count = g_kept.count;
        for (std::size_t i = 0; i < count; ++i) blocks[i] = g_kept.blocks[i];
        g_kept.count = 0;
        g_kept.bytes = 0;
    }
    for (std::size_t i = 0; i < count; ++i) std::free(blocks[i]);
}

std::size_t KeptBytes() noexcept {
    KeptLock lock;
    return g_kept.bytes;
}

}  // namespace vscan
