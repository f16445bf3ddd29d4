// Decoded rows of every layout made into the RGB picture of a face.

#include <gtest/gtest.h>

#include <array>

#include "simcore/DecodedPixels.h"

using simcore::DecodedPixels;
using simcore::PixelLayout;

namespace {

// The picture is packed with no padding between rows, so a pixel starts at (y * width + x) * 3.
// With width 3, pixel (2, 1) starts at byte 15 and ends the 18-byte picture. The index is not
// checked, so the caller must first know the size of rgb.
std::array<int, 3> At(const std::vector<std::uint8_t>& rgb, int width, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

}  // namespace

TEST(DecodedPixels, EveryLayoutGivesItsColours) {
    // Two rows of three pixels: the first pixel of row 0 and the last of row 1 are probed, so that
    // bit order, byte order and the stride all show.
    const std::uint32_t palette[] = {0xFF000000, 0xFFFF0000, 0x00123456, 0xFF00A000};
    // The last row need not be padded to the stride: the 1-bit case has stride 4 but holds 5
    // bytes, one full row and the single byte that row 1 uses. In the 2-bit palette case pixel 2
    // of row 1 sits in bits 3 and 2 of 0b00001000, giving index 2, an entry with alpha 0 that
    // comes out white. The BGRA case blends black at alpha 128 to 255 - 128 = 127.
    const struct {
        const char* name;
        PixelLayout layout;
        int bits;
        std::size_t stride;
        std::vector<std::uint8_t> rows;
        std::array<int, 3> first, last;
    } cases[] = {
        {"1-bit grey",
         PixelLayout::Gray,
         1,
         4,
         {0b0110'0000, 0, 0, 0, 0b1110'0000},
         {0, 0, 0},
         {255, 255, 255}},
        {"2-bit grey",
         PixelLayout::Gray,
         2,
         1,
         {0b1100'0000, 0b0000'0100},
         {255, 255, 255},
         {85, 85, 85}},
        {"8-bit grey",
         PixelLayout::Gray,
         8,
         4,
         {7, 0, 0, 0, 0, 0, 200},
         {7, 7, 7},
         {200, 200, 200}},
        {"2-bit palette, clear entry is paper",
         PixelLayout::Indexed,
         2,
         1,
         {0b0100'0000, 0b0000'1000},
         {255, 0, 0},
         {255, 255, 255}},
        {"4-bit palette",
         PixelLayout::Indexed,
         4,
         2,
         {0x30, 0, 0x00, 0x10},
         {0, 160, 0},
         {255, 0, 0}},
        {"24-bit BGR",
         PixelLayout::Bgr,
         24,
         12,
         {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6},
         {3, 2, 1},
         {6, 5, 4}},
        {"24-bit RGB",
         PixelLayout::Rgb,
         24,
         9,
         {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6},
         {1, 2, 3},
         {4, 5, 6}},
        {"32-bit BGR, fourth byte unused",
         PixelLayout::Bgrx,
         32,
         12,
         {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 5, 6, 0},
         {3, 2, 1},
         {6, 5, 4}},
        {"32-bit BGRA over white",
         PixelLayout::Bgra,
         32,
         12,
         {0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 128},
         {0, 0, 0},
         {127, 127, 127}},
    };
    for (const auto& c : cases) {
        DecodedPixels p;
        p.width = 3;
        p.height = 2;
        p.layout = c.layout;
        p.bitsPerPixel = c.bits;
        p.stride = c.stride;
        p.rows = c.rows;
        p.colours = palette;
        std::vector<std::uint8_t> rgb;
        // Both assertions come before At, which would read outside rgb if the conversion had
        // failed. The size is 3 pixels * 2 rows * 3 bytes = 18.
        ASSERT_TRUE(simcore::ToFaceRgb(p, rgb)) << c.name;
        ASSERT_EQ(rgb.size(), 18u) << c.name;
        EXPECT_EQ(At(rgb, 3, 0, 0), c.first) << c.name;
        EXPECT_EQ(At(rgb, 3, 2, 1), c.last) << c.name;
    }
}

TEST(DecodedPixels, RowsThatDoNotFitAreRefused) {
    // Read as 2-bit pixels, 0x55 is 01 01 01 01, so every index is 1 while the palette below holds
    // index 0 alone.
    const std::vector<std::uint8_t> bytes(8, 0x55);
    const std::uint32_t oneColour[] = {0xFF000000};
    // Each case breaks one rule for a picture of 2 by 2. With stride 6 two 24-bit rows need 12
    // bytes and 8 are given; with stride 3 a row of 6 bytes does not fit its own stride.
    const struct {
        const char* name;
        PixelLayout layout;
        int bits;
        std::size_t stride;
        std::size_t have;
    } cases[] = {
        {"rows shorter than the stride says", PixelLayout::Bgr, 24, 6, 8},
        {"stride shorter than a row", PixelLayout::Bgr, 24, 3, 8},
        {"a depth the layout does not have", PixelLayout::Gray, 3, 1, 8},
        {"index beyond the palette", PixelLayout::Indexed, 2, 1, 8},
    };
    for (const auto& c : cases) {
        DecodedPixels p;
        p.width = 2;
        p.height = 2;
        p.layout = c.layout;
        p.bitsPerPixel = c.bits;
        p.stride = c.stride;
        p.rows = std::span(bytes).first(c.have);
        p.colours = oneColour;
        // One byte is put in beforehand so that the check for an empty result proves the refusal
        // cleared the vector, not that it was empty all along.
        std::vector<std::uint8_t> rgb(1);
        EXPECT_FALSE(simcore::ToFaceRgb(p, rgb)) << c.name;
        EXPECT_TRUE(rgb.empty()) << c.name;
    }
}
