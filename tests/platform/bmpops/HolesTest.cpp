#include <gtest/gtest.h>

#include <cmath>

#include "bmpops/BmpOps.h"
#include "render/Sheets.h"

using namespace qx::test;

namespace {

constexpr int kDpi = 150;
constexpr double kMm = kDpi / 25.4;

/// An A5 page at 150 dpi: paper 225 with print, three punch holes of 6 mm at 10 mm from the left
/// edge (the dark background showing through), and print near the edge: a ring letter "o", a
/// thick rule and a small bullet.
Page Punched() {
    Page page = RenderPaper(
        static_cast<int>(148 * kMm), static_cast<int>(210 * kMm), [](int, int) { return 225.0; }, 3,
        2);
    page.dpi = kDpi;
    auto disc = [&](double cx, double cy, double r, double inner, std::uint8_t level) {
        for (int y = static_cast<int>(cy - r - 2); y <= cy + r + 2; ++y) {
            for (int x = static_cast<int>(cx - r - 2); x <= cx + r + 2; ++x) {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= r && d >= inner) page.At(x, y) = level;
            }
        }
    };
    for (double y : {50.0, 105.0, 160.0}) disc(10 * kMm, y * kMm, 3 * kMm, 0, 22);
    disc(20 * kMm, 80 * kMm, 2.5 * kMm, 1.6 * kMm, 15);  // an "o" in print, 5 mm
    disc(12 * kMm, 190 * kMm, 1 * kMm, 0, 10);           // a bullet, 2 mm
    for (int y = static_cast<int>(30 * kMm); y < 32 * kMm; ++y) {
        for (int x = static_cast<int>(5 * kMm); x < 60 * kMm; ++x) page.At(x, y) = 10;  // a rule
    }
    return page;
}

BmpImage Describe(Page& p, int bpp) {
    return {p.pixels.data(), p.width, p.height, p.stride, p.stride * p.height, kDpi, bpp, 0};
}

}  // namespace

TEST(Holes, FillsPunchHolesNearTheEdgeAndLeavesPrintAlone) {
    Page page = Punched();
    const Page before = page;
    BmpImage image = Describe(page, 8);
    const HoleOptions1 options{sizeof(HoleOptions1), 128, 0};
    EXPECT_EQ(ImgDeleteHole1(&image, nullptr, &options), 3);
    for (double y : {50.0, 105.0, 160.0}) EXPECT_GT(page.At(10 * kMm, y * kMm), 200) << y;
    EXPECT_EQ(page.At(20 * kMm + 2 * kMm, 80 * kMm),
              before.At(20 * kMm + 2 * kMm, 80 * kMm));  // the "o"
    EXPECT_EQ(page.At(12 * kMm, 190 * kMm), 10);         // the bullet
    EXPECT_EQ(page.At(30 * kMm, 31 * kMm), 10);          // the rule
}

TEST(Holes, FindsThemInAReferenceAndFillsTheFullImage) {
    Page page = Punched();
    // The reference: the same page at a third of the resolution, 1 bit, 1 black.
    const int rw = page.width / 3, rh = page.height / 3;
    Page ref((rw + 31) / 32 * 4, rh, 1, 0);
    ref.width = rw;
    for (int y = 0; y < rh; ++y) {
        for (int x = 0; x < rw; ++x) {
            if (page.At(3 * x + 1, 3 * y + 1) < 128) ref.Row(y)[x / 8] |= 0x80 >> (x % 8);
        }
    }
    BmpImage image = Describe(page, 8);
    BmpImage reference{ref.pixels.data(), rw, rh, ref.stride, ref.stride * rh, kDpi / 3, 1, 0};
    HoleOptions2 options{};
    options.size = sizeof(options);
    EXPECT_EQ(ImgDeleteHole2(&image, nullptr, &reference, &options), 3);
    EXPECT_GT(page.At(10 * kMm, 105 * kMm), 200);
    BmpImage grey = Describe(page, 8);
    EXPECT_EQ(ImgDeleteHole2(&image, nullptr, &grey, &options), -1);  // the reference must be 1 bit
    EXPECT_EQ(ImgDeleteHole2(&image, &grey, &reference, &options), -1);
    BmpImage broken = image;
    broken.bitsPerPixel = 16;
    const HoleOptions1 one{sizeof(HoleOptions1), 128, 0};
    EXPECT_EQ(ImgDeleteHole1(&broken, nullptr, &one), -1);
    EXPECT_EQ(ImgDeleteHole1(nullptr, nullptr, &one), -1);
}
