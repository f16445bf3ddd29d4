// Automatic size and deskew through the scanner's driver module and the simulated scanner: the
// page is the sheet's own size, in the sense the host was told, and a sheet fed askew arrives
// straight. The sheet is white with one dark block in its middle, so that its size and angle can be
// measured from the page alone, whatever lies around the sheet.
#include <gtest/gtest.h>

#include <windows.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Setup.h"
#include "testsupport/TestFiles.h"
#include "host/IsisHost.h"
#include "sim/Control.h"

namespace {

constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                        kPhotoMetric = 262, kSamplesPerPixel = 277, kXResolution = 282,
                        kYResolution = 283, kScanAhead = 1293, kScanType = 1300, kAutoSize = 1403,
                        kDeskew = 4176, kBlankSkip = 5440;
constexpr std::int32_t kDuplex = 4, kSimplex = 3, kNoPage = -4401;
constexpr double kPi = 3.14159265358979323846;

// The sheet: 5 x 7 inches, drawn at 100 dpi; the block covers 1..4 inches across, 1..6 down.
constexpr int kFaceDpi = 100;
constexpr double kSheetWidth = 5.0, kSheetLength = 7.0;
constexpr double kBlockLeft = 1.0, kBlockTop = 1.0, kBlockWidth = 3.0, kBlockLength = 5.0;

/// The sheet's face; a sheet of another size carries the same block at the same place.
bool WriteFace(const std::string& path, double width = kSheetWidth, double length = kSheetLength) {
    const auto inBlock = [](int pixel, double from, double size) {
        const double inches = (pixel + 0.5) / kFaceDpi;
        return inches >= from && inches <= from + size;
    };
    return testsupport::WriteBitmap(
        path, static_cast<int>(width * kFaceDpi), static_cast<int>(length * kFaceDpi),
        [&](int x, int y) {
            const bool block =
                inBlock(x, kBlockLeft, kBlockWidth) && inBlock(y, kBlockTop, kBlockLength);
            return block ? testsupport::Rgb{20, 20, 20} : testsupport::Rgb{255, 255, 255};
        });
}

/// A page read as lightness, 0 black to 255 white, whatever its depth and photometric sense.
class Lightness {
public:
    explicit Lightness(const host::Page& page)
        : m_page(page),
          m_width(page.Long(kImageWidth)),
          m_length(page.Long(kImageLength)),
          m_bits(page.Long(kBitsPerSample, 8)),
          m_samples(page.Long(kSamplesPerPixel, 1)),
          m_whiteIsZero(page.Long(kPhotoMetric, 1) == 0) {}

    int Width() const { return m_width; }
    int Length() const { return m_length; }
    /// The bytes a page of this description holds, without padding.
    std::size_t ExpectedBytes() const {
        const std::size_t line = m_bits == 1
                                     ? (static_cast<std::size_t>(m_width) + 7) / 8
                                     : static_cast<std::size_t>(m_width) * m_samples * (m_bits / 8);
        return line * static_cast<std::size_t>(m_length);
    }
    double At(int x, int y) const {
        if (x < 0 || y < 0 || x >= m_width || y >= m_length) return 255;
        int v = 0;
        if (m_bits == 1) {
            const std::size_t line = (static_cast<std::size_t>(m_width) + 7) / 8;
            const std::uint8_t byte = m_page.bytes[static_cast<std::size_t>(y) * line + x / 8];
            v = (byte >> (7 - x % 8)) & 1 ? 255 : 0;
        } else {
            const std::size_t at = (static_cast<std::size_t>(y) * m_width + x) * m_samples;
            for (int s = 0; s < m_samples; ++s) v += m_page.bytes[at + s];
            v /= m_samples;
        }
        return m_whiteIsZero ? 255 - v : v;
    }
    /// Where, walking from (x, y) by (dx, dy), lightness first rises through the middle: the
    /// block's edge seen from its inside, to a fraction of a pixel.
    std::optional<double> EdgeFrom(int x, int y, int dx, int dy) const {
        double before = At(x, y);
        for (int step = 1; step < m_width + m_length; ++step) {
            const int px = x + dx * step, py = y + dy * step;
            if (px < 0 || py < 0 || px >= m_width || py >= m_length) return std::nullopt;
            const double now = At(px, py);
            if (before < 128 && now >= 128) {
                const double t = (128 - before) / (now - before);
                return (step - 1 + t) * (dx != 0 ? dx : dy) + (dx != 0 ? x : y);
            }
            before = now;
        }
        return std::nullopt;
    }

private:
    const host::Page& m_page;
    int m_width, m_length, m_bits, m_samples;
    bool m_whiteIsZero;
};

/// The dark block as the page shows it: its tilt and its size, in degrees and inches.
struct BlockSeen {
    bool found = false;
    double degrees = 0, width = 0, length = 0;
};

/// Measured from the sheet's middle, which lies inside the block: on an automatically sized page
/// and on a straightened one alike the sheet starts at the page's top left corner.
BlockSeen MeasureBlock(const Lightness& page, double dpi) {
    BlockSeen seen;
    const int cx = static_cast<int>(kSheetWidth / 2 * dpi),
              cy = static_cast<int>(kSheetLength / 2 * dpi);
    if (page.At(cx, cy) >= 128) return seen;
    const auto top = page.EdgeFrom(cx, cy, 0, -1), bottom = page.EdgeFrom(cx, cy, 0, 1);
    if (!top || !bottom) return seen;
    // The left edge, at two rows well inside the block: its slope is the page's tilt.
    const double span = *bottom - *top;
    const int y0 = static_cast<int>(*top + span * 0.2), y1 = static_cast<int>(*top + span * 0.8);
    const auto left0 = page.EdgeFrom(cx, y0, -1, 0), left1 = page.EdgeFrom(cx, y1, -1, 0);
    const auto right = page.EdgeFrom(cx, cy, 1, 0), left = page.EdgeFrom(cx, cy, -1, 0);
    if (!left0 || !left1 || !right || !left) return seen;
    seen.found = true;
    seen.degrees = std::atan2(*left1 - *left0, static_cast<double>(y1 - y0)) * 180 / kPi;
    seen.width = (*right - *left) / dpi;
    seen.length = span / dpi;
    return seen;
}

class ModuleDeskew : public ::testing::Test {
protected:
    void SetUp() override {
        m_face = testsupport::TemporaryPath("block-sheet.bmp");
        ASSERT_TRUE(WriteFace(m_face));
        sim::Control::Reset();
        std::string error;
        ASSERT_TRUE(scanhost::PrepareScanner(Sheets(0, 0), error)) << error;  // settings only
        ASSERT_TRUE(m_host.Loaded());
        ASSERT_EQ(m_host.Open(1), 0);
        ASSERT_GE(m_host.Start(), 0);
    }

    scanhost::Options Sheets(int count, double skew) const {
        return Sheets(std::vector<std::string>(static_cast<std::size_t>(count), m_face), skew);
    }
    /// One sheet per face, in the feeder's order, each side showing the same face.
    scanhost::Options Sheets(const std::vector<std::string>& faces, double skew) const {
        scanhost::Options o;
        for (const std::string& path : faces) {
            const std::wstring face(path.begin(), path.end());
            o.sheets.push_back({face, face});
        }
        o.sheetDpi = kFaceDpi;
        o.skew = skew;
        return o;
    }

    struct Setting {
        const char* mode;  // bw, gray, color
        int dpi;
        bool duplex, autoSize, deskew;
        bool skipBlank = false;  // the page is then filtered in the driver, for the blank test
        bool scanAhead = false;  // one batch of the scanner for all sheets
    };

    /// Scans `sheets` sheets fed at `skew` degrees with the setting; the pages of the batch.
    std::vector<host::Page> Scan(const Setting& s, int sheets, double skew) {
        return Scan(s, Sheets(sheets, skew));
    }
    std::vector<host::Page> Scan(const Setting& s, const scanhost::Options& sheets) {
        const bool colour = std::string(s.mode) == "color", bitonal = std::string(s.mode) == "bw";
        EXPECT_EQ(m_host.SetLong(kSamplesPerPixel, colour ? 3 : 1), 0);
        EXPECT_EQ(m_host.SetLong(kBitsPerSample, bitonal ? 1 : 8), 0);
        EXPECT_EQ(m_host.SetRational(kXResolution, s.dpi, 1), 0);
        EXPECT_EQ(m_host.SetRational(kYResolution, s.dpi, 1), 0);
        EXPECT_EQ(m_host.SetLong(kScanType, s.duplex ? kDuplex : kSimplex), 0);
        EXPECT_EQ(m_host.SetLong(kAutoSize, s.autoSize ? 1 : 0), 0);
        EXPECT_EQ(m_host.SetLong(kDeskew, s.deskew ? 1 : 0), 0);
        EXPECT_EQ(m_host.SetLong(kBlankSkip, s.skipBlank ? 1 : 0), 0);
        EXPECT_EQ(m_host.SetLong(kScanAhead, s.scanAhead ? 1 : 0), 0);
        EXPECT_GE(m_host.ConnectSink(), 0);
        std::string error;
        EXPECT_TRUE(scanhost::PrepareScanner(sheets, error)) << error;
        std::vector<host::Page> pages;
        for (;;) {
            host::Page page;
            std::int32_t result = 0;
            const host::PageEnd end = m_host.ReadPage(page, 65535, result);
            if (end != host::PageEnd::kPage) {
                EXPECT_EQ(host::IsisHost::Code(result), kNoPage) << "the batch ended early";
                return pages;
            }
            pages.push_back(std::move(page));
        }
    }

    std::string m_face;
    host::IsisHost m_host{L"QX410.pxn"};
};

std::string Describe(const char* mode, int dpi, bool duplex) {
    return std::string(mode) + " " + std::to_string(dpi) + " dpi" + (duplex ? " duplex" : "");
}

TEST_F(ModuleDeskew, AutomaticSizeDeliversTheSheetInEveryMode) {
    const Setting settings[] = {{"bw", 200, false, true, false},
                                {"gray", 200, true, true, false},
                                {"color", 300, false, true, false},
                                {"bw", 300, true, true, true},
                                {"color", 200, true, true, true}};
    for (const Setting& s : settings) {
        SCOPED_TRACE(Describe(s.mode, s.dpi, s.duplex) + (s.deskew ? " deskew" : ""));
        const std::vector<host::Page> pages = Scan(s, 1, 0);
        ASSERT_EQ(pages.size(), s.duplex ? 2u : 1u);
        for (const host::Page& page : pages) {
            const Lightness light(page);
            EXPECT_EQ(page.bytes.size(), light.ExpectedBytes()) << "exactly the announced image";
            // Within a millimetre of the sheet.
            EXPECT_NEAR(light.Width(), kSheetWidth * s.dpi, s.dpi / 25.4);
            EXPECT_NEAR(light.Length(), kSheetLength * s.dpi, s.dpi / 25.4);
            // The sheet's white margin is white and its block dark: the sense is the host's.
            EXPECT_GE(light.At(s.dpi / 2, s.dpi / 2), 200);
            const BlockSeen block = MeasureBlock(light, s.dpi);
            ASSERT_TRUE(block.found);
            EXPECT_NEAR(block.width, kBlockWidth, 1 / 25.4);
            EXPECT_NEAR(block.length, kBlockLength, 1 / 25.4);
        }
    }
}

}  // namespace

TEST_F(ModuleDeskew, EachSheetOfAMixedBatchArrivesAtItsOwnSize) {
    // What one sheet's size report leaves behind must not size the next sheet's pages.
    struct Size {
        double width, length;
    };
    const Size sizes[] = {
        {kSheetWidth, kSheetLength}, {4.5, 6.5}, {7, 9}, {kSheetWidth, kSheetLength}};
    std::vector<std::string> faces;
    for (const Size& size : sizes) {
        const std::string name = "sheet-" + std::to_string(static_cast<int>(size.width * 10)) +
                                 "x" + std::to_string(static_cast<int>(size.length * 10)) + ".bmp";
        faces.push_back(testsupport::TemporaryPath(name));
        ASSERT_TRUE(WriteFace(faces.back(), size.width, size.length));
    }
    const Setting settings[] = {{"bw", 200, false, true, false},
                                {"gray", 200, true, true, false},
                                {"bw", 200, false, true, false, false, true},
                                {"gray", 200, true, true, false, false, true},
                                {"color", 100, true, true, true, false, true}};
    for (const Setting& s : settings) {
        SCOPED_TRACE(Describe(s.mode, s.dpi, s.duplex) + (s.deskew ? " deskew" : "") +
                     (s.scanAhead ? " ahead" : ""));
        const std::vector<host::Page> pages = Scan(s, Sheets(faces, 0));
        const std::size_t sides = s.duplex ? 2 : 1;
        EXPECT_EQ(pages.size(), std::size(sizes) * sides);
        if (pages.size() != std::size(sizes) * sides) continue;
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const Size& sheet = sizes[i / sides];
            const Lightness light(pages[i]);
            EXPECT_EQ(pages[i].bytes.size(), light.ExpectedBytes());
            EXPECT_NEAR(light.Width(), sheet.width * s.dpi, s.dpi / 25.4);
            EXPECT_NEAR(light.Length(), sheet.length * s.dpi, s.dpi / 25.4);
        }
    }
}

TEST_F(ModuleDeskew, ACardSizedSheetArrivesWholeAtItsSize) {
    // A sheet narrower than its distance from the scanner's edge, its pattern reaching its edges:
    // a business card upright and across, checkered in squares of 0.2 inches.
    constexpr int kSquare = 20;
    const auto dark = [](int x, int y) { return (x / kSquare + y / kSquare) % 2 == 0; };
    const struct { double width, length; } cards[] = {{2, 3.5}, {3.5, 2}};
    std::vector<std::string> faces;
    for (const auto& card : cards) {
        faces.push_back(testsupport::TemporaryPath(
            "card-" + std::to_string(static_cast<int>(card.width * 10)) + ".bmp"));
        ASSERT_TRUE(testsupport::WriteBitmap(
            faces.back(), static_cast<int>(card.width * kFaceDpi),
            static_cast<int>(card.length * kFaceDpi), [&](int x, int y) {
                return dark(x, y) ? testsupport::Rgb{96, 96, 96} : testsupport::Rgb{255, 255, 255};
            }));
    }
    const Setting settings[] = {{"bw", 200, false, true, false},
                                {"gray", 300, true, true, false, false, true},
                                {"gray", 200, true, true, false, true},
                                {"gray", 200, false, true, true}};
    for (const Setting& s : settings) {
        SCOPED_TRACE(Describe(s.mode, s.dpi, s.duplex) + (s.scanAhead ? " ahead" : "") +
                     (s.skipBlank ? " blank skip" : "") + (s.deskew ? " deskew" : ""));
        const std::vector<host::Page> pages = Scan(s, Sheets(faces, 0));
        const std::size_t sides = s.duplex ? 2 : 1;
        ASSERT_EQ(pages.size(), std::size(cards) * sides);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            SCOPED_TRACE("page " + std::to_string(i + 1));
            const auto& card = cards[i / sides];
            const Lightness light(pages[i]);
            EXPECT_EQ(pages[i].bytes.size(), light.ExpectedBytes());
            EXPECT_NEAR(light.Width(), card.width * s.dpi, s.dpi / 25.4);
            EXPECT_NEAR(light.Length(), card.length * s.dpi, s.dpi / 25.4);
            // The card's own face from its top left corner, square by square: a window placed
            // anywhere but on the card shows white or the wrong squares.
            int squares = 0, agreeing = 0;
            for (int fy = kSquare / 2; fy < card.length * kFaceDpi; fy += kSquare) {
                for (int fx = kSquare / 2; fx < card.width * kFaceDpi; fx += kSquare) {
                    const double seen = light.At(fx * s.dpi / kFaceDpi, fy * s.dpi / kFaceDpi);
                    ++squares;
                    if ((seen < 176) == dark(fx, fy)) ++agreeing;
                }
            }
            EXPECT_GE(agreeing, squares * 9 / 10) << "of " << squares << " squares";
        }
    }
}

TEST_F(ModuleDeskew, ASheetFedAskewArrivesStraightAndAtItsSize) {
    const struct {
        double skew;
        Setting setting;
    } cases[] = {
        {4, {"gray", 200, false, true, true}},   {-4, {"bw", 300, false, true, true}},
        {1.5, {"color", 200, true, true, true}}, {4, {"gray", 200, false, false, true}},
        {-4, {"bw", 200, true, false, true}},    {3, {"bw", 200, true, false, true, true}}};
    for (const auto& c : cases) {
        const Setting& s = c.setting;
        SCOPED_TRACE(Describe(s.mode, s.dpi, s.duplex) + (s.autoSize ? " auto size" : "") +
                     (s.skipBlank ? " blank skip" : "") + " skew " + std::to_string(c.skew));
        const std::vector<host::Page> pages = Scan(s, 1, c.skew);
        ASSERT_EQ(pages.size(), s.duplex ? 2u : 1u);
        for (const host::Page& page : pages) {
            const Lightness light(page);
            EXPECT_EQ(page.bytes.size(), light.ExpectedBytes());
            const BlockSeen block = MeasureBlock(light, s.dpi);
            ASSERT_TRUE(block.found);
            EXPECT_LE(std::abs(block.degrees), 0.15);
            EXPECT_NEAR(block.width, kBlockWidth, 1 / 25.4);
            EXPECT_NEAR(block.length, kBlockLength, 1 / 25.4);
            // The sheet begins at the page's top: its white margin, no backing above it.
            EXPECT_GE(light.At(static_cast<int>(kSheetWidth / 2 * s.dpi), s.dpi / 4), 200);
            if (s.autoSize) {
                EXPECT_NEAR(light.Width(), kSheetWidth * s.dpi, s.dpi / 25.4);
                EXPECT_NEAR(light.Length(), kSheetLength * s.dpi, s.dpi / 25.4);
            }
        }
    }
}

TEST_F(ModuleDeskew, WithoutDeskewTheSameSheetShowsItsSlant) {
    // The measurement itself: the slant that deskew removes is there without it.
    const std::vector<host::Page> pages = Scan({"gray", 200, false, true, false}, 1, 4);
    ASSERT_EQ(pages.size(), 1u);
    const BlockSeen block = MeasureBlock(Lightness(pages[0]), 200);
    ASSERT_TRUE(block.found);
    EXPECT_NEAR(std::abs(block.degrees), 4, 0.3);
}

TEST_F(ModuleDeskew, ABatchAtAnotherResolutionAfterADeskewedOneKeepsItsLines) {
    // Each batch works out the line size of its reads anew: a page of the next batch on the same
    // driver, at another resolution, must not be cut into lines of the old size.
    const Setting order[] = {{"gray", 200, false, false, true},
                             {"gray", 300, false, false, true},
                             {"gray", 200, false, false, true}};
    for (const Setting& s : order) {
        SCOPED_TRACE(Describe(s.mode, s.dpi, s.duplex));
        const std::vector<host::Page> pages = Scan(s, 1, 3);
        ASSERT_EQ(pages.size(), 1u);
        const BlockSeen block = MeasureBlock(Lightness(pages[0]), s.dpi);
        ASSERT_TRUE(block.found);
        EXPECT_LE(std::abs(block.degrees), 0.15);
        EXPECT_NEAR(block.width, kBlockWidth, 1 / 25.4);
        EXPECT_NEAR(block.length, kBlockLength, 1 / 25.4);
    }
}
