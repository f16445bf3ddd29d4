#include <gtest/gtest.h>

#include "dialogs/PreviewGeometry.h"

using sdk::InchArea;
using sdk::PixelRect;
using sdk::PreviewScale;
using sdk::SDKRatC;

namespace {

const SDKRatC k300(300), k200(200);

TEST(PreviewGeometry, AreasBecomePixelsAndBack) {
    // 1 x 1.5 inch at 0.5, 0.25 inch: positions truncate, extents round.
    const InchArea area{SDKRatC(1, 2), SDKRatC(1, 4), SDKRatC(1), SDKRatC(3, 2)};
    EXPECT_EQ(sdk::AreaToPixels(area, k300, k200), (PixelRect{150, 50, 450, 350}));
    const InchArea third{SDKRatC(1, 3), SDKRatC(0), SDKRatC(2, 3), SDKRatC(1)};
    EXPECT_EQ(sdk::AreaToPixels(third, SDKRatC(100), SDKRatC(100)), (PixelRect{33, 0, 100, 100}));
    EXPECT_EQ(sdk::AreaToPixelsTruncated(third, SDKRatC(100), SDKRatC(100)),
              (PixelRect{33, 0, 99, 100}));

    const InchArea back = sdk::ToInches({150, 50, 450, 350}, k300, k200);
    EXPECT_EQ(back.x, SDKRatC(1, 2));
    EXPECT_EQ(back.y, SDKRatC(1, 4));
    EXPECT_EQ(back.width, SDKRatC(1));
    EXPECT_EQ(back.length, SDKRatC(3, 2));
}

TEST(PreviewGeometry, ClientAndImageKeepTheAreaInsideThePage) {
    // A 2550 x 3300 page shown in 255 x 330 client pixels.
    const PreviewScale scale{255, 330, 2550, 3300};
    EXPECT_EQ(*sdk::ImageToClient({100, 200, 1100, 2200}, scale), (PixelRect{10, 20, 110, 220}));
    EXPECT_EQ(*sdk::ClientToImage({10, 20, 110, 220}, scale, nullptr),
              (PixelRect{100, 200, 1100, 2200}));
    // A move keeps the exact pixel size and stops at the far edges.
    const PixelRect size{0, 0, 1003, 2001};
    EXPECT_EQ(*sdk::ClientToImage({250, 320, 350, 520}, scale, &size),
              (PixelRect{1547, 1299, 2550, 3300}));
    EXPECT_EQ(*sdk::ClientToImage({-30, -5, 70, 195}, scale, &size), (PixelRect{0, 0, 1003, 2001}));
    // Nothing to scale by: no area at all rather than a division by zero.
    for (const PreviewScale& empty :
         {PreviewScale{0, 330, 2550, 3300}, PreviewScale{255, 0, 2550, 3300},
          PreviewScale{255, 330, 0, 3300}, PreviewScale{255, 330, 2550, 0}}) {
        EXPECT_FALSE(sdk::ImageToClient({1, 2, 3, 4}, empty));
        EXPECT_FALSE(sdk::ClientToImage({1, 2, 3, 4}, empty, nullptr));
    }
    // A zero resolution gives zero inches, not a fault.
    EXPECT_EQ(sdk::ToInches({10, 10, 20, 20}, SDKRatC(0), SDKRatC(0)).width, SDKRatC(0));
}

TEST(PreviewGeometry, SnappingFollowsTheUnits) {
    // 301 to 757 pixels at 300 dpi: 1.003 and 1.52 inch.
    const PixelRect rect{301, 301, 757, 757};
    struct Case {
        std::int32_t units;
        SDKRatC x, width;
    } cases[] = {
        {1, SDKRatC(8, 8), SDKRatC(12, 8)},         // nearest eighths
        {2, SDKRatC(250, 254), SDKRatC(390, 254)},  // millimetres: position down, extent up
        {3, SDKRatC(72, 72), SDKRatC(110, 72)},     // points: position down, extent up
        {0, SDKRatC(301, 300), SDKRatC(456, 300)},  // pixels never snap
    };
    for (const Case& c : cases) {
        const InchArea a = sdk::SnapToUnits(rect, k300, k300, c.units);
        EXPECT_EQ(a.x, c.x) << c.units;
        EXPECT_EQ(a.width, c.width) << c.units;
    }
}

TEST(PreviewGeometry, SubWindowsStayInsideTheirWindow) {
    EXPECT_EQ(sdk::ClipSubArea({0, 0, 100, 100}, {90, -10, 150, 95}), (PixelRect{80, 0, 100, 95}));
    const InchArea sub = sdk::ClampSubArea(SDKRatC(2), SDKRatC(3),
                                           {SDKRatC(7, 4), SDKRatC(-1), SDKRatC(1, 8), SDKRatC(1)});
    EXPECT_EQ(sub.width, SDKRatC(1, 4));
    EXPECT_EQ(sub.x, SDKRatC(7, 4));
    EXPECT_EQ(sub.y, SDKRatC(0));
}

TEST(PreviewGeometry, HandlesAndBordersOfAnOutline) {
    const PixelRect r{10, 10, 110, 60};
    EXPECT_EQ(sdk::HitHandle(r, 10, 10), sdk::kHitTopLeft);
    EXPECT_EQ(sdk::HitHandle(r, 109, 59), sdk::kHitBottomRight);
    EXPECT_EQ(sdk::HitHandle(r, 60, 11), sdk::kHitTop);
    EXPECT_EQ(sdk::HitHandle(r, 108, 35), sdk::kHitRight);
    EXPECT_EQ(sdk::HitHandle(r, 40, 35), 0);
    EXPECT_EQ(sdk::HitBorder(r, 40, 11), 0x10000);
    EXPECT_EQ(sdk::HitBorder(r, 11, 40), 0x20000);
    EXPECT_EQ(sdk::HitBorder(r, 40, 35), 0);
}

TEST(PreviewGeometry, ZoomLevels) {
    const std::pair<std::int32_t, std::int32_t> levels[] = {{0, 400},  {1, 600},  {2, 800},
                                                            {-1, 200}, {-2, 100}, {-3, 66}};
    for (const auto& [level, zoom] : levels) {
        EXPECT_EQ(sdk::ZoomFromLevel(level, 400), zoom) << level;
        if (level >= -2) {
            EXPECT_EQ(sdk::LevelFromZoom(zoom, 400), level) << level;
        }
    }
    EXPECT_EQ(sdk::LevelFromZoom(0, 400), -200);
}

TEST(RulerScale, InchesAtAHundredPixelsTakeLevelSeven) {
    EXPECT_EQ(sdk::RulerLevel(1, 100.0, 200), 7);
    const std::vector<sdk::RulerTick> ticks = sdk::RulerTicks(1, 100.0, 0, 200);
    ASSERT_FALSE(ticks.empty());
    // The start has its label but no line; the inch, half, quarter ... have their lengths.
    EXPECT_FALSE(ticks.front().drawn);
    EXPECT_EQ(ticks.front().label, 0u);
    auto at = [&](std::int32_t pixel) {
        for (const auto& t : ticks)
            if (t.at == pixel) return t;
        ADD_FAILURE() << "no tick at " << pixel;
        return sdk::RulerTick{};
    };
    EXPECT_EQ(at(100).label, 1u);
    EXPECT_EQ(at(100).length, 16);
    EXPECT_EQ(at(50).length, 10);
    EXPECT_EQ(at(25).length, 8);
    EXPECT_EQ(at(13).length, 6);  // an eighth: 12.5 pixels
    EXPECT_EQ(at(6).length, 4);   // a sixteenth: 6.25
    EXPECT_EQ(at(3).length, 2);   // a thirty-second: 3.125
    EXPECT_FALSE(at(50).label);
    // Nothing at or beyond the end.
    EXPECT_LT(ticks.back().at, 200);
    // A scale of nothing draws nothing.
    EXPECT_TRUE(sdk::RulerTicks(1, 0.0, 0, 200).empty());
    EXPECT_NEAR(sdk::RulerPixelsPerUnit(2, 254.0005, 1), 100.0, 1e-9);
    EXPECT_DOUBLE_EQ(sdk::RulerPixelsPerUnit(3, 72.25433526, 1), 1.0);
}

}  // namespace
