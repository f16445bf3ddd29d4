/*
 * Turns small pages with the 1-, 8- and 24-bit rotation calls through records that borrow the
 * pages' own buffers, and checks where a pixel lands, what fills the uncovered area and which
 * arguments are refused.
 */
#include <gtest/gtest.h>

#include "pgturn/pgturn.h"
#include "render/Sheets.h"

using namespace qx::test;

namespace {
// The width is passed in because a byte may hold eight pixels: the 1-bit pages below are 4 bytes
// wide but 32 pixels across.
RotateImageRecord Record(Page& p, int width) {
    return {p.pixels.data(), p.stride, width, 0, 0, width, p.height};
}
}  // namespace

TEST(FreeRotate, TurnsClockwiseAboutTheCentres) {
    Page src(20, 20, 1, 255), dst(20, 20, 1, 0);
    src.At(15, 10) = 0;  // right of the centre (10, 10) ...
    auto s = Record(src, 20), d = Record(dst, 20);
    const RotateCentre c{10, 10};
    ASSERT_EQ(free_rotate8s(&s, &d, &c, &c, 90), 0);
    // Pixel middles lie at half steps: (15.5, 10.5) is (5.5, 0.5) from the centre, the turn makes
    // that (-0.5, 5.5), and so pixel (9, 15).
    EXPECT_EQ(dst.At(9, 15), 0);  // ... lands below it after a quarter turn clockwise
    EXPECT_EQ(dst.At(15, 10), 255);
}

TEST(FreeRotate, LeavesWhiteWhereTheSourceDoesNotReach) {
    Page bits(4, 16, 1, 0x00), out(4, 16, 1, 0x00);  // 1 = white: all black source
    auto s = Record(bits, 32), d = Record(out, 32);
    const RotateCentre c{16, 8};
    ASSERT_EQ(free_rotate1s(&s, &d, &c, &c, 30), 0);
    EXPECT_EQ(out.At(0, 0) & 0x80, 0x80);  // the corner is white
    EXPECT_EQ(out.At(2, 8) & 0x80, 0);     // the middle is still black
    Page colour(1, 1, 3, 9), c2(1, 1, 3, 0);
    auto s3 = Record(colour, 1), d3 = Record(c2, 1);
    const RotateCentre one{0, 0};
    ASSERT_EQ(free_rotate24s(&s3, &d3, &one, &one, 0), 0);
    EXPECT_EQ(c2.At(0, 0, 2), 9);
}

TEST(FreeRotate, RefusesBadArguments) {
    Page p(8, 8, 1, 0);
    auto r = Record(p, 8);
    const RotateCentre c{4, 4};
    auto narrow = r;
    narrow.lineBytes = 4;
    EXPECT_EQ(free_rotate8s(&narrow, &r, &c, &c, 10), -1);
    EXPECT_EQ(free_rotate8s(&r, &r, nullptr, &c, 10), -1);
    auto empty = r;
    empty.buffer = nullptr;
    EXPECT_EQ(free_rotate24s(&r, &empty, &c, &c, 10), -1);
}
