// Quarter and half turns of the page through the scanner's driver module and the simulated scanner:
// the data orientation turns each side pixel for pixel, the back the other way round; a spread
// joins both sides of a sheet into one image and turns it as a whole.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Setup.h"
#include "host/IsisHost.h"
#include "sim/Control.h"
#include "testsupport/TestFiles.h"

namespace {

constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                        kDataOrientation = 276, kSamplesPerPixel = 277, kXResolution = 282,
                        kYResolution = 283, kScanType = 1300, kSpreadSize = 1831;
constexpr std::int32_t kDuplex = 4, kSimplex = 3, kNoPage = -4401;
constexpr int kDpi = 100;
constexpr int kFilledLines = 4;

/// A face that no turn or mirror maps onto itself: an L and a block in one corner, a coloured
/// square in another, bars whose length changes line by line. 7 x 10 inches at 100 dpi: the
/// sheet's edges lie inside the window, where every scan reads them alike.
bool WriteFace(const std::string& path, int variant) {
    constexpr int width = 700, length = 1000;
    return testsupport::WriteBitmap(path, width, length, [variant](int x, int y) {
        int b = 255, g = 255, r = 255;
        const bool ell =
            (x >= 60 + variant * 200 && x < 80 + variant * 200 && y >= 60 && y < 400) ||
            (x >= 60 + variant * 200 && x < 260 + variant * 200 && y >= 380 && y < 400);
        const bool bar = y >= 500 && y < 900 && (y / 16) % 2 == 0 && x >= 300 &&
                         x < 300 + (y * 37 + variant * 91) % 400;
        if (ell || bar) b = g = r = 20;
        if (x >= 560 && x < 660 && y >= 880 && y < 960) r = 200, g = 40, b = 40;
        return testsupport::Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                static_cast<std::uint8_t>(b)};
    });
}

/// A page's pixels as whole values, whatever the depth.
struct Pixels {
    explicit Pixels(const host::Page& page)
        : bytes(page.bytes),
          width(page.Long(kImageWidth)),
          length(page.Long(kImageLength)),
          bits(page.Long(kBitsPerSample, 8) * page.Long(kSamplesPerPixel, 1)) {}
    std::uint32_t At(int x, int y) const {
        const std::size_t line = (static_cast<std::size_t>(width) * bits + 7) / 8;
        const std::uint8_t* row = bytes.data() + static_cast<std::size_t>(y) * line;
        if (bits == 1) return (row[x / 8] >> (7 - x % 8)) & 1;
        if (bits == 8) return row[x];
        const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
        return p[0] | p[1] << 8 | p[2] << 16;
    }
    std::size_t Expected() const {
        return (static_cast<std::size_t>(width) * bits + 7) / 8 * static_cast<std::size_t>(length);
    }
    const std::vector<std::uint8_t>& bytes;
    int width, length, bits;
};

/// Where the pixel (x, y) of an image turned clockwise by `degrees` lies in the upright image of
/// `width` x `length` pixels.
void Source(int degrees, int width, int length, int x, int y, int& sx, int& sy) {
    if (degrees == 90) {  // source (x, y) went to (H - 1 - y, x)
        sx = y, sy = length - 1 - x;
    } else if (degrees == 270) {  // source (x, y) went to (y, W - 1 - x)
        sx = width - 1 - y, sy = x;
    } else if (degrees == 180) {
        sx = width - 1 - x, sy = length - 1 - y;
    } else {
        sx = x, sy = y;
    }
}

/// Whether `turned` is whole and has the size of a `width` x `length` image turned by `degrees`.
bool FitsTurn(const Pixels& turned, int width, int length, int degrees) {
    const bool quarter = degrees == 90 || degrees == 270;
    return turned.width == (quarter ? length : width) &&
           turned.length == (quarter ? width : length) && turned.bytes.size() == turned.Expected();
}

/// The pixels of `turned` that differ from `upright` turned clockwise by `degrees`; -1 when the
/// sizes do not fit the turn.
long Differences(const host::Page& uprightPage, const host::Page& turnedPage, int degrees) {
    const Pixels up(uprightPage), turned(turnedPage);
    if (!FitsTurn(turned, up.width, up.length, degrees) || up.bytes.size() != up.Expected())
        return -1;
    long differ = 0;
    for (int y = 0; y < turned.length; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            int sx = 0, sy = 0;
            Source(degrees, up.width, up.length, x, y, sx, sy);
            // A page's last lines can be filler (its data may end short of whole lines); the filler
            // of a page cut in bands and the fit of a whole page fill them differently, so they
            // are not compared.
            if (sy >= up.length - kFilledLines) continue;
            differ += turned.At(x, y) != up.At(sx, sy);
        }
    }
    return differ;
}

/// The pixels of `spread` that differ from the front and the back set side by side, front left,
/// and turned clockwise by `degrees` as one image; -1 when the sizes do not fit.
long SpreadDifferences(const host::Page& frontPage, const host::Page& backPage,
                       const host::Page& spreadPage, int degrees) {
    const Pixels front(frontPage), back(backPage), spread(spreadPage);
    if (back.width != front.width || back.length != front.length ||
        !FitsTurn(spread, 2 * front.width, front.length, degrees) ||
        front.bytes.size() != front.Expected() || back.bytes.size() != back.Expected())
        return -1;
    long differ = 0;
    for (int y = 0; y < spread.length; ++y) {
        for (int x = 0; x < spread.width; ++x) {
            int jx = 0, jy = 0;
            Source(degrees, 2 * front.width, front.length, x, y, jx, jy);
            if (jy >= front.length - kFilledLines) continue;  // filler, as above
            const Pixels& side = jx < front.width ? front : back;
            differ += spread.At(x, y) != side.At(jx % front.width, jy);
        }
    }
    return differ;
}

class ModuleTurn : public ::testing::Test {
protected:
    void SetUp() override {
        char temp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, temp);
        m_front = std::string(temp) + "turn-front.bmp";
        m_back = std::string(temp) + "turn-back.bmp";
        ASSERT_TRUE(WriteFace(m_front, 0));
        ASSERT_TRUE(WriteFace(m_back, 1));
        sim::Control::Reset();
        std::string error;
        ASSERT_TRUE(scanhost::PrepareScanner(Sheet(false), error)) << error;  // settings only
        ASSERT_TRUE(m_host.Loaded());
        ASSERT_EQ(m_host.Open(1), 0);
        ASSERT_GE(m_host.Start(), 0);
    }

    scanhost::Options Sheet(bool feed) const {
        scanhost::Options o;
        if (feed)
            o.sheets.emplace_back(std::wstring(m_front.begin(), m_front.end()),
                                  std::wstring(m_back.begin(), m_back.end()));
        o.sheetDpi = kDpi;
        return o;
    }

    /// One sheet scanned with the mode and the data orientation: its pages.
    std::vector<host::Page> Scan(const std::string& mode, bool duplex, int orientation) {
        EXPECT_EQ(m_host.SetLong(kSamplesPerPixel, mode == "color" ? 3 : 1), 0);
        EXPECT_EQ(m_host.SetLong(kBitsPerSample, mode == "bw" ? 1 : 8), 0);
        EXPECT_EQ(m_host.SetRational(kXResolution, kDpi, 1), 0);
        EXPECT_EQ(m_host.SetRational(kYResolution, kDpi, 1), 0);
        EXPECT_EQ(m_host.SetLong(kScanType, duplex ? kDuplex : kSimplex), 0);
        EXPECT_EQ(m_host.SetLong(kDataOrientation, orientation), 0);
        EXPECT_GE(m_host.ConnectSink(), 0);
        std::string error;
        EXPECT_TRUE(scanhost::PrepareScanner(Sheet(true), error)) << error;
        std::vector<host::Page> pages;
        for (;;) {
            host::Page page;
            std::int32_t result = 0;
            if (m_host.ReadPage(page, 65535, result) != host::PageEnd::kPage) {
                EXPECT_EQ(host::IsisHost::Code(result), kNoPage) << "the batch ended early";
                return pages;
            }
            pages.push_back(std::move(page));
        }
    }

    std::string m_front, m_back;
    host::IsisHost m_host{L"QX410.pxn"};
};

TEST_F(ModuleTurn, EveryDataOrientationTurnsEachSidePixelForPixel) {
    // Landscape (2) turns the front by 270 and 270-Degrees (4) by 90; the back of a sheet turns
    // the other way round, as DuplexOrientation 1 (the model's only one) exchanges them.
    const struct {
        int orientation, front, back;
    } turns[] = {{2, 270, 90}, {3, 180, 180}, {4, 90, 270}};
    // Colour comes after a bw and a grey duplex batch on the same driver: each batch must work
    // out its own line size, or colour data arrives cut into lines of the earlier batches.
    for (const std::string mode : {"bw", "gray", "color"}) {
        const bool duplex = mode == "gray";
        const std::vector<host::Page> upright = Scan(mode, duplex, 1);
        ASSERT_EQ(upright.size(), duplex ? 2u : 1u) << mode;
        for (const auto& t : turns) {
            SCOPED_TRACE(mode + " orientation " + std::to_string(t.orientation));
            const std::vector<host::Page> pages = Scan(mode, duplex, t.orientation);
            ASSERT_EQ(pages.size(), upright.size());
            EXPECT_EQ(Differences(upright[0], pages[0], t.front), 0);
            if (duplex) {
                EXPECT_EQ(Differences(upright[1], pages[1], t.back), 0);
            }
        }
    }
}

TEST_F(ModuleTurn, ASpreadArrivesAsOneImageFrontLeftBackRightAndTurnsAsAWhole) {
    const struct { int orientation, degrees; } turns[] = {{1, 0}, {3, 180}, {2, 270}};
    for (const std::string mode : {"gray", "color", "bw"}) {
        // The sides as a duplex scan delivers them, upright.
        ASSERT_EQ(m_host.SetLong(kSpreadSize, 0), 0);
        const std::vector<host::Page> sides = Scan(mode, true, 1);
        ASSERT_EQ(sides.size(), 2u) << mode;
        // A spread is asked for with one side: the scanner still reads both. The joined image
        // turns as the front does.
        ASSERT_EQ(m_host.SetLong(kSpreadSize, 1), 0);
        for (const auto& t : turns) {
            SCOPED_TRACE(mode + " orientation " + std::to_string(t.orientation));
            const std::vector<host::Page> pages = Scan(mode, false, t.orientation);
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_EQ(SpreadDifferences(sides[0], sides[1], pages[0], t.degrees), 0);
            // The right half is the back indeed: the faces differ.
            EXPECT_GT(SpreadDifferences(sides[0], sides[0], pages[0], t.degrees), 0);
        }
    }
}

}  // namespace
