// Quarter turns against the pixel mapping, in every format and at odd sizes.

#include "FilterProcess/QuarterTurn.h"

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageRecord.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

namespace vlm::filter {
namespace {

struct Format {
    const char* name;
    int bps, spp, order;
};

// The order value matters only for the colour formats. Pixel order keeps the three samples of a
// pixel together; line order stores a line as three runs, one for each sample.
const Format kFormats[] = {{"1-bit", 1, 1, 1},
                           {"grey", 8, 1, 1},
                           {"colour pixels", 8, 3, static_cast<int>(PIXEL_ORDER)},
                           {"colour lines", 8, 3, static_cast<int>(LINE_ORDER)}};

// Sample k of pixel (x, y), read straight from the buffer.
int Sample(const CImageInfo& im, int x, int y, int k) {
    // LineBytes is the step from one image line to the next. In line order it spans all three
    // runs, while Sync is the length of a single run.
    const std::uint8_t* line = im.Buffer() + static_cast<std::size_t>(y) * im.LineBytes();
    // The leftmost pixel is the top bit of its byte: x = 10 is bit 5 of byte 1.
    if (im.Bps() == 1) return (line[x / 8] >> (7 - x % 8)) & 1;
    if (im.Spp() == 1) return line[x];
    if (im.RGBOrder() == static_cast<int>(LINE_ORDER)) return line[k * im.Sync() + x];
    return line[3 * x + k];
}

// The counterpart of Sample, with the same addressing. For 1-bit images any nonzero v sets the
// bit, and the other seven pixels of the byte stay as they are.
void Put(CImageInfo& im, int x, int y, int k, int v) {
    std::uint8_t* line = im.Buffer() + static_cast<std::size_t>(y) * im.LineBytes();
    if (im.Bps() == 1) {
        if (v)
            line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        else
            line[x / 8] &= static_cast<std::uint8_t>(~(0x80 >> (x % 8)));
    } else if (im.Spp() == 1) {
        line[x] = static_cast<std::uint8_t>(v);
    } else if (im.RGBOrder() == static_cast<int>(LINE_ORDER)) {
        line[k * im.Sync() + x] = static_cast<std::uint8_t>(v);
    } else {
        line[3 * x + k] = static_cast<std::uint8_t>(v);
    }
}

// The seed is fixed, so a format and size give the same picture on each call. Samples are taken
// from the top bits of the generator, because the low bits of such a sequence repeat after a few
// steps.
std::unique_ptr<CImageInfo> Pattern(const Format& f, int w, int h) {
    auto im = std::make_unique<CImageInfo>(w, h, f.bps, f.spp, f.order);
    std::uint32_t s = 0x9E3779B9u;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < f.spp; ++k) {
                s = s * 1664525u + 1013904223u;
                Put(*im, x, y, k,
                    f.bps == 1 ? static_cast<int>(s >> 31) : static_cast<int>(s >> 24));
            }
    return im;
}

TEST(QuarterTurns, MapEveryPixelInEveryFormat) {
    // Apart from 64, the widths are no multiple of 8, so 1-bit lines end inside a byte; 1 x 9 and
    // 130 x 3 are the extremes.
    const struct { int w, h; } sizes[] = {{13, 20}, {37, 5}, {64, 70}, {1, 9}, {130, 3}};
    for (const Format& f : kFormats) {
        for (const auto& size : sizes) {
            for (int angle : {90, 180, 270, -90, 450}) {
                SCOPED_TRACE(::testing::Message()
                             << f.name << " " << size.w << "x" << size.h << " by " << angle);
                auto source = Pattern(f, size.w, size.h);
                // The comparison uses a copy made before the turn, so it does not depend on what
                // RotateImage leaves in the source.
                std::unique_ptr<CImageInfo> original(source->Duplicate());
                // In C++ the remainder of a negative number is negative, hence the added 360: -90
                // becomes 270, and 450 becomes 90.
                const int turn = ((angle % 360) + 360) % 360;
                const bool quarter = turn != 180;
                const int dw = quarter ? size.h : size.w;
                // For quarter turns a 1-bit destination needs its height rounded up to a multiple
                // of 8: a source 13 wide needs 16 lines.
                const int dh = quarter ? (f.bps == 1 ? (size.w + 7) / 8 * 8 : size.w) : size.h;
                CImageInfo destination(dw, dh, f.bps, f.spp, f.order);
                RotateImage(destination, *source, angle);
                for (int y = 0; y < size.h; ++y)
                    for (int x = 0; x < size.w; ++x) {
                        int tx = 0, ty = 0;
                        // Turns are clockwise. In a 13 x 20 source the top left pixel goes to (19,
                        // 0) by 90, to (12, 19) by 180 and to (0, 12) by 270.
                        if (turn == 90) tx = size.h - 1 - y, ty = x;
                        if (turn == 180) tx = size.w - 1 - x, ty = size.h - 1 - y;
                        if (turn == 270) tx = y, ty = size.w - 1 - x;
                        for (int k = 0; k < f.spp; ++k)
                            ASSERT_EQ(Sample(destination, tx, ty, k), Sample(*original, x, y, k))
                                << "pixel " << x << "," << y;
                    }
            }
        }
    }
}

TEST(QuarterTurns, GreyExampleAndOneBitHeight) {
    // a b / c d / e f turned by 90 gives e c a / f d b.
    CImageInfo grey(2, 3, 8, 1, 1);
    const char pixels[] = "abcdef";
    for (int i = 0; i < 6; ++i) Put(grey, i % 2, i / 2, 0, pixels[i]);
    CImageInfo turned(3, 2, 8, 1, 1);
    RotateImage(turned, grey, 90);
    std::string got;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) got += static_cast<char>(Sample(turned, x, y, 0));
    EXPECT_EQ(got, "ecafdb");

    // A 1-bit destination is made 8-line rounded; the turn sets it to the source's width.
    auto bits = Pattern(kFormats[0], 13, 20);
    // 16 lines are allocated for a source 13 wide. After the turn the height must read 13, or the
    // three rounding lines would count as image.
    CImageInfo bitsTurned(20, 16, 1, 1, 1);
    RotateImage(bitsTurned, *bits, 90);
    EXPECT_EQ(bitsTurned.Height(), 13);
}

TEST(QuarterTurns, RefuseWhatTheyCannotTurnSafely) {
    auto grey = Pattern(kFormats[1], 10, 6);
    // The size is right for a quarter turn of 10 x 6, so only the angle can be the reason for the
    // two refusals below.
    CImageInfo right(6, 10, 8, 1, 1);
    EXPECT_THROW(RotateImage(right, *grey, 0), int);
    EXPECT_THROW(RotateImage(right, *grey, 45), int);

    // One line short: the source's width of 10 needs 10 lines.
    CImageInfo tooShort(6, 9, 8, 1, 1);
    EXPECT_THROW(RotateImage(tooShort, *grey, 90), int);
    CImageInfo wrongFormat(6, 10, 1, 1, 1);
    EXPECT_THROW(RotateImage(wrongFormat, *grey, 90), int);

    // Three 16-bit samples are not turned as if they were 3-byte pixels.
    CImageInfo deep(4, 4, 16, 3, static_cast<int>(PIXEL_ORDER));
    CImageInfo deepOut(4, 4, 16, 3, static_cast<int>(PIXEL_ORDER));
    EXPECT_THROW(RotateImage(deepOut, deep, 180), int);

    // A record that claims more lines than its buffer holds is refused, not read past.
    std::uint8_t small[40] = {};
    // The destination of 20 x 10 suits a source 10 wide with 20 lines, so its size is no reason to
    // refuse. Those lines need at least 200 bytes, and the buffer has 40.
    CImageInfo lying(10, 12, 20, 8, 1, 1, small, sizeof small);
    CImageInfo out(20, 10, 8, 1, 1);
    EXPECT_THROW(RotateImage(out, lying, 90), int);
}

TEST(QuarterTurns, MirrorBitLineKeepsPixelsAtTheStart) {
    // 11 pixels 1000 0000 011 mirrored: 110 0000 0001.
    std::uint8_t line[2] = {0x80, 0x60};
    // Reversing all 16 bits would put the five spare bits in front of the picture, so the result
    // also has to move left by five. The first byte is then 1100 0000 and the second starts with
    // 001; the mask ignores what the spare bits hold.
    MirrorBitLine(line, 2, 11);
    EXPECT_EQ(line[0], 0xC0);
    EXPECT_EQ(line[1] & 0xE0, 0x20);
}

}  // namespace
}  // namespace vlm::filter
