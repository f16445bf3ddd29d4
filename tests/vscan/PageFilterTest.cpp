// The page filter's window steps on small pages whose every pixel says where it came from.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Filter.h"
#include "Host.h"
#include "Raster.h"
#include "Setting.h"
#include "vlmip/vlmip.h"

namespace vscan {
namespace {

using W = CVlmWindowData;

constexpr int kUnits = 1200;  // measurement units per inch

class Filter : public CVlmFilter {
public:
    using CVlmFilter::CVlmFilter;
    bool SpecialFilter(CVlmImageRaster&, int, int) override { return true; }
};

/// A grey window of `dpi` at (x, y) of `width` by `length`, all in measurement units.
void SetGreyWindow(CVlmSetting& setting, int copy, int dpi, int x, int y, int width, int length) {
    W& window = setting.Window(copy, FRONT);
    window.SetSize(56);
    ASSERT_TRUE(window.SetField(W::XAxisResolution, dpi));
    ASSERT_TRUE(window.SetField(W::YAxisResolution, dpi));
    ASSERT_TRUE(window.SetField(W::XAxisUpperLeft, x));
    ASSERT_TRUE(window.SetField(W::YAxisUpperLeft, y));
    ASSERT_TRUE(window.SetField(W::WindowWidth, width));
    ASSERT_TRUE(window.SetField(W::WindowLength, length));
    ASSERT_TRUE(window.SetField(W::ImageComposition, W::kGrey));
    ASSERT_TRUE(window.SetField(W::BitsPerPixel, 8));
}

void PrepareSetting(CVlmSetting& setting) {
    setting.m_ModeSelect.SetSize(20);
    ASSERT_TRUE(setting.m_ModeSelect.SetField(CVlmModeSelectData::MeasurementUnitDivisor, kUnits));
    for (int copy : {DRIVER, SCANNER, RESAMPLING}) setting.m_ReadControl[copy].SetSize(20);
}

/// A grey page kept as the driver's window holds it: a list of pieces of `lines` lines, each
/// pixel the value `pixel` gives its column.
template <class Pixel>
CVlmImageRaster KeptPage(int width, int dpi, int pieces, int lines, Pixel pixel) {
    CVlmImageRaster page;
    for (int p = 0; p < pieces; ++p) {
        CVlmImageRaster piece;
        EXPECT_TRUE(piece.CreateImageEx({width, lines, width, 8, 1, Order::Pixel, dpi, dpi}));
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < width; ++x) piece.Line(y)[x] = pixel(x);
        EXPECT_TRUE(page.PutContent(piece));
    }
    return page;
}

TEST(Resampling, AWindowReachingPastThePagesRightEdgeKeepsItsLeftEdgeAndGetsBackgroundBeyond) {
    // The driver's page is 100 pixels at 100 dpi: columns 0-9 read 10, the rest 200. The
    // re-sampling window starts 10 pixels in and is 95 of those pixels wide, so its last 5 lie
    // past the page's edge: at twice the resolution, and at the page's own, where no converter
    // runs and the driver still reads lines of the window's width.
    const struct {
        int dpi;
        int width;  // of the window, in pixels
    } cases[] = {{200, 190}, {100, 95}};
    for (const auto& c : cases) {
        CVlmSetting setting;
        PrepareSetting(setting);
        SetGreyWindow(setting, DRIVER, 100, 0, 0, 1200, 96);
        SetGreyWindow(setting, RESAMPLING, c.dpi, 120, 0, 1140, 96);
        Filter filter(setting);
        CVlmImageRaster page = KeptPage(
            100, 100, 2, 4, [](int x) { return static_cast<std::uint8_t>(x < 10 ? 10 : 200); });

        CVlmImageRaster output;
        ASSERT_EQ(filter.Resample(output, page), 0) << c.dpi;
        ASSERT_EQ(output.GetWidth(), c.width) << c.dpi;
        ASSERT_EQ(output.Info().LineBytes(), static_cast<std::size_t>(c.width)) << c.dpi;
        ASSERT_EQ(output.GetHeight(), 8 * c.dpi / 100) << c.dpi;
        ASSERT_EQ(output.GetSize(), static_cast<std::size_t>(c.width * output.GetHeight()));
        std::vector<std::uint8_t> line(output.Info().LineBytes());
        ASSERT_TRUE(output.Seek(0, rst::FromStart));
        ASSERT_EQ(output.Read(line.data(), line.size()), line.size());
        const int onPage = 90 * c.dpi / 100;
        // The window's first pixel is column 10 of the page, not column 0.
        EXPECT_EQ(line[0], 200) << c.dpi;
        EXPECT_EQ(line[onPage - 1], 200) << c.dpi;
        // Beyond the page's last column lies the scanner's black background.
        EXPECT_EQ(line[onPage], 0) << c.dpi;
        EXPECT_EQ(line[c.width - 1], 0) << c.dpi;
        // The kept page is as it was, for the next re-sample.
        EXPECT_EQ(page.GetHeight(), 8) << c.dpi;
        EXPECT_EQ(page.GetWidth(), 100) << c.dpi;
    }
}

TEST(Resampling, ABiLevelPageFailsAndIsKeptWholeForTheNextRequest) {
    CVlmSetting setting;
    PrepareSetting(setting);
    SetGreyWindow(setting, DRIVER, 100, 0, 0, 1200, 96);
    SetGreyWindow(setting, RESAMPLING, 100, 120, 0, 600, 48);
    Filter filter(setting);
    CVlmImageRaster page;
    for (int p = 0; p < 3; ++p) {
        CVlmImageRaster piece;
        ASSERT_TRUE(piece.CreateImageEx({96, 4, 12, 1, 1, Order::Pixel, 100, 100}));
        std::fill_n(piece.GetBuffer(), piece.GetSize(), static_cast<std::uint8_t>(0x5A + p));
        ASSERT_TRUE(page.PutContent(piece));
    }
    CVlmImageRaster output;
    EXPECT_EQ(filter.Resample(output, page), -4997);
    // Every line of the page is still there, in its order.
    EXPECT_EQ(page.GetHeight(), 12);
    std::vector<std::uint8_t> bytes(page.GetSize());
    ASSERT_TRUE(page.Seek(0, rst::FromStart));
    ASSERT_EQ(page.Read(bytes.data(), bytes.size()), 144u);
    EXPECT_EQ(bytes[0], 0x5A);
    EXPECT_EQ(bytes[48], 0x5B);
    EXPECT_EQ(bytes[143], 0x5C);
}

/// The levels the back-page eraser was called with, one a piece.
std::vector<int> g_eraseLevels;

int QX_CDECL RecordingErase(IMGINFO*, const IMGINFO*, EraseBackPageParam* param) {
    g_eraseLevels.push_back(param->level);
    return 0;
}

std::uint32_t QX_CDECL NoLibraryError() { return 0; }

TEST(EraseBackPage, RunsOnColourPiecesOfTheTargetPageAndWaitsForTheResamplingOnesWhenAsked) {
    using P = CVlmDefineScanModeData;
    const struct {
        const char* what;
        bool resampling;  // the driver re-samples its pages (its own add-on page)
        bool rescan;      // this call is a re-sampling one
        int status;
        int spp;
        bool ok;
        std::vector<int> levels;
    } cases[] = {
        {"normal scan", false, false, FIRST_IMAGE, 3, true, {6}},
        {"a grey piece", false, false, FIRST_IMAGE, 1, true, {}},
        {"pages to be re-sampled", true, false, FIRST_IMAGE, 3, true, {}},
        {"the re-sampling itself", true, true, FIRST_IMAGE, 3, true, {3}},
        {"a piece status it does not know", false, false, 4, 3, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DefaultHost().Reset();
        DefaultHost().RegisterEntry("EraseBackPage", reinterpret_cast<void*>(&RecordingErase));
        DefaultHost().RegisterEntry("IpGetLastError", reinterpret_cast<void*>(&NoLibraryError));
        g_eraseLevels.clear();
        CVlmSetting setting;
        PrepareSetting(setting);
        for (int copy : {DRIVER, SCANNER, RESAMPLING}) {
            SetGreyWindow(setting, copy, 100, 0, 0, 96, 96);
            ASSERT_TRUE(setting.Window(copy, FRONT).SetField(W::ImageComposition, W::kColour));
            setting.m_Addon[copy].SetSize(20);
            setting.m_FilterControl[copy].SetSize(20);
        }
        // The driver's page and the re-sampling window's ask with levels of their own.
        ASSERT_TRUE(setting.m_Addon[DRIVER].SetField(P::RemoveBackPage, 1));
        ASSERT_TRUE(setting.m_Addon[DRIVER].SetField(P::RemoveBackPageSetting, 6));
        ASSERT_TRUE(setting.m_Addon[DRIVER].SetField(P::ReSampling, c.resampling ? 1 : 0));
        ASSERT_TRUE(setting.m_Addon[RESAMPLING].SetField(P::RemoveBackPage, 1));
        ASSERT_TRUE(setting.m_Addon[RESAMPLING].SetField(P::RemoveBackPageSetting, 3));
        Filter filter(setting);
        CVlmImageRaster piece;
        ASSERT_TRUE(piece.CreateImageEx({8, 4, 8 * c.spp, 8, c.spp, Order::Pixel, 100, 100}));
        const bool ok = c.rescan ? filter.Resample(piece, c.status) == 0
                                 : filter.NormalFilter(piece, c.status, FRONT);
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(g_eraseLevels, c.levels);
    }
    DefaultHost().Reset();
}

/// What the slant detector was given when it was asked for its result.
SlantSizeParam g_resultCall{};

int QX_CDECL RecordingDetect(const IMGINFO*, SlantSizeParam* param) {
    if (param->mode == vlmip::kModeWhole) g_resultCall = *param;
    return 0;
}

std::uint32_t QX_CDECL NoError() { return 0; }

TEST(SlantAndSize, TheSizeResultIsTakenWithThePaperSizeAndTheMarginsOfThePage) {
    DefaultHost().Reset();
    DefaultHost().RegisterEntry("DetectSlantAndSize", reinterpret_cast<void*>(&RecordingDetect));
    DefaultHost().RegisterEntry("IpGetLastError", reinterpret_cast<void*>(&NoError));
    CVlmSetting setting;
    PrepareSetting(setting);
    for (int copy : {DRIVER, SCANNER}) SetGreyWindow(setting, copy, 300, 0, 0, 1200, 1200);
    ASSERT_TRUE(setting.m_ReadControl[DRIVER].SetField(CVlmDefineScanModeData::AUTO_SIZE, 1));
    CVlmMirvaFilter filter(setting);
    CVlmImageRaster piece;
    ASSERT_TRUE(piece.CreateImageEx({44, 4, 44, 8, 1, Order::Pixel, 300, 300}));
    ASSERT_TRUE(filter.SpecialFilter(piece, FIRST_IMAGE, FRONT));
    // In measurement units: at 300 dpi and 1200 units an inch, a quarter of each in pixels.
    filter.SetPaperSizeResult(0, 4000, FRONT);
    filter.SetMarginResult(120, 240, 360, 480, FRONT);
    int x = 0, y = 0, width = 0, length = 0;
    ASSERT_TRUE(filter.GetAutoSizeResult(x, y, width, length, FRONT));
    EXPECT_EQ(g_resultCall.paperLength, 1000);
    // The rectangle of the margins: top, bottom, left, right.
    EXPECT_EQ(g_resultCall.rect[0], 90);
    EXPECT_EQ(g_resultCall.rect[1], 120);
    EXPECT_EQ(g_resultCall.rect[2], 30);
    EXPECT_EQ(g_resultCall.rect[3], 60);
    DefaultHost().Reset();
}

}  // namespace
}  // namespace vscan
