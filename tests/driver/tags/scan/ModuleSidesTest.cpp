// The side and count settings over a duplex batch through the driver module and the simulated
// scanner, read as a host reads them, and a setting held apart for each side.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>
#include <utility>

#include "Setup.h"
#include "host/IsisHost.h"
#include "sim/Control.h"
#include "testsupport/SettingsInMemory.h"
#include "testsupport/TestFiles.h"

namespace {

constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                        kSamplesPerPixel = 277, kXResolution = 282, kYResolution = 283,
                        kScanType = 1300, kLastPageSide = 1791, kScannedPages = 1829,
                        kFedSheets = 1830, kTotalCounter = 1847, kGamma = 1295, kPhotoMetric = 262,
                        kGammaGrayFront = 1387, kPageSize = 1294, kWindow = 1690, kDropOut = 1410;
constexpr std::int32_t kDuplex = 4;
constexpr std::uint32_t kSaveFileEx = 840, kRestoreFileEx = 841;

sim::SheetSpec WhiteSheet() {
    sim::SheetSpec sheet{};
    sheet.front.kind = simcore::FaceKind::Generated;
    sheet.front.id = static_cast<std::uint8_t>(simcore::PatternId::Plain);
    sheet.front.colour = 0xFFFFFF;
    sheet.back = sheet.front;
    return sheet;
}

/// A started driver over the simulated scanner with an empty feeder, in black and white.
void Start(host::IsisHost& host) {
    sim::Control::Reset();
    std::string error;
    ASSERT_TRUE(scanhost::PrepareScanner(scanhost::Options{}, error)) << error;
    sim::Control::ClearFeeder();
    ASSERT_TRUE(host.Loaded());
    ASSERT_EQ(host.Open(1), 0);
    ASSERT_GE(host.Start(), 0);
    ASSERT_EQ(host.SetLong(kSamplesPerPixel, 1), 0);
    ASSERT_EQ(host.SetLong(kBitsPerSample, 1), 0);
    ASSERT_EQ(host.SetRational(kXResolution, 100, 1), 0);
    ASSERT_EQ(host.SetRational(kYResolution, 100, 1), 0);
}

}  // namespace

TEST(ModuleSides, TheTotalCounterMakesARoundTripToTheDevice) {
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_NO_FATAL_FAILURE(Start(host));
    std::int32_t before = -1;
    ASSERT_EQ(host.GetLong(kTotalCounter, before), 0);
    ASSERT_EQ(host.SetLong(kTotalCounter, before + 1234), 0);
    std::int32_t after = -1;
    ASSERT_EQ(host.GetLong(kTotalCounter, after), 0);
    EXPECT_EQ(after, before + 1234);
    // A second driver reads it from the device, not from the first one's memory.
    host.End();
    host::IsisHost other{L"QX410.pxn"};
    ASSERT_EQ(other.Open(1), 0);
    ASSERT_GE(other.Start(), 0);
    ASSERT_EQ(other.GetLong(kTotalCounter, after), 0);
    EXPECT_EQ(after, before + 1234);
}

TEST(ModuleSides, ADuplexSheetGivesTwoImagesOfTheAreaWhoseSideAlternates) {
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_NO_FATAL_FAILURE(Start(host));
    ASSERT_EQ(host.SetLong(kScanType, kDuplex), 0);
    ASSERT_GE(host.ConnectSink(), 0);
    std::int32_t width = 0, length = 0;
    ASSERT_EQ(host.GetLong(kImageWidth, width), 0);
    ASSERT_EQ(host.GetLong(kImageLength, length), 0);
    ASSERT_TRUE(sim::Control::LoadSheets(std::vector<sim::SheetSpec>(3, WhiteSheet())));

    std::vector<std::int32_t> sides;
    for (;;) {
        host::Page page;
        std::int32_t result = 0;
        if (host.ReadPage(page, 65535, result) != host::PageEnd::kPage) break;
        EXPECT_EQ(page.Long(kImageWidth), width);
        EXPECT_EQ(page.Long(kImageLength), length);
        std::int32_t side = -1;
        EXPECT_EQ(host.GetLong(kLastPageSide, side), 0);
        sides.push_back(side);
    }
    ASSERT_EQ(sides.size(), 6u);
    for (std::size_t i = 1; i < sides.size(); ++i) EXPECT_NE(sides[i], sides[i - 1]) << i;
    std::int32_t scanned = 0, fed = 0;
    EXPECT_EQ(host.GetLong(kScannedPages, scanned), 0);
    EXPECT_EQ(host.GetLong(kFedSheets, fed), 0);
    EXPECT_EQ(scanned, 6);
    EXPECT_EQ(fed, 3);
}

TEST(ModuleSides, WithGammaOnTheGreyCurveShapesThePage) {
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_NO_FATAL_FAILURE(Start(host));
    ASSERT_EQ(host.SetLong(kBitsPerSample, 8), 0);
    ASSERT_EQ(host.SetLong(kScanType, 3), 0);
    ASSERT_GE(host.ConnectSink(), 0);
    const auto mean = [&] {
        EXPECT_TRUE(sim::Control::LoadSheets({WhiteSheet()}));
        host::Page page;
        std::int32_t result = 0;
        EXPECT_EQ(host.ReadPage(page, 65535, result), host::PageEnd::kPage);
        host::Page none;
        host.ReadPage(none, 65535, result);  // the batch's end
        const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
        if (page.bytes.size() < static_cast<std::size_t>(width) * length) return -1.0;
        const bool whiteIsZero = page.Long(kPhotoMetric, 1) == 0;
        // The middle of the page lies on the sheet.
        double sum = 0;
        int count = 0;
        for (int y = length / 4; y < length * 3 / 4; ++y)
            for (int x = width / 4; x < width * 3 / 4; ++x, ++count) {
                const std::uint8_t v = page.bytes[static_cast<std::size_t>(y) * width + x];
                sum += whiteIsZero ? 255 - v : v;
            }
        return sum / count;
    };
    const double plain = mean();
    EXPECT_GT(plain, 200.0);  // white paper
    // A flat curve, every input level out as 64, taken as drawn (mode 0) rather than from the
    // factor: the mode has no identifier, so it comes in through a settings file.
    for (std::uint16_t i = 0; i < 256; ++i) ASSERT_EQ(host.SetLong(kGammaGrayFront, 64, i), 0) << i;
    testsupport::SettingsKeys& file = testsupport::SettingsInMemory();
    file.clear();
    ASSERT_EQ(host.Send(kSaveFileEx, testsupport::SaveToMemoryWord(), 0), 0);
    int modes = 0;
    for (auto& [key, value] : file) {
        if (key.rfind("GammaModeGrayFront", 0) == 0) {
            value = "0";
            ++modes;
        }
    }
    ASSERT_GT(modes, 0);
    file["Gamma"] = "1";
    ASSERT_EQ(host.Send(kRestoreFileEx, testsupport::RestoreFromMemoryWord(), 0), 0);
    std::int32_t point = -1, gamma = -1;
    ASSERT_EQ(host.GetLong(kGammaGrayFront, point, 10), 0);
    ASSERT_EQ(host.GetLong(kGamma, gamma), 0);
    EXPECT_EQ(point, 64);
    EXPECT_EQ(gamma, 1);
    const double shaped = mean();
    EXPECT_NEAR(shaped, 64.0, 8.0);
}

TEST(ModuleSides, TheScannerButtonShowsTheStartKeyOnce) {
    constexpr std::uint16_t kScannerButton = 1818;
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_NO_FATAL_FAILURE(Start(host));
    std::int32_t keys = -1;
    ASSERT_EQ(host.GetLong(kScannerButton, keys), 0);
    EXPECT_EQ(keys & 1, 0);
    sim::Control::PressButton(sim::PanelKey::JobButton1);
    ASSERT_EQ(host.GetLong(kScannerButton, keys), 0);
    EXPECT_EQ(keys & 1, 1) << keys;
    ASSERT_EQ(host.GetLong(kScannerButton, keys), 0);
    EXPECT_EQ(keys & 1, 0) << "the key is taken by the read that showed it";
}

namespace {

/// A face of three stripes across the sheet: white paper, red ink and mid grey ink. At 100 dpi
/// the A4 sheet fills an A4 page.
constexpr int kStripeSheetWidth = 827, kStripeSheetLength = 1169;
constexpr testsupport::Rgb kStripes[] = {{255, 255, 255}, {200, 40, 40}, {128, 128, 128}};
constexpr int kStripeCount = 3;
constexpr std::int32_t kDropOutNone = 0, kDropOutRed = 1;

/// The mean grey of the middle half of stripe `stripe`, as white-is-high levels.
double StripeMean(const host::Page& page, int stripe) {
    const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
    if (width <= 0 || page.bytes.size() < static_cast<std::size_t>(width) * length) return -1;
    const bool whiteIsZero = page.Long(kPhotoMetric, 1) == 0;
    const int x0 = (4 * stripe + 1) * width / (4 * kStripeCount);
    const int x1 = (4 * stripe + 3) * width / (4 * kStripeCount);
    double sum = 0;
    int count = 0;
    for (int y = length / 4; y < length * 3 / 4; ++y)
        for (int x = x0; x < x1; ++x, ++count) {
            const std::uint8_t v = page.bytes[static_cast<std::size_t>(y) * width + x];
            sum += whiteIsZero ? 255 - v : v;
        }
    return count ? sum / count : -1;
}

}  // namespace

TEST(ModuleSides, FrontAndBackDropOutDifferWhereTheColourIs) {
    const std::string face = testsupport::TemporaryPath("stripes-red-grey.bmp");
    ASSERT_TRUE(testsupport::WriteBitmap(
        face, kStripeSheetWidth, kStripeSheetLength,
        [](int x, int) { return kStripes[x * kStripeCount / kStripeSheetWidth]; }));
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_NO_FATAL_FAILURE(Start(host));
    ASSERT_EQ(host.SetText(kPageSize, "A4 - 210 x 297 mm"), 0);
    ASSERT_EQ(host.SetLong(kBitsPerSample, 8), 0);
    ASSERT_EQ(host.SetLong(kScanType, kDuplex), 0);
    // Red drops out on the front only: a set on the front window reaches the back as well, so the
    // back is set after it.
    ASSERT_EQ(host.SetLong(kWindow, 1), 0);
    ASSERT_EQ(host.SetLong(kDropOut, kDropOutRed), 0);
    ASSERT_EQ(host.SetLong(kWindow, -1), 0);
    ASSERT_EQ(host.SetLong(kDropOut, kDropOutNone), 0);
    for (const auto& [window, want] : {std::pair{1, kDropOutRed}, std::pair{-1, kDropOutNone}}) {
        std::int32_t value = -1;
        ASSERT_EQ(host.SetLong(kWindow, window), 0);
        ASSERT_EQ(host.GetLong(kDropOut, value), 0);
        EXPECT_EQ(value, want) << "window " << window;
    }
    ASSERT_EQ(host.SetLong(kWindow, 0), 0);
    ASSERT_GE(host.ConnectSink(), 0);
    scanhost::Options sheet;
    sheet.sheets = {
        {std::wstring(face.begin(), face.end()), std::wstring(face.begin(), face.end())}};
    sheet.sheetDpi = 100;
    std::string error;
    ASSERT_TRUE(scanhost::PrepareScanner(sheet, error)) << error;

    std::vector<host::Page> pages;
    for (;;) {
        host::Page page;
        std::int32_t result = 0;
        if (host.ReadPage(page, 65535, result) != host::PageEnd::kPage) break;
        pages.push_back(std::move(page));
    }
    ASSERT_EQ(pages.size(), 2u);
    const host::Page& front = pages[0];
    const host::Page& back = pages[1];
    const double frontPaper = StripeMean(front, 0), frontRed = StripeMean(front, 1);
    const double backRed = StripeMean(back, 1);
    // The front reads the red ink as paper; the back shows it as the dark grey of its luminance.
    EXPECT_NEAR(frontRed, frontPaper, 30.0) << "red did not drop out on the front";
    EXPECT_LT(backRed, frontRed - 80.0) << "red dropped out on the back as well";
    // The grey ink has no colour to drop: both sides show it alike.
    EXPECT_NEAR(StripeMean(front, 2), StripeMean(back, 2), 20.0);
}

TEST(ModuleSides, ModeExAloneSwitchesTheOutputBetweenBitonalGreyColourAndAutomaticColour) {
    constexpr std::uint16_t kModeEx = 1880;
    constexpr std::int32_t kSimplex = 3;
    const std::string face = testsupport::TemporaryPath("stripes-mode.bmp");
    ASSERT_TRUE(testsupport::WriteBitmap(
        face, kStripeSheetWidth, kStripeSheetLength,
        [](int x, int) { return kStripes[x * kStripeCount / kStripeSheetWidth]; }));
    const std::wstring wide(face.begin(), face.end());
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_NO_FATAL_FAILURE(Start(host));
    ASSERT_EQ(host.SetText(kPageSize, "A4 - 210 x 297 mm"), 0);
    ASSERT_EQ(host.SetLong(kScanType, kSimplex), 0);
    ASSERT_GE(host.ConnectSink(), 0);
    struct Format {
        std::int32_t samples, bits;
        bool operator==(const Format&) const = default;
    };
    /// The formats of the pages of one batch of `sheets`: the striped face, or white paper.
    const auto scan = [&](const std::vector<bool>& striped) {
        scanhost::Options o;
        for (const bool s : striped) o.sheets.push_back({s ? wide : L"", L""});
        o.sheetDpi = 100;
        std::string error;
        EXPECT_TRUE(scanhost::PrepareScanner(o, error)) << error;
        std::vector<Format> formats;
        for (;;) {
            host::Page page;
            std::int32_t result = 0;
            if (host.ReadPage(page, 65535, result) != host::PageEnd::kPage) break;
            const Format f{page.Long(kSamplesPerPixel, 1), page.Long(kBitsPerSample)};
            const int width = page.Long(kImageWidth), length = page.Long(kImageLength);
            const std::size_t line = f.bits == 1
                                         ? static_cast<std::size_t>(width + 7) / 8
                                         : static_cast<std::size_t>(width) * f.samples * f.bits / 8;
            EXPECT_EQ(page.bytes.size(), line * length) << "the bytes are not of the format";
            formats.push_back(f);
        }
        return formats;
    };
    const struct {
        std::int32_t modeEx;
        std::vector<bool> striped;
        std::vector<Format> formats;
    } cases[] = {
        {0x110000, {true}, {{1, 1}}},
        {0x180000, {true}, {{1, 8}}},
        {0x380000, {true}, {{3, 8}}},
        // Automatic colour: the striped sheet in colour, white paper in black and white.
        {0x10000000, {true, false}, {{3, 8}, {1, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("ModeEx " + std::to_string(c.modeEx));
        ASSERT_EQ(host.SetLong(kModeEx, c.modeEx), 0);
        EXPECT_TRUE(scan(c.striped) == c.formats);
    }
}
