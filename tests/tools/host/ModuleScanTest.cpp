// Whole batches through the scanner's driver module and the simulated scanner, read as a host
// reads them: two-sided sheets in colour and grey, a jam in the middle of a batch, a cancel.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Setup.h"
#include "testsupport/TestFiles.h"
#include "host/IsisHost.h"
#include "sim/Control.h"

namespace {

constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                        kPhotoMetric = 262, kSamplesPerPixel = 277, kXResolution = 282,
                        kYResolution = 283, kPageSize = 1294, kScanType = 1300, kYield = 1299,
                        kAutoSize = 1403, kBlankSkip = 5440, kBlankSkipLevel = 1917, kWindow = 1690,
                        kFedSheets = 1830, kModeEx = 1880;
constexpr std::int32_t kModeExAutoColour = 0x10000000;  // colour or black and white by page
constexpr std::int32_t kDuplex = 4, kSimplex = 3;
constexpr std::int32_t kNoPage = -4401, kCancel = -4526;
constexpr int kDpi = 100;
// An A4 sheet at 100 dpi fills an A4 page, so every pixel of a page lies on the sheet.
constexpr int kSheetWidth = 827, kSheetLength = 1169;
constexpr const char* kA4 = "A4 - 210 x 297 mm";
constexpr int kColumns = 4, kRows = 6;
// How far a sample may lie from the sheet's colour through the driver's tone curve: sensor
// noise, shading and the colour filters' overlap (a cyan's red reads some 50 levels high).
constexpr int kTolerance = 60;

using testsupport::Rgb;

/// The colours of a face's blocks, row by row; the back takes them in the opposite order.
const Rgb kBlocks[kColumns * kRows] = {
    {230, 230, 230}, {200, 40, 40},   {40, 170, 60},   {50, 60, 200},   {128, 128, 128},
    {220, 200, 40},  {40, 190, 200},  {180, 60, 170},  {30, 30, 30},    {250, 140, 40},
    {90, 90, 90},    {160, 220, 120}, {70, 40, 140},   {190, 190, 190}, {140, 90, 40},
    {20, 120, 120},  {60, 60, 60},    {240, 180, 180}, {100, 150, 230}, {160, 160, 160},
    {120, 30, 30},   {30, 80, 40},    {210, 210, 120}, {10, 10, 10},
};

Rgb BlockColour(bool back, int column, int row) {
    const int i = row * kColumns + column;
    return kBlocks[back ? kColumns * kRows - 1 - i : i];
}

/// A 24-bit bitmap of the face's blocks, or of a white face.
bool WriteFace(const std::string& path, bool back, bool blank = false) {
    return testsupport::WriteBitmap(path, kSheetWidth, kSheetLength, [back, blank](int x, int y) {
        return blank ? Rgb{255, 255, 255}
                     : BlockColour(back, x * kColumns / kSheetWidth, y * kRows / kSheetLength);
    });
}

std::wstring Wide(const std::string& text) { return {text.begin(), text.end()}; }

/// The mean of a 9 x 9 patch around a block's centre, per sample, as white-is-high values.
std::vector<int> Sample(const host::Page& page, int column, int row) {
    const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
    const int samples = page.Long(kSamplesPerPixel, 1);
    const bool whiteIsZero = page.Long(kPhotoMetric, 1) == 0;
    const int cx = (2 * column + 1) * width / (2 * kColumns);
    const int cy = (2 * row + 1) * length / (2 * kRows);
    std::vector<int> sum(static_cast<std::size_t>(samples), 0);
    for (int y = cy - 4; y <= cy + 4; ++y)
        for (int x = cx - 4; x <= cx + 4; ++x)
            for (int s = 0; s < samples; ++s) {
                const std::uint8_t v =
                    page.bytes[(static_cast<std::size_t>(y) * width + x) * samples + s];
                sum[static_cast<std::size_t>(s)] += whiteIsZero ? 255 - v : v;
            }
    for (int& v : sum) v /= 81;
    return sum;
}

/// The driver's tone curve of one sample as the page's grey blocks show it: a sheet value in,
/// the delivered value out, interpolated between the grey levels of the face.
class ToneCurve {
public:
    ToneCurve(const host::Page& page, bool back, std::size_t sample) {
        for (int row = 0; row < kRows; ++row)
            for (int column = 0; column < kColumns; ++column) {
                const Rgb c = BlockColour(back, column, row);
                if (c.r == c.g && c.g == c.b)
                    m_points.push_back({c.r, Sample(page, column, row)[sample]});
            }
        std::sort(m_points.begin(), m_points.end());
    }
    int operator()(int in) const {
        if (in <= m_points.front().first) return m_points.front().second;
        for (std::size_t i = 1; i < m_points.size(); ++i) {
            const auto [x0, y0] = m_points[i - 1];
            const auto [x1, y1] = m_points[i];
            if (in <= x1) return y0 + (y1 - y0) * (in - x0) / std::max(1, x1 - x0);
        }
        return m_points.back().second;
    }
    /// Darker sheet values never come out lighter.
    bool Rising() const {
        for (std::size_t i = 1; i < m_points.size(); ++i)
            if (m_points[i].second < m_points[i - 1].second) return false;
        return m_points.back().second - m_points.front().second > 150;
    }

private:
    std::vector<std::pair<int, int>> m_points;
};

/// What differs between a page and its face, block by block, once the driver's tone curve is
/// taken into account; empty when they agree. A grey page holds the luminance of the colours.
std::string Differences(const host::Page& page, bool back) {
    std::string out;
    const bool colour = page.Long(kSamplesPerPixel, 1) == 3;
    std::vector<ToneCurve> curves;
    for (std::size_t s = 0; s < (colour ? 3u : 1u); ++s) {
        curves.emplace_back(page, back, s);
        if (!curves.back().Rising()) out += "no rising tone curve; ";
    }
    for (int row = 0; row < kRows; ++row) {
        for (int column = 0; column < kColumns; ++column) {
            const Rgb want = BlockColour(back, column, row);
            const int luma = (want.r * 299 + want.g * 587 + want.b * 114) / 1000;
            const int wanted[3] = {colour ? want.r : luma, want.g, want.b};
            const std::vector<int> got = Sample(page, column, row);
            for (std::size_t s = 0; s < got.size(); ++s) {
                const int expected = curves[s](wanted[s]);
                if (std::abs(got[s] - expected) > kTolerance)
                    out += "block " + std::to_string(column) + "," + std::to_string(row) +
                           " sample " + std::to_string(s) + ": " + std::to_string(got[s]) +
                           " for " + std::to_string(expected) + "; ";
            }
        }
    }
    return out;
}

/// The share of the 16 x 16 pixel cells of two bitonal pages of one size whose darkness differs
/// by more than a quarter: what lies elsewhere shows, the noise along a stroke's edge does not.
/// 1 when the sizes differ.
double DifferingShare(const host::Page& a, const host::Page& b) {
    constexpr int kCell = 16;
    const int width = a.Long(kImageWidth), length = a.Long(kImageLength);
    const std::size_t stride = static_cast<std::size_t>((width + 7) / 8);
    if (width != b.Long(kImageWidth) || length != b.Long(kImageLength) || width <= 0 ||
        a.bytes.size() != b.bytes.size() || a.bytes.size() < stride * length)
        return 1.0;
    const auto dark = [&](const host::Page& page, int x, int y) {
        const bool bit = (page.bytes[y * stride + x / 8] >> (7 - x % 8)) & 1;
        return bit == (page.Long(kPhotoMetric, 1) == 0);
    };
    int cells = 0, differing = 0;
    for (int cy = 0; cy + kCell <= length; cy += kCell)
        for (int cx = 0; cx + kCell <= width; cx += kCell) {
            int balance = 0;
            for (int y = cy; y < cy + kCell; ++y)
                for (int x = cx; x < cx + kCell; ++x) balance += dark(a, x, y) - dark(b, x, y);
            ++cells;
            if (std::abs(balance) * 4 > kCell * kCell) ++differing;
        }
    return cells ? static_cast<double>(differing) / cells : 1.0;
}

/// The bytes of a whole bitonal page as its tags announce it: lines padded to a byte.
std::size_t AnnouncedBytes(const host::Page& page) {
    return static_cast<std::size_t>((page.Long(kImageWidth) + 7) / 8) *
           static_cast<std::size_t>(page.Long(kImageLength));
}

std::atomic<bool> g_cancel{false};
std::int32_t __stdcall CancellingYield() { return g_cancel ? kCancel : 0; }

class ModuleScan : public ::testing::Test {
protected:
    void SetUp() override {
        m_front = testsupport::TemporaryPath("blocks-front.bmp");
        m_back = testsupport::TemporaryPath("blocks-back.bmp");
        m_blank = testsupport::TemporaryPath("blank-face.bmp");
        ASSERT_TRUE(WriteFace(m_front, false));
        ASSERT_TRUE(WriteFace(m_back, true));
        ASSERT_TRUE(WriteFace(m_blank, false, true));
        sim::Control::Reset();
        std::string error;
        ASSERT_TRUE(scanhost::PrepareScanner(SheetsOf(0), error)) << error;  // settings only
        ASSERT_TRUE(m_host.Loaded());
        ASSERT_EQ(m_host.Open(1), 0);
        ASSERT_GE(m_host.Start(), 0);
    }

    scanhost::Options SheetsOf(int count) const {
        scanhost::Options o;
        o.sheets.assign(static_cast<std::size_t>(count), {Wide(m_front), Wide(m_back)});
        o.sheetDpi = kDpi;
        return o;
    }

    void Load(int sheets) {
        std::string error;
        ASSERT_TRUE(scanhost::PrepareScanner(SheetsOf(sheets), error)) << error;
    }

    /// Lays these sheets, front and back, in the feeder.
    void Load(decltype(scanhost::Options::sheets) sheets) {
        scanhost::Options o = SheetsOf(0);
        o.sheets = std::move(sheets);
        std::string error;
        ASSERT_TRUE(scanhost::PrepareScanner(o, error)) << error;
    }

    void Configure(int samples, std::int32_t scanType) {
        ASSERT_EQ(m_host.SetText(kPageSize, kA4), 0);
        ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, samples), 0);
        ASSERT_EQ(m_host.SetLong(kBitsPerSample, 8), 0);
        ASSERT_EQ(m_host.SetRational(kXResolution, kDpi, 1), 0);
        ASSERT_EQ(m_host.SetRational(kYResolution, kDpi, 1), 0);
        ASSERT_EQ(m_host.SetLong(kScanType, scanType), 0);
        ASSERT_GE(m_host.ConnectSink(), 0);
    }

    /// Reads the batch to its end; the pages, and the result of the read that ended it.
    std::vector<host::Page> ReadBatch(host::PageEnd& end, std::int32_t& result,
                                      int cancelAfter = -1) {
        std::vector<host::Page> pages;
        for (;;) {
            if (static_cast<int>(pages.size()) == cancelAfter) g_cancel = true;
            host::Page page;
            end = m_host.ReadPage(page, 65535, result);
            if (end != host::PageEnd::kPage) return pages;
            pages.push_back(std::move(page));
        }
    }

    std::string m_front, m_back, m_blank;
    host::IsisHost m_host{L"QX410.pxn"};
};

TEST_F(ModuleScan, TwoDuplexSheetsGiveEverySideAsItsFaceInColourAndGrey) {
    for (const int samples : {3, 1}) {
        SCOPED_TRACE(samples == 3 ? "colour" : "grey");
        Configure(samples, kDuplex);
        Load(2);
        host::PageEnd end{};
        std::int32_t result = 0;
        const std::vector<host::Page> pages = ReadBatch(end, result);
        EXPECT_EQ(end, host::PageEnd::kNoPage);
        EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
        ASSERT_EQ(pages.size(), 4u);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const host::Page& page = pages[i];
            const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
            EXPECT_EQ(page.Long(kSamplesPerPixel), samples) << i;
            EXPECT_EQ(page.Long(kBitsPerSample), 8) << i;
            if (samples == 3) {
                EXPECT_EQ(page.Long(kPhotoMetric), 2) << i;
            }
            EXPECT_NEAR(width, kSheetWidth, 2) << i;
            EXPECT_NEAR(length, kSheetLength, 2) << i;
            // The lines come without padding: the bytes are exactly the announced image.
            ASSERT_EQ(page.bytes.size(), static_cast<std::size_t>(width) * length * samples) << i;
            EXPECT_EQ(Differences(page, i % 2 == 1), "") << "side " << i;
        }
    }
}

TEST_F(ModuleScan, BlankSkipDropsTheBlankSidesAndDeliversTheOthersWhole) {
    // Sheets of the window's size, so that a blank side shows no backing around it: a blank
    // back, a sheet blank on both sides, then a sheet printed on both sides.
    ASSERT_EQ(m_host.SetText(kPageSize, kA4), 0);
    ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
    ASSERT_EQ(m_host.SetLong(kBitsPerSample, 1), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, kDpi, 1), 0);
    ASSERT_EQ(m_host.SetRational(kYResolution, kDpi, 1), 0);
    ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
    ASSERT_EQ(m_host.SetLong(kBlankSkip, 1), 0);
    ASSERT_GE(m_host.ConnectSink(), 0);
    ASSERT_NO_FATAL_FAILURE(Load({{Wide(m_front), Wide(m_blank)},
                                  {Wide(m_blank), Wide(m_blank)},
                                  {Wide(m_front), Wide(m_back)}}));
    host::PageEnd end{};
    std::int32_t result = 0;
    const std::vector<host::Page> pages = ReadBatch(end, result);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    ASSERT_EQ(pages.size(), 3u) << "the first front and both sides of the last sheet";
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const host::Page& page = pages[i];
        const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
        EXPECT_NEAR(width, kSheetWidth, 2) << i;
        EXPECT_NEAR(length, kSheetLength, 2) << i;
        ASSERT_EQ(page.bytes.size(), static_cast<std::size_t>((width + 7) / 8) * length) << i;
        // The dark blocks of a printed side make a good share of its pixels black.
        const bool whiteIsZero = page.Long(kPhotoMetric, 1) == 0;
        std::size_t black = 0;
        for (const std::uint8_t byte : page.bytes) {
            const std::uint8_t ink = whiteIsZero ? byte : static_cast<std::uint8_t>(~byte);
            for (int bit = 0; bit < 8; ++bit) black += (ink >> bit) & 1;
        }
        EXPECT_GT(black, page.bytes.size() * 8 / 10) << "page " << i << " is not blank";
    }
}

TEST_F(ModuleScan, BlankSkipOverTheSampleSheetsDropsTheirBlankBacksAndKeepsTheFrontsWhole) {
    // The sheets that ./dev scan feeds: a letter, a form, a receipt and a punched sheet, each with
    // a blank back. Blank skip reads both sides of a sheet; what comes is each front as a scan of
    // the fronts alone gives it, and the batch ends with an empty feeder. At level 0 every side
    // comes.
    const struct {
        int dpi;
        bool autoSize;
    } cases[] = {{200, false}, {300, false}, {200, true}, {300, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.dpi) + " dpi" + (c.autoSize ? ", automatic size" : ""));
        const auto scan = [&](bool skip, int level, std::vector<host::Page>& pages) {
            ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
            ASSERT_EQ(m_host.SetLong(kBitsPerSample, 1), 0);
            ASSERT_EQ(m_host.SetRational(kXResolution, c.dpi, 1), 0);
            ASSERT_EQ(m_host.SetRational(kYResolution, c.dpi, 1), 0);
            ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
            ASSERT_EQ(m_host.SetLong(kAutoSize, c.autoSize ? 1 : 0), 0);
            ASSERT_EQ(m_host.SetLong(kBlankSkip, skip ? 1 : 0), 0);
            if (skip) {
                ASSERT_EQ(m_host.SetLong(kBlankSkipLevel, level), 0);
            }
            ASSERT_GE(m_host.ConnectSink(), 0);
            std::string error;
            ASSERT_TRUE(scanhost::PrepareScanner(scanhost::Options{}, error)) << error;
            host::PageEnd end{};
            std::int32_t result = 0;
            pages = ReadBatch(end, result);
            EXPECT_EQ(end, host::PageEnd::kNoPage);
            EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
            for (std::size_t i = 0; i < pages.size(); ++i)
                EXPECT_EQ(pages[i].bytes.size(), AnnouncedBytes(pages[i])) << "page " << i;
        };
        std::vector<host::Page> fronts, kept, all;
        scan(false, 0, fronts);
        ASSERT_EQ(fronts.size(), 4u);
        scan(true, 50, kept);
        ASSERT_EQ(kept.size(), 4u) << "the four fronts";
        for (std::size_t i = 0; i < kept.size(); ++i)
            EXPECT_LT(DifferingShare(kept[i], fronts[i]), 0.01) << "front " << i;
        scan(true, 0, all);
        ASSERT_EQ(all.size(), 8u) << "level 0 drops no side";
        for (std::size_t i = 0; i < fronts.size(); ++i)
            EXPECT_LT(DifferingShare(all[2 * i], fronts[i]), 0.01) << "front " << i;
    }
    m_host.SetLong(kBlankSkip, 0);
    m_host.SetLong(kAutoSize, 0);
}

TEST_F(ModuleScan, SidesOfOtherModesAndResolutionsComeFromOneFeed) {
    // The front window black and white at 200 dpi, the back one grey at 300 dpi: each sheet is
    // fed once, and each side comes whole in its own window's format and size.
    ASSERT_EQ(m_host.SetText(kPageSize, kA4), 0);
    ASSERT_EQ(m_host.SetLong(kScanType, kDuplex), 0);
    ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
    const struct {
        std::int32_t window;
        int bits, dpi;
    } sides[] = {{1, 1, 200}, {-1, 8, 300}};
    for (const auto& side : sides) {
        ASSERT_EQ(m_host.SetLong(kWindow, side.window), 0);
        ASSERT_EQ(m_host.SetLong(kBitsPerSample, side.bits), 0);
        ASSERT_EQ(m_host.SetRational(kXResolution, side.dpi, 1), 0);
        ASSERT_EQ(m_host.SetRational(kYResolution, side.dpi, 1), 0);
    }
    ASSERT_EQ(m_host.SetLong(kWindow, 0), 0);
    ASSERT_GE(m_host.ConnectSink(), 0);
    std::int32_t fedBefore = 0, fedAfter = 0;
    ASSERT_EQ(m_host.GetLong(kFedSheets, fedBefore), 0);
    const int sheetsBefore = sim::Control::SheetsFed();
    Load(2);
    host::PageEnd end{};
    std::int32_t result = 0;
    const std::vector<host::Page> pages = ReadBatch(end, result);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    ASSERT_EQ(pages.size(), 4u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const host::Page& page = pages[i];
        const auto& side = sides[i % 2];
        const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
        EXPECT_EQ(page.Long(kBitsPerSample), side.bits) << i;
        // An A4 page at the window's resolution.
        EXPECT_NEAR(width, 827 * side.dpi / 100, 2) << i;
        EXPECT_NEAR(length, 1169 * side.dpi / 100, 2) << i;
        const std::size_t line = side.bits == 1 ? (width + 7) / 8 : width;
        EXPECT_EQ(page.bytes.size(), line * length) << i;
        if (side.bits == 8) {
            EXPECT_EQ(Differences(page, true), "") << "back " << i;
        }
    }
    ASSERT_EQ(m_host.GetLong(kFedSheets, fedAfter), 0);
    EXPECT_EQ(fedAfter - fedBefore, 2);
    EXPECT_EQ(sim::Control::SheetsFed() - sheetsBefore, 2);
}

TEST_F(ModuleScan, AutomaticColourGivesEachSideOneImageInColourOrBlackAndWhite) {
    // A printed front and a white back, twice: each side comes once, the front in colour as its
    // face, the back in black and white; the other window's image of a side is not delivered.
    ASSERT_EQ(m_host.SetText(kPageSize, kA4), 0);
    ASSERT_EQ(m_host.SetLong(kScanType, kDuplex), 0);
    ASSERT_EQ(m_host.SetRational(kXResolution, kDpi, 1), 0);
    ASSERT_EQ(m_host.SetRational(kYResolution, kDpi, 1), 0);
    ASSERT_EQ(m_host.SetLong(kModeEx, kModeExAutoColour), 0);
    ASSERT_GE(m_host.ConnectSink(), 0);
    ASSERT_NO_FATAL_FAILURE(Load({{Wide(m_front), Wide(m_blank)}, {Wide(m_front), Wide(m_blank)}}));
    host::PageEnd end{};
    std::int32_t result = 0;
    const std::vector<host::Page> pages = ReadBatch(end, result);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    ASSERT_EQ(pages.size(), 4u);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const host::Page& page = pages[i];
        const bool front = i % 2 == 0;
        const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
        EXPECT_NEAR(width, kSheetWidth, 2) << i;
        EXPECT_NEAR(length, kSheetLength, 2) << i;
        if (front) {
            EXPECT_EQ(page.Long(kSamplesPerPixel), 3) << i;
            EXPECT_EQ(page.Long(kBitsPerSample), 8) << i;
            ASSERT_EQ(page.bytes.size(), static_cast<std::size_t>(width) * length * 3) << i;
            EXPECT_EQ(Differences(page, false), "") << "front " << i;
        } else {
            EXPECT_EQ(page.Long(kSamplesPerPixel, 1), 1) << i;
            EXPECT_EQ(page.Long(kBitsPerSample), 1) << i;
            EXPECT_EQ(page.bytes.size(), AnnouncedBytes(page)) << i;
        }
    }
}

TEST_F(ModuleScan, BlankSkipFollowsTheSlider) {
    // A white front with one dark square of 0.2 inches: 400 dark pixels at 100 dpi. The slider's
    // levels below 50 stand for 25 pixels each; a side whose count lies below is blank.
    const std::string specked = testsupport::TemporaryPath("blank-speck.bmp");
    ASSERT_TRUE(testsupport::WriteBitmap(specked, kSheetWidth, kSheetLength, [](int x, int y) {
        const bool dark = x >= 400 && x < 420 && y >= 500 && y < 520;
        return dark ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
    }));
    // The blank test reads its own 100 dpi pass, so the page's resolution changes nothing. Above
    // 50 the levels rise steeply, to the model's maximum at 100.
    const struct {
        int level;
        bool kept;
        int dpi;
    } cases[] = {
        {8, true, kDpi}, {24, false, kDpi}, {8, true, 300}, {24, false, 300}, {100, false, kDpi}};
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " at " + std::to_string(c.dpi) + " dpi");
        ASSERT_EQ(m_host.SetText(kPageSize, kA4), 0);
        ASSERT_EQ(m_host.SetLong(kSamplesPerPixel, 1), 0);
        ASSERT_EQ(m_host.SetLong(kBitsPerSample, 1), 0);
        ASSERT_EQ(m_host.SetRational(kXResolution, c.dpi, 1), 0);
        ASSERT_EQ(m_host.SetRational(kYResolution, c.dpi, 1), 0);
        ASSERT_EQ(m_host.SetLong(kScanType, kSimplex), 0);
        ASSERT_EQ(m_host.SetLong(kBlankSkip, 1), 0);
        ASSERT_EQ(m_host.SetLong(kBlankSkipLevel, c.level), 0);
        ASSERT_GE(m_host.ConnectSink(), 0);
        // The specked sheet with a blank back, then a sheet printed on both sides.
        ASSERT_NO_FATAL_FAILURE(
            Load({{Wide(specked), Wide(m_blank)}, {Wide(m_front), Wide(m_back)}}));
        host::PageEnd end{};
        std::int32_t result = 0;
        const std::vector<host::Page> pages = ReadBatch(end, result);
        EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
        EXPECT_EQ(pages.size(), c.kept ? 3u : 2u);
    }
}

TEST_F(ModuleScan, AJamEndsTheBatchAfterTheWholePagesAndTheNextBatchScans) {
    Configure(1, kSimplex);
    Load(3);
    sim::Fault jam;
    jam.sense = simcore::sense::kJam;
    ASSERT_TRUE(sim::Control::FaultInSheet(2, jam));
    host::PageEnd end{};
    std::int32_t result = 0;
    const std::vector<host::Page> pages = ReadBatch(end, result);
    EXPECT_EQ(end, host::PageEnd::kError);
    EXPECT_NE(host::IsisHost::Code(result), kNoPage) << "a jam is not an empty feeder";
    ASSERT_EQ(pages.size(), 1u) << "the cut page is not delivered";
    EXPECT_EQ(Differences(pages[0], false), "");

    sim::Control::ClearFaults();
    sim::Control::ClearFeeder();
    Load(1);
    const std::vector<host::Page> next = ReadBatch(end, result);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(Differences(next[0], false), "");
}

TEST_F(ModuleScan, ACancelEndsTheBatchWithItsCodeAndTheNextBatchScans) {
    Configure(1, kSimplex);
    Load(3);
    g_cancel = false;
    ASSERT_EQ(m_host.SetLong(kYield, static_cast<std::int32_t>(
                                         reinterpret_cast<std::intptr_t>(&CancellingYield))),
              0);
    host::PageEnd end{};
    std::int32_t result = 0;
    const std::vector<host::Page> pages = ReadBatch(end, result, 1);
    EXPECT_EQ(end, host::PageEnd::kError);
    EXPECT_EQ(host::IsisHost::Code(result), kCancel);
    EXPECT_LE(pages.size(), 1u);

    g_cancel = false;
    sim::Control::ClearFeeder();
    Load(1);
    const std::vector<host::Page> next = ReadBatch(end, result);
    EXPECT_EQ(host::IsisHost::Code(result), kNoPage);
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(Differences(next[0], false), "");
    m_host.SetLong(kYield, 0);
}

}  // namespace
