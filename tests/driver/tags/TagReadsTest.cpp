// What a validated read costs: the Window tag, which every read of a window-indexed tag reads,
// and the reads of plain tags take no heap memory once the process has run one of them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "TagRig.h"

using namespace tagtest;

namespace {

// Blocks that operator new makes on the counting thread while it counts.
std::atomic<DWORD> g_countingThread{0};
std::atomic<int> g_blocksMade{0};

/// The heap blocks that `work` makes on this thread.
template <typename F>
int BlocksMadeBy(F work) {
    g_blocksMade = 0;
    g_countingThread = ::GetCurrentThreadId();
    work();
    g_countingThread = 0;
    return g_blocksMade;
}

}  // namespace

// This program's own operator new and delete, over the C heap.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    if (g_countingThread.load(std::memory_order_relaxed) == ::GetCurrentThreadId()) ++g_blocksMade;
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}
void operator delete(void* block) noexcept {
    if (block) std::free(block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

TEST(WindowTag, ReadsTheStoredWindowHeldToTheWindowsOnOffer) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    model::DriverMembersC& m = rig.Driver().m_members;
    std::uint32_t& feeder = rig.Driver().m_Caps.m_dwFeederCaps;
    const std::uint32_t feederBefore = feeder;
    constexpr std::uint32_t kBackSide = 0x80;
    const struct {
        const char* setup;
        std::int32_t front, back;
        bool backSide;
        List stored, reads;
    } cases[] = {
        {"this model",
         2,
         2,
         true,
         {-9, -3, -2, -1, 0, 1, 2, 3, 9},
         {-2, -2, -2, -1, 0, 1, 2, 2, 2}},
        {"one back window", 2, 1, false, {-2, -1, 1, 3}, {-1, -1, 1, 2}},
        {"one window a side", 1, 1, true, {-2, -1, 0, 1, 2}, {-1, -1, 0, 1, 1}},
        {"one front window only", 1, 1, false, {-1, 0, 1}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setup);
        m.m_nWindowCountFrontMax = c.front;
        m.m_nWindowCountBackMax = c.back;
        feeder = c.backSide ? (feederBefore | kBackSide) : (feederBefore & ~kBackSide);
        List reads;
        for (std::int32_t value : c.stored) {
            t.m_Window.SetLong(0, value);
            reads.push_back(t.m_Window.GetLong(0));
        }
        EXPECT_EQ(reads, c.reads);
    }
    t.m_Window.SetLong(0, 0);
    feeder = feederBefore;
    m.m_nWindowCountFrontMax = m.m_nWindowCountBackMax = 2;
}

TEST(TagReads, TakeNoHeapMemoryOnceOneHasRun) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Window.SetLong(0, 1);
    // The Window tag, a window-indexed range, a plain list, and the format tags whose lists
    // come from the model's capabilities.
    sdk::SDKTagBaseC* const read[] = {&t.m_Window, &t.m_SubWindowCount, &t.m_LastPageSide,
                                      &t.m_SamplesPerPixel, &t.m_BitsPerSample};
    for (sdk::SDKTagBaseC* tag : read) {
        SCOPED_TRACE(tag->GetName());
        tag->GetLong(0);
        EXPECT_EQ(BlocksMadeBy([&] {
                      for (int i = 0; i < 20; ++i) tag->GetLong(0);
                  }),
                  0);
    }
    t.m_Window.SetLong(0, 0);
}

TEST(TagReads, ThePageSizeListsAreNotCopiedForAChoice) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    tags::PageSizeC& size = t.m_PageSize;
    ASSERT_EQ(size.ResetPageSizes(), 0);
    const auto choiceBlocks = [](const sdk::SDKTagBaseC& tag) {
        tag.GetChoice();
        return BlocksMadeBy([&] { tag.GetChoice(); });
    };
    EXPECT_EQ(choiceBlocks(t.m_DefaultPageSize), 0);
    const int before = choiceBlocks(size);
    const sdk::SDKChoicePtrC held = size.GetChoice();
    const std::int32_t count = held->GetCount();
    const std::string last = held->GetAscii(sdk::kItemLast);

    // Ten more sizes in the store: a choice of the longer list costs what one of the shorter did.
    tags::PageSizeC::InfoEx custom;
    custom.custom = true;
    const std::int32_t packed = sdk::PackInches(sdk::SDKRatC(4));
    for (int i = 0; i < 10; ++i) {
        const std::string name = "Card " + std::to_string(i);
        ASSERT_EQ(size.WritePageSize(name.c_str(), nullptr, packed, packed, custom, -1), 0);
    }
    EXPECT_EQ(size.GetChoice()->GetCount(), count + 10);
    EXPECT_EQ(choiceBlocks(size), before);
    // A choice made before the store changed still holds the list it was made with.
    EXPECT_EQ(held->GetCount(), count);
    EXPECT_EQ(held->GetAscii(sdk::kItemLast), last);
    EXPECT_EQ(size.ResetPageSizes(), 0);
}
