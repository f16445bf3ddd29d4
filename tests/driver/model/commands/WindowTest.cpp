// The common SET WINDOW and the re-sampling and measuring layouts as the device sees them.

#include <gtest/gtest.h>

#include <cstring>

#include "RecordingDriver.h"
#include "model/ReSamplingLayouts.h"

namespace {

using testing_commands::Bytes;
using testing_commands::RecordingDriver;

Bytes BytesOf(sdk::SDKCmdC& layout) {
    return Bytes(layout.GetBuffer(), layout.GetBuffer() + layout.GetSize());
}

TEST(ReSamplingLayouts, FreshBlocksAreTheirDefaults) {
    model::layout::RescanCDB rescan;
    model::layout::DiscardCDB discard;
    model::layout::SizeDetectCDB size;
    model::layout::ReSamplingDefineScanModeData scanMode;
    model::layout::DefineScanModeDataDropOut dropOut;
    model::layout::DefineScanModeDataAddon addon;
    Bytes page(20, 0);
    EXPECT_EQ(BytesOf(rescan), (Bytes{0xC3, 0, 0, 0, 1, 0}));
    EXPECT_EQ(BytesOf(discard), (Bytes{0xC4, 0, 0, 0, 1, 0}));
    EXPECT_EQ(BytesOf(size), (Bytes{0x28, 0, 0x80, 0, 0, 0, 0, 0, 0x10, 0}));
    EXPECT_EQ(BytesOf(scanMode),
              (Bytes{0, 0, 0, 0, 0x32, 0x0E, 0, 1, 0, 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    page[4] = 0x36, page[5] = 0x0E;
    EXPECT_EQ(BytesOf(dropOut), page);
    page[4] = 0x30;
    EXPECT_EQ(BytesOf(addon), page);

    size.TransferIdentification.SetWord(model::layout::kSizeDetect2Id);
    EXPECT_EQ(size.GetBuffer()[4], 0x00);
    EXPECT_EQ(size.GetBuffer()[5], 0x65);
    model::layout::DeskewSizeDetectCDB deskew;
    EXPECT_EQ(Bytes(deskew.GetBuffer() + 6, deskew.GetBuffer() + 10), (Bytes{0, 0, 0x28, 0}));
    model::layout::SizeDetectData measured;
    std::memset(measured.Length.Data(), 0xFF, 4);
    EXPECT_EQ(model::layout::SizeDetectData::Signed(measured.Length), -1);
}

/// The common driver with the scan flow's geometry answered: the territory and the largest window
/// are what a test sets, in basic-resolution units. This model offers neither Brightness nor
/// Contrast, so the windows below take their levels from text enhancement or the overrides.
class WindowDriver : public RecordingDriver {
public:
    model::ImageTerritory territory;
    std::int32_t widest = 10200, longest = 16800;
    std::int32_t windowDuringArea = 0;  // the Window tag while the window's area was computed

    WindowDriver() {
        Set("TagAutoSize", 0);
        pM->m_bTextEnhanced = true;  // text enhancement, a bitonal setting of the model
        Set("Mode", 257);
        Set("FilterTextEnhancedEx", 1);
        Set("FilterTextEnhancedMode", 0);
    }
    void GetScanAreaLimit(model::PagePixelRecord* limits, std::int32_t, bool) override {
        *limits = {};
        windowDuringArea = FindTagByName("Window")->GetLong(0);
    }
    void ImageTerritoryPLUS_Margin(model::ImageTerritory* out, model::PagePixelRecord*,
                                   std::int32_t, bool, std::int32_t, std::uint32_t, bool) override {
        *out = territory;
    }
    std::int32_t CheckInquiryResolution(std::int32_t) override { return widest; }
    std::int32_t GetMaxLengthPixels(std::int32_t) override { return longest; }

    void Send(model::ScanWindowParams params) {
        if (params.xResolution == 0) params.xResolution = 300;
        if (params.yResolution == 0) params.yResolution = 300;
        SetWindow(params);
    }
    void Set(const char* name, std::int32_t value) { FindTagByName(name)->SetLong(0, value); }
    const Bytes& Descriptor() { return Last().data; }
    std::uint32_t Dword(std::size_t at) {
        const Bytes& d = Descriptor();
        return d[at] << 24 | d[at + 1] << 16 | d[at + 2] << 8 | d[at + 3];
    }
};

void Area(model::ImageTerritory& t, std::int32_t x, std::int32_t y, std::int32_t w,
          std::int32_t l) {
    t.TrueImageXPositionPLUS = x, t.TrueImageYPositionPLUS = y;
    t.TrueImageWidthPLUS = w, t.TrueImageLengthPLUS = l;
}

TEST(SetWindow, AFixedWindowTakesTheTerritoryAndRemembersItsRectangle) {
    WindowDriver driver;
    Area(driver.territory, 120, 240, 2400, 3600);
    model::ScanWindowParams params;
    params.yResolution = 200;
    driver.Send(params);
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}));
    ASSERT_EQ(driver.Descriptor().size(), 52u);
    EXPECT_EQ(driver.Descriptor()[7], 44);
    EXPECT_EQ(driver.Descriptor()[8], 0);  // front, no scan in progress
    EXPECT_EQ(driver.Descriptor()[12] << 8 | driver.Descriptor()[13], 200);
    EXPECT_EQ(driver.Dword(14), 120u);
    EXPECT_EQ(driver.Dword(22), 2400u);
    const model::PageGeometry& pixels = driver.pM->m_PageGeometry[0];
    EXPECT_EQ(pixels.x, 30);  // 120 x 300 / 1200
    EXPECT_EQ(pixels.y, 40);  // 240 x 200 / 1200
    EXPECT_EQ(pixels.width, 600);
    EXPECT_EQ(pixels.length, 600);
    const model::WindowRect& rect = driver.pM->m_WindowRect[0];
    EXPECT_EQ(rect.right, 2520);
    EXPECT_EQ(rect.bottom, 3840);
}

TEST(SetWindow, APageSentAgainStaysInsideItsRectangle) {
    WindowDriver driver;
    driver.pM->m_WindowRect[0] = {0, 0, 1500, 5000};
    driver.pM->m_ScannerState.flags[0] = 1;
    Area(driver.territory, 900, 0, 1000, 100);
    driver.Send({});
    EXPECT_EQ(driver.Dword(14), 500u);
    EXPECT_EQ(driver.Descriptor()[8], 2);  // front while a scan is in progress
}

TEST(SetWindow, AnUnmeasuredAutomaticSizeStartsAboveThePage) {
    WindowDriver driver;
    driver.Set("TagAutoSize", 1);
    driver.Set("VlmDeskew", 0);
    driver.Set("TagAutoSizeMedthod", 0);
    driver.pM->m_bMarginAvailable = true;  // the common driver offers no margin of its own
    driver.Set("Margin", 1);
    driver.Set("Marginmm", 5);
    model::ScanWindowParams params;
    params.side = 1;
    driver.Send(params);
    EXPECT_EQ(static_cast<std::int32_t>(driver.Dword(18)), -236);
    EXPECT_EQ(driver.Dword(22), 10200u);
    EXPECT_EQ(driver.Dword(26), 16800u);
    EXPECT_EQ(driver.Descriptor()[8], 1);
}

TEST(SetWindow, EachSideReadsItsOwnWindowAndTheSelectionIsPutBack) {
    const struct {
        std::uint8_t side;
        std::int32_t reverse, selected;
    } cases[] = {{0, 0, 1}, {1, 0, -1}, {0, 1, -1}, {1, 1, 1}};
    for (const auto& c : cases) {
        WindowDriver driver;
        driver.SetWindowTag(driver.FindTagByName("Window"));  // as the driver's start finds it
        driver.Set("Window", -1);  // the family's driver has one window a side
        ASSERT_EQ(driver.FindTagByName("Window")->GetLong(0), -1);
        driver.Set("ReverseScanType", c.reverse);
        model::ScanWindowParams params;
        params.side = c.side;
        driver.Send(params);
        EXPECT_EQ(driver.windowDuringArea, c.selected) << int{c.side} << "/" << c.reverse;
        EXPECT_EQ(driver.FindTagByName("Window")->GetLong(0), -1);
    }
}

TEST(SetWindow, WithBlankPagesSkippedTheCallersWindowStays) {
    WindowDriver driver;
    driver.SetWindowTag(driver.FindTagByName("Window"));
    sdk::SDKTagModelC::AllTagsScope all(driver);
    driver.Set("TagReadPage", 4);  // front only, blank pages skipped
    ASSERT_EQ(driver.FindTagByName("TagReadPage")->GetLong(0) & 4, 4);
    driver.Set("Window", -1);
    driver.Send({});
    EXPECT_EQ(driver.windowDuringArea, -1);
}

TEST(SetWindow, TheFilterLevelIsSpreadOverTheBrightness) {
    WindowDriver filter;
    filter.pM->m_lFilterAscBrightnessMin = 1;
    filter.pM->m_lFilterAscBrightnessMax = 9;
    filter.pM->m_bFilterAsc = true;
    // This driver's halftone list cannot be read, so the filter would not be offered: the window
    // is set with every tag available, as a settings file restores it.
    sdk::SDKTagModelC::AllTagsScope all(filter);
    filter.Set("FilterTextEnhancedEx", 0);
    filter.Set("FilterAsc", 1);
    filter.Set("FilterAscBrightness", 5);
    filter.Send({});
    EXPECT_EQ(filter.Descriptor()[30], 128);
    EXPECT_EQ(filter.Descriptor()[31], 128);
    EXPECT_EQ(filter.Descriptor()[32], 0);
}

TEST(SetWindow, OverridesChooseTheFormatAndTheReadSeesIt) {
    const struct {
        std::int32_t composition, bits;
        std::uint8_t sentComposition, sentBits;
    } cases[] = {{1, 1, 0, 1}, {1, 8, 2, 8}, {3, 24, 5, 24}, {0, 24, 5, 24}};
    for (const auto& c : cases) {
        WindowDriver driver;
        model::ScanWindowParams params;
        params.samplesPerPixel = c.composition;
        params.bitsPerSample = c.bits;
        driver.Send(params);
        EXPECT_EQ(driver.Descriptor()[33], c.sentComposition) << c.composition << "/" << c.bits;
        EXPECT_EQ(driver.Descriptor()[34], c.sentBits);
        EXPECT_EQ(driver.pM->m_lLastBitsPerPixel, c.sentBits);
        EXPECT_EQ(driver.pM->m_lLastImageComposition, c.sentComposition);
    }
}

TEST(SetWindow, ALineArtOverrideTakesTheManualContrastOnTheDevicesScale) {
    const struct {
        std::int32_t level;
        std::uint8_t sent;
    } cases[] = {{1, 1}, {4, 128}, {7, 255}};
    for (const auto& c : cases) {
        WindowDriver driver;
        sdk::SDKTagModelC::AllTagsScope all(driver);
        driver.Set("ContrastManual", c.level);
        ASSERT_EQ(driver.FindTagByName("ContrastManual")->GetLong(0), c.level);
        model::ScanWindowParams params;
        params.samplesPerPixel = 1;
        params.bitsPerSample = 1;
        driver.Send(params);
        EXPECT_EQ(driver.Descriptor()[32], c.sent) << c.level;
    }
}

}  // namespace
