/*
 * Draws synthetic pages and checks what the library answers about them: whether a page holds
 * colour, whether it is blank, and where the sheet lies. The colour question is asked in steps
 * over one parameter record, with an initial call, the page in pieces of 50 lines, and a release.
 * The blank and width questions take the whole page in one call and leave their numbers in the
 * caller's record. Resolution is part of the input, so the tests set it before they ask.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Images.h"

using namespace qx::test;

namespace {

/// A white page with a black "text" line: strokes of dark pixels, each with a red fringe on its
/// left and a blue one on its right (colour misregistration).
Page TextWithFringes(int width, int height, int scale = 1) {
    Page p(width, height, 3, 235);
    for (int y = height / 2; y < height / 2 + 30 * scale; ++y) {
        // The margin of 40 pixels keeps each stroke and its fringes inside the row, since at scale
        // 2 a stroke with its blue fringe ends 7 pixels right of x.
        for (int x = 40; x < width - 40; x += 12 * scale) {
            for (int dx = 0; dx < 3 * scale; ++dx) {
                for (int c = 0; c < 3; ++c) p.At(x + dx, y, c) = 20;
            }
            for (int f = 1; f <= scale; ++f) {
                // At scale 1 the stroke at x = 40 covers columns 40 to 42, the red fringe is
                // column 39 and the blue one column 43.
                p.At(x - f, y, 0) = 200, p.At(x - f, y, 1) = 90, p.At(x - f, y, 2) = 90;
                p.At(x + 3 * scale - 1 + f, y, 0) = 80, p.At(x + 3 * scale - 1 + f, y, 1) = 90,
                                               p.At(x + 3 * scale - 1 + f, y, 2) = 210;
            }
        }
    }
    return p;
}

int ColourOrGrey(Page& page, int level1 = 4, int level2 = 2) {
    ColorOrGrayParam p{};
    p.size = sizeof(p);
    p.mode = vlmip::kModeInit;
    p.thresholdMode = 2;
    p.level1 = level1;
    p.level2 = level2;
    p.yResolution = page.dpi;
    EXPECT_EQ(IsColorImage(nullptr, &p), 0);
    IMGINFO info = Info(page);
    for (int y = 0; y < page.height; y += 50) {
        IMGINFO piece = info;
        piece.lpBuffer = page.Row(y);
        // The last piece is cut to the lines that are left, so that the detector does not read
        // past the page.
        piece.lHeight = std::min(50, page.height - y);
        piece.lBufferSize = 0;
        p.mode = y + 50 >= page.height ? vlmip::kModeLast : vlmip::kModeFirst;
        EXPECT_EQ(IsColorImage(&piece, &p), 0);
    }
    p.mode = vlmip::kModeRelease;
    IsColorImage(nullptr, &p);
    // The answer is read after the release call, so that call has to leave isColor in the record.
    return p.isColor;
}

}  // namespace

TEST(ColourOrGrey, FindsASmallRedStampAndIgnoresFringesOnBlackText) {
    Page text = TextWithFringes(600, 400);
    // The resolution is passed on through page.dpi, so it must be set before ColourOrGrey is
    // called.
    text.dpi = 300;
    EXPECT_EQ(ColourOrGrey(text), 0);
    // A red stamp of 8 mm (95 pixels), a ring of 1 mm strokes.
    Page stamped = text;
    for (int y = 0; y < 95; ++y) {
        for (int x = 0; x < 95; ++x) {
            const double r = std::hypot(x - 47.0, y - 47.0);
            if (r > 35 && r < 47)
                stamped.At(450 + x, 20 + y, 0) = 200, stamped.At(450 + x, 20 + y, 1) = 40,
                                            stamped.At(450 + x, 20 + y, 2) = 50;
        }
    }
    EXPECT_EQ(ColourOrGrey(stamped), 1);

    // Two pixels at 600 dpi are as wide on paper as one at 300, about 0.085 mm, so the answer must
    // not change with the resolution.
    Page fine = TextWithFringes(1200, 800, 2);  // 600 dpi: fringes of two pixels
    fine.dpi = 600;
    EXPECT_EQ(ColourOrGrey(fine), 0);
}

TEST(BlankPage, CountsALonePageNumberAndNotPaperGrain) {
    // 100 dpi 1-bit page, 1 black: grain of lone dots, then a page number.
    Page bits = Bits(850, 1100);
    Noise n(3);
    for (int i = 0; i < 3000; ++i) {
        const int x = static_cast<int>(n.Uniform() * 850), y = static_cast<int>(n.Uniform() * 1100);
        bits.Row(y)[x / 8] |= 0x80 >> (x % 8);
    }
    // The page is captured by reference, so the second call sees the strokes drawn after the
    // first.
    auto count = [&] {
        BlankPageParam p{};
        p.size = sizeof(p);
        p.darkLevel = 128;
        p.polarity = 1;
        IMGINFO info = Info(bits, 1);
        info.lXResolution = info.lYResolution = 100;
        const int answer = IsBlankPageEx2(&info, &p);
        return std::pair{answer, p.darkPixels};
    };
    const auto grain = count();
    // Up to 3000 dots were set, so a count below 60 shows that isolated ones are left out.
    EXPECT_LT(grain.second, 60);         // lone dots that happen to touch are few
    for (int y = 1040; y < 1052; ++y) {  // "1" and "2", strokes 2 pixels wide
        for (int x : {420, 421, 430, 431, 432, 433, 434, 435})
            bits.Row(y)[x / 8] |= 0x80 >> (x % 8);
    }
    // The strokes are 8 columns by 12 lines, 96 pixels, and at least 40 of them must be counted.
    const auto numbered = count();
    EXPECT_GE(numbered.second - grain.second, 40);
    EXPECT_EQ(numbered.first, 0);
}

TEST(BlankPage, PolarityOneIsTheUsualSenseOfGrey) {
    Page grey(50, 50, 1, 230);
    for (int y = 20; y < 25; ++y) {
        for (int x = 20; x < 25; ++x) grey.At(x, y) = 10;
    }
    BlankPageParam p{};
    p.size = sizeof(p);
    p.darkLevel = 128;
    p.polarity = 1;
    IMGINFO info = Info(grey);
    info.lXResolution = 100;
    EXPECT_EQ(IsBlankPageEx2(&info, &p), 0);
    EXPECT_EQ(p.darkPixels, 25);
    // Paper of 230 becomes 25 and the mark of 10 becomes 245, so with polarity 0 the same 25
    // pixels count as dark.
    for (auto& v : grey.pixels) v = static_cast<std::uint8_t>(255 - v);  // the same page, 0 white
    p.polarity = 0;
    EXPECT_EQ(IsBlankPageEx2(&info, &p), 0);
    EXPECT_EQ(p.darkPixels, 25);
    p.polarity = 1;  // read the wrong way, the paper is dark from side to side: background
    EXPECT_EQ(IsBlankPageEx2(&info, &p), 1);
}

TEST(DetectWidth, GivesTheSheetOnTheDarkBackgroundAndZerosWithoutOne) {
    SheetSpec layout{50, 30, 0, 150, 100, 20, 220, 3};
    Page page = RenderSheet(300, 220, 100, layout);
    DetectWidthParam p{};
    p.size = sizeof(p);
    p.threshold = 50;
    IMGINFO info = Info(page);
    const std::int32_t* r = DetectWidth(&info, &p);
    // The result points into the caller's own record, so it needs no release and is valid as long
    // as p is.
    ASSERT_EQ(r, &p.x);
    // The sheet measures 50 x 30 mm, which is about 197 x 118 pixels at 100 dpi, so its left edge
    // is expected near 150 - 98 = 52.
    const double w = 50 * 100 / 25.4, h = 30 * 100 / 25.4;
    EXPECT_NEAR(p.x, 150 - w / 2, 1.5);
    EXPECT_NEAR(p.width, w, 2);
    EXPECT_NEAR(p.y, 100 - h / 2, 1.5);
    EXPECT_NEAR(p.height, h, 2);
    Page dark(40, 40, 1, 20);
    info = Info(dark);
    ASSERT_NE(DetectWaku(&info, &p), nullptr);
    // The record still held the sheet found above, so the zeros must have been written by this
    // call. The combined value is 0 only if all four fields are.
    EXPECT_EQ(p.x | p.y | p.width | p.height, 0);
}
