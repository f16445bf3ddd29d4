// The replaceable operator new and delete of this test program, reporting blocks of the watched
// size. Freed watched blocks are held back until the watch ends, so that no address comes round
// again and a second free is always seen as such.

#include "BlockWatch.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

namespace testing_heap {
namespace {

constexpr std::size_t kMostBlocks = 4096;

// Held only for a few table operations; a std::mutex cannot be constant-initialised here.
class Lock {
public:
    void lock() {
        while (m_taken.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
    }
    void unlock() { m_taken.clear(std::memory_order_release); }

private:
    std::atomic_flag m_taken;
};

struct Ledger {
    Lock lock;
    std::size_t size = 0;  // 0: no watch
    void* live[kMostBlocks] = {};
    std::size_t liveCount = 0;
    void* freed[kMostBlocks] = {};
    std::size_t freedCount = 0;
    int secondFrees = 0;
};

// Constant-initialised: the first operator new may come before any constructor has run.
constinit Ledger g_ledger;

Ledger& TheLedger() { return g_ledger; }

bool Remove(void** blocks, std::size_t& count, void* block) {
    void** end = blocks + count;
    void** at = std::find(blocks, end, block);
    if (at == end) return false;
    *at = blocks[--count];
    return true;
}

void Made(void* block, std::size_t size) {
    Ledger& l = TheLedger();
    std::lock_guard<Lock> guard(l.lock);
    if (size != l.size || l.size == 0 || l.liveCount == kMostBlocks) return;
    l.live[l.liveCount++] = block;
}

/// False when the block must not go back to the heap (held back, or freed before).
bool Freeing(void* block) {
    Ledger& l = TheLedger();
    std::lock_guard<Lock> guard(l.lock);
    if (l.size == 0) return true;
    if (Remove(l.live, l.liveCount, block)) {
        if (l.freedCount == kMostBlocks) return true;
        l.freed[l.freedCount++] = block;
        return false;
    }
    if (std::find(l.freed, l.freed + l.freedCount, block) != l.freed + l.freedCount) {
        ++l.secondFrees;
        return false;
    }
    return true;
}

}  // namespace

BlockWatch::BlockWatch(std::size_t size) {
    Ledger& l = TheLedger();
    std::lock_guard<Lock> guard(l.lock);
    l.liveCount = l.freedCount = 0;
    l.secondFrees = 0;
    l.size = size;
}

BlockWatch::~BlockWatch() {
    Ledger& l = TheLedger();
    std::lock_guard<Lock> guard(l.lock);
    l.size = 0;
    for (std::size_t i = 0; i < l.freedCount; ++i) std::free(l.freed[i]);
    l.liveCount = l.freedCount = 0;
}

int BlockWatch::Outstanding() const {
    Ledger& l = TheLedger();
    std::lock_guard<Lock> guard(l.lock);
    return static_cast<int>(l.liveCount);
}

int BlockWatch::SecondFrees() const {
    Ledger& l = TheLedger();
    std::lock_guard<Lock> guard(l.lock);
    return l.secondFrees;
}

}  // namespace testing_heap

void* operator new(std::size_t size) {
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    testing_heap::Made(block, size);
    return block;
}

void operator delete(void* block) noexcept {
    if (block && testing_heap::Freeing(block)) std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }
