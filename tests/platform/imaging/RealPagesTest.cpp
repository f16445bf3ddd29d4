// The text binariser on the real printed pages of the binarisation contests, fed through the
// scanner as 300 dpi sheets and scored against their hand-made truth: a floor per page that
// fails when the binariser gets worse there. The benchmark prints the whole table beside the
// plain page, Otsu and Sauvola.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "degraded/Feed.h"
#include "degraded/Score.h"
#include "imaging/TextBinarize.h"
#include "real/RealPages.h"

using namespace qx::imaging;
using namespace qx::quality;

namespace {

struct Page {
    int lineBytes = 0;
    std::vector<std::uint8_t> bits;
};

/// The sheet fed through the scanner and binarised as the driver's text mode does at its
/// default level.
Page TextPage(const DegradedSheet& sheet) {
    const std::vector<std::uint8_t> grey = ScannedGreyOf(sheet);
    Page page;
    page.lineBytes = (sheet.width + 7) / 8;
    page.bits.assign(static_cast<std::size_t>(page.lineBytes) * sheet.height, 0);
    TextBinarizer text(sheet.width, TableBinaOptions(0));
    for (int y = 0; y < sheet.height; ++y)
        text.Row(grey.data() + static_cast<std::size_t>(y) * sheet.width,
                 page.bits.data() + static_cast<std::size_t>(y) * page.lineBytes);
    return page;
}

}  // namespace

TEST(RealPages, AreReadWithTheirTruth) {
    for (const RealPageName& p : RealPages()) {
        const DegradedSheet sheet = LoadRealPage(p.name);
        ASSERT_GT(sheet.width, 0) << p.name;
        std::size_t ink = 0;
        for (std::uint8_t t : sheet.truth) ink += t == kInk;
        // Print covers a few percent of a page up to a fifth of it, never none or all.
        EXPECT_GT(ink, sheet.truth.size() / 100) << p.name;
        EXPECT_LT(ink, sheet.truth.size() / 4) << p.name;
    }
    EXPECT_THROW(LoadRealPage("no such page"), std::runtime_error);
}

// The drawn sheets on real paper take their ground from these crops: each is the page's own
// pixels where its truth holds no ink, not even near the crop.
TEST(RealPages, PaperCropsAreBlankPaperOfTheirPages) {
    constexpr int kClearOfInk = 10;  // pixels around the crop
    const struct {
        const char* file;
        const char* page;
        int x, y;
    } crops[] = {
        {"fibres-0.ppm", "2009-P03", 909, 8},          {"fibres-1.ppm", "2009-P03", 8, 8},
        {"spotted-0.ppm", "2013-PR04", 8, 8},          {"spotted-1.ppm", "2013-PR04", 365, 298},
        {"show-through-0.ppm", "2013-PR01", 464, 232}, {"show-through-1.ppm", "2013-PR02", 1063, 8},
        {"mottled-0.ppm", "2013-PR03", 8, 665},        {"mottled-1.ppm", "2013-PR03", 732, 667},
    };
    for (const auto& c : crops) {
        std::ifstream in(RealPagesFolder() + "/../grain/" + c.file, std::ios::binary);
        std::string magic;
        int width = 0, height = 0, maxValue = 0;
        in >> magic >> width >> height >> maxValue;
        in.get();
        std::vector<char> rgb(static_cast<std::size_t>(width) * height * 3);
        ASSERT_TRUE(in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()))) << c.file;
        const DegradedSheet page = LoadRealPage(c.page);
        ASSERT_LE(c.x + width, page.width) << c.file;
        ASSERT_LE(c.y + height, page.height) << c.file;
        int differ = 0, ink = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width * 3; ++x)
                differ +=
                    static_cast<std::uint8_t>(rgb[(static_cast<std::size_t>(y) * width) * 3 + x]) !=
                    page.rgb[(static_cast<std::size_t>(c.y + y) * page.width + c.x) * 3 + x];
        for (int y = std::max(0, c.y - kClearOfInk);
             y < std::min(page.height, c.y + height + kClearOfInk); ++y)
            for (int x = std::max(0, c.x - kClearOfInk);
                 x < std::min(page.width, c.x + width + kClearOfInk); ++x)
                ink += page.truth[static_cast<std::size_t>(y) * page.width + x] == kInk;
        EXPECT_EQ(differ, 0) << c.file;
        EXPECT_EQ(ink, 0) << c.file;
    }
}

// The far paper is what lies 3 px or more from the nearest ink, by the straight distance.
TEST(RealPages, FarPaperIsCountedFromThreePixelsAway) {
    DegradedSheet sheet;
    sheet.width = sheet.height = 21;
    sheet.truth.assign(21 * 21, kPaper);
    sheet.truth[10 * 21 + 10] = kInk;
    const int lineBytes = 3;
    const struct {
        int dx, dy;
        bool far;
    } cases[] = {{2, 0, false}, {3, 0, true},  {2, 2, false}, {2, -2, false},
                 {3, 1, true},  {0, -3, true}, {1, 2, false}, {-10, -10, true}};
    // Every far pixel black: 100 percent; the ink itself does not count.
    std::vector<std::uint8_t> all(lineBytes * 21, 0xFF);
    EXPECT_DOUBLE_EQ(FarPaperBlack(sheet, all.data(), lineBytes), 100);
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bits(lineBytes * 21, 0);
        const int x = 10 + c.dx, y = 10 + c.dy;
        bits[y * lineBytes + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        EXPECT_EQ(FarPaperBlack(sheet, bits.data(), lineBytes) > 0, c.far) << c.dx << "," << c.dy;
    }
}

// Floors are the figures reached less a point and a half, for the pages the text mode is tuned
// on and for those kept for checking alike.
TEST(RealPages, EveryPageKeepsItsFloor) {
    const struct {
        const char* name;
        double fMeasure;
    } floors[] = {
        {"2009-P01", 89.5},  {"2009-P02", 93.8},  {"2009-P03", 91.4},  {"2009-P04", 86.0},
        {"2009-P05", 85.5},  {"2013-PR01", 83.2}, {"2013-PR02", 90.8}, {"2013-PR03", 83.4},
        {"2013-PR04", 92.0}, {"2013-PR05", 93.7}, {"2013-PR06", 73.9}, {"2013-PR07", 88.4},
        {"2013-PR08", 80.3},
    };
    constexpr double kMeanAtLeast = 87.1;
    ASSERT_EQ(std::size(floors), RealPages().size());
    double sum = 0;
    for (std::size_t i = 0; i < std::size(floors); ++i) {
        ASSERT_EQ(std::string(floors[i].name), RealPages()[i].name);
        const DegradedSheet sheet = LoadRealPage(floors[i].name);
        const Page page = TextPage(sheet);
        const Score score = ScorePage(sheet, page.bits.data(), page.lineBytes);
        const double paperBlack = FarPaperBlack(sheet, page.bits.data(), page.lineBytes);
        std::printf("%-10s F %5.1f  paper black %5.2f%%\n", floors[i].name, score.fMeasure,
                    paperBlack);
        EXPECT_GE(score.fMeasure, floors[i].fMeasure) << floors[i].name << ": " << Describe(score);
        sum += score.fMeasure;
    }
    EXPECT_GE(sum / std::size(floors), kMeanAtLeast);
}
