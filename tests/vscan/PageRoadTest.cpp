// A page from the device to the driver through the library's exports, with a scripted device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <vector>

#include "Driver.h"
#include "LightCurve.h"

namespace {

using rig::Bytes;
using rig::Driver;
using rig::Window;

TEST(PageRoad, GreyPageComesBackInImageOrderWithItsExactSize) {
    Driver driver;
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    // The device was asked for the full raw width from the left edge.
    EXPECT_EQ(driver.device.Be32(22), 11232u);
    EXPECT_EQ(driver.device.Xres(), 300);
    ASSERT_EQ(driver.Scan(), 0);
    const Bytes page = driver.ReadPage();
    const int width = 10200 * 300 / 1200, lines = 1200 * 300 / 1200;
    ASSERT_EQ(page.size(), static_cast<std::size_t>(width) * lines);
    for (int y : {0, 1, 150, 299}) {
        for (int x : {0, 1, 924, 925, 1626, 1627, 2549}) {
            EXPECT_EQ(page[y * width + x], driver.device.sheet(x, y, 0)) << x << "," << y;
        }
    }
}

TEST(PageRoad, DuplexSidesComeBackFrontThenBackBothWhole) {
    Driver driver;
    driver.device.sheet = [](int x, int y, int side) {
        return static_cast<std::uint8_t>(side == 0 ? (x + y) & 0xFF : (3 * x + 5 * y + 1) & 0xFF);
    };
    driver.Setup(2);
    ASSERT_EQ(driver.SetWindow({}), 0);
    Window back;
    back.id = 1;
    ASSERT_EQ(driver.SetWindow(back), 0);
    ASSERT_EQ(driver.Scan({0, 1}), 0);
    const int width = 2550, lines = 300;
    for (int side : {0, 1}) {
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), static_cast<std::size_t>(width) * lines) << side;
        for (int y : {0, 299}) {
            for (int x : {0, 924, 1626, 2549}) {
                EXPECT_EQ(page[y * width + x], driver.device.sheet(x, y, side))
                    << side << ":" << x << "," << y;
            }
        }
    }
}

TEST(Resampling, RescanGivesSeveralImagesOfOneSheetThatTheDeviceDeliversOnce) {
    Driver driver;
    driver.Setup(0, false, 0, true);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    const struct {
        int xres, yres, ulx, uly, width, length;
        std::size_t bytes;
    } windows[] = {
        {150, 150, 0, 0, 10200, 1200, 1275u * 150},
        {300, 300, 1200, 400, 2400, 600, 600u * 150},
        {300, 100, 0, 0, 10200, 1200, 2550u * 100},
    };
    for (const auto& w : windows) {
        Window resampling;
        resampling.id = 2;
        resampling.xres = w.xres;
        resampling.yres = w.yres;
        resampling.ulx = w.ulx;
        resampling.uly = w.uly;
        resampling.width = w.width;
        resampling.length = w.length;
        ASSERT_EQ(driver.SetWindow(resampling), 0);
        ASSERT_EQ(driver.Resample(0xC3, 0), 0);
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), w.bytes) << w.xres << "x" << w.yres;
        if (w.ulx == 1200) {
            // The window starts one inch in and a third of an inch down.
            const int width = 600;
            for (int y : {0, 149}) {
                for (int x : {0, 599}) {
                    EXPECT_EQ(page[y * width + x], driver.device.sheet(x + 300, y + 100, 0))
                        << x << "," << y;
                }
            }
        }
    }
    EXPECT_EQ(driver.Resample(0xC4, 0), 0);
    EXPECT_EQ(driver.device.sheetsFed, 1);
    for (std::uint8_t opcode : driver.device.commands) {
        EXPECT_TRUE(opcode != 0xC3 && opcode != 0xC4);
    }
}

Window ResamplingWindow(int xres, int yres, int ulx, int uly, int width, int length) {
    Window w;
    w.id = 2;
    w.xres = xres;
    w.yres = yres;
    w.ulx = ulx;
    w.uly = uly;
    w.width = width;
    w.length = length;
    return w;
}

TEST(Resampling, AWindowOnASheetsEdgeOffTheLineGridStartsOnTheSheet) {
    // The driver's window starts 472/1200 inch above the sheet, 78 2/3 lines at 200 dpi: line 78
    // is two thirds background, line 79 is the sheet's first. A re-sampling window from the
    // sheet's top edge starts with line 79; at 300 dpi the edge lies on the grid, on line 118.
    constexpr std::uint8_t kRoller = 8, kPaper = 240;
    for (const int dpi : {200, 300}) {
        SCOPED_TRACE(dpi);
        const int sheetTop = dpi == 200 ? 79 : 118;
        Driver driver;
        driver.device.sheet = [sheetTop](int, int y, int) {
            return y < sheetTop ? kRoller : kPaper;
        };
        driver.Setup(0, false, 0, true);
        Window w;
        w.xres = w.yres = dpi;
        w.uly = -472;
        w.length = 2400;
        ASSERT_EQ(driver.SetWindow(w), 0);
        ASSERT_EQ(driver.Scan(), 0);
        ASSERT_EQ(driver.SetWindow(ResamplingWindow(dpi, dpi, 0, 0, 10200, 1200)), 0);
        ASSERT_EQ(driver.Resample(0xC3, 0), 0);
        const Bytes page = driver.ReadPage();
        const int width = 10200 * dpi / 1200;
        ASSERT_EQ(page.size(), static_cast<std::size_t>(width) * dpi);
        EXPECT_EQ(std::count(page.begin(), page.begin() + width, kRoller), 0) << "first line";
    }
}

TEST(Resampling, AFrontStillArrivingComesOutAsTheKeptPageDoes) {
    // The first RESCAN of a batch finds the front still arriving (no command has taken its
    // pieces in yet) and re-samples it piece by piece; a second RESCAN re-samples the kept page
    // whole. Both must give the window asked for.
    const struct {
        Window window;
        int width, lines;
        int dx, dy;  // where the window starts on the sheet, in pixels at 300 dpi
    } cases[] = {
        {ResamplingWindow(150, 150, 0, 0, 10200, 1200), 1275, 150, 0, 0},
        {ResamplingWindow(300, 300, 1200, 400, 2400, 600), 600, 150, 300, 100},
        {ResamplingWindow(300, 300, 600, 600, 4800, 400), 1200, 100, 150, 150},
        {ResamplingWindow(300, 100, 0, 0, 10200, 1200), 2550, 100, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.xres << "x" << c.window.yres << " at "
                                        << c.window.ulx << "," << c.window.uly);
        Driver driver;
        driver.Setup(0, false, 0, true);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        ASSERT_EQ(driver.SetWindow(c.window), 0);
        ASSERT_EQ(driver.Resample(0xC3, 0), 0);
        const Bytes arriving = driver.ReadPage();
        ASSERT_EQ(arriving.size(), static_cast<std::size_t>(c.width) * c.lines);
        ASSERT_EQ(driver.Resample(0xC3, 0), 0);
        EXPECT_TRUE(driver.ReadPage() == arriving);
        if (c.window.xres == 300 && c.window.yres == 300) {
            for (int y : {0, c.lines - 1}) {
                for (int x : {0, c.width - 1}) {
                    EXPECT_EQ(arriving[y * c.width + x], driver.device.sheet(x + c.dx, y + c.dy, 0))
                        << x << "," << y;
                }
            }
        }
    }
}

TEST(Resampling, BothSidesStillArrivingComeOutAsTheirKeptPagesDo) {
    Driver driver;
    driver.device.sheet = [](int x, int y, int side) {
        return static_cast<std::uint8_t>(side == 0 ? (x + y) & 0xFF : (3 * x + 5 * y + 1) & 0xFF);
    };
    driver.Setup(2, false, 0, true);
    ASSERT_EQ(driver.SetWindow({}), 0);
    Window back;
    back.id = 1;
    ASSERT_EQ(driver.SetWindow(back), 0);
    ASSERT_EQ(driver.Scan({0, 1}), 0);
    for (int id : {2, 3}) {
        Window w = ResamplingWindow(150, 150, 1200, 400, 4800, 800);
        w.id = id;
        ASSERT_EQ(driver.SetWindow(w), 0);
    }
    // Each side first while it still arrives, then kept whole.
    Bytes arriving[2];
    for (std::uint8_t side : {0, 1}) {
        ASSERT_EQ(driver.Resample(0xC3, side), 0) << int{side};
        arriving[side] = driver.ReadPage();
        ASSERT_EQ(arriving[side].size(), 600u * 100) << int{side};
    }
    EXPECT_FALSE(arriving[0] == arriving[1]);
    for (std::uint8_t side : {0, 1}) {
        ASSERT_EQ(driver.Resample(0xC3, side), 0) << int{side};
        EXPECT_TRUE(driver.ReadPage() == arriving[side]) << int{side};
    }
}

TEST(Resampling, AWindowOfThePagesSizeKeepsThePageAndAWiderOneGetsTheBackground) {
    const struct {
        const char* what;
        Window window;
        int width, lines;
        int sheetWidth;  // pixels of the page within that width
    } cases[] = {
        // The page's own size, an inch to the right: nothing is cut.
        {"shifted", ResamplingWindow(300, 300, 1200, 0, 10200, 1200), 2550, 300, 2550},
        // Wider than the page, at another resolution: black beyond it, as the scanner's
        // background.
        {"wider", ResamplingWindow(150, 150, 0, 0, 12000, 1200), 1500, 150, 1275},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        driver.device.sheet = [](int x, int y, int) {
            return static_cast<std::uint8_t>(40 + (x * 7 + y * 3) % 200);
        };
        driver.Setup(0, false, 0, true);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        ASSERT_EQ(driver.SetWindow(c.window), 0);
        for (int rescan = 0; rescan < 2; ++rescan) {  // as it arrives, then kept
            ASSERT_EQ(driver.Resample(0xC3, 0), 0);
            const Bytes page = driver.ReadPage();
            ASSERT_EQ(page.size(), static_cast<std::size_t>(c.width) * c.lines);
            for (int y : {0, c.lines - 1}) {
                const std::uint8_t* line = page.data() + static_cast<std::size_t>(y) * c.width;
                if (c.sheetWidth == c.width) {
                    for (int x : {0, c.width - 1})
                        EXPECT_EQ(line[x], driver.device.sheet(x, y, 0)) << x << "," << y;
                }
                EXPECT_GE(*std::min_element(line, line + c.sheetWidth), 40) << y;
                for (int x = c.sheetWidth; x < c.width; ++x) ASSERT_EQ(line[x], 0) << x;
            }
        }
    }
}

TEST(Resampling, ABiLevelPageIsRefusedPieceByPieceAndWhole) {
    Driver driver;
    driver.Setup(0, false, 0, true);
    Window bw;
    bw.composition = 0;
    bw.bits = 1;
    ASSERT_EQ(driver.SetWindow(bw), 0);
    ASSERT_EQ(driver.Scan(), 0);
    Window resampling = ResamplingWindow(150, 150, 0, 0, 10200, 1200);
    resampling.composition = 0;
    resampling.bits = 1;
    ASSERT_EQ(driver.SetWindow(resampling), 0);
    // While the page arrives each RESCAN fails at the piece it takes in; once the page is all
    // there, the whole page fails.
    EXPECT_EQ(driver.Resample(0xC3, 0), -4996);
    int result = -4996;
    for (int tries = 0; result == -4996 && tries < 1000; ++tries) result = driver.Resample(0xC3, 0);
    EXPECT_EQ(result, -4997);
}

TEST(Resampling, EachRescanTakesTheTonesOfItsOwnWindow) {
    // Tones are left to the re-sampling (the filter-control page asks for a curve): a RESCAN
    // after another one must look as the first RESCAN of a batch with that window does.
    auto rescans = [](std::initializer_list<int> brightness) {
        Driver driver;
        EXPECT_EQ(driver.DefinePage(0x32, {{6, 0}}), 0);
        EXPECT_EQ(driver.DefinePage(0x36, {}), 0);
        EXPECT_EQ(driver.DefinePage(0x30, {{9, 0x08}}), 0);
        EXPECT_EQ(driver.SetWindow({}), 0);
        EXPECT_EQ(driver.Scan(), 0);
        Bytes page;
        for (int b : brightness) {
            Window w = ResamplingWindow(300, 300, 0, 0, 10200, 1200);
            w.brightness = b;
            EXPECT_EQ(driver.SetWindow(w), 0);
            EXPECT_EQ(driver.Resample(0xC3, 0), 0);
            page = driver.ReadPage();
        }
        return page;
    };
    const Bytes dark = rescans({60}), light = rescans({200});
    ASSERT_EQ(light.size(), 2550u * 300);
    EXPECT_FALSE(dark == light);
    EXPECT_TRUE(rescans({60, 200}) == light);
    EXPECT_TRUE(rescans({200, 60}) == dark);
}

TEST(PageRoad, SidesStayAlignedDespiteASensorOffset) {
    for (std::int32_t offset : {2540, -1270}) {
        Driver driver;
        driver.device.sensorOffset = offset;  // 30 or 15 lines at 300 dpi
        driver.device.sheet = [](int x, int y, int side) {
            return static_cast<std::uint8_t>(40 + (y + x / 100 + side) % 200);
        };
        driver.Setup(2);
        ASSERT_EQ(driver.SetWindow({}), 0);
        Window back;
        back.id = 1;
        ASSERT_EQ(driver.SetWindow(back), 0);
        ASSERT_EQ(driver.Scan({0, 1}), 0);
        for (int side : {0, 1}) {
            const Bytes page = driver.ReadPage();
            ASSERT_EQ(page.size(), 2550u * 300) << offset << " side " << side;
            for (int y : {0, 1, 298, 299}) {
                EXPECT_EQ(page[y * 2550 + 700], driver.device.sheet(700, y, side))
                    << offset << " " << side << ":" << y;
            }
        }
    }
}

TEST(PageRoad, ModesAndResolutionsGiveTheirExactByteCounts) {
    const struct {
        int composition, bits, xres, yres;
        std::size_t bytes;
    } cases[] = {
        {5, 8, 300, 300, 2550u * 300 * 3},
        {0, 1, 300, 300, (2550u + 7) / 8 * 300},
        {2, 8, 200, 200, 1700u * 200},
        {2, 8, 400, 100, 3400u * 100},
    };
    std::set<std::uint32_t> widths;
    for (const auto& c : cases) {
        Driver driver;
        driver.Setup(0);
        Window w;
        w.composition = c.composition;
        w.bits = c.bits;
        w.xres = c.xres;
        w.yres = c.yres;
        // A gamma table and a re-sampling window go no further than the library.
        const std::uint8_t gamma[10] = {0x2A, 0, 3, 0, 0, 0, 0, 1, 0, 0};
        Bytes table(256);
        ASSERT_EQ(driver.api.ExecWrite(gamma, table.data(), 256), 0);
        ASSERT_EQ(driver.DefinePage(0x32, {{4, 0x80 | 0x32}, {6, 0}}), 0);  // a Renewal page
        ASSERT_EQ(driver.SetWindow(w), 0);
        EXPECT_TRUE(driver.device.Xres() == 300 || driver.device.Xres() == 600);
        EXPECT_GE(driver.device.Yres(), 200);
        EXPECT_TRUE(driver.device.window[33] == 2 || driver.device.window[33] == 5);
        EXPECT_EQ(driver.device.window[34], 8);
        widths.insert(driver.device.Be32(22));
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.ReadPage().size(), c.bytes)
            << c.composition << " " << c.xres << "x" << c.yres;
        for (std::uint8_t opcode : driver.device.commands)
            EXPECT_TRUE(opcode != 0x2A && opcode != 0xC3 && opcode != 0xC4) << int{opcode};
        EXPECT_EQ(driver.device.readControl.size() > 4 ? driver.device.readControl[4] & 0x80 : 0,
                  0);
    }
    EXPECT_EQ(widths.size(), 1u) << "the device always scans its full width";
}

TEST(PageRoad, ABackSideAboveTheThresholdWaitsInTemporaryFilesThatVanish) {
    namespace fs = std::filesystem;
    const fs::path temp = vscan::DefaultHost().TempFolder();
    auto spillFiles = [&] {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp)) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("CA", 0) == 0) names.insert(name);
        }
        return names;
    };
    const auto before = spillFiles();
    {
        Driver driver;
        driver.device.sheet = [](int x, int y, int side) {
            return static_cast<std::uint8_t>(side == 0 ? (x + y) & 0xFF : (3 * x + y + 1) & 0xFF);
        };
        driver.Setup(2);
        // 600 dpi colour, eight inches long: some 73 MB a side.
        Window w;
        w.composition = 5;
        w.xres = w.yres = 600;
        w.length = 9600;
        ASSERT_EQ(driver.SetWindow(w), 0);
        w.id = 1;
        ASSERT_EQ(driver.SetWindow(w), 0);
        ASSERT_EQ(driver.Scan({0, 1}), 0);
        const int width = 5100, lines = 4800;
        const std::size_t bytes = static_cast<std::size_t>(width) * lines * 3;
        ASSERT_EQ(driver.ReadPage().size(), bytes);
        EXPECT_GT(spillFiles().size(), before.size()) << "the back side waits in files";
        const Bytes back = driver.ReadPage();
        ASSERT_EQ(back.size(), bytes);
        for (int y : {0, 2400, lines - 1}) {
            for (int x : {0, 2549, width - 1}) {
                EXPECT_EQ(back[(static_cast<std::size_t>(y) * width + x) * 3],
                          driver.device.sheet(x, y, 1))
                    << x << "," << y;
            }
        }
    }
    EXPECT_EQ(spillFiles(), before);
}

TEST(PageRoad, EdgeEmphasisKeepsTheLineCountAndSharpensOnlyEdges) {
    Bytes plain, edged;
    for (int edge : {0, 3}) {
        Driver driver;
        driver.device.sheet = [](int x, int, int) {
            return static_cast<std::uint8_t>(x < 1000 ? 60 : 200);
        };
        driver.Setup(0, false, edge);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        (edge == 0 ? plain : edged) = driver.ReadPage();
    }
    ASSERT_EQ(edged.size(), plain.size());
    const int width = 2550;
    for (int y : {0, 150, 299}) {
        EXPECT_EQ(edged[y * width + 500], plain[y * width + 500]) << y;  // flat areas stay
        EXPECT_LT(edged[y * width + 999], plain[y * width + 999])
            << y;  // the dark side of the edge darkens
        EXPECT_GT(edged[y * width + 1000], plain[y * width + 1000]) << y;
    }
}

TEST(PageRoad, ACustomDropOutColourTurnsWhiteInAGreyPage) {
    Driver driver;
    driver.device.colour = [](int x, int, int, int plane) {
        return static_cast<std::uint8_t>(x < 800 ? (plane == 0 ? 230 : 20)
                                                 : 10);  // red, then black
    };
    EXPECT_EQ(driver.DefinePage(0x32, {{6, 0}}), 0);
    EXPECT_EQ(driver.DefinePage(0x36, {{11, 4}, {15, 3}, {16, 3}}), 0);  // custom drop-out in front
    EXPECT_EQ(driver.DefinePage(0x30, {{8, 0x80}, {10, 3}, {11, 3}}),
              0);  // colour-or-grey: a colour scan
    Bytes record(256, 0);
    record[252 - 4 + 1] = 0xE6;  // colour 0x00E61414 in the last 8 bytes, then its range
    record[252 - 4 + 2] = 0x14;
    record[252 - 4 + 3] = 0x14;
    record[255] = 40;
    const std::uint8_t send[10] = {0x2A, 0, 3, 0, 29, 0, 0, 1, 0, 0};
    ASSERT_EQ(driver.api.ExecWrite(send, record.data(), 256), 0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    EXPECT_EQ(driver.device.window[33], 5) << "the device scans colour";
    ASSERT_EQ(driver.Scan(), 0);
    const Bytes page = driver.ReadPage();
    ASSERT_EQ(page.size(), 2550u * 300);
    EXPECT_GE(page[10 * 2550 + 400], 250);  // the red is dropped
    EXPECT_LE(page[10 * 2550 + 1600], 20);  // black stays
}

TEST(PageRoad, ADropOutColourReadsAsPaperAndAnEmphasisedOneAsInk) {
    // Red (230, 20, 20), then light grey paper (240 on every plane).
    const struct {
        const char* what;
        std::uint8_t field;  // the front's drop-out (11) or emphasis (13) colour
        int redAtLeast, redAtMost;
    } cases[] = {{"drop-out red", 11, 220, 255}, {"emphasis red", 13, 0, 30}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        driver.device.colour = [](int x, int, int, int plane) {
            return static_cast<std::uint8_t>(x < 800 ? (plane == 0 ? 230 : 20) : 240);
        };
        EXPECT_EQ(driver.DefinePage(0x32, {{6, 0}}), 0);
        EXPECT_EQ(driver.DefinePage(0x36, {{c.field, 1}, {15, 3}, {16, 3}}), 0);
        EXPECT_EQ(driver.DefinePage(0x30, {{8, 0x80}, {10, 3}, {11, 3}}), 0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), 2550u * 300);
        EXPECT_GE(page[10 * 2550 + 400], c.redAtLeast);
        EXPECT_LE(page[10 * 2550 + 400], c.redAtMost);
        EXPECT_GE(page[10 * 2550 + 1600], 230);  // the paper stays light
    }
}

TEST(PageRoad, ACustomToneTableTurnsThePageAndAShortOneFailsIt) {
    for (const std::uint32_t length : {256u, 100u}) {
        Driver driver;
        driver.Setup(0);
        Bytes table(length);
        for (std::uint32_t i = 0; i < length; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
        const std::uint8_t send[10] = {0x2A,
                                       0,
                                       3,
                                       0,
                                       2,
                                       0,
                                       0,
                                       static_cast<std::uint8_t>(length >> 8),
                                       static_cast<std::uint8_t>(length),
                                       0};
        ASSERT_EQ(driver.api.ExecWrite(send, table.data(), length), 0);
        Bytes window = rig::WindowBytes({});
        window[50] |= 0x08;  // the driver's own tone tables
        const std::uint8_t setWindow[10] = {
            0x24, 0, 0, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(window.size()), 0};
        ASSERT_EQ(driver.api.ExecWrite(setWindow, window.data(),
                                       static_cast<std::uint32_t>(window.size())),
                  0);
        ASSERT_EQ(driver.Scan(), 0);
        int failure = 0;
        const Bytes page = driver.ReadPage(&failure);
        if (length == 256) {
            ASSERT_EQ(page.size(), 2550u * 300);
            for (int x : {0, 925, 2549})
                EXPECT_EQ(page[7 * 2550 + x], 255 - driver.device.sheet(x, 7, 0)) << x;
        } else {
            EXPECT_TRUE(page.empty()) << "a table too short to look up in ends the page";
            EXPECT_EQ(failure, 0x070100);
        }
    }
}

TEST(PageRoad, ColourPixelsArriveInPixelOrder) {
    Driver driver;
    driver.Setup(0);
    Window w;
    w.composition = 5;
    ASSERT_EQ(driver.SetWindow(w), 0);
    ASSERT_EQ(driver.Scan(), 0);
    const Bytes page = driver.ReadPage();
    ASSERT_EQ(page.size(), 2550u * 300 * 3);
    // The device's three planes carry the same sheet: every pixel is grey in the pattern.
    for (int x : {0, 925, 2549}) {
        const std::uint8_t v = driver.device.sheet(x, 7, 0);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(page[(7 * 2550 + x) * 3 + c], v) << x;
    }
}

TEST(PageRoad, AJamStaysAJamForTheColourOrGreyResult) {
    Driver driver;
    driver.device.failAfterLines = 100;
    driver.Setup(0);
    EXPECT_EQ(driver.DefinePage(0x30, {{8, 0x80}, {10, 3}, {11, 3}}), 0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    int failure = 0;
    EXPECT_TRUE(driver.ReadPage(&failure).empty());
    EXPECT_EQ(failure, 0x038001);
    const std::uint8_t colourOrGrey[10] = {0x28, 0, 0xA0, 0, 0, 0, 0, 0, 8, 0};
    std::uint8_t answer[8] = {};
    EXPECT_EQ(driver.api.ExecRead(colourOrGrey, answer, 8), -4999);
    std::uint8_t sense[14] = {};
    driver.api.GetSenseData(sense, 14);
    EXPECT_EQ(sense[2] & 0x0F, 3) << "not the empty feeder";
    EXPECT_EQ(sense[12], 0x80);
}

TEST(PageRoad, APaperSizeTheDeviceNeverGivesStillEndsThePageWithItsLength) {
    Driver driver;
    driver.device.failPaperSize = true;
    driver.Setup(0);
    ASSERT_EQ(driver.DefinePage(0x32, {{6, 0}, {10, 0x20}}), 0);  // automatic size
    Window w;
    w.yres = 200;
    ASSERT_EQ(driver.SetWindow(w), 0);
    ASSERT_EQ(driver.Scan(), 0);
    const Bytes page = driver.ReadPage();
    ASSERT_FALSE(page.empty());
    // The answer waits for the record that the device's size reads end in, given or not.
    const std::uint8_t paperSize[10] = {0x28, 0, 0x80, 0, 0, 101, 0, 0, 16, 0};
    std::uint8_t answer[16] = {};
    ASSERT_EQ(driver.api.ExecRead(paperSize, answer, 16), 0);
    EXPECT_EQ(driver.device.paperSizeReads, 11);
    const std::uint32_t length =
        (answer[12] << 24) | (answer[13] << 16) | (answer[14] << 8) | answer[15];
    // The page's length in 1/1200 inch, from its lines at the Y resolution.
    EXPECT_EQ(length, page.size() / 2550 * 1200 / 200);
}

TEST(PageRoad, JamInMidPageReachesTheCallerWithTheDeviceSense) {
    {
        Driver driver;
        driver.device.failAfterLines = 100;
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        int failure = 0;
        EXPECT_TRUE(driver.ReadPage(&failure).empty());
        EXPECT_EQ(failure, 0x038001);
    }
    // No thread is left behind: a new batch is clean.
    Driver next;
    next.Setup(0);
    ASSERT_EQ(next.SetWindow({}), 0);
    ASSERT_EQ(next.Scan(), 0);
    EXPECT_EQ(next.ReadPage().size(), 2550u * 300);
}

TEST(PageRoad, AFailureTheDeviceCannotExplainEndsThePageAsUnknown) {
    struct Case {
        const char* what;
        int failAfterLines, failSheet;
        bool silent;
        std::uint32_t extraResidue;
    };
    const Case cases[] = {
        // After a whole first page the second one times out: its old ILI must not end it.
        {"silent failure after a page end", 100, 2, true, 0},
        // The page ends in a later transfer of a block, with a residue above what that transfer
        // asked: with the rest of the block added it would still fit the block.
        {"residue above the transfer", -1, 1, false, 0x10000},
    };
    for (const Case& c : cases) {
        Driver driver;
        driver.device.pages = 2;
        driver.device.failAfterLines = c.failAfterLines;
        driver.device.failSheet = c.failSheet;
        driver.device.failSilently = c.silent;
        driver.device.extraResidue = c.extraResidue;
        driver.Setup(0, true);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        if (c.failSheet == 2) {
            EXPECT_EQ(driver.ReadPage().size(), 2550u * 300) << c.what;
        }
        int failure = 0;
        EXPECT_TRUE(driver.ReadPage(&failure).empty()) << c.what;
        EXPECT_EQ(failure, 0x070100) << c.what;
    }
}

TEST(PageRoad, AResultReadThatFailsWithoutSenseEndsTheBackSideInTheFailure) {
    // The cable is pulled at the margin read that follows a two-sided sheet. The back has not
    // been read by the driver yet: it must end in the failure, not in the ILI that ended the
    // front, which would make it a page of none of its bytes.
    Driver driver;
    driver.device.failMargin = true;
    driver.Setup(2);
    ASSERT_EQ(driver.SetWindow({}), 0);
    Window back;
    back.id = 1;
    ASSERT_EQ(driver.SetWindow(back), 0);
    ASSERT_EQ(driver.Scan({0, 1}), 0);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    int failure = 0;
    EXPECT_TRUE(driver.ReadPage(&failure).empty());
    EXPECT_EQ(failure, 0x070100);
}

TEST(PageRoad, BatchEndsWithNoPaperAfterTheLastSheet) {
    Driver driver;
    driver.device.pages = 2;
    driver.Setup(0, true);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    int failure = 0;
    EXPECT_TRUE(driver.ReadPage(&failure).empty());
    EXPECT_EQ(failure, 0x033A00);
}

TEST(PageRoad, UnloadInMidPageStopsTheThreads) {
    Driver driver;
    driver.device.pages = 5;
    driver.Setup(0, true);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    const std::uint8_t unload[10] = {0x31, 0};
    EXPECT_EQ(ExecNone(unload, 10), 0);
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
}

TEST(PageRoad, AScanWhoseThreadIsRefusedItsPriorityFailsAndTheNextRuns) {
    Driver driver;
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    vscan::DefaultHost().refusePriority = true;
    EXPECT_EQ(driver.Scan(), -4996);
    EXPECT_EQ(driver.device.sheetsFed, 0) << "nothing was read";
    vscan::DefaultHost().refusePriority = false;
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
}

TEST(Calibration, EightScansBeforeTheFirstPageThenAFlatWhitePage) {
    for (int composition : {2, 5}) {
        Driver driver(true);
        driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
        driver.device.pages = 2;
        driver.Setup(0);
        Window w;
        w.composition = composition;
        ASSERT_EQ(driver.SetWindow(w), 0);
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.device.calibrationScans, 8);
        // The device now settles near its dark and white targets across the whole sensor.
        int darkMax = 0, whiteMin = 4095, whiteMax = 0;
        for (int x = 0; x < 2552; x += 7) {
            for (int plane = 0; plane < (composition == 5 ? 3 : 1); ++plane) {
                darkMax = std::max(darkMax, driver.device.Level(0, x, 0, plane));
                whiteMin = std::min(whiteMin, driver.device.Level(1, x, 0, plane));
                whiteMax = std::max(whiteMax, driver.device.Level(1, x, 0, plane));
            }
        }
        EXPECT_NEAR(darkMax, 97, 12) << composition;
        EXPECT_NEAR(whiteMax, 3600, 150) << composition;
        EXPECT_LT(whiteMin, 0.8 * whiteMax);  // the sensor itself stays uneven
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), 2550u * 300 * (composition == 5 ? 3 : 1));
        int low = 255, high = 0;
        for (std::uint8_t v : page) {
            low = std::min<int>(low, v);
            high = std::max<int>(high, v);
        }
        if (composition == 2) {
            EXPECT_GE(low, 241);
            EXPECT_LE(high, 245);
        } else {
            EXPECT_GE(low, 250);
        }
        // A like scan soon after reuses the calibration.
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.device.calibrationScans, 8);
        EXPECT_EQ(driver.ReadPage().size(), page.size());
    }
}

TEST(Calibration, ACalibrationThatFailsLeavesNothingToReuse) {
    Driver driver(true);
    driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
    driver.device.pages = 3;
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    ASSERT_EQ(driver.device.calibrationScans, 8);
    ASSERT_EQ(driver.ReadPage().size(), 2550u * 300);
    // Another window needs a calibration of its own, and that one fails part way.
    driver.device.failCalibrationScan = 10;
    Window colour;
    colour.composition = 5;
    ASSERT_EQ(driver.SetWindow(colour), 0);
    EXPECT_NE(driver.Scan(), 0);
    // Back to the first window: its shading lines are gone, so it is calibrated again.
    const int before = driver.device.calibrationScans;
    driver.device.failCalibrationScan = 0;
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.device.calibrationScans, before + 8);
    const Bytes page = driver.ReadPage();
    ASSERT_EQ(page.size(), 2550u * 300);
    EXPECT_GE(*std::min_element(page.begin(), page.end()), 241);
}

TEST(Calibration, TheLightAdjustmentPutsItsModeBackAndAnswersTheFirstFailure) {
    // The light is measured in colour and without the drop-out colour; these are the writes that
    // take both away (begin) and put them back (end).
    enum Write { kNone = 0, kColourWindow = 1, kWindowBack = 2, kPageCleared = 4, kPageBack = 8 };
    constexpr int kJam = -4426, kCover = -4429;
    const struct {
        const char* name;
        int failing;   // the writes that fail, with the first code, the second with kCover
        int failScan;  // the calibration scan that jams (2: the dark light measurement)
        int expected;  // 1: the result of the jammed scan alone
        int sent;      // the writes of the list that the device must have been asked for
    } cases[] = {
        {"the windows put back", kWindowBack, 0, kJam, kWindowBack | kPageBack},
        {"the page put back", kPageBack, 0, kJam, kWindowBack | kPageBack},
        {"both put back", kWindowBack | kPageBack, 0, kJam, kWindowBack | kPageBack},
        {"a scan before them", kWindowBack, 2, 1, kWindowBack | kPageBack},
        {"the page cleared", kPageCleared, 0, 0, kWindowBack | kPageBack},
        {"the colour windows", kColourWindow, 0, 0, kWindowBack},
    };
    int jammed = 0;  // what the jammed dark scan alone answers
    {
        Driver driver(true);
        driver.Setup(0);
        ASSERT_EQ(driver.DefinePage(0x36, {{11, 1}, {15, 3}, {16, 3}}), 0);
        driver.device.failCalibrationScan = 2;
        ASSERT_EQ(driver.SetWindow({}), 0);
        jammed = driver.Scan();
        ASSERT_NE(jammed, 0);
    }
    for (const auto& c : cases) {
        Driver driver(true);
        driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
        driver.Setup(0);
        ASSERT_EQ(driver.DefinePage(0x36, {{11, 1}, {15, 3}, {16, 3}}), 0);  // drop-out colour 1
        ASSERT_EQ(driver.SetWindow({}), 0);
        driver.device.failCalibrationScan = c.failScan;
        int seen = kNone, failures = 0;
        driver.device.writeFault = [&](const std::uint8_t* cdb, const std::uint8_t* data,
                                       std::uint32_t len) {
            int write = kNone;
            if (cdb[0] == 0x24 && len > 33) {
                write = data[33] == 5 ? kColourWindow : (seen & kColourWindow) ? kWindowBack : 0;
            } else if (cdb[0] == 0xD6 && len > 11 && (data[4] & 0x3F) == 0x36) {
                write = data[11] == 0 ? kPageCleared : (seen & kPageCleared) ? kPageBack : 0;
            }
            if (write == kNone || (seen & write)) return 0;
            seen |= write;
            return (c.failing & write) ? (failures++ == 0 ? kJam : kCover) : 0;
        };
        const int expected = c.expected == 1 ? jammed : c.expected;
        EXPECT_EQ(driver.Scan(), expected) << c.name;
        EXPECT_EQ(seen & (kWindowBack | kPageBack | kPageCleared),
                  c.sent | (c.failing == kColourWindow ? 0 : kPageCleared))
            << c.name;
        if (expected == 0) {
            EXPECT_EQ(driver.device.calibrationScans, 8) << c.name;
            EXPECT_EQ(driver.ReadPage().size(), 2550u * 300) << c.name;
        }
    }
}

/// A light-curve block with one grey curve of the front at 300 dpi: every factor 1 over scale 2.
Bytes HalvingCurveBlock(std::uint32_t stamp) {
    Bytes block(0x80000, 0);
    auto le = [&](std::size_t o, std::uint32_t v, int width) {
        for (int i = 0; i < width; ++i) block[o + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    le(0, stamp, 4);
    le(8, 1, 4);
    const std::size_t h = 12;
    const std::uint32_t n = 2552;
    le(h, 34, 2);
    le(h + 2, 0, 2);
    le(h + 4, 1, 2);
    le(h + 6, 16, 2);
    le(h + 8, 2, 4);
    le(h + 12, n, 4);
    le(h + 16, n * 2, 4);
    le(h + 20, n * 2, 4);
    le(h + 24, 300, 2);
    le(h + 26, 1, 2);
    block[h + 28] = 1;
    for (std::uint32_t i = 0; i < n; ++i) le(h + 34 + 2 * i, 1, 2);
    return block;
}

TEST(LightCurve, ChangesTheShadingAndIsCachedByItsStamp) {
    const std::uint32_t stamp = 0x0012ABCD;
    std::remove(
        (vscan::DefaultHost().TempFolder() + "Velmo Electronics/VlmVSMirva/VlmMrvDkt0012ABCD.dat")
            .c_str());
    for (int run = 0; run < 2; ++run) {
        Driver driver(true);
        driver.device.lightCurves = HalvingCurveBlock(stamp);
        driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        // The whole block once (in pieces of the transfer size), then only the stamp.
        EXPECT_EQ(driver.device.memoryReads, run == 0 ? 1 + 0x80000 / 0x10000 : 1) << run;
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), 2550u * 300);
        // White minus black halved: the gain doubles and white paper clips.
        EXPECT_GE(*std::min_element(page.begin(), page.end()), 250) << run;
    }
}

std::size_t FileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return static_cast<std::size_t>(size);
}

TEST(LightCurve, ACutCacheFileIsReadAgainAndTheCacheFallsBackToTheProgramFolder) {
    const std::string temp = vscan::DefaultHost().TempFolder();
    const std::string cached = temp + "Velmo Electronics/VlmVSMirva/VlmMrvDkt00000077.dat";
    // A file that holds the stamp but was cut off while it was written.
    std::filesystem::create_directories(temp + "Velmo Electronics/VlmVSMirva");
    {
        const Bytes block = HalvingCurveBlock(0x77);
        std::FILE* f = std::fopen(cached.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(block.data(), 1, 4096, f);
        std::fclose(f);
    }
    {
        Driver driver(true);
        driver.device.lightCurves = HalvingCurveBlock(0x77);
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.device.memoryReads, 1 + 0x80000 / 0x10000);
        EXPECT_EQ(FileSize(cached), 0x80000u);
    }
    // No user folder to be had: the cache goes below the program folder instead.
    const std::string program = temp + "vscan-program-files/";
    const std::string beside = program + "Velmo Electronics/VlmVSMirva/VlmMrvDkt00000078.dat";
    std::remove(beside.c_str());
    {
        Driver driver(true);
        vscan::DefaultHost().appData = std::string();
        vscan::DefaultHost().programFiles = program;
        driver.device.lightCurves = HalvingCurveBlock(0x78);
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(FileSize(beside), 0x80000u);
    }
    std::remove(beside.c_str());
}

TEST(LightCurve, ADamagedBlockFailsTheScanWithSenseAndIsNotKept) {
    const std::string cached =
        vscan::DefaultHost().TempFolder() + "Velmo Electronics/VlmVSMirva/VlmMrvDkt00000079.dat";
    std::remove(cached.c_str());
    Driver driver(true);
    driver.device.lightCurves = HalvingCurveBlock(0x79);
    driver.device.lightCurves[8] = 200;  // more curves than the block holds
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), -4999);
    std::uint8_t sense[14] = {};
    driver.api.GetSenseData(sense, 14);
    EXPECT_EQ(sense[2] & 0x0F, 7);
    EXPECT_EQ(sense[12], 0x01);
    EXPECT_EQ(FileSize(cached), 0u);
}

TEST(LightCurve, ABlockThatDoesNotFitItsCountsLoadsNothing) {
    vscan::CLightCurveAdjustData curves;
    Bytes block = HalvingCurveBlock(7);
    EXPECT_TRUE(curves.Load(block));
    EXPECT_EQ(curves.Count(), 1u);
    block[8] = 200;  // more curves than the bytes can hold
    EXPECT_FALSE(curves.Load(block));
    Bytes cut(block.begin(), block.begin() + 12 + 34 + 100);  // values cut short
    cut[8] = 1;
    EXPECT_FALSE(curves.Load(cut));
    EXPECT_EQ(vscan::CLightCurveAdjustData::Check({block.data(), 8}, 7), -1);
}

TEST(Exports, AnswerBadCallsWithResultCodes) {
    fake::Scanner device;
    vscan::DriverInformation record = device.Record();
    EXPECT_EQ(DestroyVirtualScan(), 0);
    std::uint8_t data[4] = {};
    const std::uint8_t unsupported[6] = {0xC6, 0, 0, 0, 0, 0};
    EXPECT_EQ(ExecWrite(unsupported, nullptr, 4), -4998);
    EXPECT_EQ(ExecNone(nullptr, 6), -4996);
    EXPECT_EQ(ExecNone(unsupported, 6), -4996);
    const std::uint8_t tur[6] = {};
    EXPECT_EQ(ExecNone(tur, 6), -1);  // not bound yet
    record.lpDriver = nullptr;
    EXPECT_EQ(SetDriverInformation(&record), 0);
    EXPECT_TRUE(device.commands.empty());
    const std::uint8_t service[10] = {0xFF, 0, 0x30};
    EXPECT_EQ(ExecRead(service, data, 4), -1);
    std::uint8_t sense[18];
    EXPECT_EQ(GetSenseData(sense, 14), 0);
    EXPECT_EQ(GetSenseData(sense, 18), 1);
    EXPECT_EQ(sense[0], 0xF0);
    EXPECT_EQ(GetSenseData(nullptr, 14), 0);
    SetSimulationMode(1);
    EXPECT_EQ(IsSimulationMode(), 1u);
    EXPECT_EQ(DestroyVirtualScan(), 1);
    EXPECT_EQ(IsSimulationMode(), 0u);
    EXPECT_EQ(DestroyVirtualScan(), 1);
    EXPECT_EQ(DestroyVirtualScan(), 0);
}

TEST(Exports, ADataCommandThroughAnEntryOfAnotherDirectionEndsWithInvalidFieldAndTouchesNothing) {
    // As the device answers a data phase that the command does not have: 5/24/00, before any
    // data moves.
    Driver driver;
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    enum Direction { kIn, kOut };
    const struct {
        const char* name;
        std::uint8_t cdb[10];
        Direction direction;
    } cases[] = {
        {"REQUEST SENSE", {0x03, 0, 0, 0, 18}, kIn},
        {"INQUIRY", {0x12, 0, 0, 0, 36}, kIn},
        {"MODE SENSE", {0x1A, 0, 0, 0, 20}, kIn},
        {"RECEIVE DIAGNOSTIC", {0x1C, 0, 0, 0, 20}, kIn},
        {"GET WINDOW", {0x25, 0, 0, 0, 0, 0, 0, 0, 56}, kIn},
        {"READ image", {0x28, 0, 0x00, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"READ automatic size", {0x28, 0, 0x80, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"READ margins", {0x28, 0, 0x80, 0, 0, 1, 0, 0, 0x20}, kIn},
        {"READ slant", {0x28, 0, 0x80, 0, 0, 100, 0, 0, 0x20}, kIn},
        {"READ paper size", {0x28, 0, 0x80, 0, 0, 101, 0, 0, 0x20}, kIn},
        {"READ panel", {0x28, 0, 0x84, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"READ type 86", {0x28, 0, 0x86, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"READ service data", {0x28, 0, 0x8C, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"READ colour or grey", {0x28, 0, 0xA0, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"READ of the device", {0x28, 0, 0x88, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"GET SCAN MODE", {0xD5, 0, 0, 0, 20}, kIn},
        {"GET ADJUST DATA", {0xE0, 0, 0, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"service data in", {0xFF, 0, 0x29, 0, 0, 0, 0, 0, 0x20}, kIn},
        {"MODE SELECT", {0x15, 0x10, 0, 0, 20}, kOut},
        {"SCAN", {0x1B, 0, 0, 0, 1}, kOut},
        {"SET WINDOW", {0x24, 0, 0, 0, 0, 0, 0, 0, 56}, kOut},
        {"SEND gamma", {0x2A, 0, 0x03, 0, 0, 0, 0, 1, 0}, kOut},
        {"SEND other", {0x2A, 0, 0x80, 0, 0, 0, 0, 0, 0x20}, kOut},
        {"RESCAN", {0xC3, 0, 0, 0, 1}, kOut},
        {"DISCARD", {0xC4, 0, 0, 0, 1}, kOut},
        {"DEFINE SCAN MODE", {0xD6, 0x10, 0, 0, 20}, kOut},
        {"SET ADJUST DATA", {0xE1, 0, 0, 0, 0, 0, 0, 0, 0x20}, kOut},
        {"service data out", {0xFF, 0, 0x48, 0, 0, 0, 0, 0, 0x20}, kOut},
    };
    constexpr std::uint8_t kFill = 0xA5;
    // Before a scan the device would see what goes through; during one the reader would answer.
    const auto tryAll = [&](bool scanning) {
        for (const auto& c : cases) {
            const std::size_t sent = driver.device.commands.size();
            std::uint8_t data[0x200];
            std::fill(std::begin(data), std::end(data), kFill);
            const std::uint32_t n = sizeof data;
            const auto refused = [&](const char* entry, int result) {
                std::uint8_t sense[14] = {};
                driver.api.GetSenseData(sense, 14);
                EXPECT_EQ(result, -4999) << c.name << " through the " << entry;
                EXPECT_EQ((sense[2] & 0x0F) << 16 | sense[12] << 8 | sense[13], 0x052400)
                    << c.name << " through the " << entry;
            };
            refused("no-data entry", driver.api.ExecNone(c.cdb, 10));
            if (c.direction == kIn) {
                refused("data-out entry", driver.api.ExecWrite(c.cdb, data, n));
            } else {
                refused("data-in entry", driver.api.ExecRead(c.cdb, data, n));
            }
            EXPECT_EQ(std::count(std::begin(data), std::end(data), kFill), std::ssize(data))
                << c.name << ": the caller's data changed";
            // The scan thread reads the device meanwhile.
            if (!scanning) {
                EXPECT_EQ(driver.device.commands.size(), sent) << c.name << ": sent to the device";
            }
        }
    };
    tryAll(false);
    ASSERT_EQ(driver.Scan(), 0);
    tryAll(true);
    // Nothing of the batch was disturbed: the page still comes whole.
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
}

}  // namespace
