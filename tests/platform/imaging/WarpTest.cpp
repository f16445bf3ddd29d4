/*
 * Checks the resampling of 8-bit and 1-bit images through an affine map that sends destination
 * points to source points. Some tests look at a known picture: a skewed sheet made upright, a ramp
 * turned forth and back, a page of one pixel. Others work out the expected value on their own, in
 * floating point or in fixed-point steps, and compare it with what Warp wrote. The last one takes
 * Warp's own output as the reference for WarpOnThreads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "imaging/Warp.h"
#include "render/Sheets.h"

using namespace qx::imaging;

namespace {
// Copies no pixels: the result points into the page's buffer, so the page has to outlive it and
// Warp writes straight into the page.
ImageRef Ref(qx::test::Page& p, int bps = 8) {
    ImageRef r;
    r.data = p.pixels.data();
    r.width = p.width;
    r.height = p.height;
    r.sync = p.stride;
    r.bps = bps;
    r.spp = bps == 1 ? 1 : p.channels;
    return r;
}
}  // namespace

TEST(Warp, StandsASkewedSheetUprightAndInterpolatesItsEdges) {
    // A sheet turned by 4 degrees, straightened by its known corners, matches the same sheet
    // rendered straight.
    const int dpi = 100;
    qx::test::SheetSpec skewed{60, 40, 4, 200, 150, 20, 220, 0};
    auto source = qx::test::RenderSheet(400, 300, dpi, skewed);
    const auto corners = qx::test::SheetCorners(skewed, dpi);
    // Truncated to whole pixels, 236 by 157 (60 mm is 236.2 pixels at 100 dpi), so the filled
    // rectangle does not reach past the sheet's far edges.
    const int w = static_cast<int>(60 * dpi / 25.4), h = static_cast<int>(40 * dpi / 25.4);
    qx::test::Page out(w, h, 1, 0);
    ASSERT_TRUE(Warp(Ref(source), Ref(out), 0, 0, w, h,
                     Upright(corners.x[0], corners.y[0], 4 * std::numbers::pi / 180),
                     Outside::RepeatEdge));
    int inside = 0, partial = 0;
    // Two pixels along each border are left out, as the sheet's soft edge may mix into them; the
    // remaining 232 * 153 = 35496 must all be within 2 levels of 220.
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) inside += std::abs(out.At(x, y) - 220) <= 2;
    }
    EXPECT_EQ(inside, (w - 4) * (h - 4));
    for (int x = 0; x < source.width; ++x) {
        for (int y = 0; y < source.height; ++y)
            partial += source.At(x, y) > 40 && source.At(x, y) < 200;
    }
    EXPECT_GT(partial, 100);  // the fixture itself has soft edges
}

TEST(Warp, TurnsAboutTheCentreAndBack) {
    // The ramp is linear, so blending neighbours gives the formula's own level, up to rounding.
    // The formula runs from 40 to 200, well apart from the white fill of 255.
    auto ramp = qx::test::RenderPaper(
        61, 41, [](int x, int y) { return 40.0 + 2 * x + y; }, 0, 1);
    qx::test::Page turned(61, 41, 1, 0), back(61, 41, 1, 0);
    ASSERT_TRUE(Warp(Ref(ramp), Ref(turned), 0, 0, 61, 41,
                     RotationAbout(0.1, 30.5, 20.5, 30.5, 20.5), Outside::White));
    ASSERT_TRUE(Warp(Ref(turned), Ref(back), 0, 0, 61, 41,
                     RotationAbout(-0.1, 30.5, 20.5, 30.5, 20.5), Outside::White));
    // The comparison keeps to the middle, since near the border the first turn has brought in
    // white that the second cannot undo. The tolerance of 2 covers two rounds of interpolation and
    // rounding.
    for (int y = 12; y < 29; ++y) {
        for (int x = 20; x < 41; ++x) EXPECT_NEAR(back.At(x, y), ramp.At(x, y), 2) << x << "," << y;
    }
    // This pixel's centre lies 30 left of and 20 above the pivot. A turn by 0.1 shifts it by about
    // 3 pixels vertically and 2 horizontally, off the ramp whichever way the turn goes.
    EXPECT_EQ(turned.At(0, 0), 255);  // the corner left uncovered by the turn is white
}

TEST(Warp, OneBitTakesTheNearestPixelAndOneByOneWorks) {
    qx::test::Page bits(1, 1, 1, 0x80), out(1, 1, 1, 0);
    ASSERT_TRUE(Warp(Ref(bits, 1), Ref(out, 1), 0, 0, 1, 1, RotationAbout(0.3, 0.5, 0.5, 0.5, 0.5),
                     Outside::White));
    EXPECT_EQ(out.At(0, 0) & 0x80, 0x80);
    qx::test::Page grey(1, 1, 1, 77), g2(1, 1, 1, 0);
    ASSERT_TRUE(Warp(Ref(grey), Ref(g2), 0, 0, 1, 1, Upright(0, 0, 0), Outside::RepeatEdge));
    EXPECT_EQ(g2.At(0, 0), 77);
}

TEST(Warp, MatchesPlainBilinearSamplingEverywhere) {
    // Against bilinear sampling computed here in floating point, the edge repeated.
    qx::test::Page src(37, 23, 1, 0);
    qx::test::Noise n(8);
    for (auto& v : src.pixels) v = static_cast<std::uint8_t>(n.Uniform() * 256);
    for (double angle : {0.0, 0.7, -2.1, 3.0}) {
        qx::test::Page out(41, 29, 1, 0);
        // Centre to centre: 18.5, 11.5 is the middle of the 37x23 source, 20.5, 14.5 that of the
        // 41x29 destination. The destination is larger, so even at angle 0 its border points need
        // the repeated edge.
        const auto map = RotationAbout(angle, 18.5, 11.5, 20.5, 14.5);
        ASSERT_TRUE(Warp(Ref(src), Ref(out), 0, 0, 41, 29, map, Outside::RepeatEdge));
        for (int v = 0; v < 29; ++v) {
            for (int u = 0; u < 41; ++u) {
                // The map works on points with pixel centres at .5, hence + 0.5 going in and - 0.5
                // to come back to an index. At angle 0 the first column gives 18.5 - 20.5 + 0.5 -
                // 0.5 = -2.
                const double sx = map.originX + (u + 0.5) * map.uX + (v + 0.5) * map.vX - 0.5;
                const double sy = map.originY + (u + 0.5) * map.uY + (v + 0.5) * map.vY - 0.5;
                // Floored rather than just cast, which would round towards zero: -0.25 must become
                // column -1 with weight 0.75, not column 0 with weight -0.25.
                const int x0 = static_cast<int>(std::floor(sx)),
                          y0 = static_cast<int>(std::floor(sy));
                const double fx = sx - x0, fy = sy - y0;
                auto at = [&](int x, int y) {
                    return src.At(std::clamp(x, 0, 36), std::clamp(y, 0, 22));
                };
                const double expected = (at(x0, y0) * (1 - fx) + at(x0 + 1, y0) * fx) * (1 - fy) +
                                        (at(x0, y0 + 1) * (1 - fx) + at(x0 + 1, y0 + 1) * fx) * fy;
                EXPECT_NEAR(out.At(u, v), expected, 1.5) << angle << " at " << u << "," << v;
            }
        }
    }
}

namespace {

/// The interpolation as the header states it, pixel by pixel: positions in 1/65536 pixel walked
/// from each line's start, weights in 1/256, neighbours clamped to the source or white beyond it.
std::uint8_t PlainSample(const std::vector<std::uint8_t>& src, int w, int h, int channels,
                         const AffineMap& m, int u, int v, int c, Outside outside) {
    const auto fixed = [](double d) { return std::llround(d * 65536.0); };
    // The line's start and the step are rounded separately and the step is then multiplied, so its
    // rounding error grows along the line: half a unit a step is 156 units by column 312. Rounding
    // each position afresh could give other weights and break the exact comparison.
    const std::int64_t x = fixed(m.originX + 0.5 * m.uX + (v + 0.5) * m.vX - 0.5) + u * fixed(m.uX);
    const std::int64_t y = fixed(m.originY + 0.5 * m.uY + (v + 0.5) * m.vY - 0.5) + u * fixed(m.uY);
    // A point is beyond when the pixel nearest to it is. For w = 5 the position -0.5 still counts
    // as inside and 4.5 no longer does. Widening w before the shift avoids overflow.
    const bool beyond = x + 32768 < 0 || y + 32768 < 0 || x + 32768 >= std::int64_t{w} << 16 ||
                        y + 32768 >= std::int64_t{h} << 16;
    // White replaces the whole pixel before any blending. A point that passes this test but lies
    // past the outer pixel centres blends with the clamped edge, not with white.
    if (outside == Outside::White && beyond) return 255;
    // The shift rounds down for negative positions too: -0.25 is -16384, which gives index -1 and,
    // on the next line, weight 192 of 256, the same split as a floor.
    const std::int64_t ix = x >> 16, iy = y >> 16;
    const int fx = static_cast<int>((x >> 8) & 255), fy = static_cast<int>((y >> 8) & 255);
    auto at = [&](std::int64_t px, std::int64_t py) {
        px = std::clamp<std::int64_t>(px, 0, w - 1);
        py = std::clamp<std::int64_t>(py, 0, h - 1);
        return static_cast<int>(src[(py * w + px) * channels + c]);
    };
    // The weights add up to 256 in each direction, so the final sum is scaled by 65536 and at most
    // 255 * 65536, which fits an int. Adding 32768 before the shift rounds to nearest: 10 and 20
    // at fx 128, fy 0 give 15.
    const int top = at(ix, iy) * (256 - fx) + at(ix + 1, iy) * fx;
    const int bottom = at(ix, iy + 1) * (256 - fx) + at(ix + 1, iy + 1) * fx;
    return static_cast<std::uint8_t>((top * (256 - fy) + bottom * fy + 32768) >> 16);
}

}  // namespace

TEST(Warp, MatchesThePlainRuleBitForBitAtOddSizesAndAngles) {
    // Grey and colour, sources and lines of every small width (the fast inner run takes pixels
    // in groups), turns of small and large angles and a stretch; the destination is written
    // only inside its rectangle.
    // Small turns, as of a sheet fed askew, take their neighbours from whole lines where the
    // walk allows it; some are spread a little less or more than one pixel a step.
    const double angles[] = {0.0,  0.004, -0.0646, 0.0523,  -0.12, 0.17,
                             -0.2, 0.6,   -2.1,    3.14159, 1.5708};
    const struct {
        int sw, sh, dw, dh;
    } sizes[] = {{1, 1, 3, 2},     {2, 3, 5, 4},    {7, 5, 9, 7},      {13, 11, 17, 9},
                 {37, 23, 41, 29}, {64, 9, 70, 12}, {301, 37, 313, 41}};
    constexpr std::uint8_t kUntouched = 0xA5;
    for (int channels : {1, 3}) {
        for (const auto& size : sizes) {
            std::vector<std::uint8_t> src(static_cast<std::size_t>(size.sw) * size.sh * channels);
            qx::test::Noise n(size.sw * 31 + channels);
            for (auto& v : src) v = static_cast<std::uint8_t>(n.Uniform() * 256);
            ImageRef in{src.data(), size.sw, size.sh, size.sw * channels, 8, channels};
            for (double angle : angles) {
                for (Outside outside : {Outside::White, Outside::RepeatEdge}) {
                    SCOPED_TRACE(::testing::Message() << channels << " samples, " << size.sw << "x"
                                                      << size.sh << ", angle " << angle);
                    // A frame of two pixels around the rectangle that is filled.
                    const int fw = size.dw + 4, fh = size.dh + 4;
                    std::vector<std::uint8_t> dst(static_cast<std::size_t>(fw) * fh * channels,
                                                  kUntouched);
                    ImageRef out{dst.data(), fw, fh, fw * channels, 8, channels};
                    AffineMap map = RotationAbout(angle, size.sw / 2.0, size.sh / 2.0,
                                                  size.dw / 2.0, size.dh / 2.0);
                    // The == on doubles works because the angle is copied from the same literal in
                    // the table. Scaling uX and vY alone makes the map more than a pure turn.
                    if (angle == 0.6) map.uX *= 0.93, map.vY *= 1.07;  // a sheet spread a little
                    if (angle == 0.0523) map.uX *= 0.9992, map.uY *= 0.9992;
                    if (angle == -0.12) map.uX *= 1.0007, map.uY *= 1.0007;
                    ASSERT_TRUE(Warp(in, out, 2, 2, size.dw, size.dh, map, outside));
                    for (int v = 0; v < fh; ++v) {
                        for (int u = 0; u < fw; ++u) {
                            const bool inside =
                                u >= 2 && v >= 2 && u < 2 + size.dw && v < 2 + size.dh;
                            for (int c = 0; c < channels; ++c) {
                                // The map counts from the corner of the filled rectangle, not of
                                // the image, hence u - 2 and v - 2.
                                const int expected =
                                    inside ? PlainSample(src, size.sw, size.sh, channels, map,
                                                         u - 2, v - 2, c, outside)
                                           : kUntouched;
                                ASSERT_EQ(dst[(v * fw + u) * channels + c], expected)
                                    << "at " << u << "," << v << " sample " << c;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(Warp, OneBitMatchesTheNearestRuleAtOddSizesOffsetsAndAngles) {
    // Each destination bit takes the source bit nearest to its point, clamped to the source or
    // white beyond it; the destination starts at odd bit offsets, and the bits around its
    // rectangle keep what they held.
    const double angles[] = {0.0, 0.004, -0.0646, 0.6, -2.1, 3.14159};
    const struct {
        int sw, sh, dw, dh, dx;
    } sizes[] = {{1, 1, 3, 2, 0}, {9, 5, 11, 7, 3}, {37, 23, 41, 29, 5}, {70, 9, 77, 12, 8}};
    for (const auto& size : sizes) {
        // Rounded up to whole bytes: 37 pixels take 5 bytes and leave 3 padding bits. The noise
        // fills those too, so a read past the width can show.
        const int srcSync = (size.sw + 7) / 8;
        std::vector<std::uint8_t> src(static_cast<std::size_t>(srcSync) * size.sh);
        qx::test::Noise n(size.sw * 7 + size.dh);
        for (auto& v : src) v = static_cast<std::uint8_t>(n.Uniform() * 256);
        const ImageRef in{src.data(), size.sw, size.sh, srcSync, 1, 1};
        auto bit = [](const std::vector<std::uint8_t>& bytes, int sync, int x, int y) {
            return (bytes[static_cast<std::size_t>(y) * sync + x / 8] >> (7 - x % 8)) & 1;
        };
        for (double angle : angles) {
            for (Outside outside : {Outside::White, Outside::RepeatEdge}) {
                for (bool whiteBit : {false, true}) {
                    SCOPED_TRACE(::testing::Message() << size.sw << "x" << size.sh << ", angle "
                                                      << angle << ", white bit " << whiteBit);
                    // Nine spare columns on the right are more than a byte, so a write running
                    // past the rectangle's last byte lands in checked bits; one spare line lies
                    // above and below.
                    const int fw = size.dx + size.dw + 9, fh = size.dh + 2;
                    const int sync = (fw + 7) / 8;
                    std::vector<std::uint8_t> dst(static_cast<std::size_t>(sync) * fh, 0x5A);
                    const std::vector<std::uint8_t> before = dst;
                    const ImageRef out{dst.data(), fw, fh, sync, 1, 1};
                    AffineMap map = RotationAbout(angle, size.sw / 2.0, size.sh / 2.0,
                                                  size.dw / 2.0, size.dh / 2.0);
                    if (angle == 0.6) map.uX *= 0.93, map.vY *= 1.07;
                    ASSERT_TRUE(
                        Warp(in, out, size.dx, 1, size.dw, size.dh, map, outside, whiteBit));
                    const auto fixed = [](double d) { return std::llround(d * 65536.0); };
                    for (int v = 0; v < fh; ++v) {
                        for (int u = 0; u < fw; ++u) {
                            const int du = u - size.dx, dv = v - 1;
                            int expected = bit(before, sync, u, v);
                            if (du >= 0 && dv >= 0 && du < size.dw && dv < size.dh) {
                                const std::int64_t x =
                                    fixed(map.originX + 0.5 * map.uX + (dv + 0.5) * map.vX - 0.5) +
                                    du * fixed(map.uX);
                                const std::int64_t y =
                                    fixed(map.originY + 0.5 * map.uY + (dv + 0.5) * map.vY - 0.5) +
                                    du * fixed(map.uY);
                                // Half a pixel is added before the shift, giving the nearest index
                                // with ties going up: 1.5 is 98304, plus 32768 is 131072, index 2.
                                std::int64_t ix = (x + 32768) >> 16, iy = (y + 32768) >> 16;
                                // Has to be worked out before the clamps below, after which no
                                // index is outside any more.
                                const bool beyond =
                                    ix < 0 || iy < 0 || ix >= size.sw || iy >= size.sh;
                                ix = std::clamp<std::int64_t>(ix, 0, size.sw - 1);
                                iy = std::clamp<std::int64_t>(iy, 0, size.sh - 1);
                                expected = beyond && outside == Outside::White
                                               ? whiteBit
                                               : bit(src, srcSync, static_cast<int>(ix),
                                                     static_cast<int>(iy));
                            }
                            ASSERT_EQ(bit(dst, sync, u, v), expected) << "at " << u << "," << v;
                        }
                    }
                }
            }
        }
    }
}

TEST(Warp, SharedAmongThreadsGivesTheSameBytes) {
    // Lines split among threads, a 1-bit rectangle at an odd bit offset among them; the frame
    // around the rectangle stays as it was.
    for (int bps : {1, 8, 24}) {
        // The line count, 243, is odd, so two threads cannot share it equally. For 1 bit the left
        // edge at 5 falls inside a byte, which then holds frame bits beside the rectangle's.
        const int sw = 301, sh = 257, dw = 290, dh = 243, dx = bps == 1 ? 5 : 3;
        const int channels = bps == 24 ? 3 : 1;
        const int srcSync = bps == 1 ? (sw + 7) / 8 : sw * channels;
        const int fw = dw + 2 * dx, sync = bps == 1 ? (fw + 7) / 8 : fw * channels;
        std::vector<std::uint8_t> src(static_cast<std::size_t>(srcSync) * sh);
        qx::test::Noise n(bps);
        for (auto& v : src) v = static_cast<std::uint8_t>(n.Uniform() * 256);
        const ImageRef in{src.data(), sw, sh, srcSync, bps == 1 ? 1 : 8, channels};
        const AffineMap map = Upright(7.25, 3.5, 0.061);
        std::vector<std::uint8_t> alone(static_cast<std::size_t>(sync) * (dh + 4), 0x3C);
        std::vector<std::uint8_t> shared = alone;
        const ImageRef one{alone.data(), fw, dh + 4, sync, in.bps, channels};
        ImageRef many = one;
        many.data = shared.data();
        ASSERT_TRUE(Warp(in, one, dx, 2, dw, dh, map, Outside::RepeatEdge));
        for (int threads : {2, 3}) {
            // Without the refill, lines left by the run on two threads could hide ones that three
            // threads miss.
            std::fill(shared.begin(), shared.end(), 0x3C);
            ASSERT_TRUE(
                WarpOnThreads(in, many, dx, 2, dw, dh, map, Outside::RepeatEdge, false, threads));
            EXPECT_EQ(shared, alone) << bps << " bits, " << threads << " threads";
        }
    }
}
