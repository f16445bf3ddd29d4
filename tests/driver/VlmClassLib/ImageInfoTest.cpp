/*
 * Covers the image record itself: the sizes derived from a format, who owns the pixels, how memory
 * is obtained, and comparing and copying. Geometry is checked against worked tables, ownership
 * with pixels that belong to a vector. The allocation tests replace the memory query and the pause
 * by hooks and let a derived class fail on demand, so the retries run without waiting. Hooks and
 * kept pages are shared by the whole process, so tests that touch them have to put them back.
 */
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

using namespace vlm;

TEST(ImageInfoGeometry, SyncAndSizesFollowTheLayout) {
    // Lines are rounded up to a multiple of 4 bytes. 100 bits need 13 bytes and get 16; 10 colour
    // pixels in pixel order need 30 and get 32. In plane order Sync is for one plane, 10 becoming
    // 12, and the line is three of them, 36.
    const struct {
        int width, height, bps, spp, order;
        int sync, lineBytes;
        std::uint32_t bufferSize;
    } cases[] = {
        {100, 10, 1, 1, 1, 16, 16, 160},
        {10, 2, 8, 3, 0, 32, 32, 64},
        {10, 2, 8, 3, 1, 12, 36, 72},
        {101, 3, 8, 1, 0, 104, 104, 312},
    };
    for (const auto& c : cases) {
        CImageInfo image(c.width, c.height, c.bps, c.spp, c.order);
        EXPECT_EQ(image.Sync(), c.sync) << c.width;
        EXPECT_EQ(image.LineBytes(), c.lineBytes) << c.width;
        EXPECT_EQ(image.BufferSize(), c.bufferSize) << c.width;
        EXPECT_TRUE(image.OwnsBuffer());
        EXPECT_EQ(image.GetInfo()->lSize, 52u);
        // One spare line follows the image.
        std::memset(image.Buffer(), 0xAB, c.bufferSize + c.lineBytes);
    }
}

TEST(ImageInfoGeometry, SettersCascade) {
    // The six-number form takes the line pitch second: 10 pixels wide, 100 bytes per line, 4
    // lines.
    CImageInfo image(10, 100, 4, 8, 1, 0);
    EXPECT_EQ(image.SetBps(16), 16);
    // The pitch grows with the depth, 100 * 16 / 8 = 200, and the buffer size follows with 200 *
    // 4. A pitch of 101 gives 202, which is rounded up to 204.
    EXPECT_EQ(image.Sync(), 200);
    EXPECT_EQ(image.BufferSize(), 800u);
    CImageInfo odd(10, 101, 4, 8, 1, 0);
    odd.SetBps(16);
    EXPECT_EQ(odd.Sync(), 204);

    image.SetResolution(300, 200);
    // Zero leaves a resolution as it was, so only x changes.
    image.SetResolution(600, 0);
    EXPECT_EQ(image.XResolution(), 600);
    EXPECT_EQ(image.YResolution(), 200);
    image.SetHeight(3);
    EXPECT_EQ(image.BufferSize(), 600u);
}

TEST(ImageInfoOwnership, BorrowedRecordsAndBuffersAreNeverFreed) {
    std::vector<std::uint8_t> pixels(3 * 16 * 2);
    // The buffer size is left 0 on purpose: the constructor works it out and writes it back into
    // this same record, 48 * 2 = 96.
    IMGINFO record{52, pixels.data(), 0, 0, 16, 2, 48, 0, 8, 3, 0, 300, 300};
    {
        CImageInfo borrowed(&record);
        // Pixel-order colour: line bytes x height, not three times that.
        EXPECT_EQ(record.lBufferSize, 96u);
        EXPECT_FALSE(borrowed.OwnsBuffer());
        EXPECT_EQ(borrowed.DetachBuffer(), pixels.data());
        // The copy gets a record of its own but shares the pixels. None of the objects may free
        // them, as the vector will do that.
        CImageInfo view(borrowed);
        EXPECT_NE(view.GetInfo(), &record);
        EXPECT_EQ(view.Buffer(), pixels.data());
    }
    EXPECT_EQ(record.lpBuffer, pixels.data());

    // Sync 0 of a described buffer follows the rule of a new image, also in pixel order.
    CImageInfo described(10, 0, 2, 8, 3, 0, pixels.data(), 64);
    EXPECT_EQ(described.Sync(), 32);
}

TEST(ImageInfoOwnership, RecordValuesAreCopiedIntoAnOwnBuffer) {
    std::vector<std::uint8_t> pixels(8, 7);
    // The stated size of 999 is not believed: 4 * 2 = 8 bytes are counted and copied. Position and
    // resolution are not taken over and stay 0.
    CImageInfo copy(52, pixels.data(), 5, 6, 4, 2, 4, 999, 8, 1, 0, 300, 300);
    EXPECT_NE(copy.Buffer(), pixels.data());
    EXPECT_EQ(copy.BufferSize(), 8u);
    EXPECT_EQ(copy.X(), 0);
    EXPECT_EQ(copy.XResolution(), 0);
    EXPECT_EQ(copy.Buffer()[7], 7);
}

namespace {

// Fails the first given number of allocations and then passes on to the real one, counting every
// attempt. AllocateBuffer is called after construction, because a virtual call from the base
// constructor would not reach this override.
class ShortOfMemory : public CImageInfo {
public:
    explicit ShortOfMemory(int failures) : m_failures(failures) {}
    std::uint8_t* AllocateMemory(std::size_t bytes, NewBuffer contents) override {
        ++calls;
        if (m_failures-- > 0) throw kErrNoMemory;
        return CImageInfo::AllocateMemory(bytes, contents);
    }
    int calls = 0;

private:
    int m_failures;
};

// Pretends a size of physical memory and records pauses instead of sleeping. The pause hook keeps
// this object's address, so the object must stay in place, and the destructor takes both hooks out
// before that address goes stale.
struct RetryHooks {
    explicit RetryHooks(std::uint64_t megabytes) {
        SetPhysicalMemoryFn([=] { return megabytes << 20; });
        SetRetryPauseFn([this](std::uint32_t ms) { pauses.push_back(ms); });
    }
    ~RetryHooks() {
        SetPhysicalMemoryFn({});
        SetRetryPauseFn({});
    }
    std::vector<std::uint32_t> pauses;
};

}  // namespace

TEST(ImageInfoAllocation, RetriesByPhysicalMemory) {
    const struct {
        std::uint64_t megabytes;
        int attempts;
    } cases[] = {{64, 12}, {1024, 10}, {2048, 6}, {3008, 3}, {4096, 3}};
    for (const auto& c : cases) EXPECT_EQ(RetryAttemptsFor(c.megabytes), c.attempts) << c.megabytes;

    RetryHooks hooks(2048);
    int pause = 0;
    EXPECT_EQ(GetMemoryRetryCount(&pause), 6);
    EXPECT_EQ(pause, 5000);
    // With 2048 MB there are 6 attempts, and 100 failures outlast them. Six pauses are recorded
    // for six attempts, so one follows the last failure as well, before the error is passed on.
    ShortOfMemory always(100);
    try {
        always.AllocateBuffer(10, 12, 10, 8, 1, 0);
        FAIL() << "no error";
    } catch (int code) {
        EXPECT_EQ(code, kErrNoMemory);
    }
    EXPECT_EQ(always.calls, 6);
    EXPECT_EQ(hooks.pauses, std::vector<std::uint32_t>(6, 5000u));

    // Two failures are fewer than the 6 attempts, so the third call succeeds and no error reaches
    // the caller.
    ShortOfMemory twice(2);
    twice.AllocateBuffer(10, 12, 10, 8, 1, 0);
    EXPECT_EQ(twice.calls, 3);
    EXPECT_NE(twice.Buffer(), nullptr);
}

// A page's images come and go several times a page: the memory of one freed comes back to the
// next of about its size, and an image that asks for zeros gets zeros wherever its memory was
// before; one that fills itself gets the memory as it is, with its spare line still zeros.
TEST(ImageInfoAllocation, AFreedImagesMemoryServesTheNextOneAndZerosStayZeros) {
    // Starts from an empty store; memory kept from earlier images could otherwise be handed out
    // and spoil the address checks.
    ReleaseKeptPages();
    constexpr int kWidth = 1000, kHeight = 900;  // some 0.9 MB of grey
    const auto dirty = [](CImageInfo& image) {
        // Marks the spare line behind the image too, so zeros found later must have been written
        // anew.
        std::memset(image.Buffer(), 0xAB, image.BufferSize() + image.LineBytes());
    };
    const auto zeros = [](const CImageInfo& image, std::size_t bytes) {
        return std::all_of(image.Buffer(), image.Buffer() + bytes,
                           [](std::uint8_t b) { return b == 0; });
    };
    const auto spareIsZero = [](const CImageInfo& image) {
        const std::uint8_t* spare = image.Buffer() + image.BufferSize();
        return std::all_of(spare, spare + image.LineBytes(), [](std::uint8_t b) { return b == 0; });
    };
    const std::uint8_t* first = nullptr;
    const std::uint8_t* second = nullptr;
    {
        CImageInfo image(kWidth, kHeight, 8, 1, 0);
        first = image.Buffer();
        dirty(image);
    }
    EXPECT_GE(KeptPageBytes(), std::size_t{kWidth} * kHeight);
    {
        CImageInfo image(kWidth, kWidth, kHeight - 4, 8, 1, 0);  // a little smaller
        EXPECT_EQ(image.Buffer(), first);
        EXPECT_TRUE(zeros(image, image.BufferSize() + image.LineBytes()));
        dirty(image);
        // The first block is in use at this point, so this image needs another one. That leaves
        // two kept blocks for the next step, and either may be handed out.
        std::unique_ptr<CImageInfo> same(image.CreateSameFormat());
        second = same->Buffer();
        EXPECT_TRUE(zeros(*same, same->BufferSize() + same->LineBytes()));
    }
    {
        CImageInfo image(kWidth, kWidth, kHeight, 8, 1, 0, NewBuffer::Unfilled);
        EXPECT_TRUE(image.Buffer() == first || image.Buffer() == second);
        EXPECT_TRUE(spareIsZero(image));
        dirty(image);
        // The source's spare line is full of 0xAB, yet the copy's must be zero: a duplicate takes
        // the image lines and not what lies behind them.
        std::unique_ptr<CImageInfo> copy(image.Duplicate());
        EXPECT_TRUE(copy->IsEqual(image));
        EXPECT_TRUE(spareIsZero(*copy));
    }
    ReleaseKeptPages();
    EXPECT_EQ(KeptPageBytes(), 0u);
}

TEST(ImageInfoAllocation, ASizeThatDoesNotFitIsNoMemoryWithoutRetries) {
    RetryHooks hooks(64);
    // 70000 * 3 * 70000 is 14.7 billion bytes, more than a 32-bit size can hold. Waiting cannot
    // help, so it throws at once, although 64 MB would allow 12 attempts.
    EXPECT_THROW(CImageInfo(70000, 70000, 8, 3, 0), int);
    EXPECT_TRUE(hooks.pauses.empty());
}

TEST(ImageInfoCompare, EveryVisibleSampleCountsAndPaddingDoesNot) {
    CImageInfo a(10, 2, 1, 1, 0);
    CImageInfo b(10, 2, 1, 1, 0);
    std::memset(a.Buffer(), 0x55, a.BufferSize());
    std::memset(b.Buffer(), 0x55, b.BufferSize());
    b.Buffer()[1] ^= 0x3F;  // the last 6 bits of the second byte lie past the width
    EXPECT_TRUE(a.IsEqual(b));
    b.Buffer()[b.LineBytes() + 1] ^= 0x40;
    EXPECT_TRUE(a.IsDifferent(b));

    // Colour in pixel order: the last pixel of the last line counts too.
    CImageInfo c(5, 4, 8, 3, 0);
    CImageInfo d(5, 20, 4, 8, 3, 0);  // another pitch
    for (int y = 0; y < 4; ++y) {
        for (int i = 0; i < 15; ++i) {
            c.Buffer()[y * c.LineBytes() + i] = static_cast<std::uint8_t>(y * 15 + i);
            d.Buffer()[y * d.LineBytes() + i] = static_cast<std::uint8_t>(y * 15 + i);
        }
    }
    EXPECT_TRUE(c.IsEqual(d));
    d.Buffer()[3 * d.LineBytes() + 14] ^= 1;
    EXPECT_FALSE(c.IsEqual(d));

    // An object without an image is not equal to one that has pixels, and the comparison must cope
    // with the missing buffer.
    CImageInfo none;
    EXPECT_FALSE(none.IsEqual(c));
}

TEST(ImageInfoCopies, DuplicateKeepsFormatResolutionAndSense) {
    CImageInfo a(7, 3, 8, 1, 0);
    for (std::uint32_t i = 0; i < a.BufferSize(); ++i) a.Buffer()[i] = static_cast<std::uint8_t>(i);
    a.SetResolution(300, 200);
    a.SetInvert(1);
    // The caller owns the result and deletes it. Resolution and sense are checked on their own,
    // next to the pixels.
    CImageInfo* copy = a.Duplicate();
    EXPECT_TRUE(copy->IsEqual(a));
    EXPECT_EQ(copy->YResolution(), 200);
    EXPECT_TRUE(copy->IsInverted());
    delete copy;
}
