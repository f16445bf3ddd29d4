#include <gtest/gtest.h>

#include "render/Sheets.h"
#include "unskew/unskew.h"

using namespace qx::test;

TEST(Unskew, MeasuresTheSlantAndTurnsTheSheetStraight) {
    SheetSpec layout{120, 80, 4.5, 300, 220, 20, 225, 3};
    Page page = RenderSheet(600, 440, 127, layout);  // 127 dpi: 5 pixels a mm
    Page out(600, 440, 1, 0);
    EXPECT_EQ(usk_modeset(unskew::kModeMulti), unskew::kModeMulti);
    EXPECT_EQ(usk_modeset(-1), unskew::kModeMulti);
    ASSERT_EQ(usk_remove(page.pixels.data(), out.pixels.data(), page.stride, 600, 440, 8, 128), 0);
    EXPECT_NEAR(get_slant(), -4.5, 0.1);
    EXPECT_NEAR(usk_getwidth(), 120 * 127 / 25.4, 3);
    EXPECT_NEAR(usk_getheight(), 80 * 127 / 25.4, 3);
    UnskewInfo info{};
    ASSERT_EQ(usk_getinfo(&info), 0);
    EXPECT_EQ(info.found, 1);
    // The straightened sheet's top edge is level: the line 5 pixels below it is paper throughout.
    const int y = info.top + 5;
    for (int x = info.left + 5; x < info.left + info.width - 5; ++x)
        EXPECT_GT(out.At(x, y), 180) << x;
}

TEST(Unskew, CopiesAPageWithoutASheetAndRefusesBadArguments) {
    Page flat = RenderPaper(
        50, 40, [](int, int) { return 240.0; }, 0, 1);
    Page out(50, 40, 1, 0);
    ASSERT_EQ(usk_remove(flat.pixels.data(), out.pixels.data(), flat.stride, 50, 40, 8, 128), 0);
    EXPECT_EQ(out.pixels, flat.pixels);
    EXPECT_EQ(get_slant(), 0.0);
    EXPECT_EQ(usk_getwidth(), 0);
    EXPECT_EQ(usk_remove(nullptr, out.pixels.data(), 50, 50, 40, 8, 128), -1);
    EXPECT_EQ(usk_remove(flat.pixels.data(), out.pixels.data(), 50, 50, 40, 16, 128), -1);
    EXPECT_EQ(usk_remove(flat.pixels.data(), out.pixels.data(), 20, 50, 40, 24, 128), -1);
}
