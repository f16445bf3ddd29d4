#include "common/KeptBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// A source of zeroed blocks that counts what it holds out, and can run dry.
struct CountingSource {
    static inline int held = 0;
    static inline bool dry = false;
    static void* Take(std::size_t bytes) noexcept {
        if (dry) return nullptr;
        ++held;
        return std::calloc(bytes, 1);
    }
    static void Release(void* block) noexcept {
        --held;
        std::free(block);
    }
    static constexpr qx::BlockSource kSource{&Take, &Release, true};
};

constexpr std::size_t kMinimum = 0x80000;
constexpr std::size_t kLimit = 0x400000;

bool AllZero(const void* p, std::size_t bytes) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    return std::all_of(b, b + bytes, [](std::uint8_t v) { return v == 0; });
}

}  // namespace

// A large block given back serves the next request of about its size; zeros asked for are zeros
// even where the block held something before.
TEST(KeptBlocks, AGivenBackBlockServesTheNextRequestOfItsSizeAndZerosStayZeros) {
    qx::KeptBlocks store(kMinimum, kLimit, CountingSource::kSource);
    void* first = store.TakeZeroed(kMinimum + 1000);
    std::memset(first, 0xAB, kMinimum + 1000);
    qx::KeptBlocks::GiveBack(first);
    EXPECT_EQ(CountingSource::held, 1);
    EXPECT_GT(store.Bytes(), kMinimum);

    void* again = store.TakeZeroed(kMinimum + 500);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(AllZero(again, kMinimum + 500));
    EXPECT_EQ(store.Bytes(), 0u);
    void* twice = store.TakeZeroed(kMinimum);  // none kept: a new block
    EXPECT_NE(twice, first);
    EXPECT_TRUE(AllZero(twice, kMinimum));
    qx::KeptBlocks::GiveBack(again);
    qx::KeptBlocks::GiveBack(twice);

    void* much = store.Take(4 * kMinimum);  // far larger than either kept block
    EXPECT_NE(much, first);
    EXPECT_NE(much, twice);
    qx::KeptBlocks::GiveBack(much);
    store.Release();
    EXPECT_EQ(CountingSource::held, 0);
}

// What is kept never passes the limit; small blocks, and blocks over the limit, go straight back
// to their source.
TEST(KeptBlocks, KeepsOnlyLargeBlocksWithinItsLimit) {
    qx::KeptBlocks store(kMinimum, kLimit, CountingSource::kSource);
    const struct {
        std::size_t bytes;
        bool kept;
    } cases[] = {{100, false}, {kMinimum - 1, false}, {kMinimum, true}, {kLimit, false}};
    for (const auto& c : cases) {
        qx::KeptBlocks::GiveBack(store.Take(c.bytes));
        EXPECT_EQ(CountingSource::held, c.kept ? 1 : 0) << c.bytes;
        store.Release();
    }
    void* blocks[12];
    for (std::size_t i = 0; i < std::size(blocks); ++i)
        blocks[i] = store.Take(kMinimum * (1 + i % 3));
    for (void* block : blocks) qx::KeptBlocks::GiveBack(block);
    EXPECT_LE(store.Bytes(), kLimit);
    EXPECT_GT(store.Bytes(), 0u);
    store.Release();
    EXPECT_EQ(store.Bytes(), 0u);
    EXPECT_EQ(CountingSource::held, 0);
}

// When the source runs dry, the blocks kept for later are given up before the request fails.
TEST(KeptBlocks, ASourceThatRunsDryGetsTheKeptBlocksBackFirst) {
    qx::KeptBlocks store(kMinimum, kLimit, CountingSource::kSource);
    qx::KeptBlocks::GiveBack(store.Take(kMinimum));
    ASSERT_EQ(CountingSource::held, 1);
    CountingSource::dry = true;
    EXPECT_THROW(store.Take(2 * kMinimum), std::bad_alloc);
    CountingSource::dry = false;
    EXPECT_EQ(CountingSource::held, 0);
    EXPECT_EQ(store.Bytes(), 0u);
}
