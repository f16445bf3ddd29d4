/*
 * Runs the 3 x 3 neighbourhood filters over small images and checks their bytes. A `BandFilter`
 * takes a page as a series of bands and carries lines over from one `Run` to the next, so the
 * bands must come in order with the first and the last marked. `Random` makes the input and
 * `Banded` cuts it, collecting the output for comparison with an uncut run or with a plain
 * calculation. Other tests filter tiny pages in place, where the right answer can be worked out by
 * hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "imaging/BandFilter.h"
#include "render/Sheets.h"

using qx::imaging::BandFilter;
using qx::imaging::ImageRef;
using qx::imaging::Neighbourhood;
using qx::imaging::SampleOrder;

namespace {

// `image` points into `bytes`. Moving a Buffer keeps that pointer good, but a copy would still
// refer to the bytes of the original.
struct Buffer {
    std::vector<std::uint8_t> bytes;
    ImageRef image;
};

Buffer Random(int width, int height, int bps, int spp, SampleOrder order, std::uint32_t seed) {
    Buffer b;
    b.image.width = width;
    b.image.height = height;
    b.image.bps = bps;
    b.image.spp = spp;
    b.image.order = order;
    b.image.sync = static_cast<std::ptrdiff_t>(b.image.RowBytes()) + 3;  // a pitch of its own
    // One line more than the image has, so there is room beyond its last row.
    b.bytes.resize(b.image.LineBytes() * (height + 1));
    qx::test::Noise noise(seed);
    for (auto& v : b.bytes) v = static_cast<std::uint8_t>(noise.Uniform() * 256);
    b.image.data = b.bytes.data();
    return b;
}

/// Runs the filter over `src` cut after the given line counts; answers the output rows' pixels.
std::vector<std::uint8_t> Banded(Neighbourhood kind, int parameter, const ImageRef& src,
                                 const std::vector<int>& cuts) {
    // A new filter for every way of cutting, as it holds lines of the page between runs.
    BandFilter filter(kind, parameter);
    Buffer out = Random(src.width, src.height + 1, src.bps, src.spp, src.order, 99);
    int in = 0, written = 0;
    // One round more than there are cuts: the last band takes whatever lines are left. With {22}
    // on 23 lines the bands are 22 and 1 and give 21 and 2 lines. Without cuts the single band is
    // first and last at once.
    for (std::size_t i = 0; i <= cuts.size(); ++i) {
        const int lines = i < cuts.size() ? cuts[i] : src.height - in;
        const bool first = i == 0, last = i == cuts.size();
        ImageRef band = src.Lines(in, lines);
        ImageRef target = out.image.Lines(written, filter.OutputLines(lines, first, last));
        const int n = filter.Run(band, target, first, last);
        EXPECT_EQ(n, target.height);
        written += n;
        in += lines;
    }
    // Whatever was held back on the way must have come out by the end of the page.
    EXPECT_EQ(written, src.height);
    std::vector<std::uint8_t> rows;
    // Collects the pixel bytes alone. The filler between rows is left out, as nothing is said
    // about its content; with samples in line order the planes of a row follow one another.
    for (int y = 0; y < written; ++y) {
        for (int p = 0; p < out.image.Planes(); ++p) {
            const std::uint8_t* r = out.image.Row(y, p);
            rows.insert(rows.end(), r, r + out.image.RowBytes());
        }
    }
    return rows;
}

}  // namespace

TEST(BandFilter, GivesTheSameBytesHoweverThePageIsCut) {
    const struct {
        Neighbourhood kind;
        int parameter, bps, spp;
        SampleOrder order;
    } cases[] = {
        {Neighbourhood::Sharpen, 4, 8, 1, SampleOrder::Pixel},
        {Neighbourhood::Median, 0, 8, 3, SampleOrder::Pixel},
        {Neighbourhood::Mean, 0, 8, 3, SampleOrder::Line},
        {Neighbourhood::BinClean, 0x30F, 1, 1, SampleOrder::Pixel},
        {Neighbourhood::EraseDot, 1, 1, 1, SampleOrder::Pixel},
    };
    for (const auto& c : cases) {
        // A page of one column, one narrower than a byte of 1-bit pixels, and one that runs a
        // single pixel past four such bytes. The cuts include a first band of one line, which can
        // give nothing yet, and empty bands at the start and in the middle.
        for (int width : {1, 7, 33}) {
            Buffer src = Random(width, 23, c.bps, c.spp, c.order, width);
            const auto whole = Banded(c.kind, c.parameter, src.image, {});
            for (const auto& cuts :
                 std::vector<std::vector<int>>{{1}, {1, 1, 1}, {5, 0, 9}, {22}, {0, 0}}) {
                EXPECT_EQ(Banded(c.kind, c.parameter, src.image, cuts), whole)
                    << static_cast<int>(c.kind) << " width " << width;
            }
        }
    }
}

// The last line of a band cannot be finished until the line below it is known, so 10 lines give 9
// at first, then 10 for 10, and the end of the page gives the one still owed.
TEST(BandFilter, FirstBandHoldsBackALineAndTheLastGivesItBack) {
    BandFilter filter(Neighbourhood::Median, 0);
    EXPECT_EQ(filter.OutputLines(10, true, false), 9);
    Buffer src = Random(4, 10, 8, 1, SampleOrder::Pixel, 1);
    // Source and target are the same memory. The final run gets no input lines at all, so the
    // filter must have kept what it needs for the tenth line itself.
    EXPECT_EQ(filter.Run(src.image, src.image, true, false), 9);
    EXPECT_EQ(filter.OutputLines(10, false, false), 10);
    EXPECT_EQ(filter.OutputLines(0, false, true), 1);  // an empty last band still ends the page
    Buffer out = Random(4, 1, 8, 1, SampleOrder::Pixel, 2);
    EXPECT_EQ(filter.Run(src.image.Lines(0, 0), out.image, false, true), 1);
}

// With the edges repeated all nine values are the one pixel, so the median and the mean equal it
// and sharpening finds no difference to add.
TEST(BandFilter, OneByOnePageComesBackWhole) {
    for (auto kind : {Neighbourhood::Sharpen, Neighbourhood::Median, Neighbourhood::Mean}) {
        Buffer src = Random(1, 1, 8, 1, SampleOrder::Pixel, 5);
        const std::uint8_t before = src.bytes[0];
        BandFilter filter(kind, 8);
        EXPECT_EQ(filter.Run(src.image, src.image, true, true), 1);
        EXPECT_EQ(src.bytes[0], before);  // a flat neighbourhood is left as it is
    }
}

TEST(BandFilter, MedianRemovesASpeckAndSharpeningRaisesAnEdge) {
    qx::test::Page page(9, 9, 1, 200);
    page.At(4, 4) = 0;
    ImageRef img{page.pixels.data(), 9, 9, page.stride, 8, 1};
    BandFilter median(Neighbourhood::Median, 0);
    median.Run(img, img, true, true);
    // Eight of the nine values around the speck are 200 and one is 0, so the middle one is 200.
    EXPECT_EQ(page.At(4, 4), 200);

    qx::test::Page step(8, 3, 1, 100);
    for (int y = 0; y < 3; ++y) {
        for (int x = 4; x < 8; ++x) step.At(x, y) = 150;
    }
    ImageRef s{step.pixels.data(), 8, 3, step.stride, 8, 1};
    BandFilter sharpen(Neighbourhood::Sharpen, 4);
    sharpen.Run(s, s, true, true);
    // At x = 3 the neighbourhood holds six pixels of 100 and three of 150, a mean of 116.7.
    // Strength 4 adds the whole difference, which gives 83; at x = 4 the mean is 133.3 and the
    // result 167.
    EXPECT_LT(step.At(3, 1), 100);  // the dark side gets darker at the edge ...
    EXPECT_GT(step.At(4, 1), 150);  // ... and the light side lighter
    EXPECT_EQ(step.At(0, 1), 100);  // flat parts stay
}

TEST(BandFilter, SpeckErasersTakeLoneDotsOffThePageEdgesAndKeepPairs) {
    // A lone dot on the first or last line or column has no black neighbour either: beyond the
    // page is nothing, not the dot once more. Two dots side by side are no speck, at an edge too.
    const struct {
        int x, y;
        bool kept;
    } dots[] = {{0, 0, false},  {0, 5, false}, {19, 3, false}, {7, 0, false}, {12, 9, false},
                {10, 5, false}, {0, 7, true},  {1, 7, true},   {19, 9, true}, {18, 9, true}};
    for (const auto& [kind, parameter] :
         {std::pair{Neighbourhood::EraseDot, 1}, std::pair{Neighbourhood::BinClean, 0xC}}) {
        // Twenty pixels take three bytes a line, the last four bits being filler.
        std::vector<std::uint8_t> bits(3 * 10, 0);
        ImageRef page{bits.data(), 20, 10, 3, 1, 1};
        // All dots go onto one page, far enough apart that only the two meant pairs touch: one at
        // the left edge, one in the bottom right corner.
        for (const auto& d : dots) qx::imaging::SetBit(page.Row(d.y), d.x, true);
        BandFilter filter(kind, parameter);
        ASSERT_EQ(filter.Run(page, page, true, true), 10);
        for (const auto& d : dots)
            EXPECT_EQ(qx::imaging::GetBit(page.Row(d.y), d.x), d.kept)
                << static_cast<int>(kind) << " at " << d.x << ", " << d.y;
    }
}

// Sharpening and averaging, pixel by pixel as documented: the 3 x 3 neighbourhood with the edge
// lines and columns repeated, `strength` / 4 times the difference to the mean, rounded in 16-bit
// fixed point. The filter's fast loops must give these bytes exactly.
TEST(BandFilter, SharpenAndMeanGiveTheDocumentedBytes) {
    // A strength of -1 is this test's own mark for the mean filter; the others are sharpening
    // strengths, with 0 leaving the image as it is.
    for (auto order : {SampleOrder::Pixel, SampleOrder::Line})
        for (int spp : {1, 3})
            for (int width : {1, 2, 5, 64})
                for (int strength : {-1, 0, 3, 16}) {
                    const auto kind = strength < 0 ? Neighbourhood::Mean : Neighbourhood::Sharpen;
                    Buffer src = Random(width, 6, 8, spp, order, width * 7 + spp);
                    // Cut after two lines, so the comparison also covers the seam between two
                    // bands.
                    const auto got = Banded(kind, strength, src.image, {2});
                    const int channels = src.image.Channels();
                    const int samples = width * channels;
                    std::vector<std::uint8_t> want;
                    for (int y = 0; y < src.image.height; ++y)
                        for (int p = 0; p < src.image.Planes(); ++p) {
                            // Reads a sample with the edges repeated. Beyond the left or right end
                            // the index moves by one whole pixel, not to the nearest sample, so it
                            // stays in the same colour: with 5 pixels of 3 channels, sample 16
                            // becomes 13 and -2 becomes 1.
                            auto at = [&](int yy, int i) {
                                yy = std::clamp(yy, 0, src.image.height - 1);
                                i = i < 0 ? i + channels : (i >= samples ? i - channels : i);
                                return static_cast<int>(src.image.Row(yy, p)[i]);
                            };
                            for (int i = 0; i < samples; ++i) {
                                int sum = 0;
                                for (int dy = -1; dy <= 1; ++dy)
                                    for (int dx = -channels; dx <= channels; dx += channels)
                                        sum += at(y + dy, i + dx);
                                const int b = at(y, i);
                                // In 16-bit fixed point 7282 is about 65536 / 9 and 1820 about
                                // 65536 / 36, a ninth for the mean and a quarter for the strength.
                                // Adding 32768 rounds to the nearest level. Sharpening can leave
                                // the range of a byte, hence the clamp.
                                const int v =
                                    kind == Neighbourhood::Mean
                                        ? (sum * 7282 + 32768) >> 16
                                        : b + (((9 * b - sum) * strength * 1820 + 32768) >> 16);
                                want.push_back(static_cast<std::uint8_t>(std::clamp(v, 0, 255)));
                            }
                        }
                    // Both lists run by row, then plane, then sample, so they can be compared as a
                    // whole.
                    EXPECT_EQ(got, want)
                        << "spp " << spp << " width " << width << " strength " << strength;
                }
}
