// What the library writes for diagnosis (BMP dumps, debug images), the stage counter library, and
// the less common roads of a scan: moire reduction, back-page erasing, the flatbed, shading lines
// chosen from files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Driver.h"
#include "Dumps.h"
#include "Filter.h"
#include "Imaging.h"
#include "IpWrappers.h"
#include "KeptMemory.h"
#include "Raster.h"

namespace {

using rig::Bytes;
using rig::Driver;
using rig::Window;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::uint32_t Le32(const std::string& b, std::size_t o) {
    return static_cast<std::uint8_t>(b[o]) | static_cast<std::uint8_t>(b[o + 1]) << 8 |
           static_cast<std::uint8_t>(b[o + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[o + 3])) << 24;
}

vscan::CVlmImageRaster Image(int width, int height, int bps, int spp, vscan::Order order) {
    vscan::ImageInfo info;
    info.width = width;
    info.height = height;
    info.bps = bps;
    info.spp = spp;
    info.order = order;
    info.sync = order == vscan::Order::Line ? (width * bps + 7) / 8 : (width * bps * spp + 7) / 8;
    vscan::CVlmImageRaster image;
    EXPECT_TRUE(image.CreateImageEx(info));
    for (std::size_t i = 0; i < image.GetSize(); ++i)
        image.GetBuffer()[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return image;
}

TEST(Dumps, BmpFilesAreBottomUpWithZeroPaddingAndTheirPalette) {
    const std::string folder = vscan::DefaultHost().TempFolder();
    {
        auto grey = Image(3, 2, 8, 1, vscan::Order::Pixel);
        ASSERT_TRUE(vscan::WriteBmp(grey, "some\\folder\\grey.bmp"));  // the folder is dropped
        const std::string b = ReadFile(folder + "grey.bmp");
        ASSERT_EQ(b.size(), 54u + 1024 + 2 * 4);
        EXPECT_EQ(b.substr(0, 2), "BM");
        EXPECT_EQ(Le32(b, 2), b.size());
        EXPECT_EQ(Le32(b, 10), 54u + 1024);
        EXPECT_EQ(Le32(b, 54 + 4 * 200), 200u * 0x010101);
        // The last line comes first; each row is padded with zeros to four bytes.
        EXPECT_EQ(std::memcmp(b.data() + 1078, grey.Line(1), 3), 0);
        EXPECT_EQ(b[1078 + 3], 0);
        EXPECT_EQ(std::memcmp(b.data() + 1082, grey.Line(0), 3), 0);
    }
    for (auto order : {vscan::Order::Pixel, vscan::Order::Line}) {
        auto colour = Image(1, 1, 8, 3, order);
        ASSERT_TRUE(vscan::WriteBmp(colour, "colour.bmp"));
        const std::string b = ReadFile(folder + "colour.bmp");
        ASSERT_EQ(b.size(), 54u + 4);
        // Blue, green, red: the third sample (or plane) first.
        const std::uint8_t* s = colour.GetBuffer();
        const int step = order == vscan::Order::Line ? colour.Info().sync : 1;
        EXPECT_EQ(static_cast<std::uint8_t>(b[54]), s[2 * step]);
        EXPECT_EQ(static_cast<std::uint8_t>(b[55]), s[step]);
        EXPECT_EQ(static_cast<std::uint8_t>(b[56]), s[0]);
        EXPECT_EQ(b[57], 0);
    }
    {
        auto bits = Image(9, 1, 1, 1, vscan::Order::Pixel);
        ASSERT_TRUE(vscan::WriteBmp(bits, "bits.bmp"));
        const std::string b = ReadFile(folder + "bits.bmp");
        ASSERT_EQ(b.size(), 54u + 8 + 4);
        EXPECT_EQ(Le32(b, 54), 0xFFFFFFu);  // index 0 white
        EXPECT_EQ(Le32(b, 58), 0u);         // index 1 black
    }
    auto wide = Image(2, 2, 16, 1, vscan::Order::Pixel);
    EXPECT_FALSE(vscan::WriteBmp(wide, "wide.bmp"));
    EXPECT_EQ(ReadFile(folder + "wide.bmp").size(), 0u);
    EXPECT_FALSE(vscan::WriteBmp(vscan::CVlmImageRaster(), "empty.bmp"));
}

int QX_CDECL RefuseToBinalize(IMGINFO*, const IMGINFO*, BinalizeParam*) { return 1; }

TEST(Wrappers, NeedTheLibrarysErrorQueryAndLeaveAFailedPieceAsItWas) {
    vscan::DefaultHost().Reset();
    testsupport::RegisterImagingEntries();
    const vscan::ImagingEntries entries = vscan::ImagingEntries::Bind();
    vscan::ImagingEntries without = entries;
    without.IpGetLastError = nullptr;
    EXPECT_TRUE(vscan::CVlmBinalize(entries).Init());
    EXPECT_TRUE(vscan::CVlmEdge(entries).Init());
    EXPECT_TRUE(vscan::CVlmFullColorDrop(entries, 0xFF0000, 1, 40).Init());
    EXPECT_FALSE(vscan::CVlmBinalize(without).Init());
    EXPECT_FALSE(vscan::CVlmEdge(without).Init());
    EXPECT_FALSE(vscan::CVlmFullColorDrop(without, 0xFF0000, 1, 40).Init());

    // Black and white halves: 1 stands for black.
    vscan::CVlmImageRaster grey = Image(16, 2, 8, 1, vscan::Order::Pixel);
    for (std::size_t i = 0; i < grey.GetSize(); ++i) grey.GetBuffer()[i] = i % 16 < 8 ? 0 : 255;
    vscan::CVlmBinalize binalize(entries);
    binalize.Set(false, 128);
    ASSERT_TRUE(binalize.Binalize(grey));
    EXPECT_EQ(grey.GetBps(), 1);
    ASSERT_EQ(grey.GetSize(), 4u);
    EXPECT_EQ(grey.GetBuffer()[0], 0xFF);
    EXPECT_EQ(grey.GetBuffer()[1], 0x00);

    vscan::ImagingEntries refusing = entries;
    refusing.BinalizeRectEx = &RefuseToBinalize;
    vscan::CVlmImageRaster kept = Image(16, 2, 8, 1, vscan::Order::Pixel);
    vscan::CVlmBinalize failing(refusing);
    failing.Set(false, 128);
    EXPECT_FALSE(failing.Binalize(kept));
    EXPECT_EQ(kept.GetBps(), 8);
    EXPECT_EQ(kept.GetSize(), 32u);
}

// The handles that edge emphasis asks the image-processing library for.
int g_edgeHandles = 0;
int QX_CDECL CountEdgeHandles(EdgeParam* param) {
    ++g_edgeHandles;
    return ::CreateEdgeFuncHandle(param);
}

TEST(Wrappers, EdgeEmphasisAsksForAHandleForAColourPageAndNeedsEveryEntry) {
    vscan::DefaultHost().Reset();
    testsupport::RegisterImagingEntries();
    vscan::ImagingEntries entries = vscan::ImagingEntries::Bind();
    vscan::ImagingEntries noEdgeHandle = entries, noBinalizeHandle = entries;
    noEdgeHandle.CreateEdgeFuncHandle = nullptr;
    noBinalizeHandle.CreateBinalizeHandle = nullptr;
    EXPECT_FALSE(vscan::CVlmEdge(noEdgeHandle).Init());
    EXPECT_FALSE(vscan::CVlmBinalize(noBinalizeHandle).Init());
    entries.CreateEdgeFuncHandle = &CountEdgeHandles;
    const struct {
        int spp;
        int handles;
    } cases[] = {{3, 1}, {1, 0}};
    for (const auto& c : cases) {
        g_edgeHandles = 0;
        vscan::CVlmEdge edge(entries);
        ASSERT_TRUE(edge.Init());
        for (int status : {vscan::FIRST_IMAGE, vscan::MIDLE_IMAGE, vscan::LAST_IMAGE}) {
            auto piece = Image(16, 4, 8, c.spp, vscan::Order::Pixel);
            if (status == vscan::FIRST_IMAGE) edge.Begin(2);
            ASSERT_TRUE(edge.Run(piece, status, piece.Info())) << c.spp << " " << status;
        }
        EXPECT_EQ(g_edgeHandles, c.handles) << c.spp;
    }
}

// The calls of the colour-or-grey test, as the image-processing library sees them.
std::vector<int> g_colourModes;
int QX_CDECL RecordColourModes(const IMGINFO*, ColorOrGrayParam* param) {
    g_colourModes.push_back(param->mode);
    return 0;
}

TEST(Wrappers, TheColourTestTakesEveryPieceOfAPageAsAPiece) {
    vscan::DefaultHost().Reset();
    testsupport::RegisterImagingEntries();
    vscan::ImagingEntries entries = vscan::ImagingEntries::Bind();
    entries.IsColorImage = &RecordColourModes;
    g_colourModes.clear();
    {
        vscan::CVlmDetectColorOrGray test(entries);
        ASSERT_TRUE(test.Init(16, 8, 300, 300));
        for (int status :
             {vscan::FIRST_IMAGE, vscan::MIDLE_IMAGE, vscan::MIDLE_IMAGE, vscan::LAST_IMAGE}) {
            auto piece = Image(16, 2, 8, 3, vscan::Order::Pixel);
            ASSERT_TRUE(test.Run(piece, status)) << status;
        }
    }
    // The start, one call a piece (the middle ones as the first), the decision, the release.
    EXPECT_EQ(g_colourModes, (std::vector<int>{0, 1, 1, 1, 3, 4}));
}

TEST(Dumps, DebugCountersWriteOnePictureAPageAndCountOn) {
    Driver driver;
    auto& host = vscan::DefaultHost();
    const std::string folder = host.TempFolder();
    std::remove((folder + "DebugImage007.bmp").c_str());
    host.WriteSwitch(vscan::Key::General, "DebugImage", 7);
    host.WriteSwitch(vscan::Key::Filter, "RawImage", 3);
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    const Bytes page = driver.ReadPage();
    ASSERT_EQ(page.size(), 2550u * 300);
    const std::string bmp = ReadFile(folder + "DebugImage007.bmp");
    EXPECT_EQ(bmp.size(), 54u + 1024 + 2552 * 300);
    EXPECT_EQ(host.ReadSwitch(vscan::Key::General, "DebugImage", 0), 8u);
    EXPECT_EQ(host.ReadSwitch(vscan::Key::Filter, "RawImage", 0), 4u);
    // The raw dump shows the side as the model's steps left it: collected, shaded and cut to the
    // driver's width, before the window's steps.
    const std::string raw = ReadFile(folder + "rawImageFront[03].bmp");
    ASSERT_EQ(raw.size(), 54u + 1024 + 2552 * 300);
    EXPECT_EQ(Le32(raw, 18), 2550u);
    EXPECT_EQ(Le32(raw, 22), 300u);
    const std::size_t top = 54 + 1024 + 299 * 2552;  // rows are stored bottom-up
    EXPECT_EQ(raw.substr(top, 2550), std::string(page.begin(), page.begin() + 2550));
}

TEST(Dumps, TheToneTableAsTextWhileGammaDebugIsOn) {
    const std::string file = vscan::DefaultHost().TempFolder() + "GammaData";
    std::remove(file.c_str());
    Driver driver;
    vscan::DefaultHost().WriteSwitch(vscan::Key::Filter, "GammaDebug", 1);
    driver.Setup(0);  // the filter mode keeps the tones: the identity table
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    ASSERT_EQ(driver.ReadPage().size(), 2550u * 300);
    std::string want = "trace gamma data\r\n256\r\n";
    for (int i = 0; i < 256; ++i) want += std::to_string(i) + "\r\n";
    EXPECT_EQ(ReadFile(file), want);
}

/// Scans `sheets` two-sided sheets, each side its own grey level; the pages in the order read.
std::vector<Bytes> ScanBothSides(Driver& driver, int sheets, int backFilterMode = 3,
                                 int readControl = 0) {
    driver.device.pages = sheets;
    driver.device.sheet = [](int, int, int side) { return side == 0 ? 10 : 200; };
    driver.Setup(2, true);
    EXPECT_EQ(driver.DefinePage(0x32, {{6, 2}, {10, 0x40 | readControl}}), 0);
    EXPECT_EQ(driver.DefinePage(0x36, {{15, 3}, {16, backFilterMode}}), 0);
    Window front, back;
    back.id = 1;
    EXPECT_EQ(driver.SetWindow(front), 0);
    EXPECT_EQ(driver.SetWindow(back), 0);
    EXPECT_EQ(driver.Scan({0, 1}), 0);
    std::vector<Bytes> pages;
    for (int side = 0; side < 2 * sheets; ++side) pages.push_back(driver.ReadPage());
    return pages;
}

// The back of a piece is filtered beside its front, yet what the dumps number and overwrite
// follows the sides' order: the front of each sheet, then its back.
TEST(Dumps, BothSidesOfASheetDumpFrontThenBackOnEveryRun) {
    auto& host = vscan::DefaultHost();
    const std::string folder = host.TempFolder();
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        const char* const names[] = {"rawImageFront[01].bmp", "rawImageBack[02].bmp",
                                     "rawImageFront[03].bmp", "rawImageBack[04].bmp"};
        for (const char* name : names) std::remove((folder + name).c_str());
        Driver driver;
        host.WriteSwitch(vscan::Key::Filter, "RawImage", 1);
        const std::vector<Bytes> pages = ScanBothSides(driver, 2);
        EXPECT_EQ(host.ReadSwitch(vscan::Key::Filter, "RawImage", 0), 5u);
        for (int k = 0; k < 4; ++k) {
            const std::string raw = ReadFile(folder + names[k]);
            ASSERT_EQ(raw.size(), 54u + 1024 + 2552 * 300) << names[k];
            ASSERT_EQ(pages[k].size(), 2550u * 300);
            EXPECT_EQ(static_cast<std::uint8_t>(raw[54 + 1024]), pages[k][0]) << names[k];
        }
    }

    // The slant detector's pictures of the pieces count on over both sides: front, back, front...
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().rfind("detectslantandsize", 0) == 0)
                std::filesystem::remove(entry.path());
        }
        Driver driver;
        host.WriteSwitch(vscan::Key::Filter, "DetectSlantAndSize", 1);
        ScanBothSides(driver, 1, 3, 0x20);                  // automatic size
        std::vector<std::pair<std::string, int>> pictures;  // name, side by its grey
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("detectslantandsize", 0) != 0) continue;
            const std::string bmp = ReadFile(entry.path().string());
            ASSERT_GT(bmp.size(), 54u + 1024);
            pictures.emplace_back(name, static_cast<std::uint8_t>(bmp[54 + 1024]) == 10 ? 0 : 1);
        }
        std::sort(pictures.begin(), pictures.end());
        ASSERT_GE(pictures.size(), 4u);
        for (std::size_t k = 0; k < pictures.size(); ++k)
            EXPECT_EQ(pictures[k].second, static_cast<int>(k % 2)) << pictures[k].first;
    }

    // The tone table's text is that of the back, the side whose table was built last.
    const std::string file = folder + "GammaData";
    std::string backsTable;
    {
        Driver driver;
        host.WriteSwitch(vscan::Key::Filter, "GammaDebug", 1);
        driver.Setup(0);
        ASSERT_EQ(driver.DefinePage(0x36, {{15, 1}}), 0);  // one side, with the back's tones
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        ASSERT_EQ(driver.ReadPage().size(), 2550u * 300);
        backsTable = ReadFile(file);
        std::string asScanned = "trace gamma data\r\n256\r\n";
        for (int i = 0; i < 256; ++i) asScanned += std::to_string(i) + "\r\n";
        ASSERT_GT(backsTable.size(), 24u);
        ASSERT_NE(backsTable, asScanned) << "the back's tones differ from the front's";
    }
    for (int run = 0; run < 3; ++run) {
        std::remove(file.c_str());
        Driver driver;
        host.WriteSwitch(vscan::Key::Filter, "GammaDebug", 1);
        ScanBothSides(driver, 1, 1);
        EXPECT_EQ(ReadFile(file), backsTable) << run;
    }
}

TEST(Shading, EachColourSampleOfAPixelOrderedWhiteLineHasItsPlanesTarget) {
    vscan::DefaultHost().Reset();
    vscan::DefaultHost().WriteSwitch(vscan::Key::Filter, "ShadingDebug", 1);
    vscan::CVlmSetting setting;
    vscan::CVlmMirvaFilter filter(setting);
    auto white = Image(2, 1, 16, 3, vscan::Order::Pixel);
    auto black = Image(2, 1, 16, 3, vscan::Order::Pixel);
    for (int i = 0; i < 6; ++i) {
        reinterpret_cast<std::uint16_t*>(white.GetBuffer())[i] = 3000;
        reinterpret_cast<std::uint16_t*>(black.GetBuffer())[i] = 0;
    }
    ASSERT_TRUE(filter.SetShadingData(black, white, vscan::FRONT));
    // target x 4096 / 3000 for red 4152, green 4206, blue 4176.
    EXPECT_EQ(ReadFile(vscan::DefaultHost().TempFolder() + "ShadingWhiteData.log"),
              "6\r\n5668\r\n5742\r\n5701\r\n5668\r\n5742\r\n5701\r\n");
}

// The model's filter with its raw steps opened for a test.
struct ModelFilter : vscan::CVlmMirvaFilter {
    using CVlmMirvaFilter::CVlmMirvaFilter;
    using CVlmMirvaFilter::ImageExtend12To16;
    using CVlmMirvaFilter::Shading;
    const std::uint16_t* Black() const { return m_black[vscan::FRONT].data(); }
    const std::uint16_t* Gain() const { return m_gain[vscan::FRONT].data(); }
};

std::uint16_t* Samples16(vscan::CVlmImageRaster& image) {
    return reinterpret_cast<std::uint16_t*>(image.GetBuffer());
}

// 12-bit samples in 16-bit words come out on the 8-bit scale: ((s - k) x g) >> 16, with the black
// line as calibration measured it. White 3360 over black 160 gives the gains target x 4096 / 3200.
TEST(Shading, TwelveBitSamplesComeOutOnTheEightBitScale) {
    vscan::DefaultHost().Reset();
    vscan::CVlmSetting setting;
    {
        ModelFilter filter(setting);
        auto white = Image(3, 1, 16, 1, vscan::Order::Pixel);
        auto black = Image(3, 1, 16, 1, vscan::Order::Pixel);
        for (int i = 0; i < 3; ++i) Samples16(white)[i] = 3360, Samples16(black)[i] = 160;
        ASSERT_TRUE(filter.SetShadingData(black, white, vscan::FRONT));
        auto grey = Image(3, 1, 16, 1, vscan::Order::Pixel);
        const std::uint16_t in[3] = {3360, 1760, 100};
        std::copy(in, in + 3, Samples16(grey));
        ASSERT_TRUE(filter.Shading(grey, vscan::FRONT));
        ASSERT_EQ(grey.GetBps(), 8);
        // Gain 3905 x 4096 / 3200 = 4998: 3200 x 4998 >> 16 = 244, 1600 x 4998 >> 16 = 122.
        EXPECT_EQ(Bytes(grey.GetBuffer(), grey.GetBuffer() + 3), (Bytes{244, 122, 0}));
    }
    {
        ModelFilter filter(setting);
        auto white = Image(2, 1, 16, 3, vscan::Order::Line);
        auto black = Image(2, 1, 16, 3, vscan::Order::Line);
        for (int i = 0; i < 6; ++i) Samples16(white)[i] = 3360, Samples16(black)[i] = 160;
        ASSERT_TRUE(filter.SetShadingData(black, white, vscan::FRONT));
        auto colour = Image(2, 1, 16, 3, vscan::Order::Line);
        for (int i = 0; i < 6; ++i) Samples16(colour)[i] = 1760;
        ASSERT_TRUE(filter.Shading(colour, vscan::FRONT));
        ASSERT_EQ(colour.Info().order, vscan::Order::Pixel);
        // Red, green and blue gains 5314, 5383 and 5345: 1600 x gain >> 16.
        EXPECT_EQ(Bytes(colour.GetBuffer(), colour.GetBuffer() + 6),
                  (Bytes{129, 131, 130, 129, 131, 130}));
    }
}

// The shading writes its output whole: grey lines come out without their padding, colour lines
// converted to sRGB when a matrix is given, each as the line rules give it. Lines longer than
// the shading lines keep zeros beyond them, also in memory that held a page before.
TEST(Shading, WritesEachLineWholeOrLeavesZerosBeyondTheShadingLines) {
    vscan::DefaultHost().Reset();
    vscan::CVlmSetting setting;
    auto shadingLines = [](ModelFilter& filter, int width, int spp) {
        const auto order = spp == 3 ? vscan::Order::Line : vscan::Order::Pixel;
        auto white = Image(width, 1, 16, spp, order);
        auto black = Image(width, 1, 16, spp, order);
        for (int i = 0; i < width * spp; ++i)
            Samples16(white)[i] = static_cast<std::uint16_t>(3000 + i % 700),
            Samples16(black)[i] = static_cast<std::uint16_t>(100 + i % 90);
        return filter.SetShadingData(black, white, vscan::FRONT);
    };
    {
        // Grey lines of 20 pixels in 24 bytes.
        ModelFilter filter(setting);
        ASSERT_TRUE(shadingLines(filter, 20, 1));
        vscan::ImageInfo info{20, 3, 24, 8, 1, vscan::Order::Pixel, 300, 300};
        vscan::CVlmImageRaster grey;
        ASSERT_TRUE(grey.CreateImageEx(info));
        for (std::size_t i = 0; i < grey.GetSize(); ++i)
            grey.GetBuffer()[i] = static_cast<std::uint8_t>(i * 37 + 11);
        Bytes want;
        for (int y = 0; y < 3; ++y) {
            std::uint8_t line[20];
            vscan::ShadeLine8({grey.Line(y), 20}, {filter.Black(), 20}, {filter.Gain(), 20}, line);
            want.insert(want.end(), line, line + 20);
        }
        ASSERT_TRUE(filter.Shading(grey, vscan::FRONT));
        EXPECT_EQ(grey.Info().sync, 20);
        EXPECT_EQ(Bytes(grey.GetBuffer(), grey.GetBuffer() + grey.GetSize()), want);
    }
    {
        // Line-ordered colour, shaded and converted in one go.
        ModelFilter filter(setting);
        ASSERT_TRUE(shadingLines(filter, 37, 3));
        auto colour = Image(37, 2, 8, 3, vscan::Order::Line);
        vscan::CVlmImageRaster unconverted;
        unconverted.CopyFrom(colour);
        ASSERT_TRUE(filter.Shading(unconverted, vscan::FRONT));
        for (int y = 0; y < 2; ++y)
            vscan::ConvertSrgbLine({unconverted.Line(y), 111}, vscan::kSrgbMatrix);
        bool converted = false;
        ASSERT_TRUE(filter.Shading(colour, vscan::FRONT, &vscan::kSrgbMatrix, &converted));
        EXPECT_TRUE(converted);
        EXPECT_EQ(Bytes(colour.GetBuffer(), colour.GetBuffer() + colour.GetSize()),
                  Bytes(unconverted.GetBuffer(), unconverted.GetBuffer() + unconverted.GetSize()));
    }
    {
        // Shading lines of 300 pixels for colour lines of 1000, in memory that held 0xAB bytes.
        ModelFilter filter(setting);
        ASSERT_TRUE(shadingLines(filter, 300, 3));
        constexpr int kWidth = 1000, kLines = 200;
        vscan::ReleaseKeptBlocks();
        {
            vscan::rst::CVlmVectorBuffer planted;
            ASSERT_TRUE(planted.SetSize(std::size_t{3} * kWidth * kLines));
            std::fill(planted.GetBuffer(), planted.GetBuffer() + planted.GetSize(), 0xAB);
        }
        auto colour = Image(kWidth, kLines, 8, 3, vscan::Order::Line);
        ASSERT_TRUE(filter.Shading(colour, vscan::FRONT));
        std::size_t beyond = 0;
        for (int y = 0; y < kLines; ++y)
            beyond += std::count(colour.Line(y) + 3 * 300, colour.Line(y) + 3 * kWidth, 0);
        EXPECT_EQ(beyond, std::size_t{3} * (kWidth - 300) * kLines);
        vscan::ReleaseKeptBlocks();
    }
}

// A piece still in packed 12-bit samples is collected into 16 bits at its own width; a
// pixel-ordered colour line is one raw line of three samples a pixel.
TEST(ModelFilter, TwelveBitPiecesAreCollectedAtTheirOwnWidth) {
    vscan::CVlmSetting setting;
    ModelFilter filter(setting);
    const struct {
        int spp;
        vscan::Order order;
        int width, sync, collected;  // raw samples of one line, bytes, collected samples
    } cases[] = {
        {1, vscan::Order::Pixel, 2808, 2 * 2808, 2552},
        {3, vscan::Order::Line, 2808, 2 * 2808, 2552},
        {3, vscan::Order::Pixel, 936, 6 * 936, 2552},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.spp << " order " << static_cast<int>(c.order));
        vscan::ImageInfo info;
        info.width = c.width;
        info.height = 2;
        info.bps = 12;
        info.spp = c.spp;
        info.order = c.order;
        info.xres = info.yres = 300;
        const int rawSamples = c.order == vscan::Order::Pixel ? c.width * c.spp : c.width;
        info.sync = rawSamples * 3 / 2;
        vscan::CVlmImageRaster image;
        ASSERT_TRUE(image.CreateImageEx(info));
        // The first raw sample of each line (group 0, left segment at 2) is 0x123.
        const int lines = 2 * info.Planes();
        for (int l = 0; l < lines; ++l) {
            std::uint8_t* line = image.GetBuffer() + l * info.sync;
            line[3] = 0x23, line[4] = 0x01;  // samples 2 and 3 of the line, packed
        }
        ASSERT_TRUE(filter.ImageExtend12To16(image));
        EXPECT_EQ(image.GetBps(), 16);
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.Info().sync, c.sync);
        ASSERT_EQ(image.GetSize(), static_cast<std::size_t>(lines) * c.sync);
        for (int l = 0; l < lines; ++l) {
            const auto* out =
                reinterpret_cast<const std::uint16_t*>(image.GetBuffer() + l * c.sync);
            EXPECT_EQ(out[924], 0x123) << l;
            EXPECT_EQ(out[c.collected - 1], 0) << l;
        }
    }
}

// The stage counter library: entered and left once per side of every page, on stage 1.
std::vector<std::pair<char, std::uint32_t>> g_stages;
int VLM_STDCALL Enter(std::uint32_t id) {
    g_stages.emplace_back('+', id);
    return 0;
}
int VLM_STDCALL Leave(std::uint32_t id) {
    g_stages.emplace_back('-', id);
    return 0;
}

TEST(FeedTally, EachSideOfAPageEntersAndLeavesTheScanStage) {
    g_stages.clear();
    {
        Driver driver;
        auto& host = vscan::DefaultHost();
        host.RegisterModuleEntry("FeedTally.dll", "EnterThread", reinterpret_cast<void*>(&Enter));
        host.RegisterModuleEntry("FeedTally.dll", "LeaveThread", reinterpret_cast<void*>(&Leave));
        driver.api.DestroyVirtualScan();  // the links load the library with the object
        ASSERT_EQ(driver.api.CreateVirtualScan(), 1);
        const vscan::DriverInformation record = driver.device.Record();
        ASSERT_EQ(driver.api.SetDriverInformation(&record), 1);
        const std::uint8_t modeSelect[6] = {0x15, 0x10, 0, 0, 20, 0};
        Bytes units(20, 0);
        units[4] = 0x03;
        units[5] = 6;
        units[8] = 1200 >> 8;
        units[9] = 1200 & 0xFF;
        ASSERT_EQ(driver.api.ExecWrite(modeSelect, units.data(), 20), 0);
        driver.Setup(2);
        ASSERT_EQ(driver.SetWindow({}), 0);
        Window back;
        back.id = 1;
        ASSERT_EQ(driver.SetWindow(back), 0);
        ASSERT_EQ(driver.Scan({0, 1}), 0);
        EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
        EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    }
    const std::vector<std::pair<char, std::uint32_t>> want = {
        {'+', 1}, {'+', 1}, {'-', 1}, {'-', 1}};
    EXPECT_EQ(g_stages, want);
}

TEST(PageRoad, MoireReductionScansAt300AndDeliversTheDriversSize) {
    for (int quality : {0x80, 0x40}) {  // high speed, high quality
        Driver driver;
        driver.device.sheet = [](int, int, int) { return std::uint8_t{200}; };
        driver.Setup(0);
        ASSERT_EQ(driver.DefinePage(0x30, {{9, quality}}), 0);
        Window w;
        w.xres = w.yres = 200;
        ASSERT_EQ(driver.SetWindow(w), 0);
        EXPECT_EQ(driver.device.Xres(), quality == 0x80 ? 300 : 600);
        EXPECT_EQ(driver.device.Yres(), quality == 0x80 ? 300 : 600);
        ASSERT_EQ(driver.Scan(), 0);
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), 1700u * 200) << quality;
        EXPECT_EQ(page[100 * 1700 + 850], 200);
        EXPECT_EQ(page.back(), 200);
    }
}

TEST(PageRoad, BackPageErasingWhitensShowThroughOnlyWhenAsked) {
    for (bool erase : {false, true}) {
        Driver driver;
        driver.device.sheet = [](int x, int, int) { return std::uint8_t(x < 100 ? 40 : 235); };
        driver.Setup(0);
        if (erase) {
            ASSERT_EQ(driver.DefinePage(0x30, {{9, 0x20}, {14, 4}}), 0);
        }
        Window w;
        w.composition = 5;
        ASSERT_EQ(driver.SetWindow(w), 0);
        ASSERT_EQ(driver.Scan(), 0);
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), 2550u * 300 * 3);
        EXPECT_EQ(page[(10 * 2550 + 1000) * 3 + 1], erase ? 255 : 235);
        EXPECT_EQ(page[(10 * 2550 + 50) * 3 + 1], 40);  // print stays
    }
}

TEST(Flatbed, WindowsWaitForTheFlatbedOnceAndGreyCalibrationSharesOddAndEven) {
    Driver driver(true);
    driver.device.flatbedReadyAfter = 1;
    ASSERT_EQ(driver.DefinePage(0x32, {{6, 0}, {10, 0x10}}), 0);  // the flatbed
    ASSERT_EQ(driver.DefinePage(0x36, {{15, 3}, {16, 3}}), 0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    EXPECT_EQ(driver.device.flatbedPolls, 2);
    ASSERT_EQ(driver.SetWindow({}), 0);
    EXPECT_EQ(driver.device.flatbedPolls, 2);  // ready stays ready
    ASSERT_EQ(driver.Scan(), 0);
    // Grey on the flatbed: odd and even pixels end with one offset and one gain.
    EXPECT_EQ(driver.device.adjust[3], driver.device.adjust[18]);
    EXPECT_EQ(driver.device.adjust[1], driver.device.adjust[16]);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
}

TEST(ShadingFromFile, ChosenFilesShadeThePageAndACancelledOneIsSkipped) {
    const std::string folder = vscan::DefaultHost().TempFolder();
    const std::string black = folder + "shadingblack.log", white = folder + "shadingwhite.log";
    {
        std::ofstream b(black), w(white);
        b << 3000 << "\n";
        w << 3000 << "\n";
        for (int i = 0; i < 3000; ++i) {
            b << 0 << "\n";
            w << 8192 << "\n";  // a gain of two
        }
    }
    for (bool cancel : {false, true}) {
        Driver driver;
        std::vector<std::string> titles;
        int errors = 0;
        driver.device.sheet = [](int, int, int) { return std::uint8_t{100}; };
        auto& host = vscan::DefaultHost();
        host.WriteSwitch(vscan::Key::General, "ShadingFromFile", 1);
        host.chooseFile = [&](const char* title, const char* proposed, std::string& path) {
            titles.push_back(std::string(title) + "|" + proposed);
            if (cancel) return false;
            path = titles.size() == 1 ? black : white;
            return true;
        };
        host.dialogError = [&](std::uint32_t) { ++errors; };
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), 2550u * 300);
        ASSERT_EQ(titles.size(), 2u);
        EXPECT_EQ(titles[0], "Select ShadingBlack data|ShadingBlackData.log");
        EXPECT_EQ(titles[1], "Select ShadingWhite data|ShadingWhiteData.log");
        EXPECT_EQ(errors, cancel ? 2 : 0);
        EXPECT_EQ(page[1000], cancel ? 100 : 200);
    }
}

// The black and gain lines that ShadingDebug writes, read back as the file dialog's lines are,
// shade 8-bit and 12-bit pieces as the calibration's own lines did: the black file holds the
// black as calibration measured it, on the 12-bit scale.
TEST(ShadingFromFile, LinesReadBackFromTheirDumpShadeAsTheCalibrationDid) {
    auto& host = vscan::DefaultHost();
    host.Reset();
    host.WriteSwitch(vscan::Key::Filter, "ShadingDebug", 1);
    vscan::CVlmSetting setting;
    constexpr int kWidth = 16;
    ModelFilter calibrated(setting);
    {
        auto white = Image(kWidth, 1, 16, 1, vscan::Order::Pixel);
        auto black = Image(kWidth, 1, 16, 1, vscan::Order::Pixel);
        for (int i = 0; i < kWidth; ++i)
            Samples16(white)[i] = static_cast<std::uint16_t>(3300 + 10 * i),
            Samples16(black)[i] = static_cast<std::uint16_t>(150 + 5 * i);
        ASSERT_TRUE(calibrated.SetShadingData(black, white, vscan::FRONT));
    }
    // A sample file as the model layer reads it: the count, then one sample a line.
    auto readBack = [&](const char* name) {
        std::istringstream text(ReadFile(host.TempFolder() + name));
        int count = 0;
        text >> count;
        auto line = Image(count, 1, 16, 1, vscan::Order::Pixel);
        for (int i = 0, v = 0; i < count && text >> v; ++i)
            Samples16(line)[i] = static_cast<std::uint16_t>(v);
        return line;
    };
    ModelFilter reloaded(setting);
    ASSERT_TRUE(reloaded.SetShadingFile(readBack("ShadingBlackData.log"), vscan::FRONT, false));
    ASSERT_TRUE(reloaded.SetShadingFile(readBack("ShadingWhiteData.log"), vscan::FRONT, true));
    for (int bps : {8, 16}) {
        auto piece = Image(kWidth, 3, bps, 1, vscan::Order::Pixel);
        if (bps == 16)
            for (int i = 0; i < kWidth * 3; ++i)
                Samples16(piece)[i] = static_cast<std::uint16_t>(100 + 211 * i % 3400);
        vscan::CVlmImageRaster again;
        again.CopyFrom(piece);
        ASSERT_TRUE(calibrated.Shading(piece, vscan::FRONT));
        ASSERT_TRUE(reloaded.Shading(again, vscan::FRONT));
        EXPECT_EQ(Bytes(again.GetBuffer(), again.GetBuffer() + again.GetSize()),
                  Bytes(piece.GetBuffer(), piece.GetBuffer() + piece.GetSize()))
            << bps << " bits";
    }
    host.Reset();
}
// A text file of samples: the count, then as many lines.
void ExpectSampleLog(const std::string& path) {
    std::ifstream in(path);
    int count = -1;
    ASSERT_TRUE(in >> count) << path;
    int lines = 0;
    for (int v; in >> v;) ++lines;
    EXPECT_GT(count, 0) << path;
    EXPECT_EQ(lines, count) << path;
}

TEST(Dumps, ShadingAndCalibrationLinesAsTextWhileTheirSwitchesAreOn) {
    const std::string folder = vscan::DefaultHost().TempFolder();
    namespace fs = std::filesystem;
    // The calibration's gain line of a one-sided scan, numbered from 0 in each process.
    auto gainFiles = [&](bool remove) {
        int n = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().filename().string().rfind("TraceAnaproGainData", 0) != 0) continue;
            ++n;
            if (remove) fs::remove(e.path());
        }
        return n;
    };
    const char* logs[] = {"ShadingB_F1.log",        "ShadingW_F1.log",      "ShadingB_F2.log",
                          "ShadingW_F2.log",        "ShadingBlackData.log", "ShadingWhiteData.log",
                          "ShadingWhiteRawData.log"};
    for (const char* name : logs) std::remove((folder + name).c_str());
    gainFiles(true);
    {
        Driver driver(true);
        auto& host = vscan::DefaultHost();
        host.WriteSwitch(vscan::Key::General, "ShadingDebug", 1);
        host.WriteSwitch(vscan::Key::Filter, "ShadingDebug", 1);
        host.WriteSwitch(vscan::Key::General, "TraceAnaproData", 1);
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    }
    for (const char* name : logs) ExpectSampleLog(folder + name);
    EXPECT_EQ(gainFiles(true), 1);
    // Without the switches nothing more is written.
    for (const char* name : logs) std::remove((folder + name).c_str());
    {
        Driver driver(true);
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    }
    for (const char* name : logs) EXPECT_FALSE(fs::exists(folder + name)) << name;
    EXPECT_EQ(gainFiles(false), 0);
}

TEST(Dumps, ResamplingLeavesPicturesBeforeAndAfterWhileItsCounterRuns) {
    const std::string folder = vscan::DefaultHost().TempFolder();
    std::remove((folder + "beforeResamplingFront[05].bmp").c_str());
    std::remove((folder + "afterResamplingFront[05].bmp").c_str());
    Driver driver;
    vscan::DefaultHost().WriteSwitch(vscan::Key::Filter, "Resampling", 5);
    driver.Setup(0, false, 0, true);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    Window resampling;
    resampling.id = 2;
    resampling.xres = resampling.yres = 150;
    ASSERT_EQ(driver.SetWindow(resampling), 0);
    ASSERT_EQ(driver.Resample(0xC3, 0), 0);
    EXPECT_EQ(driver.ReadPage().size(), 1275u * 150);
    EXPECT_GT(ReadFile(folder + "beforeResamplingFront[05].bmp").size(), 54u);
    EXPECT_EQ(ReadFile(folder + "afterResamplingFront[05].bmp").size(), 54u + 1024 + 1276 * 150);
    EXPECT_EQ(vscan::DefaultHost().ReadSwitch(vscan::Key::Filter, "Resampling", 0), 6u);
}

TEST(DetectSize, TheDocumentIsFollowedAcrossPiecesAndGivenInUnits) {
    vscan::ImagingEntries entries;
    entries.IpGetLastError = &::IpGetLastError;
    entries.DetectWidth = &::DetectWidth;
    vscan::CVlmDetectSize detector(entries);
    ASSERT_TRUE(detector.Init());
    detector.Initialize();
    // A white sheet 60 pixels wide from x 20, from line 30 of the first piece of 50 lines to
    // line 39 of the second, on a dark background.
    auto piece = [](int docFrom, int docTo) {
        auto image = Image(100, 50, 8, 1, vscan::Order::Pixel);
        image.Info().xres = image.Info().yres = 300;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 100; ++x)
                image.Line(y)[x] = y >= docFrom && y < docTo && x >= 20 && x < 80 ? 220 : 10;
        return image;
    };
    auto top = piece(30, 50), bottom = piece(0, 40), after = piece(0, 0);
    ASSERT_TRUE(detector.Measure(top, 0));
    ASSERT_TRUE(detector.Measure(bottom, 0));
    ASSERT_TRUE(detector.Measure(after, 0));
    int x = 0, y = 0, width = 0, length = 0;
    detector.GetAutoSizeResult(1200, x, y, width, length);
    EXPECT_EQ(x, 20 * 4);
    EXPECT_EQ(y, 30 * 4);
    EXPECT_EQ(width, 60 * 4);
    EXPECT_EQ(length, 60 * 4);
}

// The family's own filter, as a family scanner's emulation makes it: the side whose start is
// trimmed loses the sensor offset's lines, and brightness and contrast become a library curve.
std::vector<int> g_gammaCalls;
int QX_CDECL RecordGamma(std::uint8_t* table, int entries, int bits, int mode, int brightness,
                         int contrast) {
    g_gammaCalls.insert(g_gammaCalls.end(), {entries, bits, mode, brightness, contrast});
    for (int i = 0; i < entries; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
    return 0;
}

struct FamilyFilter : vscan::CVlmDessaFilter {
    using CVlmDessaFilter::CustomGamma;
    using CVlmDessaFilter::CutOffSet;
    using CVlmDessaFilter::CutOutVertical;
    using CVlmDessaFilter::CVlmDessaFilter;
    using CVlmDessaFilter::InternalGamma;
    using CVlmDessaFilter::Packing1;
};

TEST(FilterSteps, PackingDropsThePaddingOfEveryLineAndPlane) {
    const struct {
        int width, bps, spp;
        vscan::Order order;
        int sync, packed;
    } cases[] = {
        {10, 1, 1, vscan::Order::Pixel, 4, 2},
        {3, 8, 3, vscan::Order::Pixel, 12, 9},
        {3, 8, 3, vscan::Order::Line, 4, 3},
        {5, 8, 1, vscan::Order::Pixel, 5, 5},
    };
    vscan::CVlmSetting setting;
    FamilyFilter filter(setting);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bps << "x" << c.spp << " sync " << c.sync);
        vscan::ImageInfo info;
        info.width = c.width;
        info.height = 3;
        info.bps = c.bps;
        info.spp = c.spp;
        info.order = c.order;
        info.sync = c.sync;
        vscan::CVlmImageRaster image;
        ASSERT_TRUE(image.CreateImageEx(info));
        const int lines = 3 * info.Planes();
        for (int l = 0; l < lines; ++l)
            for (int b = 0; b < c.sync; ++b) image.GetBuffer()[l * c.sync + b] = l * 16 + b;
        ASSERT_TRUE(filter.Packing1(image));
        EXPECT_EQ(image.Info().sync, c.packed);
        ASSERT_EQ(image.GetSize(), static_cast<std::size_t>(lines * c.packed));
        for (int l = 0; l < lines; ++l)
            for (int b = 0; b < c.packed; ++b)
                EXPECT_EQ(image.GetBuffer()[l * c.packed + b], l * 16 + b) << l << ":" << b;
    }
}

TEST(FilterSteps, CustomGammaTurnsEachColourPlaneByItsOwnTable) {
    vscan::CVlmSetting setting;
    Bytes inverted(256);
    for (int i = 0; i < 256; ++i) inverted[i] = static_cast<std::uint8_t>(255 - i);
    setting.SendTable(16, vscan::FRONT)->Copy(inverted.data(), inverted.size());  // red
    FamilyFilter filter(setting);
    for (vscan::Order order : {vscan::Order::Pixel, vscan::Order::Line}) {
        auto image = Image(4, 2, 8, 3, order);
        const Bytes before(image.GetBuffer(), image.GetBuffer() + image.GetSize());
        ASSERT_TRUE(filter.CustomGamma(image, vscan::FRONT));
        for (std::size_t i = 0; i < before.size(); ++i) {
            // Pixel order: every third sample is red; line order: the first plane of each line.
            const bool red = order == vscan::Order::Pixel ? i % 3 == 0 : i % 12 < 4;
            EXPECT_EQ(image.GetBuffer()[i], red ? 255 - before[i] : before[i])
                << static_cast<int>(order) << ":" << i;
        }
    }
}

// The colour-or-grey test's start, as the image-processing library sees it.
std::vector<int> g_colourInits;
int QX_CDECL RecordColourTest(const IMGINFO*, ColorOrGrayParam* param) {
    if (param->mode == vlmip::kModeInit) g_colourInits.push_back(param->length);
    return 0;
}

TEST(Platen, TheDocumentLengthSetsTheColourTestAndTheResolutionChange) {
    auto& host = vscan::DefaultHost();
    host.Reset();
    host.RegisterEntry("IpGetLastError", reinterpret_cast<void*>(&::IpGetLastError));
    host.RegisterEntry("IsColorImage", reinterpret_cast<void*>(&RecordColourTest));
    host.RegisterEntry("DetectWidth", reinterpret_cast<void*>(&::DetectWidth));
    host.WriteSwitch(vscan::Key::Filter, "CancelGamma", 1);
    vscan::CVlmSetting setting;
    Bytes units(20, 0);
    units[8] = 1200 >> 8;
    units[9] = 1200 & 0xFF;
    setting.m_ModeSelect.Copy(units.data(), units.size());
    Bytes capability(48, 0);  // documents of up to 14 inches: 8400 lines at 600 dpi
    capability[6] = 600 & 0xFF;
    capability[5] = 600 >> 8;
    capability[8] = 600 & 0xFF;
    capability[7] = 600 >> 8;
    capability[22] = 5616 >> 8;
    capability[23] = 5616 & 0xFF;
    capability[26] = 8400 >> 8;
    capability[27] = 8400 & 0xFF;
    for (int copy : {vscan::DRIVER, vscan::SCANNER})
        setting.m_InquiryEx[copy].Copy(capability.data(), capability.size());
    setting.TopMargin = 600;  // half an inch: counts only in the feeder
    // The sides' sensor offset, 2540 micrometres the other way: a tenth of an inch, 120 units.
    Bytes offset(16, 0);
    const std::uint32_t micrometres = static_cast<std::uint32_t>(-2540);
    for (int i = 0; i < 4; ++i) offset[i] = static_cast<std::uint8_t>(micrometres >> (24 - 8 * i));
    setting.m_ReadServiceData.Copy(offset.data(), offset.size());
    Bytes addon(20, 0);
    addon[4] = 0x30;
    addon[8] = 0x80;  // colour or grey
    setting.m_Addon[vscan::DRIVER].Copy(addon.data(), addon.size());
    // The scanner's window is longer than the driver's: on the platen only the document length
    // gives the ratio of the resolutions.
    Window scanner, driver;
    scanner.length = 2400;
    driver.xres = driver.yres = 200;
    driver.width = 1200;
    const Bytes sw = rig::WindowBytes(scanner), dw = rig::WindowBytes(driver);
    setting.m_WindowData[vscan::SCANNER][0].Copy(sw.data(), sw.size());
    setting.m_WindowData[vscan::DRIVER][0].Copy(dw.data(), dw.size());
    const struct {
        int readControl;  // byte 10 of page 0x32
        int colourLength, lines;
    } cases[] = {
        {0x10, 16800 * 300 / 1200, 200},  // 300 lines at 300 dpi are 200 at 200 dpi
        {0x30, 16800 * 300 / 1200, 200},  // an automatic size: the document length alone
        // An automatic size in the feeder: the offset's size, the document length and the
        // margin above and below it.
        {0x20, (120 + 16800 + 2 * 600) * 300 / 1200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.readControl);
        Bytes page(20, 0);
        page[4] = 0x32;
        page[10] = static_cast<std::uint8_t>(c.readControl);
        for (int copy : {vscan::DRIVER, vscan::SCANNER})
            setting.m_ReadControl[copy].Copy(page.data(), page.size());
        FamilyFilter filter(setting);
        g_colourInits.clear();
        auto piece = Image(300, 300, 8, 3, vscan::Order::Pixel);  // colour, for the colour test
        piece.Info().xres = piece.Info().yres = 300;
        ASSERT_TRUE(filter.NormalFilter(piece, vscan::FIRST_IMAGE, vscan::FRONT));
        EXPECT_EQ(g_colourInits, std::vector<int>{c.colourLength});
        EXPECT_EQ(piece.GetWidth(), 200);
        EXPECT_NEAR(piece.GetHeight(), c.lines, 1);
    }
}

// A holder whose collected lines are narrower than its windows, as this model's is.
struct NarrowSetting : vscan::CVlmSetting {
    int GetWindowWidthPixels(int pair, int side) const override {
        return CVlmSetting::GetWindowWidthPixels(pair, side) - 256;
    }
};

TEST(DessaFilter, CentresTheDriversWidthInTheScannerWindowsOwnWidth) {
    NarrowSetting setting;
    Bytes units(20, 0);
    units[8] = 1200 >> 8;
    units[9] = 1200 & 0xFF;
    setting.m_ModeSelect.Copy(units.data(), units.size());
    Window scanner, driver;
    scanner.width = 11232;  // 2808 pixels at 300 dpi
    const Bytes sw = rig::WindowBytes(scanner), dw = rig::WindowBytes(driver);
    setting.m_WindowData[vscan::SCANNER][0].Copy(sw.data(), sw.size());
    setting.m_WindowData[vscan::DRIVER][0].Copy(dw.data(), dw.size());
    FamilyFilter filter(setting);
    auto piece = Image(2808, 2, 8, 1, vscan::Order::Pixel);
    for (int x = 0; x < 2808; ++x) piece.Line(0)[x] = static_cast<std::uint8_t>(x % 251);
    ASSERT_TRUE(filter.CutOutVertical(piece, vscan::FIRST_IMAGE, vscan::SCANNER, vscan::DRIVER,
                                      vscan::FRONT));
    ASSERT_EQ(piece.GetWidth(), 2550);
    EXPECT_EQ(piece.Line(0)[0], (2808 - 2550) / 2);
}

TEST(DessaFilter, TrimsTheSensorOffsetAndBuildsTheToneCurveFromTheWindow) {
    auto& host = vscan::DefaultHost();
    host.Reset();
    host.RegisterEntry("IpGetLastError", reinterpret_cast<void*>(&::IpGetLastError));
    host.RegisterEntry("GetGammaData", reinterpret_cast<void*>(&RecordGamma));
    host.RegisterEntry("GammaFuncEx", reinterpret_cast<void*>(&::GammaFuncEx));
    vscan::CVlmSetting setting;
    Bytes page(20, 0);
    page[4] = 0x32;
    page[6] = 2;  // both sides
    setting.m_ReadControl[vscan::DRIVER].Copy(page.data(), page.size());
    setting.m_ReadControl[vscan::SCANNER].Copy(page.data(), page.size());
    Window w;
    w.brightness = 138;
    w.contrast = 255;
    const Bytes window = rig::WindowBytes(w);
    for (int copy : {vscan::DRIVER, vscan::SCANNER})
        for (int side : {0, 1}) setting.m_WindowData[copy][side].Copy(window.data(), window.size());
    // 120 lines at 300 dpi: the back starts later, so the front is trimmed at its start.
    const std::int32_t micrometres = -120 * 25400 / 300;
    const std::uint8_t offset[4] = {
        static_cast<std::uint8_t>(micrometres >> 24), static_cast<std::uint8_t>(micrometres >> 16),
        static_cast<std::uint8_t>(micrometres >> 8), static_cast<std::uint8_t>(micrometres)};
    setting.m_ReadServiceData.Copy(offset, 4);
    FamilyFilter filter(setting);
    std::vector<int> heights;
    for (int k = 0; k < 3; ++k) {
        auto piece = Image(8, 100, 8, 1, vscan::Order::Pixel);
        ASSERT_TRUE(filter.CutOffSet(piece, k == 0 ? vscan::FIRST_IMAGE : vscan::MIDLE_IMAGE,
                                     vscan::SCANNER, vscan::DRIVER, vscan::FRONT));
        heights.push_back(piece.Empty() ? 0 : piece.GetHeight());
    }
    EXPECT_EQ(heights, (std::vector<int>{0, 80, 100}));

    g_gammaCalls.clear();
    auto grey = Image(8, 2, 8, 1, vscan::Order::Pixel);
    const std::uint8_t first = grey.GetBuffer()[0];
    ASSERT_TRUE(filter.InternalGamma(grey, vscan::COMPLETE_IMAGE, vscan::SCANNER, vscan::DRIVER,
                                     vscan::FRONT));
    // Grey output, contrast 255 as level 7, brightness 10 above the middle.
    EXPECT_EQ(g_gammaCalls, (std::vector<int>{256, 8, 8, 10, 7}));
    EXPECT_EQ(grey.GetBuffer()[0], 255 - first);
}

}  // namespace
