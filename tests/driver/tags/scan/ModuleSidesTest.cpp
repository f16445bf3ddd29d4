// The side and count settings over a duplex batch through the driver module and the simulated
// scanner, read as a host reads them.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "Setup.h"
#include "host/IsisHost.h"
#include "sim/Control.h"

namespace {

constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258,
                        kSamplesPerPixel = 277, kXResolution = 282, kYResolution = 283,
                        kScanType = 1300, kLastPageSide = 1791, kScannedPages = 1829,
                        kFedSheets = 1830, kTotalCounter = 1847;
constexpr std::int32_t kDuplex = 4;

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
