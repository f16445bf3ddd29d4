#pragma once
// A small store of freed large memory blocks, handed to the next request of about the same size.
// Under Windows a large heap block goes back to the system when freed, and its successor comes
// back as fresh pages that are faulted in and zeroed again: for the page-sized buffers that come
// and go many times a page that costs more than the work on them. The store keeps the newest
// blocks within a fixed total; the oldest are freed to make room. Its blocks come from the heap,
// or from another source of memory that the store is given (the system's pages, say).

#include <atomic>
#include <cstddef>

namespace qx {

/// Where a store's blocks come from and go back to. `take` answers null when it has no memory;
/// `zeroed`: what it answers holds zeros.
struct BlockSource {
    void* (*take)(std::size_t bytes) noexcept;
    void (*release)(void* block) noexcept;
    bool zeroed;
};

class KeptBlocks {
public:
    /// Blocks of at least `minimum` bytes are kept, at most `limit` bytes in all.
    constexpr KeptBlocks(std::size_t minimum, std::size_t limit)
        : KeptBlocks(minimum, limit, HeapSource()) {}
    constexpr KeptBlocks(std::size_t minimum, std::size_t limit, BlockSource source)
        : m_minimum(minimum), m_limit(limit), m_source(source) {}
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;

    /// At least `bytes` bytes, aligned as the source aligns (16 bytes past its block), holding
    /// whatever they held before; never null (throws std::bad_alloc, once what is kept is freed).
    void* Take(std::size_t bytes);
    /// The same, with every one of the `bytes` bytes zero: a kept block is cleared, a new one
    /// cleared unless its source gives zeros.
    void* TakeZeroed(std::size_t bytes);
    /// Gives back what Take gave, of any store; null is ignored.
    static void GiveBack(void* block) noexcept;
    /// Frees every kept block.
    void Release() noexcept;
    /// Bytes kept at the moment.
    std::size_t Bytes() noexcept;

    static constexpr std::size_t kMaxBlocks = 32;

private:
    struct Head;
    static constexpr BlockSource HeapSource() { return {&HeapTake, &HeapRelease, false}; }
    static void* HeapTake(std::size_t bytes) noexcept;
    static void HeapRelease(void* block) noexcept;
    /// The block and whether it is a new one of the source's.
    Head* TakeBlock(std::size_t bytes, bool& fresh);
    Head* TakeKept(std::size_t size);
    bool Keeps(std::size_t size) const noexcept;
    void Keep(Head* block) noexcept;
    void Remove(std::size_t i);

    // Nothing here needs a destructor: a block given back while a module unloads still finds it.
    const std::size_t m_minimum;
    const std::size_t m_limit;
    const BlockSource m_source;
    std::atomic_flag m_busy;
    Head* m_blocks[kMaxBlocks] = {};  // oldest first
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
};

}  // namespace qx
