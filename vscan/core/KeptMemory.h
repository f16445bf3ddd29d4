#pragma once
// Memory of the byte arrays that pages and pieces live in: pieces of one size come and go many
// times a page, so large arrays go through a store of kept blocks (common/KeptBlocks.h).

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "common/KeptBlocks.h"

namespace vscan {

/// Arrays below this many bytes come from the heap as usual.
constexpr std::size_t kKeptBlockMinimum = 0x40000;
/// At most this many bytes are kept between uses, in at most kKeptBlockCount blocks.
constexpr std::size_t kKeptBytesLimit = 0x4000000;
constexpr std::size_t kKeptBlockCount = qx::KeptBlocks::kMaxBlocks;

/// The store of the virtual scanner's arrays.
qx::KeptBlocks& PageBlocks();
/// Frees every kept block; what is still in use is freed or kept when it is given back.
inline void ReleaseKeptBlocks() noexcept { PageBlocks().Release(); }
/// Bytes kept at the moment.
inline std::size_t KeptBytes() noexcept { return PageBlocks().Bytes(); }

/// Allocator of the byte arrays: large arrays through the kept blocks. Elements are not
/// initialised when a vector grows by resize; a caller that needs zeros writes them.
template <typename T>
struct KeptAllocator {
    using value_type = T;
    KeptAllocator() = default;
    template <typename U>
    KeptAllocator(const KeptAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(PageBlocks().Take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t) noexcept { qx::KeptBlocks::GiveBack(p); }
    /// Default initialisation for value initialisation: no zeros written into grown arrays.
    template <typename U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(static_cast<Args&&>(args)...);
    }
    template <typename U>
    bool operator==(const KeptAllocator<U>&) const noexcept {
        return true;
    }
};

/// The bytes of a buffer.
using ByteArray = std::vector<std::uint8_t, KeptAllocator<std::uint8_t>>;

}  // namespace vscan
