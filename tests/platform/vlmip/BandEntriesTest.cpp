/*
 * Runs the edge, median, dot, binarising and gamma entries over small pages built in memory. The
 * edge and median filters can take a page in bands: start holds back one line, continue passes on
 * as many lines as it gets, and finish returns the held one. What must survive between calls hangs
 * on the handle in the parameter record, so one record serves all bands of a page and is released
 * at the end. Several tests compare a page cut into pieces with the same page done in one call,
 * while others check line counts, refusals and worked sample values.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Images.h"

using namespace qx::test;

namespace {

Page Noisy(int width, int height, int channels, std::uint32_t seed) {
    Page p(width, height, channels, 0, 3);
    Noise n(seed);
    for (auto& v : p.pixels) v = static_cast<std::uint8_t>(n.Uniform() * 256);
    return p;
}

/// The rows of `page` from line `first`, `count` lines.
std::vector<std::uint8_t> Rows(const Page& page, int first, int count) {
    // Only width times channels bytes are taken from each row. Padding at the end of a line is
    // left out, so it cannot make equal pictures differ.
    std::vector<std::uint8_t> rows;
    for (int y = first; y < first + count; ++y)
        rows.insert(rows.end(), page.Row(y), page.Row(y) + page.width * page.channels);
    return rows;
}

}  // namespace

TEST(EdgeAndMedian, StartHoldsALineContinueKeepsTheHeightFinishGivesItBack) {
    using Band = int (*)(IMGINFO*, const IMGINFO*, EdgeParam*);
    const Band start = EdgeFuncStartEx, cont = EdgeFuncContEx, finish = EdgeFuncFinishEx;
    Page page = Noisy(37, 30, 3, 4);
    // The copy is filtered in place in one call and becomes the reference. The original stays
    // unfiltered, because the bands below are cut from it.
    Page whole = page;
    IMGINFO all = Info(whole);
    EdgeParam one{sizeof(EdgeParam), 4, 0, 5};
    ASSERT_EQ(EdgeFuncEx(&all, &all, &one), 0);
    EXPECT_EQ(all.lHeight, 30u);

    // Bands of 10, 12 and 8 lines, each filtered in place as the virtual scanner does.
    EdgeParam p{sizeof(EdgeParam), 4, 0, 5};
    std::vector<std::uint8_t> out;
    int from = 0;
    for (int lines : {10, 12, 8}) {
        // The extra line is room for finish, which returns one line more than it is given.
        Page band(37, lines + 1, 3, 0);
        for (int y = 0; y < lines; ++y)
            std::copy(page.Row(from + y), page.Row(from + y) + 111, band.Row(y));
        // Both records point at the same buffer, so the filter works in place. The output height
        // is read and written: it gives the room on entry and the number of lines produced on
        // return.
        IMGINFO in = Info(band);
        in.lHeight = lines;
        IMGINFO o = in;
        o.lHeight = lines + 1;
        const Band call = from == 0 ? start : (from + lines == 30 ? finish : cont);
        ASSERT_EQ(call(&o, &in, &p), 0);
        // The bands of 10, 12 and 8 lines give 9, 12 and 9, which adds up to the 30 lines of the
        // page.
        const int expected = from == 0 ? lines - 1 : (from + lines == 30 ? lines + 1 : lines);
        EXPECT_EQ(static_cast<int>(o.lHeight), expected);
        // The handle that start leaves in the record carries the held line to the following calls,
        // so the same p has to be passed on.
        if (from == 0) {
            EXPECT_NE(p.handle, 0);
        }
        // Only the lines reported as produced are collected. The band buffer is larger than that
        // and its remaining lines are not output.
        auto rows = Rows(band, 0, o.lHeight);
        out.insert(out.end(), rows.begin(), rows.end());
        from += lines;
    }
    EXPECT_EQ(out, Rows(whole, 0, 30));
    EXPECT_EQ(ReleaseEdgeFuncHandle(&p), 0);
}

TEST(EdgeAndMedian, FinishOfAnEmptyPieceGivesTheHeldLine) {
    Page page = Noisy(5, 4, 1, 2);
    IMGINFO in = Info(page);
    MedianParam p{sizeof(MedianParam), 0, 0, 0};
    ASSERT_EQ(MedianFuncStart(&in, &in, &p), 0);
    EXPECT_EQ(in.lHeight, 3u);
    Page last(5, 1, 1, 0);
    // The start call wrote 3 into in.lHeight, since that record was also the destination, so a new
    // description is made from the page.
    IMGINFO empty = Info(page);
    empty.lHeight = 0;
    IMGINFO out = Info(last);
    ASSERT_EQ(MedianFuncFinish(&out, &empty, &p), 0);
    EXPECT_EQ(out.lHeight, 1u);
    ReleaseMedianFuncHandle(&p);
    ReleaseMedianFuncHandle(&p);
}

TEST(EdgeAndMedian, ADestinationTooSmallForTheLinesIsRefused) {
    Page page = Noisy(5, 4, 1, 2);
    IMGINFO in = Info(page), out = Info(page);
    // Four lines go in and the destination has room for three, so the call must fail instead of
    // delivering part of the page.
    out.lHeight = 3;
    MedianParam p{sizeof(MedianParam), 0, 0, 0};
    EXPECT_EQ(MedianFunc(&out, &in, &p), -1);

    // The held line of an empty last piece needs room too, in a line as wide as the page's.
    ASSERT_EQ(MedianFuncStart(&in, &in, &p), 0);
    IMGINFO empty = Info(page);
    empty.lHeight = 0;
    IMGINFO none = Info(page);
    none.lHeight = 0;
    none.lpBuffer = nullptr;
    EXPECT_EQ(MedianFuncFinish(&none, &empty, &p), -1);
    // There is room for one line here, but it is 2 pixels wide and the held line is 5.
    Page narrow = Noisy(2, 1, 1, 3);
    IMGINFO small = Info(narrow);
    EXPECT_EQ(MedianFuncFinish(&small, &empty, &p), -1);
    ReleaseMedianFuncHandle(&p);
}

TEST(EraseDot, WithoutADestinationAnswersItsLineCount) {
    Page bits = Bits(20, 6);
    // Byte 1 covers pixels 8 to 15 with the leftmost in the top bit, so 0x10 is pixel 11, the one
    // tested at the end.
    bits.Row(2)[1] = 0x10;  // a lone dot
    IMGINFO in = Info(bits, 1);
    EraseDotParam p{sizeof(EraseDotParam), 1, 0};
    // With a null destination the result is a line count and not a status: 5 for start, which
    // holds one of the 6 lines back, and 6 for the whole page. With a destination, 0 means
    // success.
    EXPECT_EQ(EraseDotStart(nullptr, &in, &p), 5);
    EXPECT_EQ(EraseDot(nullptr, &in, &p), 6);
    // The output starts with all bits set, so pixel 11 reads as clear only if the call really
    // wrote it.
    Page out = Bits(20, 6, 0xFF);
    IMGINFO o = Info(out, 1);
    ASSERT_EQ(EraseDot(&o, &in, &p), 0);
    EXPECT_FALSE(BitAt(out, 11, 2));
}

TEST(Binalize, BelowTheSliceIsBlackAndTheSliceRisesWithBrightness) {
    EXPECT_LT(BrightnessToSlicelevel(100), BrightnessToSlicelevel(155));
    Page grey(10, 1, 1, 0);
    for (int x = 0; x < 10; ++x) grey.At(x, 0) = static_cast<std::uint8_t>(x * 25);  // 0, 25 .. 225
    Page bits = Bits(10, 1, 0xFF);
    IMGINFO src = Info(grey), dst = Info(bits, 1);
    BinalizeParam p{
        sizeof(BinalizeParam), vlmip::kBinalizeThreshold, BrightnessToSlicelevel(128), 0, 0, 0};
    ASSERT_EQ(BinalizeRectEx(&dst, &src, &p), 0);
    // Pixels 0 to 5 (up to 125) must be black and pixels 6 to 9 (from 150) white, so any slice
    // above 125 and up to 150 passes.
    for (int x = 0; x < 10; ++x) EXPECT_EQ(BitAt(bits, x, 0), x * 25 < 128) << x;
}

TEST(Binalize, TheTextModeGrowsLighterAsItsBrightnessRises) {
    // The driver hands the text mode its text brightness unchanged, the control that the table
    // output reads too, where a higher level gives a lighter page. Faint strokes, 7 % below the
    // paper, show it: a dark setting keeps them, a light one drops them.
    Page page = RenderPaper(
        120, 60, [](int x, int) { return x % 20 < 6 ? 186.0 : 200.0; }, 0.5, 3);
    // Counts the black bits for one brightness. The strokes cover 6 of every 20 columns, which is
    // 36 x 60 = 2160 pixels of the page. The paper is noisy, so the check below compares two
    // counts by ratio instead of expecting an exact number.
    auto black = [&](int brightness) {
        Page bits = Bits(120, 60);
        IMGINFO src = Info(page), dst = Info(bits, 1);
        BinalizeParam p{sizeof(BinalizeParam),
                        vlmip::kBinalizeText,
                        BrightnessToSlicelevel(brightness),
                        4,
                        0,
                        0};
        EXPECT_EQ(BinalizeRectEx(&dst, &src, &p), 0);
        // Each run has its own record and handle, so nothing carries over from one brightness to
        // the next.
        ReleaseBinalizeHandle(&p);
        int count = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 120; ++x) count += BitAt(bits, x, y);
        return count;
    };
    EXPECT_GT(black(56), 5 * black(200));
}

TEST(Binalize, DiffusionAndTextGiveTheSameBitsHoweverThePageIsCut) {
    for (int mode : {vlmip::kBinalizeDiffusion, vlmip::kBinalizeText}) {
        Page page = Noisy(45, 40, 3, 7);
        auto run = [&](std::vector<int> cuts) {
            Page bits = Bits(45, 40 * 3);  // three planes a line
            // One record serves all the cuts of a run, since both modes need what they kept from
            // the lines above. A new run starts with handle 0.
            BinalizeParam p{sizeof(BinalizeParam), mode, 128, 4, 0, 0};
            int from = 0;
            for (int lines : cuts) {
                IMGINFO src = Info(page);
                src.lpBuffer = page.Row(from);
                src.lHeight = lines;
                // Info worked out the size from the first row of the page. The buffer now starts
                // further down, so that number no longer applies and is cleared.
                src.lBufferSize = 0;
                IMGINFO dst = Info(bits, 1);
                dst.lSpp = 3;
                dst.lRGBOrder = vlmip::kLineOrder;
                dst.lHeight = lines;
                dst.lBufferSize = 0;
                dst.lpBuffer = bits.Row(from * 3);
                EXPECT_EQ(BinalizeRectEx(&dst, &src, &p), 0);
                from += lines;
            }
            ReleaseBinalizeHandle(&p);
            return bits.pixels;
        };
        // The cuts include a piece of a single line in the middle, where the state from above
        // matters most.
        EXPECT_EQ(run({13, 1, 26}), run({40})) << mode;
    }
}

TEST(Gamma, TablesMapEachChannelAndBrightnessShiftsThem) {
    std::vector<std::uint8_t> red(256), green(256), blue(256);
    for (int i = 0; i < 256; ++i) {
        red[i] = static_cast<std::uint8_t>(255 - i);
        green[i] = static_cast<std::uint8_t>(i / 2);
        blue[i] = static_cast<std::uint8_t>(i);
    }
    Page pixel(1, 1, 3, 0);
    pixel.At(0, 0, 0) = 10, pixel.At(0, 0, 1) = 100, pixel.At(0, 0, 2) = 200;
    IMGINFO info = Info(pixel);
    // Each channel goes through its own table: red 10 becomes 255 - 10 = 245, green 100 becomes 50
    // and blue 200 stays.
    GammaParam g{sizeof(GammaParam), red.data(), green.data(), blue.data()};
    ASSERT_EQ(GammaFuncEx(&info, &info, &g), 0);
    EXPECT_EQ(pixel.At(0, 0, 0), 245);
    EXPECT_EQ(pixel.At(0, 0, 1), 50);
    EXPECT_EQ(pixel.At(0, 0, 2), 200);

    std::vector<std::uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    // The table is changed in place. A brightness of 20 moves 100 to 120, and 250 would become
    // 270, so it stops at 255.
    ASSERT_EQ(GetGammaData(table.data(), 256, 8, 0, 20, 4), 0);
    EXPECT_EQ(table[100], 120);
    EXPECT_EQ(table[250], 255);
    // The table still holds the result of the call before, so entry 100 is 120 and its negative is
    // 255 - 120 = 135.
    ASSERT_EQ(GetGammaData(table.data(), 256, 8, 0, 0 + 0x10000, 0), 0);  // negative
    EXPECT_EQ(table[100], 135);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    // The negative is asked for by adding 0x10000 to the signed brightness, so -28 arrives as
    // 65508, which has bit 16 clear. Contrast 6 doubles the distance from 128 before the
    // brightness is added: 140 becomes 152, then 124, then 131 as a negative.
    ASSERT_EQ(GetGammaData(table.data(), 256, 8, 0, -28 + 0x10000, 6),
              0);  // darker, steeper, negative
    EXPECT_EQ(table[128], 255 - 100);
    EXPECT_EQ(table[140], 255 - 124);
}

// The contrast is the driver's level: 4 is neutral, 1 the flattest and 7 the steepest, and
// levels out of that range act as its ends.
TEST(Gamma, ContrastIsTheDriversLevelAroundFour) {
    // Starts from a fresh identity table on each call, because GetGammaData changes what it is
    // given.
    auto level = [](int contrast, int at) {
        std::vector<std::uint8_t> table(256);
        for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
        EXPECT_EQ(GetGammaData(table.data(), 256, 8, 0, 0, contrast), 0);
        return static_cast<int>(table[at]);
    };
    EXPECT_EQ(level(4, 200), 200);
    // Level 2 halves the distance from 128, so 200 becomes 128 + 36 = 164. Level 6 doubles it, so
    // 160 becomes 128 + 64 = 192.
    EXPECT_EQ(level(2, 200), 164);
    EXPECT_EQ(level(6, 160), 192);
    EXPECT_LT(level(1, 200), level(2, 200));
    EXPECT_GT(level(7, 160), level(6, 160));
    EXPECT_EQ(level(128, 160), level(7, 160));
    EXPECT_EQ(level(-3, 160), 160);
}
