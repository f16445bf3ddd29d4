/*
 * Renders a slanted sheet whose corners are known, has the page turn functions set it upright and
 * checks the pixels they write. Prepare builds the pages and the filled record for the tests,
 * which then change single fields or call a turn directly. The paper size must be asked for first,
 * because the destination page and the output size follow from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pageturn/PageTurn.h"
#include "render/Sheets.h"

using namespace qx::test;

namespace {

// The record points into the pixel buffers of both pages. Moving a Turned keeps those buffers and
// so the pointers, while a copy's record would still point at the pages of the original.
struct Turned {
    Page source, destination;
    PageTurnRecord record{};
    PageTurnPaperSize size{};
};

/// A 60 x 40 mm sheet at 100 dpi turned by `degrees`, its record filled from the known corners.
Turned Prepare(double degrees, int destinationWidth) {
    Turned t;
    SheetSpec layout{60, 40, degrees, 160, 120, 20, 220, 2};
    t.source = RenderSheet(320, 240, 100, layout);
    const auto c = SheetCorners(layout, 100);
    auto& r = t.record;
    r.size = sizeof(r);
    r.leftTopX = std::lround(c.x[0]), r.leftTopY = std::lround(c.y[0]);
    r.rightTopX = std::lround(c.x[1]), r.rightTopY = std::lround(c.y[1]);
    r.leftBottomX = std::lround(c.x[2]), r.leftBottomY = std::lround(c.y[2]);
    r.rightBottomX = std::lround(c.x[3]), r.rightBottomY = std::lround(c.y[3]);
    // The direction of the sheet's top edge in fixed point with 65536 for 1, so an upright sheet
    // has the vector (65536, 0).
    r.slantVectorX = std::lround(65536 * std::cos(degrees * std::numbers::pi / 180));
    r.slantVectorY = std::lround(65536 * std::sin(degrees * std::numbers::pi / 180));
    r.bitsPerPixel = 8;
    EXPECT_EQ(fnGetPaperSize(&r, &t.size), 0);
    // Filled with 7, a grey found in neither sheet nor background, so that untouched pixels can be
    // told apart.
    t.destination = Page(destinationWidth, t.size.cy, 1, 7);
    r.srcBuffer = t.source.pixels.data();
    r.srcLineBytes = t.source.stride;
    r.srcHeight = t.source.height;
    r.srcWidth = t.source.width;
    r.dstBuffer = t.destination.pixels.data();
    r.dstLineBytes = t.destination.stride;
    r.dstHeight = t.destination.height;
    r.dstWidth = t.destination.width;
    r.outWidth = std::min(destinationWidth, t.size.cx);
    r.outHeight = t.size.cy;
    return t;
}

}  // namespace

TEST(PageTurn, PaperSizeComesFromTheCorners) {
    const Turned t = Prepare(-7.5, 300);
    EXPECT_NEAR(t.size.cx, 60 * 100 / 25.4, 1);
    EXPECT_NEAR(t.size.cy, 40 * 100 / 25.4, 1);
    PageTurnRecord none{};
    none.size = sizeof(none);
    PageTurnPaperSize size{5, 5};
    // A record without corners is valid and has size zero; the 5s show that the result is really
    // written.
    EXPECT_EQ(fnGetPaperSize(&none, &size), 0);
    EXPECT_EQ(size.cx | size.cy, 0);
    EXPECT_EQ(fnPageTurn3(&none), -1);  // nothing measured: the page is left alone
    EXPECT_EQ(fnGetPaperSize(nullptr, &size), -1);
}

TEST(PageTurn, StandsTheSheetUprightAtTheLeftOrTheRight) {
    for (bool right : {false, true}) {
        Turned t = Prepare(6.2, 300);
        ASSERT_EQ(right ? fnPageTurn2(&t.record) : fnPageTurn3(&t.record), 0);
        // fnPageTurn2 sets the sheet against the right edge: a width of 236 pixels begins at
        // column 64.
        const int x0 = right ? 300 - t.size.cx : 0;
        int paper = 0, total = 0;
        for (int y = 1; y < t.size.cy - 1; ++y) {
            for (int x = x0 + 1; x < x0 + t.size.cx - 1; ++x) {
                // The sheet's noise stays below 7 grey levels (2 times at most 3.46), so 8 accepts
                // all plain paper.
                paper += std::abs(t.destination.At(x, y) - 220) <= 8;
                ++total;
            }
        }
        EXPECT_GT(paper, total * 99 / 100) << right;
        EXPECT_EQ(t.destination.At(right ? 0 : 299, 10), 7);  // beyond the sheet nothing is written
    }
}

TEST(PageTurn, TheTurnedSheetsOutermostPixelsArePaperToo) {
    // Corners come in whole pixels and the sheet's edge is soft: before, the outermost row or
    // column sampled the edge and showed a dotted dark line.
    for (const double degrees : {-4.0, 2.5, 6.2}) {
        Turned t = Prepare(degrees, 300);
        ASSERT_EQ(fnPageTurn3(&t.record), 0);
        int dark = 0;
        for (int y = 0; y < t.size.cy; ++y) {
            for (int x = 0; x < t.size.cx; ++x) {
                const bool border = x == 0 || y == 0 || x == t.size.cx - 1 || y == t.size.cy - 1;
                // Between background 20 and paper 220, a level of 180 means four fifths paper;
                // anything darker has caught the soft edge.
                dark += border && t.destination.At(x, y) < 180;
            }
        }
        EXPECT_EQ(dark, 0) << degrees;
    }
}

TEST(PageTurn, RefusesBadRecords) {
    Turned t = Prepare(2, 300);
    PageTurnRecord r = t.record;
    r.bitsPerPixel = 16;
    EXPECT_EQ(fnPageTurn3(&r), -1);
    // Each case starts from the good record again, so that only one field is wrong at a time.
    r = t.record;
    r.dstBuffer = nullptr;
    EXPECT_EQ(fnPageTurn3(&r), -1);
    r = t.record;
    r.srcLineBytes = 10;
    EXPECT_EQ(fnPageTurn2(&r), -1);
    r = t.record;
    r.size = 100;
    EXPECT_EQ(fnPageTurn2(&r), -1);
    EXPECT_EQ(fnPageTurn2(nullptr), -1);
}
