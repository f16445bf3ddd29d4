#pragma once
// Memory of the large byte arrays that pages and pieces live in. Pieces of one size come and go
// many times a page; under Windows each large block would otherwise go back to the system when
// freed and come back as fresh pages that are faulted in and zeroed again. A few blocks are kept
// here instead, within a fixed total, and handed to the next array of about the same size.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace vscan {

/// Arrays below this many bytes come from the heap as usual.
constexpr std::size_t kKeptBlockMinimum = 0x80000;
/// At most this many bytes are kept between uses, in at most kKeptBlockCount blocks.
constexpr std::size_t kKeptBytesLimit = 0x4000000;
constexpr std::size_t kKeptBlockCount = 32;

/// A block of at least `bytes` (at least kKeptBlockMinimum); throws std::bad_alloc.
void* TakeLargeBlock(std::size_t bytes);
/// Gives a block of TakeLargeBlock back: kept for reuse while the limits allow, else freed.
void GiveBackLargeBlock(void* block) noexcept;
/// Frees every kept block; what is still in use is freed when it is given back.
void ReleaseKeptBlocks() noexcept;
/// Bytes kept at the moment.
std::size_t KeptBytes() noexcept;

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
        const std::size_t bytes = n * sizeof(T);
        if (bytes < kKeptBlockMinimum) return static_cast<T*>(::operator new(bytes));
        return static_cast<T*>(TakeLargeBlock(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n * sizeof(T) < kKeptBlockMinimum) {
            ::operator delete(p);
        } else {
            GiveBackLargeBlock(p);
        }
    }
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
