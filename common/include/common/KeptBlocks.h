#pragma once
// A small store of freed large memory blocks, handed to the next request of about the same size.
// Under Windows a large heap block goes back to the system when freed, and its successor comes
// back as fresh pages that are faulted in and zeroed again: for the page-sized buffers that come
// and go many times a page that costs more than the work on them. The store keeps the newest
// blocks within a fixed total; the oldest are freed to make room.

#include <atomic>
#include <cstddef>

namespace qx {

class KeptBlocks {
public:
    /// Blocks of at least `minimum` bytes are kept, at most `limit` bytes in all.
    constexpr KeptBlocks(std::size_t minimum, std::size_t limit)
        : m_minimum(minimum), m_limit(limit) {}
    KeptBlocks(const KeptBlocks&) = delete;
    KeptBlocks& operator=(const KeptBlocks&) = delete;

    /// At least `bytes` bytes, aligned as the heap aligns; never null (throws std::bad_alloc).
    void* Take(std::size_t bytes);
    /// Gives back what Take gave, of any store; null is ignored.
    static void GiveBack(void* block) noexcept;
    /// Frees every kept block.
    void Release() noexcept;
    /// Bytes kept at the moment.
    std::size_t Bytes() noexcept;

    static constexpr std::size_t kMaxBlocks = 32;

private:
    struct Head;
    Head* TakeKept(std::size_t size);
    void Keep(Head* block) noexcept;
    void Remove(std::size_t i);

    // Nothing here needs a destructor: a block given back while a module unloads still finds it.
    const std::size_t m_minimum;
    const std::size_t m_limit;
    std::atomic_flag m_busy;
    Head* m_blocks[kMaxBlocks] = {};  // oldest first
    std::size_t m_count = 0;
    std::size_t m_bytes = 0;
};

}  // namespace qx
