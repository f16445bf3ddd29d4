#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vlm;

namespace {

// Records the image boxes of a test instead of showing them.
struct Boxes {
    Boxes() {
        SetImageBoxFn([this](const char* text) { seen.emplace_back(text); });
    }
    ~Boxes() { SetImageBoxFn({}); }
    std::vector<std::string> seen;
};

void Fill(CImageInfo& image, std::uint8_t start = 0) {
    for (std::uint32_t i = 0; i < image.BufferSize(); ++i)
        image.Buffer()[i] = static_cast<std::uint8_t>(start + i);
}

std::vector<std::uint8_t> Line(const CImageInfo& image, int y, int bytes) {
    const std::uint8_t* p = image.Buffer() + y * image.LineBytes();
    return {p, p + bytes};
}

}  // namespace

TEST(PixelSense, InvertAndNormalFollowTheFlag) {
    CImageInfo image(8, 3, 8, 1, 0);
    std::memset(image.Buffer(), 0x0F, image.BufferSize());
    EXPECT_EQ(image.SetInvert(1), 1);
    EXPECT_EQ(image.Buffer()[image.BufferSize() - 1], 0xF0);
    EXPECT_EQ(image.SetInvert(5), 1);  // already inverted: nothing changes
    EXPECT_EQ(image.Buffer()[0], 0xF0);
    EXPECT_EQ(image.SetNormal(1), 1);
    EXPECT_FALSE(image.IsInverted());
    EXPECT_EQ(image.Buffer()[0], 0x0F);
}

TEST(PixelLayout, PackLinesRemovesTheSlack) {
    CImageInfo image(101, 104, 3, 8, 1, 0);
    for (int y = 0; y < 3; ++y) std::memset(image.Buffer() + y * 104, y + 1, 101);
    image.PackLines(0);
    EXPECT_EQ(image.Sync(), 101);
    EXPECT_EQ(image.BufferSize(), 303u);
    EXPECT_EQ(image.Buffer()[101], 2);
    EXPECT_EQ(image.Buffer()[302], 3);
}

TEST(PixelLayout, LineAlignmentGrowsIntoAZeroFilledBufferAndShrinksInPlace) {
    CImageInfo image(12, 2, 3, 1, 1, 0);
    Fill(image, 1);  // lines {1,2} {3,4} {5,6}
    image.SetLineAlignment(4, 0);
    EXPECT_EQ(image.Sync(), 4);
    EXPECT_EQ(image.BufferSize(), 12u);
    EXPECT_EQ(Line(image, 2, 4), (std::vector<std::uint8_t>{5, 6, 0, 0}));
    EXPECT_TRUE(image.OwnsBuffer());

    CImageInfo wide(10, 20, 2, 8, 1, 0);
    Fill(wide);
    wide.SetLineAlignment(4, 0);
    EXPECT_EQ(wide.Sync(), 12);
    EXPECT_EQ(Line(wide, 1, 3), (std::vector<std::uint8_t>{20, 21, 22}));

    wide.SetLineAlignment(3, 0);  // 12 is already a multiple of 3 bytes
    EXPECT_EQ(wide.Sync(), 12);
}

TEST(PixelCutting, DeleteLinesMeetsTheImage) {
    const struct {
        int first, count;
        int height;
        std::uint8_t firstLine;
    } cases[] = {{0, 1, 9, 1},  {5, 0, 10, 0}, {0, 0, 10, 0},
                 {-3, 5, 8, 2}, {8, 5, 8, 0},  {12, 2, 10, 0}};
    for (const auto& c : cases) {
        CImageInfo image(4, 4, 10, 8, 1, 0);
        for (int y = 0; y < 10; ++y) std::memset(image.Buffer() + 4 * y, y, 4);
        image.DeleteLines(c.first, c.count);
        EXPECT_EQ(image.Height(), c.height) << c.first << "," << c.count;
        EXPECT_EQ(image.Buffer()[0], c.firstLine) << c.first << "," << c.count;
        EXPECT_EQ(image.BufferSize(), 4u * c.height);
    }
}

TEST(PixelCutting, CropLeftByDepth) {
    CImageInfo grey(6, 8, 2, 8, 1, 0);
    Fill(grey);
    grey.CropLeft(2);
    EXPECT_EQ(grey.Width(), 4);
    EXPECT_EQ(Line(grey, 1, 4), (std::vector<std::uint8_t>{10, 11, 12, 13}));

    CImageInfo colour(4, 12, 1, 8, 3, 0);
    Fill(colour);
    colour.CropLeft(1);
    EXPECT_EQ(colour.Width(), 3);
    EXPECT_EQ(colour.Buffer()[0], 3);

    // 1 bit: the width stays and zeros enter at the right.
    CImageInfo bits(16, 4, 1, 1, 1, 0);
    bits.Buffer()[0] = 0x81;
    bits.Buffer()[1] = 0xFF;
    bits.CropLeft(4);
    EXPECT_EQ(bits.Width(), 16);
    EXPECT_EQ(Line(bits, 0, 2), (std::vector<std::uint8_t>{0x1F, 0xF0}));

    Boxes boxes;
    CImageInfo twelve(5, 8, 1, 12, 1, 0);
    twelve.CropLeft(1);
    EXPECT_EQ(twelve.Width(), 5);
    ASSERT_EQ(boxes.seen.size(), 1u);
    EXPECT_EQ(boxes.seen[0].rfind("No Code Here cimginf : ", 0), 0u);

    grey.CropLeftRight(1, 0);  // right below 1 does nothing
    EXPECT_EQ(grey.Width(), 4);
    grey.CropLeftRight(1, 1);
    EXPECT_EQ(grey.Width(), 2);
}

TEST(PixelCutting, WindowsAreViews) {
    CImageInfo page(1000, 1000, 500, 8, 1, 0);
    CImageInfo view(page);
    view.CropCenter(0.6);
    EXPECT_EQ(view.Width(), 600);
    EXPECT_EQ(view.Height(), 300);
    EXPECT_EQ(view.Buffer(), page.PixelAddress(200, 100));
    view.CropCenter(1.0);
    EXPECT_EQ(view.Width(), 600);
}

TEST(PixelFlips, MirrorEveryLayout) {
    CImageInfo bits(10, 4, 2, 1, 1, 0);
    bits.Buffer()[0] = 0x80;  // only pixel 0
    bits.Buffer()[4] = 0x00;
    bits.Buffer()[5] = 0x40;  // only pixel 9 of line 1
    ASSERT_TRUE(bits.Mirror());
    EXPECT_EQ(Line(bits, 0, 2), (std::vector<std::uint8_t>{0x00, 0x40}));
    EXPECT_EQ(Line(bits, 1, 2), (std::vector<std::uint8_t>{0x80, 0x00}));

    CImageInfo pixels(2, 8, 1, 8, 3, 0);
    Fill(pixels);
    ASSERT_TRUE(pixels.Mirror());
    EXPECT_EQ(Line(pixels, 0, 6), (std::vector<std::uint8_t>{3, 4, 5, 0, 1, 2}));

    CImageInfo planes(3, 4, 1, 8, 3, 1);
    Fill(planes);
    ASSERT_TRUE(planes.Mirror());
    EXPECT_EQ(Line(planes, 0, 12),
              (std::vector<std::uint8_t>{2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11}));

    CImageInfo deep(2, 4, 1, 16, 1, 0);
    EXPECT_FALSE(deep.Mirror());
}

TEST(PixelFlips, FlipVerticalKeepsThePlanesOfALineTogether) {
    CImageInfo planes(2, 2, 3, 8, 3, 1);
    Fill(planes);
    const std::uint8_t* old = planes.Buffer();
    ASSERT_TRUE(planes.FlipVertical());
    EXPECT_NE(planes.Buffer(), old);
    EXPECT_EQ(Line(planes, 0, 6), (std::vector<std::uint8_t>{12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(Line(planes, 2, 6), (std::vector<std::uint8_t>{0, 1, 2, 3, 4, 5}));
}

TEST(PixelFill, ColumnsAndRects) {
    CImageInfo planes(4, 4, 2, 8, 3, 1);
    planes.FillColumn(1, 0, 5, 0x112233);
    EXPECT_EQ(Line(planes, 1, 12),
              (std::vector<std::uint8_t>{0, 0x11, 0, 0, 0, 0x22, 0, 0, 0, 0x33, 0, 0}));

    CImageInfo bits(8, 4, 3, 1, 1, 0);
    bits.FillColumn(7, 1, 2, 0);  // the value is not looked at
    EXPECT_EQ(bits.GetBit(7, 0), 0);
    EXPECT_EQ(bits.GetBit(7, 2), 1);

    // A layout of 1 or 8 bits that the column cannot be filled in says so; any other depth is
    // left alone without a word. Neither changes a pixel.
    const struct {
        int bps, spp;
        bool box;
    } unfilled[] = {{1, 3, true}, {8, 2, true}, {16, 1, false}, {12, 1, false}};
    for (const auto& c : unfilled) {
        Boxes drawn;
        CImageInfo other(4, 8, 2, c.bps, c.spp, 0);
        std::memset(other.Buffer(), 0, other.BufferSize());
        other.FillColumn(1, 0, 2, 0xFFFF);
        ASSERT_EQ(drawn.seen.size(), c.box ? 1u : 0u) << c.bps << "x" << c.spp;
        if (c.box) {
            EXPECT_EQ(drawn.seen[0].rfind("No Code Here ", 0), 0u) << drawn.seen[0];
        }
        drawn.seen.clear();
        EXPECT_EQ(Line(other, 0, 8), std::vector<std::uint8_t>(8, 0)) << c.bps << "x" << c.spp;
    }

    CImageInfo grey(4, 4, 4, 8, 1, 0);
    grey.FillFrame({1, 1, 2, 2}, 9);
    grey.FillRect({1, 1, 2, 2}, 200);
    EXPECT_EQ(Line(grey, 1, 4), (std::vector<std::uint8_t>{9, 200, 200, 9}));
    EXPECT_EQ(grey.Mean({0, 0, 4, 4}), (12 * 9 + 4 * 200 + 8) / 16);

    // The slack behind the line's pixels, never the pixels of a colour line.
    CImageInfo colour(2, 8, 2, 8, 3, 0);
    Fill(colour, 1);
    colour.FillRight(0);
    EXPECT_EQ(Line(colour, 1, 8), (std::vector<std::uint8_t>{9, 10, 11, 12, 13, 14, 0, 0}));
    grey.FillRight(7);  // no slack: nothing
    EXPECT_EQ(Line(grey, 1, 4), (std::vector<std::uint8_t>{9, 200, 200, 9}));

    Boxes boxes;
    EXPECT_EQ(grey.Mean({10, 10, 2, 2}), 0);
    EXPECT_EQ(boxes.seen, std::vector<std::string>{"Error"});
}

TEST(PixelTurns, RotateAndPaste) {
    CImageInfo grey(3, 2, 8, 1, 0);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) grey.SetByte(x, y, 10 * y + x);
    }
    CImageInfo* turned = grey.Rotate(90);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(turned->Width(), 2);
    EXPECT_EQ(turned->GetByte(0, 0), 10);  // bottom-left comes to the top-left
    EXPECT_EQ(turned->GetByte(1, 2), 2);
    delete turned;

    CImageInfo bits(16, 2, 1, 1, 0);
    std::memset(bits.Buffer(), 0, bits.BufferSize());
    CImageInfo stamp(4, 1, 1, 1, 0);
    stamp.Buffer()[0] = 0xF0;
    EXPECT_TRUE(bits.Paste(stamp, 0, 1));
    EXPECT_FALSE(bits.Paste(stamp, 3, 0));
    EXPECT_EQ(bits.GetBit(3, 1), 1);
    EXPECT_EQ(bits.GetBit(4, 1), 0);
}
