#pragma once
// Watches the heap blocks of one size while a BlockWatch lives: which were made and not given
// back, and which were given back twice. This test program's operator new and delete report to
// it; everything else goes straight to the C heap.

#include <cstddef>

namespace testing_heap {

class BlockWatch {
public:
    /// Watches blocks of exactly `size` bytes; one watch at a time.
    explicit BlockWatch(std::size_t size);
    ~BlockWatch();
    BlockWatch(const BlockWatch&) = delete;
    BlockWatch& operator=(const BlockWatch&) = delete;

    /// Blocks made while watched and not freed yet.
    int Outstanding() const;
    /// Frees of a block that was already freed while watched. Such a free is counted and not
    /// passed on, so that the test reports it rather than the heap breaking later.
    int SecondFrees() const;
};

}  // namespace testing_heap
