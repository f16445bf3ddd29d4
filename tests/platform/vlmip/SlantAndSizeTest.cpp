#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <cstring>
#include <vector>

#include "Images.h"

using namespace qx::test;

namespace {

constexpr int kDpi = 300;
constexpr int kScanWidth = 2552;  // the sensor's width at 300 dpi

struct Found {
    bool sheet = false;
    double angleDeg = 0, widthMm = 0, heightMm = 0;
    SlantSizeParam record{};
};

/// Feeds the page to the detector as the virtual scanner does: a description first, then pieces
/// of 128 lines, then the result. With `wide`, as unshaded 12-bit samples in 16-bit words, colour
/// in line order.
Found Detect(const Page& grey, bool wide, int yDpi = kDpi) {
    Page page = grey;
    if (wide) {
        page = Page(grey.width, grey.height * 3, 1, 0);  // stand-in buffer, filled below
        page.stride = grey.width * 2;
        page.pixels.assign(static_cast<std::size_t>(page.stride) * grey.height * 3, 0);
        for (int y = 0; y < grey.height; ++y) {
            for (int plane = 0; plane < 3; ++plane) {
                auto* row = reinterpret_cast<std::uint16_t*>(page.pixels.data() +
                                                             (y * 3 + plane) * page.stride);
                for (int x = 0; x < grey.width; ++x) {
                    const int v =
                        grey.At(x, y) * 14 + plane * 40;  // a dimmer sensor, planes differ
                    std::memcpy(row + x, &v, 2);
                }
            }
        }
    }
    SlantSizeParam p{};
    p.size = sizeof(p);
    IMGINFO description{};
    description.lSize = sizeof(IMGINFO);
    description.lWidth = grey.width;
    description.lHeight = grey.height;
    description.lBps = wide ? 16 : 8;
    description.lSpp = wide ? 3 : 1;
    description.lRGBOrder = wide ? vlmip::kLineOrder : vlmip::kPixelOrder;
    description.lSync = wide ? grey.width * 2 : grey.stride;
    description.lXResolution = kDpi;
    description.lYResolution = yDpi;
    p.mode = vlmip::kModeInit;
    EXPECT_EQ(DetectSlantAndSize(&description, &p), 0);
    const int lineBytes = wide ? grey.width * 2 * 3 : grey.stride;
    for (int y = 0; y < grey.height; y += 128) {
        IMGINFO piece = description;
        piece.lpBuffer = page.pixels.data() + static_cast<std::size_t>(y) * lineBytes;
        piece.lHeight = std::min(128, grey.height - y);
        piece.lBufferSize = 0;
        p.mode = y == 0 ? vlmip::kModeFirst
                        : (y + 128 >= grey.height ? vlmip::kModeLast : vlmip::kModeNext);
        EXPECT_EQ(DetectSlantAndSize(&piece, &p), 0);
    }
    p.mode = vlmip::kModeWhole;
    EXPECT_EQ(DetectSlantAndSize(nullptr, &p), 0);
    Found f;
    f.record = p;
    f.sheet = p.rightTopX != 0 || p.rightBottomY != 0;
    // The slant comes in pixels and lines, as the virtual scanner scales it.
    f.angleDeg = std::atan2(static_cast<double>(p.slantVectorY) / yDpi,
                            static_cast<double>(p.slantVectorX) / kDpi) *
                 180 / std::numbers::pi;
    const auto mm = [&](double dx, double dy) {
        return std::hypot(dx * 25.4 / kDpi, dy * 25.4 / yDpi);
    };
    f.widthMm = mm(p.rightTopX - p.leftTopX, p.rightTopY - p.leftTopY);
    f.heightMm = mm(p.leftBottomX - p.leftTopX, p.leftBottomY - p.leftTopY);
    p.mode = vlmip::kModeRelease;
    EXPECT_EQ(DetectSlantAndSize(nullptr, &p), 0);
    return f;
}

/// A page of the scanner's width with the sheet in it, 8 mm of background above and below.
Page Scan(SheetSpec layout) {
    layout.centreX = kScanWidth / 2.0 + 17.3;
    const double a = std::abs(layout.angleDeg) * std::numbers::pi / 180;
    const double h = (layout.widthMm * std::sin(a) + layout.heightMm * std::cos(a)) * kDpi / 25.4;
    const int height = static_cast<int>(h + 2 * 8 * kDpi / 25.4);
    layout.centreY = height / 2.0 - 3.1;
    return RenderSheet(kScanWidth, height, kDpi, layout);
}

bool Fits(const SheetSpec& s) {
    const double a = std::abs(s.angleDeg) * std::numbers::pi / 180;
    return (s.widthMm * std::cos(a) + s.heightMm * std::sin(a)) * kDpi / 25.4 <
           kScanWidth - 2 * 3 * kDpi / 25.4;
}

}  // namespace

TEST(SlantAndSize, FindsSheetsFromACardToA4SkewedBothWays) {
    const struct { double w, h; } sizes[] = {{90, 55}, {148, 210}, {210, 297}, {215.9, 279.4}};
    const double angles[] = {-10, -6.5, -2.2, -0.3, 0, 0.8, 3.7, 7.1, 10};
    double sum = 0, worst = 0, worstSize = 0;
    int n = 0, i = 0;
    for (const auto& size : sizes) {
        for (double angle : angles) {
            SheetSpec layout{size.w, size.h, angle};
            layout.noise = 5;
            layout.gainRipple = 0.08;
            layout.seed = ++i;
            if (!Fits(layout) || (size.w > 100 && i % 2))
                continue;  // every angle for the card, half for the rest
            const Found f = Detect(Scan(layout), i % 3 == 0);
            ASSERT_TRUE(f.sheet) << size.w << " at " << angle;
            const double error = std::abs(f.angleDeg - angle);
            sum += error;
            worst = std::max(worst, error);
            worstSize =
                std::max({worstSize, std::abs(f.widthMm - size.w), std::abs(f.heightMm - size.h)});
            ++n;
            EXPECT_LE(error, 0.15) << size.w << " at " << angle;
        }
    }
    std::printf("sheets %d: mean angle error %.4f, worst %.4f degrees; worst size error %.3f mm\n",
                n, sum / n, worst, worstSize);
    EXPECT_LE(sum / n, 0.05);
    EXPECT_LE(worstSize, 0.5);
}

TEST(SlantAndSize, DustOnTheBackgroundAndAFoldedCornerDoNotMoveIt) {
    SheetSpec layout{210, 297, 3.3};
    layout.dustSpecks = 40;
    layout.foldMm = 18;
    layout.noise = 5;
    const Found f = Detect(Scan(layout), false);
    ASSERT_TRUE(f.sheet);
    EXPECT_NEAR(f.angleDeg, 3.3, 0.15);
    EXPECT_NEAR(f.widthMm, 210, 0.5);
    EXPECT_NEAR(f.heightMm, 297, 0.5);
}

TEST(SlantAndSize, AnswersNothingForAnEmptyBackground) {
    Page empty = RenderPaper(
        kScanWidth, 600, [](int, int) { return 25.0; }, 5, 9);
    empty.dpi = kDpi;
    const Found f = Detect(empty, false);
    EXPECT_FALSE(f.sheet);
    EXPECT_EQ(f.record.slantVectorX, 65536);
    EXPECT_EQ(f.record.slantVectorY, 0);
    EXPECT_EQ(f.record.right, 0);
}

TEST(SlantAndSize, ASheetDarkToItsEdgeIsFoundAtItsEdges) {
    // A sheet as dark as a coloured band along its edge (31 % against the 10 % background).
    SheetSpec layout{210, 297, 2.5};
    layout.paper = 80;
    const Found f = Detect(Scan(layout), false);
    ASSERT_TRUE(f.sheet);
    EXPECT_NEAR(f.angleDeg, 2.5, 0.15);
    EXPECT_NEAR(f.widthMm, 210, 0.5);
    EXPECT_NEAR(f.heightMm, 297, 0.5);
}

TEST(SlantAndSize, LinesReadAtALowerResolutionThanThePixelsGiveTheSheetsOwnAngle) {
    // The scanner reads 200 lines per inch across 300 pixels per inch: the corners come in pixels
    // and lines, the angle is the sheet's. Before, the fit took lines for pixels (6 degrees here).
    for (const double angle : {4.0, -4.0}) {
        SheetSpec layout{80, 160, angle};
        layout.noise = 5;
        const Page square = Scan(layout);
        const int lines = square.height * 2 / 3;
        Page page = square;
        page.height = lines;
        page.pixels.resize(static_cast<std::size_t>(page.stride) * lines);
        for (int y = 0; y < lines; ++y)
            std::memcpy(page.pixels.data() + static_cast<std::size_t>(y) * page.stride,
                        square.pixels.data() + static_cast<std::size_t>(y * 3 / 2) * square.stride,
                        static_cast<std::size_t>(page.stride));
        const Found f = Detect(page, false, 200);
        ASSERT_TRUE(f.sheet) << angle;
        EXPECT_NEAR(f.angleDeg, angle, 0.15);
        EXPECT_NEAR(f.widthMm, 80, 0.6);
        EXPECT_NEAR(f.heightMm, 160, 0.6);
    }
}

namespace {

/// The whole record the detector answers for `bytes` laid out as `description` says, fed in
/// pieces of `pieceLines` lines.
SlantSizeParam Record(std::vector<std::uint8_t>& bytes, IMGINFO description, int pieceLines) {
    SlantSizeParam p{};
    p.size = sizeof(p);
    p.mode = vlmip::kModeInit;
    EXPECT_EQ(DetectSlantAndSize(&description, &p), 0);
    const int height = static_cast<int>(description.lHeight);
    const std::size_t lineBytes =
        static_cast<std::size_t>(description.lSync) *
        (description.lRGBOrder == vlmip::kLineOrder ? description.lSpp : 1);
    for (int y = 0; y < height; y += pieceLines) {
        IMGINFO piece = description;
        piece.lpBuffer = bytes.data() + y * lineBytes;
        piece.lHeight = std::min(pieceLines, height - y);
        piece.lBufferSize = 0;
        p.mode = y == 0 ? vlmip::kModeFirst
                        : (y + pieceLines >= height ? vlmip::kModeLast : vlmip::kModeNext);
        EXPECT_EQ(DetectSlantAndSize(&piece, &p), 0);
    }
    p.mode = vlmip::kModeWhole;
    EXPECT_EQ(DetectSlantAndSize(nullptr, &p), 0);
    const SlantSizeParam answer = p;
    p.mode = vlmip::kModeRelease;
    EXPECT_EQ(DetectSlantAndSize(nullptr, &p), 0);
    return answer;
}

}  // namespace

// The 8-bit samples of grey, of colour planes and of colour pixels give the record that the same
// page's levels give in 16-bit words (each pixel's brightest sample v as v x 16 + v / 16), with
// dark ink at the sheet's edges, cut into pieces of odd sizes.
TEST(SlantAndSize, EightBitSamplesGiveWhatTheirLevelsGive) {
    SheetSpec layout{148, 210, -4.4};
    layout.noise = 6;
    layout.dustSpecks = 30;
    Page grey = Scan(layout);
    std::uint32_t seed = 5;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (int blot = 0; blot < 60; ++blot) {
        const int bx = static_cast<int>(next() % grey.width),
                  by = static_cast<int>(next() % grey.height);
        for (int y = by; y < std::min(grey.height, by + 7); ++y)
            for (int x = bx; x < std::min(grey.width, bx + 25); ++x)
                grey.pixels[static_cast<std::size_t>(y) * grey.stride + x] =
                    static_cast<std::uint8_t>(next() % 50);
    }
    const int w = grey.width, h = grey.height;
    // Three samples of each pixel: one as bright as the grey page, by turns, the others dark.
    auto samples = [&](int x, int y, int c) {
        const int v = grey.At(x, y);
        return static_cast<std::uint8_t>((x / 64 + y / 64) % 3 == c ? v : v / 4);
    };
    std::vector<std::uint8_t> words(static_cast<std::size_t>(w) * 2 * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = std::max({samples(x, y, 0), samples(x, y, 1), samples(x, y, 2)});
            const std::uint16_t level = static_cast<std::uint16_t>(v * 16 + v / 16);
            std::memcpy(&words[(static_cast<std::size_t>(y) * w + x) * 2], &level, 2);
        }
    IMGINFO d{};
    d.lSize = sizeof(IMGINFO);
    d.lWidth = w;
    d.lHeight = h;
    d.lXResolution = d.lYResolution = kDpi;
    IMGINFO wide = d;
    wide.lBps = 16;
    wide.lSpp = 1;
    wide.lSync = 2 * w;
    const SlantSizeParam expected = Record(words, wide, 128);
    ASSERT_NE(expected.rightTopX, 0);

    std::vector<std::uint8_t> planes(static_cast<std::size_t>(w + 3) * 3 * h);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * 3 * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c) {
                planes[(static_cast<std::size_t>(y) * 3 + c) * (w + 3) + x] = samples(x, y, c);
                pixels[(static_cast<std::size_t>(y) * w + x) * 3 + c] = samples(x, y, c);
            }
    std::vector<std::uint8_t> brightest(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            brightest[static_cast<std::size_t>(y) * w + x] =
                std::max({samples(x, y, 0), samples(x, y, 1), samples(x, y, 2)});
    IMGINFO greyForm = d, planeForm = d, pixelForm = d;
    greyForm.lBps = planeForm.lBps = pixelForm.lBps = 8;
    greyForm.lSpp = 1;
    greyForm.lSync = w;
    planeForm.lSpp = 3;
    planeForm.lRGBOrder = vlmip::kLineOrder;
    planeForm.lSync = w + 3;  // each plane line padded
    pixelForm.lSpp = 3;
    pixelForm.lRGBOrder = vlmip::kPixelOrder;
    pixelForm.lSync = 3 * w;
    const struct {
        const char* name;
        std::vector<std::uint8_t>* bytes;
        IMGINFO form;
        int pieceLines;
    } cases[] = {{"grey", &brightest, greyForm, 97},
                 {"colour planes", &planes, planeForm, 128},
                 {"colour pixels", &pixels, pixelForm, 61}};
    for (const auto& c : cases) {
        const SlantSizeParam got = Record(*c.bytes, c.form, c.pieceLines);
        // The corners, the bounding box and the slant vector.
        const std::size_t answerBytes = 14 * sizeof(std::int32_t);
        EXPECT_EQ(std::memcmp(&got.leftTopX, &expected.leftTopX, answerBytes), 0) << c.name;
    }
}
