// SET WINDOW describes one side's scan: the area, the levels, the image form and compression, the
// window identifier; the Window tag is left as it was.

#include "Rig.h"

using rig::Bytes;
using rig::Dword;

namespace {

// Byte positions in the SET WINDOW data.
constexpr std::size_t kIdentifier = 8, kXRes = 10, kLeft = 14, kTop = 18, kWidth = 22, kLength = 26,
                      kBrightness = 30, kThreshold = 31, kContrast = 32, kComposition = 33,
                      kBits = 34, kCompression = 40, kQuality = 41;

class Window : public rig::Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        driver.SetRat("XResolution", 300);
        driver.SetRat("YResolution", 300);
        driver.Set("SamplesPerPixel", 1);
        driver.Set("BitsPerSample", 8);
        // The area comes from the territory seam: automatic size with the page's size known.
        driver.Set("TagAutoSize", 1);
        driver.pM->m_SideScanArea[0].bSizeNotice = driver.pM->m_SideScanArea[1].bSizeNotice = true;
    }
    const Bytes& Send(model::ScanWindowParams params = {}) {
        driver.sent.clear();
        driver.SetWindow(params);
        EXPECT_EQ(driver.sent.size(), 1u);
        EXPECT_EQ(driver.sent.back().cdb, (Bytes{0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}));
        EXPECT_EQ(driver.sent.back().data.size(), 52u);
        return driver.sent.back().data;
    }
};

}  // namespace

TEST_F(Window, AutoSizeBeforeTheSizeIsKnownScansTheWholeScannerFrom10mmAbove) {
    driver.pM->m_SideScanArea[0].bSizeNotice = false;
    const Bytes& data = Send();
    EXPECT_EQ(Dword(data, kLeft), 0u);
    EXPECT_EQ((Bytes{data.begin() + kTop, data.begin() + kTop + 4}),
              (Bytes{0xFF, 0xFF, 0xFE, 0x28}));
    EXPECT_EQ(Dword(data, kWidth), 5104u * 1200 / 600);
    EXPECT_EQ(Dword(data, kLength), 8400u * 1200 / 600);
    EXPECT_EQ(data[kXRes + 1], 300 & 0xFF);
}

TEST_F(Window, TheWindowLiesWhereTheAreaLiesInTheScannerNeverBeforeItsLeftEdge) {
    // A deskew margin around a centred A4 page at 1200 dpi: the page's own half starts 144
    // units left of the page (at the scanner's edge), the scanner's half at 0.
    driver.territory = {-144, -472, 10208, 14972, 0, -472, 10208, 14972, 0};
    const Bytes& margin = Send();
    EXPECT_EQ(Dword(margin, kLeft), 0u);
    EXPECT_EQ(static_cast<std::int32_t>(Dword(margin, kTop)), -472);
    EXPECT_EQ(Dword(margin, kWidth), 10208u);
    EXPECT_EQ(Dword(margin, kLength), 14972u);
    // Without a margin the window is the page, centred in the widest window.
    driver.territory = {0, 0, 9920, 14028, 144, 0, 9920, 14028, 0};
    const Bytes& centred = Send();
    EXPECT_EQ(Dword(centred, kLeft), 144u);
    EXPECT_EQ(Dword(centred, kWidth), 9920u);
}

TEST_F(Window, ContrastStepsBecomeTheScannersScale) {
    const struct {
        std::int32_t step;
        std::uint8_t sent;
    } cases[] = {{1, 1}, {4, 128}, {7, 255}};
    for (const auto& c : cases) {
        driver.Set("Contrast", c.step);
        EXPECT_EQ(Send()[kContrast], c.sent) << c.step;
    }
}

TEST_F(Window, ImageFormComesFromTheTagsOrTheBlock) {
    driver.Set("SamplesPerPixel", 3);
    const Bytes& colour = Send();
    EXPECT_EQ(colour[kComposition], 5);
    EXPECT_EQ(colour[kBits], 8);

    model::ScanWindowParams grey;
    grey.samplesPerPixel = 1;
    grey.bitsPerSample = 8;
    EXPECT_EQ(Send(grey)[kComposition], 2);

    model::ScanWindowParams bitonal;
    bitonal.samplesPerPixel = bitonal.bitsPerSample = 1;
    bitonal.threshold = 90;
    const Bytes& bw = Send(bitonal);
    EXPECT_EQ(bw[kComposition], 0);
    EXPECT_EQ(bw[kBits], 1);
    EXPECT_EQ(bw[kBrightness], 90);
    EXPECT_EQ(bw[kThreshold], 90);
}

TEST_F(Window, JpegBatchesCompressGreyAndColourButNotAPrescan) {
    driver.pM->m_lCompression = 6;
    const std::int32_t factor = driver.Get("JpegCompressionFactor");
    const Bytes& grey = Send();
    EXPECT_EQ(grey[kCompression], 0x80);
    EXPECT_EQ(grey[kQuality], factor);
    HWND panel = ::CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    driver.panelWindow = panel;  // a prescan is asked for where the scan panel has a window
    driver.Set("TagPreScan", 1);
    EXPECT_EQ(Send()[kCompression], 0);
    driver.panelWindow = nullptr;
    ::DestroyWindow(panel);
}

TEST_F(Window, DuringAScanTheBackIsWindowThreeAndStaysInsideTheBatchRectangle) {
    model::ScanWindowParams back;
    back.side = 1;
    driver.territory = {0, 0, 1000, 2000, 100, 0, 1000, 2000, 0};
    EXPECT_EQ(Send(back)[kIdentifier], 1);

    driver.Scanning(true);
    driver.territory = {0, 0, 1000, 2000, 800, 0, 1000, 2000, 0};
    const Bytes& data = Send(back);
    EXPECT_EQ(data[kIdentifier], 3);
    EXPECT_EQ(Dword(data, kLeft), 100u);  // ends on the batch rectangle's right edge, 1100
    EXPECT_EQ(Dword(data, kWidth), 1000u);
}

TEST_F(Window, TheWindowTagIsBackAfterTheCallAlsoWhenTheCommandFails) {
    driver.Set("ReverseScanType", 0);
    const std::int32_t before = driver.Get("Window");
    model::ScanWindowParams back;
    back.side = 1;
    Send(back);
    EXPECT_EQ(driver.Get("Window"), before);
    driver.sent.clear();
    driver.failAt = 0;
    EXPECT_THROW(driver.SetWindow(back), int);
    EXPECT_EQ(driver.Get("Window"), before);
}

TEST_F(Window, TheSidesGeometryFollowsTheWindow) {
    driver.territory = {0, 0, 2400, 1200, 0, 0, 2400, 1200, 0};  // 2 by 1 inches
    Send();
    const model::SideImageGeometry& g = driver.pM->m_SideGeometry[0];
    EXPECT_EQ(g.lPixelWidth, 600);
    EXPECT_EQ(g.lPixelLength, 300);
    EXPECT_EQ(g.lBytesPerLine, 600);
    EXPECT_EQ(g.lBufferSize, (300 + 16) * 600);
}

TEST_F(Window, TheDefaultWindowIsFixed) {
    driver.InitializeWindow();
    ASSERT_EQ(driver.sent.size(), 2u);  // the units page, then the window
    const Bytes& data = driver.sent[1].data;
    ASSERT_EQ(data.size(), 52u);
    EXPECT_EQ(data[kXRes + 1], 100);
    EXPECT_EQ(Dword(data, kWidth), 10221u);
    EXPECT_EQ(Dword(data, kLength), 14028u);
    EXPECT_EQ(data[37], 0);  // no RGB format in this window
}
