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

TEST(Unskew, FindsTheSameSheetInEveryLayoutOfItsSamples) {
    // One grey sheet as 8-bit grey, as colour with its samples together and with its planes line
    // by line (the brightest sample counts): the measurement is the same in all three.
    SheetSpec layout{100, 70, -3.2, 290, 200, 25, 215, 5};
    const int width = 560, height = 400;
    Page grey = RenderSheet(width, height, 127, layout);
    std::vector<std::uint8_t> together(static_cast<std::size_t>(width) * 3 * height);
    std::vector<std::uint8_t> planes(together.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int v = grey.At(x, y);
            // The other samples darker, so that only the brightest one gives the level.
            const std::uint8_t samples[3] = {static_cast<std::uint8_t>(v / 2),
                                             static_cast<std::uint8_t>(v),
                                             static_cast<std::uint8_t>(v / 3)};
            for (int c = 0; c < 3; ++c) {
                together[(static_cast<std::size_t>(y) * width + x) * 3 + c] = samples[c];
                planes[(static_cast<std::size_t>(y) * 3 + c) * width + x] = samples[c];
            }
        }
    }
    const struct {
        const char* name;
        std::uint8_t* data;
        int lineBytes, depth;
    } layouts[] = {{"grey", grey.pixels.data(), grey.stride, 8},
                   {"colour", together.data(), width * 3, 24},
                   {"planes", planes.data(), width * 3, unskew::kDepthPlanar24}};
    std::vector<std::uint8_t> out(together.size());
    UnskewInfo first{};
    for (const auto& l : layouts) {
        ASSERT_EQ(usk_remove(l.data, out.data(), l.lineBytes, width, height, l.depth, 128), 0);
        UnskewInfo info{};
        ASSERT_EQ(usk_getinfo(&info), 0);
        EXPECT_EQ(info.found, 1) << l.name;
        if (l.depth == 8) {
            first = info;
            continue;
        }
        EXPECT_EQ(info.angle, first.angle) << l.name;
        EXPECT_EQ(info.left, first.left) << l.name;
        EXPECT_EQ(info.top, first.top) << l.name;
        EXPECT_EQ(info.width, first.width) << l.name;
        EXPECT_EQ(info.height, first.height) << l.name;
    }
}
