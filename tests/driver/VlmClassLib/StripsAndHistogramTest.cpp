#include "VlmClassLib/Histogram.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageStripList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace vlm;

namespace {

CImageInfo* Strip(int width, int height, std::uint8_t value) {
    auto* strip = new CImageInfo(width, height, 8, 1, 0);
    std::memset(strip->Buffer(), value, strip->BufferSize());
    return strip;
}

}  // namespace

TEST(StripList, JoinCopiesTheStripsInOrderAndEmptiesTheList) {
    CImageStripList strips;
    strips.AddTail(Strip(16, 100, 1));
    strips.AddTail(Strip(16, 50, 2));
    strips.AddHead(Strip(16, 10, 3));
    strips.GetHead()->item->SetResolution(300, 150);
    strips.GetHead()->item->SetInvertedFlag(true);

    std::unique_ptr<CImageInfo> page(strips.Join());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Height(), 160);
    EXPECT_EQ(page->Buffer()[0], 3);
    EXPECT_EQ(page->Buffer()[16 * 10], 1);
    EXPECT_EQ(page->Buffer()[16 * 159], 2);
    EXPECT_EQ(page->YResolution(), 150);
    EXPECT_TRUE(page->IsInverted());
    EXPECT_TRUE(strips.IsEmpty());
    EXPECT_EQ(strips.Join(), nullptr);
}

TEST(StripList, StripsOfAnotherFormatStayInTheList) {
    CImageStripList strips;
    strips.AddTail(Strip(16, 10, 1));
    strips.AddTail(Strip(20, 10, 2));
    EXPECT_THROW(strips.Join(), int);
    EXPECT_EQ(strips.GetCount(), 2);
    while (!strips.IsEmpty()) {
        delete strips.GetHead()->item;
        strips.Remove(strips.GetHead());
    }
}

TEST(StripList, ConsumeKeepsTheUnreadRest) {
    CImageStripList strips;
    strips.AddTail(Strip(4, 4, 1));
    CImageInfo* second = strips.AddTail(Strip(4, 4, 0));
    for (int i = 0; i < 16; ++i) second->Buffer()[i] = static_cast<std::uint8_t>(i);

    std::uint8_t out[24] = {};
    strips.Consume(out, 24);  // one and a half strips
    EXPECT_EQ(out[15], 1);
    EXPECT_EQ(out[23], 7);
    ASSERT_EQ(strips.GetCount(), 1);
    EXPECT_EQ(second->Height(), 2);
    EXPECT_EQ(second->Buffer()[0], 8);

    std::size_t offset = 5;
    EXPECT_EQ(strips.FindByOffset(offset)->item, second);
    EXPECT_EQ(offset, 5u);
    offset = 8;
    EXPECT_EQ(strips.FindByOffset(offset), nullptr);
    delete second;
    strips.RemoveAll();
}

TEST(Histogram, CountsSamplesOfEachDepth) {
    CImageInfo grey(10, 12, 3, 8, 1, 0);
    std::memset(grey.Buffer(), 0x77, grey.BufferSize());
    CHistogram histogram;
    const std::uint32_t* table = histogram.Compute(grey, 0);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(histogram.GetCount(), 256u);
    EXPECT_EQ(table[0x77], 30u);  // width x height, not the padding

    CImageInfo deep(4, 1, 16, 1, 0);
    const std::uint16_t samples[4] = {0x1234, 0x0234, 0xF234, 0x0001};
    std::memcpy(deep.Buffer(), samples, sizeof samples);
    table = histogram.Compute(deep, 12);
    EXPECT_EQ(histogram.GetCount(), 4096u);
    EXPECT_EQ(table[0x234], 3u);
    EXPECT_EQ(table[1], 1u);

    // Few bits still index by whole bytes: the table is large enough for any byte.
    CImageInfo coarse(4, 1, 8, 1, 0);
    std::memset(coarse.Buffer(), 0xFF, coarse.BufferSize());
    table = histogram.Compute(coarse, 4);
    EXPECT_EQ(histogram.GetCount(), 16u);
    EXPECT_EQ(histogram.GetTableBytes(), 64u);
    EXPECT_EQ(table[0xFF], 4u);

    // Bytes of a 1-bit page: only the bytes its lines hold are counted.
    CImageInfo bits(100, 2, 1, 1, 0);
    std::memset(bits.Buffer(), 0xF0, bits.BufferSize());
    table = histogram.Compute(bits, 8);
    EXPECT_EQ(table[0xF0], 2u * bits.Sync());
}

TEST(Histogram, LongLinesAddEverySampleToWhatTheTableHeld) {
    // Lines as long as a page's, of odd widths, with long runs of one value beside varied ones;
    // counted twice without clearing, every entry holds twice the number of its samples.
    for (int width : {3, 1023, 1024, 1027, 2481}) {
        CImageInfo grey(width, 5, 8, 1, 0);
        for (int y = 0; y < grey.Height(); ++y)
            for (int x = 0; x < width; ++x)
                grey.Buffer()[y * grey.LineBytes() + x] =
                    static_cast<std::uint8_t>(x < width / 2 ? 200 + y : (x * 37 + y * 11) % 251);
        std::uint32_t want[256] = {};
        for (int y = 0; y < grey.Height(); ++y)
            for (int x = 0; x < width; ++x) want[grey.Buffer()[y * grey.LineBytes() + x]] += 2;
        CHistogram histogram;
        const std::uint32_t* table = histogram.Compute(grey, 8);
        ASSERT_NE(table, nullptr);
        histogram.Accumulate(grey);
        for (int value = 0; value < 256; ++value)
            ASSERT_EQ(table[value], want[value]) << "width " << width << ", value " << value;
    }
}
