// Quarter and half turns of the page through the scanner's driver module and the simulated scanner:
// the data orientation turns each side pixel for pixel, the back the other way round.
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
                        kYResolution = 283, kScanType = 1300;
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

/// The pixels of `turned` that differ from `upright` turned clockwise by `degrees`; -1 when the
/// sizes do not fit the turn.
long Differences(const host::Page& uprightPage, const host::Page& turnedPage, int degrees) {
    const Pixels up(uprightPage), turned(turnedPage);
    const bool quarter = degrees != 180;
    if (turned.width != (quarter ? up.length : up.width) ||
        turned.length != (quarter ? up.width : up.length) || up.bytes.size() != up.Expected() ||
        turned.bytes.size() != turned.Expected())
        return -1;
    long differ = 0;
    for (int y = 0; y < turned.length; ++y) {
        for (int x = 0; x < turned.width; ++x) {
            int sx = 0, sy = 0;
            if (degrees == 90) {  // source (x, y) went to (H - 1 - y, x)
                sx = y, sy = up.length - 1 - x;
            } else if (degrees == 270) {  // source (x, y) went to (y, W - 1 - x)
                sx = up.width - 1 - y, sy = x;
            } else {
                sx = up.width - 1 - x, sy = up.length - 1 - y;
            }
            // A page's last lines can be filler (its data may end short of whole lines); the filler
            // of a page cut in bands and the fit of a whole page fill them differently, so they
            // are not compared.
            if (sy >= up.length - kFilledLines) continue;
            differ += turned.At(x, y) != up.At(sx, sy);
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
    for (const std::string mode : {"color", "bw", "gray"}) {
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

}  // namespace
