// The text binariser on the degraded sheets, scored against their truth: a floor per sheet that
// fails when the binariser gets worse, and the same bits however the page is cut into bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "degraded/Score.h"
#include "degraded/Sheets.h"
#include "imaging/TextBinarize.h"

using namespace qx::imaging;
using namespace qx::quality;

namespace {

constexpr int kDpi = 300;

struct Page {
    int lineBytes = 0;
    std::vector<std::uint8_t> bits;
};

/// Rows `first` to `end - 1` of `grey` with a binariser made for them alone, as a library that
/// sees one band at a time makes one.
void Band(const DegradedSheet& sheet, const std::vector<std::uint8_t>& grey, int first, int end,
          Page& page) {
    TextBinarizer text(sheet.width, TableBinaOptions(0));
    for (int y = first; y < end; ++y)
        text.Row(grey.data() + static_cast<std::size_t>(y) * sheet.width,
                 page.bits.data() + static_cast<std::size_t>(y) * page.lineBytes);
}

Page Binarise(const DegradedSheet& sheet, const std::vector<int>& cuts = {}) {
    const std::vector<std::uint8_t> grey = GreyOf(sheet);
    Page page;
    page.lineBytes = (sheet.width + 7) / 8;
    page.bits.assign(static_cast<std::size_t>(page.lineBytes) * sheet.height, 0xA5);
    int first = 0;
    for (int cut : cuts) {
        Band(sheet, grey, first, cut, page);
        first = cut;
    }
    Band(sheet, grey, first, sheet.height, page);
    return page;
}

}  // namespace

// Floors are the figures of the held-out variant at 300 dpi less a point and a half; the
// benchmark prints the whole table beside its peers.
TEST(TextQuality, EverySheetKeepsItsFloor) {
    const struct {
        const char* kind;
        double floor;
        int wordsLost;
    } floors[] = {
        {"light falling off and a fold", 91, 0},
        {"coffee and water stains", 93.5, 0},
        {"blotches darker than the ink", 87, 0},
        {"faded and broken strokes", 84, 1},
        {"very thin strokes", 85, 0},
        {"ink from the back", 75, 0},
        {"yellowed paper", 93, 0},
        {"grey paper", 94, 0},
        {"coloured paper", 94, 0},
        {"small print and headings", 89, 1},
        {"a stamp over text", 92.5, 2},
        {"a photo beside text", 93, 0},
        {"pencil notes", 92, 1},
    };
    const auto& kinds = DegradedKinds();
    ASSERT_EQ(kinds.size(), std::size(floors));
    int specks = 0, specksKept = 0, dots = 0, dotsLost = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        ASSERT_EQ(kinds[k], floors[k].kind);
        const DegradedSheet sheet = MakeDegradedSheet(static_cast<int>(k), 1, kDpi);
        const Page page = Binarise(sheet);
        const Score score = ScorePage(sheet, page.bits.data(), page.lineBytes);
        EXPECT_GE(score.fMeasure, floors[k].floor) << sheet.name << ": " << Describe(score);
        EXPECT_LE(score.wordsLost, floors[k].wordsLost) << sheet.name << ": " << Describe(score);
        specks += score.specks;
        specksKept += score.specksKept;
        dots += score.dots;
        dotsLost += score.dotsLost;
    }
    // Specks of dirt go, the dots of i and j and full stops stay.
    EXPECT_LE(specksKept, specks / 20) << specksKept << " of " << specks;
    EXPECT_LE(dotsLost, dots / 100) << dotsLost << " of " << dots;
}

TEST(TextQuality, BandsCutAtAnyRowGiveTheWholePage) {
    const DegradedSheet sheet = MakeDegradedSheet(0, 0, 200);
    const Page whole = Binarise(sheet);
    const std::vector<std::vector<int>> cuts = {
        {1}, {7, 8, 9}, {sheet.height / 3, sheet.height / 2}, {sheet.height - 1}, {64, 128, 555}};
    for (const auto& at : cuts) {
        const Page banded = Binarise(sheet, at);
        EXPECT_EQ(banded.bits, whole.bits) << "cut first at row " << at.front();
    }
}

TEST(TextQuality, AFormsLongRuleStaysWhileASoftBlotchStaysPaper) {
    // Both are far wider than any stroke; the rule starts and ends steeply, the blotch softly.
    const int width = 900, height = 200;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 230);
    auto at = [&](int x, int y) -> std::uint8_t& {
        return grey[static_cast<std::size_t>(y) * width + x];
    };
    for (int y = 40; y < 43; ++y)
        for (int x = 50; x < 850; ++x) at(x, y) = 100;
    for (int y = 60; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const double d = std::hypot(x - 450.0, y - 130.0);
            const double inside = std::clamp((60 - d) / 25 + 0.5, 0.0, 1.0);
            at(x, y) = static_cast<std::uint8_t>(230 - inside * 150);
        }
    TextBinarizer text(width, {300, 0});
    const int lineBytes = (width + 7) / 8;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(lineBytes) * height);
    for (int y = 0; y < height; ++y)
        text.Row(&grey[static_cast<std::size_t>(y) * width],
                 &bits[static_cast<std::size_t>(y) * lineBytes]);
    auto black = [&](int x, int y) {
        return (bits[static_cast<std::size_t>(y) * lineBytes + x / 8] >> (7 - x % 8)) & 1;
    };
    int rule = 0, blotch = 0, blotchPixels = 0;
    for (int y = 40; y < 43; ++y)
        for (int x = 50; x < 850; ++x) rule += black(x, y);
    for (int y = 60; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (std::hypot(x - 450.0, y - 130.0) < 70) {
                ++blotchPixels;
                blotch += black(x, y);
            }
    EXPECT_GE(rule, 3 * 800 * 95 / 100);
    EXPECT_LE(blotch, blotchPixels / 20);
}
