// The raw line layout: where each image pixel's sample sits, and the 12-bit packing.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "simcore/RawLine.h"

using simcore::PixelToSample;
using simcore::SensorLayout;
using simcore::Stream;

namespace {

/// Image pixel that group g's slot lands on, found by searching the table.
int PixelOf(const std::vector<std::uint32_t>& table, int group, int slot, int perGroup) {
    // The table maps a pixel to its sample index, so this search runs it backwards. A result of -1
    // means that no image pixel uses the sample, as in the overlap between segments.
    const auto at =
        std::find(table.begin(), table.end(), static_cast<std::uint32_t>(group * perGroup + slot));
    return at == table.end() ? -1 : static_cast<int>(at - table.begin());
}

}  // namespace

TEST(RawLine, SegmentsLandWhereTheHostCollectsThem) {
    const auto simplex300 = PixelToSample(SensorLayout::At(300), Stream::Simplex);
    const auto front600 = PixelToSample(SensorLayout::At(600), Stream::DuplexFront);
    const auto back600 = PixelToSample(SensorLayout::At(600), Stream::DuplexBack);
    // A line is made of groups of 3 samples, or 6 in duplex. Group 11, slot 1 is sample 11 * 3 + 1
    // = 34 and belongs to pixel 2551, the last at 300 dpi. The same slot in group 10 is overlap
    // and has no pixel.
    const struct {
        const char* what;
        const std::vector<std::uint32_t>& table;
        int perGroup, group, slot, pixel;
    } cases[] = {
        {"300 left, group 0", simplex300, 3, 0, 2, 924},
        {"300 middle, group 0", simplex300, 3, 0, 0, 1626},
        {"300 right, first group", simplex300, 3, 11, 1, 2551},
        {"300 right, last group", simplex300, 3, 935, 1, 1627},
        {"300 overlap of the right segment", simplex300, 3, 10, 1, -1},
        {"600 duplex front right end", front600, 6, 22, 4, 5103},
        {"600 duplex back left", back600, 6, 0, 1, 1849},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PixelOf(c.table, c.group, c.slot, c.perGroup), c.pixel) << c.what;
}

TEST(RawLine, EveryPixelHasOneSampleAndTheOverlapsAreTheRest) {
    for (int dpi : {300, 600}) {
        const SensorLayout l = SensorLayout::At(dpi);
        EXPECT_EQ(l.pixels, dpi == 300 ? 2552 : 5104);
        for (bool duplex : {false, true}) {
            // In duplex the set is shared by both streams, so a sample claimed by front and back,
            // or twice within one side, makes the insert fail.
            std::set<std::uint32_t> seen;
            for (Stream s : duplex ? std::vector{Stream::DuplexFront, Stream::DuplexBack}
                                   : std::vector{Stream::Simplex}) {
                for (auto index : PixelToSample(l, s)) EXPECT_TRUE(seen.insert(index).second);
            }
            const auto unused = simcore::UnusedSamples(l, duplex);
            // At 300 dpi simplex this is 2552 pixels and 256 unused samples, together 936 * 3 =
            // 2808.
            EXPECT_EQ(seen.size() + unused.size(),
                      static_cast<std::size_t>(l.groups * (duplex ? 6 : 3)));
        }
    }
}

TEST(RawLine, TwelveBitSamplesPackTwoIntoThreeBytes) {
    const std::vector<std::uint16_t> samples = {0xABC, 0x123, 0xFFF};
    // The fill of 0xEE would show any byte that the packing leaves unwritten.
    std::vector<std::uint8_t> packed(6, 0xEE);
    simcore::Pack12(samples, packed);
    // 0xABC and 0x123 become BC 3A 12: the middle byte holds the top four bits of the first sample
    // below the low four bits of the second. An odd last sample still takes three bytes, the third
    // being 0.
    EXPECT_EQ(packed, (std::vector<std::uint8_t>{0xBC, 0x3A, 0x12, 0xFF, 0x0F, 0x00}));
    std::vector<std::uint16_t> back(3);
    simcore::Unpack12(packed, back);
    EXPECT_EQ(back, samples);
}
