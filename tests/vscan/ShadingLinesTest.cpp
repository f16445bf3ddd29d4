// The shading reads each line of a piece as its width and sample size name it: a piece whose lines
// are shorter than that (a window and a mode page that disagree make such pieces) fails the page
// before a byte is read past a line, in grey as in colour, once shading lines are there.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Filter.h"
#include "Host.h"
#include "Raster.h"

namespace {

struct ModelFilter : vscan::CVlmMirvaFilter {
    using CVlmMirvaFilter::CVlmMirvaFilter;
    using CVlmMirvaFilter::Shading;
};

/// White and black lines of `width` pixels, as calibration leaves them.
bool SetShadingLines(ModelFilter& filter, int width, int spp) {
    const auto order = spp == 3 ? vscan::Order::Line : vscan::Order::Pixel;
    const vscan::ImageInfo info{width, 1, 2 * width, 16, spp, order, 300, 300};
    vscan::CVlmImageRaster white, black;
    if (!white.CreateImageEx(info) || !black.CreateImageEx(info)) return false;
    auto* w = reinterpret_cast<std::uint16_t*>(white.GetBuffer());
    auto* b = reinterpret_cast<std::uint16_t*>(black.GetBuffer());
    for (std::size_t i = 0; i < white.GetSize() / 2; ++i) w[i] = 3200, b[i] = 100;
    return filter.SetShadingData(black, white, vscan::FRONT);
}

TEST(ShadingLines, APieceWhoseLinesAreShorterThanItsWidthFailsAndIsNotRead) {
    vscan::DefaultHost().Reset();
    const struct {
        const char* what;
        int width, sync, bps, spp;
        bool whole;
    } cases[] = {
        {"grey, 8 bits", 20, 12, 8, 1, false},
        {"grey, 16 bits", 20, 24, 16, 1, false},
        {"colour planes, 8 bits", 20, 12, 8, 3, false},
        {"colour planes, 16 bits", 20, 30, 16, 3, false},
        {"grey, 8 bits, whole", 20, 20, 8, 1, true},
        {"grey, 16 bits, whole", 20, 40, 16, 1, true},
        {"colour planes, 8 bits, whole", 20, 20, 8, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vscan::CVlmSetting setting;
        ModelFilter filter(setting);
        ASSERT_TRUE(SetShadingLines(filter, c.width, c.spp));
        const auto order = c.spp == 3 ? vscan::Order::Line : vscan::Order::Pixel;
        // A single line: anything read past it is read past the piece's memory.
        const vscan::ImageInfo info{c.width, 1, c.sync, c.bps, c.spp, order, 300, 300};
        vscan::CVlmImageRaster piece;
        ASSERT_TRUE(piece.CreateImageEx(info));
        const std::vector<std::uint8_t> before(piece.GetBuffer(),
                                               piece.GetBuffer() + piece.GetSize());
        EXPECT_EQ(filter.Shading(piece, vscan::FRONT), c.whole);
        if (!c.whole) {
            EXPECT_EQ(
                std::vector<std::uint8_t>(piece.GetBuffer(), piece.GetBuffer() + piece.GetSize()),
                before)
                << "the piece changed";
        }
    }
}

}  // namespace
