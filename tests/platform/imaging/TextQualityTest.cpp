// The text binariser on the degraded sheets, scored against their truth: a floor per sheet that
// fails when the binariser gets worse, and the same bits however the page is cut into bands.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "degraded/Feed.h"
#include "degraded/Score.h"
#include "degraded/Sheets.h"
#include "imaging/TextBinarize.h"

using namespace qx::imaging;
using namespace qx::quality;

namespace {

struct Page {
    int lineBytes = 0;
    std::vector<std::uint8_t> bits;
};

/// Rows `first` to `end - 1` of `grey` with a binariser made for them alone, as a library that
/// sees one band at a time makes one, shown the rows just above the band first (those farthest
/// up for the scale of the print only).
void Band(const DegradedSheet& sheet, const std::vector<std::uint8_t>& grey, int first, int end,
          const TextOptions& options, Page& page) {
    TextBinarizer text(sheet.width, options);
    const int context = std::max(0, first - text.ContextRows());
    for (int y = std::max(0, context - text.ScaleRows()); y < context; ++y)
        text.PrimeScale(grey.data() + static_cast<std::size_t>(y) * sheet.width);
    for (int y = context; y < first; ++y)
        text.Prime(grey.data() + static_cast<std::size_t>(y) * sheet.width, first - 1 - y);
    for (int y = first; y < end; ++y)
        text.Row(grey.data() + static_cast<std::size_t>(y) * sheet.width,
                 page.bits.data() + static_cast<std::size_t>(y) * page.lineBytes);
}

/// The sheet fed through the scanner (or `grey`, its page already scanned), binarised in bands
/// cut at `cuts`.
Page Binarise(const DegradedSheet& sheet, const std::vector<int>& cuts = {},
              const TextOptions& options = TableBinaOptions(0),
              std::vector<std::uint8_t> grey = {}) {
    if (grey.empty()) grey = ScannedGreyOf(sheet);
    Page page;
    page.lineBytes = (sheet.width + 7) / 8;
    page.bits.assign(static_cast<std::size_t>(page.lineBytes) * sheet.height, 0xA5);
    int first = 0;
    for (int cut : cuts) {
        Band(sheet, grey, first, cut, options, page);
        first = cut;
    }
    Band(sheet, grey, first, sheet.height, options, page);
    return page;
}

}  // namespace

namespace {

/// What a sheet of the held-out variant must keep at one resolution.
struct Floor {
    const char* kind;
    double fMeasure;
    int wordsLost;
};

/// No stain or blotch may come out as a black blot: at most this share of its paper is black.
constexpr double kStainBlackAtMost = 20;  // percent

/// The sheet cut off below its first `rows` rows, with what lies wholly above the cut.
DegradedSheet TopOf(const DegradedSheet& sheet, int rows) {
    DegradedSheet top = sheet;
    top.height = std::min(rows, sheet.height);
    const std::size_t pixels = static_cast<std::size_t>(top.width) * top.height;
    top.rgb.resize(3 * pixels);
    top.truth.resize(pixels);
    for (auto* boxes : {&top.words, &top.dots, &top.specks, &top.stains})
        std::erase_if(*boxes, [&](const qx::quality::Box& b) { return b.y1 > top.height; });
    return top;
}

/// Every sheet of the held-out variant at `dpi`, fed through the scanner, against its floor;
/// specks and dots are counted over the whole set. The top two inches of each page (its margin,
/// its heading and its first lines, judged before the spacing of its lines is in view) must
/// score `topAtLeast` on the mean when it is given, and the whole pages `meanAtLeast`.
void ExpectFloors(int dpi, const std::vector<Floor>& floors, int dotsLostAtMost,
                  double topAtLeast = 0, double meanAtLeast = 0) {
    const auto& kinds = DegradedKinds();
    ASSERT_EQ(kinds.size(), floors.size());
    int specks = 0, specksKept = 0, dots = 0, dotsLost = 0;
    double top = 0, sum = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        ASSERT_EQ(kinds[k], floors[k].kind);
        const DegradedSheet sheet = MakeDegradedSheet(static_cast<int>(k), 1, dpi);
        const Page page = Binarise(sheet);
        const Score score = ScorePage(sheet, page.bits.data(), page.lineBytes);
        std::printf("%-36s %s\n", sheet.name.c_str(), Describe(score).c_str());
        EXPECT_GE(score.fMeasure, floors[k].fMeasure) << sheet.name << ": " << Describe(score);
        sum += score.fMeasure;
        EXPECT_LE(score.wordsLost, floors[k].wordsLost) << sheet.name << ": " << Describe(score);
        EXPECT_LE(score.worstStainBlack, kStainBlackAtMost)
            << sheet.name << ": " << Describe(score);
        specks += score.specks;
        specksKept += score.specksKept;
        dots += score.dots;
        dotsLost += score.dotsLost;
        top += ScorePage(TopOf(sheet, 2 * dpi), page.bits.data(), page.lineBytes).fMeasure;
    }
    std::printf("mean %.3f, top two inches %.3f, specks kept %d of %d, dots lost %d of %d\n",
                sum / static_cast<double>(kinds.size()), top / static_cast<double>(kinds.size()),
                specksKept, specks, dotsLost, dots);
    // Specks of dirt go, the dots of i and j and full stops stay.
    EXPECT_LE(specksKept, specks / 20) << specksKept << " of " << specks;
    EXPECT_LE(dotsLost, dotsLostAtMost) << dotsLost << " of " << dots;
    EXPECT_GE(top / static_cast<double>(kinds.size()), topAtLeast);
    EXPECT_GE(sum / static_cast<double>(kinds.size()), meanAtLeast);
}

}  // namespace

// Floors are the figures of the held-out variant fed through the scanner less a point and a
// half, dots lost a tenth more than now and words lost no more than now; the benchmark prints
// the whole table beside its peers. The table output knows no resolution: the binariser finds
// the scale of the print from the spacing of its lines. The palest parts of faded strokes still
// go. At 300 dpi the mean of the pages is held closer, to a few hundredths below now: most of
// its sheets differ from the last figures by tenths, which their floors would not see.
TEST(TextQuality, EverySheetKeepsItsFloorAt300Dpi) {
    ExpectFloors(300,
                 {
                     {"light falling off and a fold", 93.9, 0},
                     {"coffee and water stains", 96.9, 0},
                     {"blotches darker than the ink", 96.2, 0},
                     {"faded and broken strokes", 89.7, 0},
                     {"very thin strokes", 87.4, 0},
                     {"ink from the back", 96.1, 0},
                     {"yellowed paper", 94.1, 0},
                     {"grey paper", 92.8, 0},
                     {"coloured paper", 94, 0},
                     {"small print and headings", 94.4, 0},
                     {"a stamp over text", 96.9, 0},
                     {"a photo beside text", 97, 0},
                     {"pencil notes", 95.6, 0},
                     {"fibres in real paper", 95.1, 0},
                     {"pale print on spotted real paper", 93.9, 0},
                     {"real paper with print from the back", 92.9, 0},
                     {"thin strokes on mottled real paper", 92.5, 0},
                 },
                 11, 0, 95.25);
}

TEST(TextQuality, EverySheetKeepsItsFloorAt200Dpi) {
    ExpectFloors(200,
                 {
                     {"light falling off and a fold", 94.1, 0},
                     {"coffee and water stains", 94.4, 0},
                     {"blotches darker than the ink", 92.5, 0},
                     {"faded and broken strokes", 87.1, 0},
                     {"very thin strokes", 87.5, 0},
                     {"ink from the back", 93, 0},
                     {"yellowed paper", 94.1, 0},
                     {"grey paper", 92.7, 0},
                     {"coloured paper", 93.4, 0},
                     {"small print and headings", 89.8, 0},
                     {"a stamp over text", 93.9, 0},
                     {"a photo beside text", 94, 0},
                     {"pencil notes", 92.5, 0},
                     {"fibres in real paper", 88.8, 0},
                     {"pale print on spotted real paper", 91.7, 0},
                     {"real paper with print from the back", 87.5, 0},
                     {"thin strokes on mottled real paper", 88.3, 0},
                 },
                 33, 94.57);
}

TEST(TextQuality, SmallPrintKeepsItsStrokesWithoutThePaleRimsTheBlurLaysAroundThem) {
    // At 200 dpi the strokes of 6-point letters are about a pixel wide, and the blur lays a pale
    // rim beside them and over the tops of the letters, paper in truth. Only the row below tells
    // a rim over a top from the top itself, but a line starts its small letters in one row: a
    // row of such rims holds nothing as dark as the stems that cross it, a row of tops does.
    // Beside a stroke crossed by the row, the rim is far paler than the stroke's own core. Under
    // the end of a stroke the rim is far paler than the row above it, where an upright line's
    // next row is about as dark.
    const auto& kinds = DegradedKinds();
    const int kind = static_cast<int>(
        std::find(kinds.begin(), kinds.end(), "small print and headings") - kinds.begin());
    ASSERT_LT(kind, static_cast<int>(kinds.size()));
    for (int variant : {0, 1}) {
        const DegradedSheet sheet = MakeDegradedSheet(kind, variant, 200);
        const Page page = Binarise(sheet);
        auto truth = [&](int x, int y) {
            return sheet.truth[static_cast<std::size_t>(y) * sheet.width + x];
        };
        auto black = [&](int x, int y) {
            return (page.bits[static_cast<std::size_t>(y) * page.lineBytes + x / 8] >>
                    (7 - x % 8)) &
                   1;
        };
        struct Count {
            int all = 0, black = 0;
        } ink, tops, rims, sides, unders;
        auto add = [](Count& c, int b) {
            ++c.all;
            c.black += b;
        };
        for (int y = 1; y + 1 < sheet.height; ++y)
            for (int x = 1; x + 1 < sheet.width; ++x) {
                const int b = black(x, y);
                if (truth(x, y) == kInk) {
                    add(ink, b);
                    if (truth(x, y - 1) == kPaper) add(tops, b);
                } else if (truth(x, y) == kPaper) {
                    if (truth(x - 1, y) == kInk || truth(x + 1, y) == kInk)
                        add(sides, b);
                    else if (truth(x, y + 1) == kInk)
                        add(rims, b);
                    else if (truth(x, y - 1) == kInk)
                        add(unders, b);
                }
            }
        EXPECT_LE(rims.black, rims.all / 40) << "variant " << variant << ": of " << rims.all;
        EXPECT_LE(unders.black, unders.all * 37 / 1000)
            << "variant " << variant << ": of " << unders.all;
        EXPECT_LE(sides.black, sides.all * 78 / 1000)
            << "variant " << variant << ": of " << sides.all;
        EXPECT_GE(tops.black, tops.all * 87 / 100) << "variant " << variant << ": of " << tops.all;
        EXPECT_GE(ink.black, ink.all * 915 / 1000) << "variant " << variant << ": of " << ink.all;
    }
}

TEST(TextQuality, PrintBesideAHalftoneComesOutAsWellAsWithTheResolutionGiven) {
    // Without a resolution the scale of the print comes from the spacing of its lines; the
    // screen of the picture beside them, a few rows apart, must not pass for it.
    const auto& kinds = DegradedKinds();
    const int kind = static_cast<int>(std::find(kinds.begin(), kinds.end(), "a photo beside text") -
                                      kinds.begin());
    ASSERT_LT(kind, static_cast<int>(kinds.size()));
    for (int variant : {0, 1}) {
        const DegradedSheet sheet = MakeDegradedSheet(kind, variant, 300);
        const std::vector<std::uint8_t> grey = ScannedGreyOf(sheet);
        auto score = [&](const TextOptions& options) {
            const int lineBytes = (sheet.width + 7) / 8;
            std::vector<std::uint8_t> bits(static_cast<std::size_t>(lineBytes) * sheet.height);
            TextBinarizer text(sheet.width, options);
            for (int y = 0; y < sheet.height; ++y)
                text.Row(grey.data() + static_cast<std::size_t>(y) * sheet.width,
                         bits.data() + static_cast<std::size_t>(y) * lineBytes);
            return ScorePage(sheet, bits.data(), lineBytes);
        };
        const Score found = score(TableBinaOptions(0)), given = score({300, 0});
        EXPECT_GE(found.fMeasure, given.fMeasure - 1)
            << "variant " << variant << ": " << Describe(found) << " against " << Describe(given);
    }
}

TEST(TextQuality, BandsCutAtAnyRowGiveTheWholePage) {
    // The fold's sheet at 200 dpi, cut anywhere, and the pencil sheet cut across its last line of
    // notes (the last words written), whose faint strokes the rows above carry on. The stained
    // sheet at 300 dpi, on white paper cut off at the top, cut across a line of print and through
    // the middle of the page, where the edges of strokes are judged by how much of the paper
    // near them is flat white.
    const DegradedSheet fold = MakeDegradedSheet(0, 0, 200);
    const DegradedSheet pencil = MakeDegradedSheet(12, 0, 200);
    const DegradedSheet stained = MakeDegradedSheet(1, 0, 300);
    ASSERT_EQ(pencil.name, "pencil notes");
    ASSERT_EQ(stained.name, "coffee and water stains");
    const int notes = (pencil.words.back().y0 + pencil.words.back().y1) / 2;
    const Box line = stained.words[stained.words.size() / 2];
    const struct {
        const DegradedSheet& sheet;
        std::vector<int> cuts;
    } cases[] = {
        {fold, {1}},
        {fold, {7, 8, 9}},
        {fold, {fold.height / 3, fold.height / 2}},
        {fold, {fold.height - 1}},
        {fold, {64, 128, 555}},
        {fold, {270, 300}},
        {pencil, {notes, notes + 1, notes + 3}},
        {stained, {line.y0, (line.y0 + line.y1) / 2, line.y1 + 1, stained.height * 3 / 4}},
    };
    const Page wholeFold = Binarise(fold), wholePencil = Binarise(pencil),
               wholeStained = Binarise(stained);
    for (const auto& c : cases) {
        const Page banded = Binarise(c.sheet, c.cuts);
        const Page& whole = &c.sheet == &fold     ? wholeFold
                            : &c.sheet == &pencil ? wholePencil
                                                  : wholeStained;
        EXPECT_EQ(banded.bits, whole.bits)
            << c.sheet.name << ", cut first at row " << c.cuts.front();
    }
}

TEST(TextQuality, BandsCutBelowAHeadingGiveTheWholePageWithOrWithoutTheResolution) {
    // Below the heading the scale comes from the height of its line (of its faint ink on the
    // faded sheet) and ink from the back is told from print by the memory of the last dark row;
    // a band that starts there must be handed both. With the resolution given, as the image
    // library's text mode gives it.
    for (int kind : {3, 5, 7, 9, 12}) {
        const DegradedSheet sheet = MakeDegradedSheet(kind, 0, 200);
        const Box heading = sheet.words.front();
        const auto next = std::find_if(sheet.words.begin(), sheet.words.end(),
                                       [&](const Box& w) { return w.y0 >= heading.y1; });
        ASSERT_NE(next, sheet.words.end()) << sheet.name;
        // Within the first line of print under the heading its scale comes from the rise of its
        // tall letters, and in small print the paper's noise from the rows above.
        std::vector<int> cuts = {heading.y1,
                                 heading.y1 + 2,
                                 (heading.y1 + next->y0) / 2,
                                 next->y0,
                                 (next->y0 + next->y1) / 2,
                                 next->y1 + 1,
                                 sheet.height / 2 + 1};
        // On the grey paper a band started here sees the last dark row only among the rows
        // shown to it for the scale.
        if (sheet.name == "grey paper") cuts.insert(cuts.end(), {280, 302});
        const std::vector<std::uint8_t> grey = ScannedGreyOf(sheet);
        for (const TextOptions& options : {TableBinaOptions(0), BinalizeTextOptions(128, 200)}) {
            const Page whole = Binarise(sheet, {}, options, grey);
            for (int cut : cuts)
                EXPECT_EQ(Binarise(sheet, {cut}, options, grey).bits, whole.bits)
                    << sheet.name << ", dpi " << options.dpi << ", cut at row " << cut;
        }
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

namespace {

/// A grey page drawn with the optics' small blur, binarised whole at 300 dpi.
struct Drawn {
    int width, height;
    std::vector<std::uint8_t> grey;
    Drawn(int w, int h, std::uint8_t paper)
        : width(w), height(h), grey(static_cast<std::size_t>(w) * h, paper) {}
    void Fill(int x0, int y0, int x1, int y1, std::uint8_t level) {
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) grey[static_cast<std::size_t>(y) * width + x] = level;
    }
    std::vector<std::uint8_t> Binarised(const TextOptions& options = {300, 0}) const {
        std::vector<std::uint8_t> blurred(grey.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                int sum = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int xx = std::clamp(x + dx, 0, width - 1);
                        const int yy = std::clamp(y + dy, 0, height - 1);
                        sum += grey[static_cast<std::size_t>(yy) * width + xx] *
                               (2 - std::abs(dx)) * (2 - std::abs(dy));
                    }
                blurred[static_cast<std::size_t>(y) * width + x] =
                    static_cast<std::uint8_t>((sum + 8) / 16);
            }
        TextBinarizer text(width, options);
        const int lineBytes = (width + 7) / 8;
        std::vector<std::uint8_t> bits(static_cast<std::size_t>(lineBytes) * height);
        for (int y = 0; y < height; ++y)
            text.Row(&blurred[static_cast<std::size_t>(y) * width],
                     &bits[static_cast<std::size_t>(y) * lineBytes]);
        std::vector<std::uint8_t> black(grey.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                black[static_cast<std::size_t>(y) * width + x] =
                    (bits[static_cast<std::size_t>(y) * lineBytes + x / 8] >> (7 - x % 8)) & 1;
        return black;
    }
};

/// The share of pixels in [x0, x1) x [y0, y1) that are black, percent.
double BlackShare(const Drawn& d, const std::vector<std::uint8_t>& black, int x0, int y0, int x1,
                  int y1) {
    int n = 0, b = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            ++n;
            b += black[static_cast<std::size_t>(y) * d.width + x];
        }
    return 100.0 * b / n;
}

/// Lines of print in the drawn page: stems 30 rows tall (every third one of a tall letter),
/// every fourth with a bar, `pitch` pixels apart, the lines 62 rows apart, from (x0, y0). Where
/// `cells` is given, each letter with `rim` pixels round it is marked there (the letter and its
/// blurred rim).
void DrawPrint(Drawn& d, int lines, int letters, int x0, int y0, int pitch, Drawn* cells = nullptr,
               int rim = 0) {
    for (int line = 0; line < lines; ++line)
        for (int letter = 0; letter < letters; ++letter) {
            const int lx = x0 + letter * pitch, ly = y0 + line * 62;
            d.Fill(lx, ly + (letter % 3 == 0 ? 0 : 10), lx + 4, ly + 30, 30);
            if (letter % 4 == 1) d.Fill(lx, ly + 10, lx + 12, ly + 14, 30);
            if (cells) cells->Fill(lx - rim, ly - rim, lx + 12 + rim, ly + 30 + rim, 1);
        }
}

/// How much of the pixel (x, y) a ring of `radius` and half-width `half` round (cx, cy)
/// covers, 0 to 1.
double RingCover(int x, int y, double cx, double cy, double radius, double half) {
    return std::clamp(half + 0.5 - std::abs(std::hypot(x - cx, y - cy) - radius), 0.0, 1.0);
}

}  // namespace

TEST(TextQuality, APaleBoxKeepsItsWholeFrameBesideDarkPrint) {
    // A pale yellow box with a faint ochre frame two pixels wide, black print just inside it:
    // every side of the frame stays, unbroken.
    Drawn d(1200, 400, 252);
    const int x0 = 100, y0 = 100, x1 = 1100, y1 = 340;
    d.Fill(x0, y0, x1, y1, 243);
    d.Fill(x0, y0, x1, y0 + 2, 177);
    d.Fill(x0, y1 - 2, x1, y1, 177);
    d.Fill(x0, y0, x0 + 2, y1, 177);
    d.Fill(x1 - 2, y0, x1, y1, 177);
    for (int line = 0; line < 3; ++line)
        for (int letter = 0; letter < 30; ++letter) {
            const int lx = x0 + 30 + letter * 30, ly = y0 + 30 + line * 60;
            d.Fill(lx, ly, lx + 4, ly + 30, 20);
            d.Fill(lx, ly + 26, lx + 18, ly + 30, 20);
        }
    const auto black = d.Binarised();
    EXPECT_GE(BlackShare(d, black, x0 + 4, y0, x1 - 4, y0 + 2), 95) << "top";
    EXPECT_GE(BlackShare(d, black, x0 + 4, y1 - 2, x1 - 4, y1), 95) << "bottom";
    EXPECT_GE(BlackShare(d, black, x0, y0 + 4, x0 + 2, y1 - 4), 95) << "left";
    EXPECT_GE(BlackShare(d, black, x1 - 2, y0 + 4, x1, y1 - 4), 95) << "right";
    EXPECT_LE(BlackShare(d, black, x0 + 6, y0 + 6, x0 + 24, y1 - 6), 2) << "inside the frame";
}

TEST(TextQuality, InkFromTheBackBetweenAHeadingAndTheFirstLineStaysPaper) {
    // A dark heading, then some 200 rows of paper through which the back's lines show, soft and
    // pale, then lines of print: the scale is found from the print, the marks stay paper.
    Drawn d(1500, 900, 235);
    for (int letter = 0; letter < 30; ++letter) {
        const int lx = 100 + letter * 40;
        d.Fill(lx, 60, lx + 7, 110, 30);
        d.Fill(lx, 60, lx + 26, 67, 30);
    }
    for (int line = 0; line < 3; ++line)
        for (int mark = 0; mark < 60; ++mark) {
            const int mx = 90 + mark * 22, my = 160 + line * 50 + (mark % 3) * 4;
            d.Fill(mx - 2, my - 2, mx + 6, my + 26, 222);
            d.Fill(mx, my, mx + 4, my + 24, 205);
        }
    DrawPrint(d, 9, 70, 100, 360, 18);
    const auto black = d.Binarised({0, 0});
    EXPECT_LE(BlackShare(d, black, 0, 130, d.width, 330), 0.5) << "the back's lines";
    EXPECT_GE(BlackShare(d, black, 100, 60, 107, 110), 95) << "the heading";
    EXPECT_GE(BlackShare(d, black, 100, 370, 104, 390), 95) << "the print";
}

TEST(TextQuality, APaleStrokeAcrossTheLinesStaysWholeBetweenThem) {
    // The ring of a stamp in a pale colour, slanting down across nine lines of dark print: it
    // stays whole in the rows between the lines too, where it is all that a row holds, while ink
    // from the back there stays paper (above).
    Drawn d(1500, 700, 250);
    DrawPrint(d, 9, 70, 100, 60, 18);
    const int top = 40, bottom = 640, width = 14;
    auto left = [&](int y) { return 600 + (y - top) / 2; };
    for (int y = top; y < bottom; ++y) d.Fill(left(y), y, left(y) + width, y + 1, 150);
    for (const TextOptions& options : {TextOptions{300, 0}, TextOptions{0, 0}}) {
        const auto black = d.Binarised(options);
        // The rows between the lines below the fourth, where the scale is found; the stroke's
        // middle, away from its blurred sides.
        for (int line = 4; line < 8; ++line) {
            const int gap = 60 + line * 62 + 31;
            double share = 0;
            for (int y = gap + 2; y < gap + 29; ++y)
                share += BlackShare(d, black, left(y) + 2, y, left(y) + width - 2, y + 1);
            EXPECT_GE(share / 27, 95) << "between lines " << line << " and " << line + 1
                                      << (options.dpi ? " at 300 dpi" : " at the scale found");
        }
    }
}

TEST(TextQuality, APaleRingKeepsItsWholeWidthBetweenTheLinesAndThePaperBesideIt) {
    // The ring of a stamp in a pale colour over lines of dark print. Where its sides cross the
    // rows between the lines, its edge lies half way to its own level, not to that of the print
    // above: every pixel that it covers by half or more is black, the paper beside it white.
    Drawn d(1700, 760, 250), print(1700, 760, 0);
    DrawPrint(d, 11, 85, 60, 40, 19, &print, 3);
    const double cx = 700, cy = 380, radius = 210, half = 7.5;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            std::uint8_t& g = d.grey[static_cast<std::size_t>(y) * d.width + x];
            const double ring = RingCover(x, y, cx, cy, radius, half);
            g = static_cast<std::uint8_t>(g * (1 - 0.45 * ring));
        }
    for (const TextOptions& options : {TextOptions{300, 0}, TextOptions{0, 0}}) {
        const auto black = d.Binarised(options);
        const char* const at = options.dpi ? " at 300 dpi" : " at the scale found";
        int ring = 0, ringBlack = 0, beside = 0, besideBlack = 0;
        for (int y = 40; y < d.height; ++y) {
            if ((y - 40) % 62 < 34) continue;  // the rows of a line
            for (int x = 0; x < d.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * d.width + x;
                const double off = std::abs(std::hypot(x - cx, y - cy) - radius);
                if (print.grey[i] || std::abs(x - cx) <= radius / 2) continue;  // its sides only
                if (off <= half) {
                    ++ring;
                    ringBlack += black[i];
                } else if (off > half + 1.5 && off < half + 4) {
                    ++beside;
                    besideBlack += black[i];
                }
            }
        }
        EXPECT_GE(100.0 * ringBlack / ring, 99) << "the ring" << at;
        EXPECT_LE(100.0 * besideBlack / beside, 1) << "the paper beside it" << at;
    }
}

TEST(TextQuality, TheBottomOfAPaleRingStaysWholeWhileADarkBlotchStaysPaper) {
    // The ring of a stamp in a pale colour over lines of dark print: along its bottom it runs
    // with the rows for longer than the closing, crossed at a slant at both ends. Beside it a
    // round blotch, darker and as steep, whose top lies in the lines too.
    Drawn d(1700, 760, 250), print(1700, 760, 0);
    DrawPrint(d, 11, 85, 60, 40, 19, &print, 2);
    const double cx = 500, cy = 330, radius = 210, half = 7.5;
    const double bx = 1300, by = 420, blotch = 90;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            std::uint8_t& g = d.grey[static_cast<std::size_t>(y) * d.width + x];
            const double ring = RingCover(x, y, cx, cy, radius, half);
            const double blot =
                std::clamp((blotch - std::hypot(x - bx, y - by)) / 4 + 0.5, 0.0, 1.0);
            g = static_cast<std::uint8_t>(g * (1 - 0.45 * ring) * (1 - 0.55 * blot));
        }
    for (const TextOptions& options : {TextOptions{300, 0}, TextOptions{0, 0}}) {
        const auto black = d.Binarised(options);
        const char* const at = options.dpi ? " at 300 dpi" : " at the scale found";
        // The ring's core within 30 degrees of its bottom, where it runs with the rows.
        int ring = 0, ringBlack = 0, blot = 0, blotBlack = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * d.width + x;
                if (print.grey[i]) continue;
                const bool b = black[i];
                if (std::abs(std::hypot(x - cx, y - cy) - radius) <= half - 2 &&
                    y - cy > radius * 0.86) {
                    ++ring;
                    ringBlack += b;
                }
                if (std::hypot(x - bx, y - by) < blotch - 4) {
                    ++blot;
                    blotBlack += b;
                }
            }
        EXPECT_GE(100.0 * ringBlack / ring, 95) << "the ring's bottom" << at;
        EXPECT_LE(100.0 * blotBlack / blot, 3) << "the blotch" << at;
    }
}

TEST(TextQuality, TheTopOfAPaleRingStaysWholeWhileASoftBlotchStaysPaper) {
    // The same ring over lines of print: along its top too it runs with the rows for longer than
    // the closing, but nothing lay beyond its ends in the rows above, and it grows downward as
    // a blotch does. Beside it a round blotch, darker, whose edge is as soft as a stain's.
    Drawn d(1700, 760, 250), print(1700, 760, 0);
    DrawPrint(d, 11, 85, 60, 40, 19, &print, 2);
    const double cx = 500, cy = 420, radius = 210, half = 7.5;
    const double bx = 1300, by = 400, blotch = 90, soft = 6;
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            std::uint8_t& g = d.grey[static_cast<std::size_t>(y) * d.width + x];
            const double ring = RingCover(x, y, cx, cy, radius, half);
            const double blot =
                std::clamp((blotch - std::hypot(x - bx, y - by)) / soft + 0.5, 0.0, 1.0);
            g = static_cast<std::uint8_t>(g * (1 - 0.45 * ring) * (1 - 0.55 * blot));
        }
    for (const TextOptions& options : {TextOptions{300, 0}, TextOptions{0, 0}}) {
        const auto black = d.Binarised(options);
        const char* const at = options.dpi ? " at 300 dpi" : " at the scale found";
        // The ring's core above its inner edge, where it is one stretch of the row.
        int ring = 0, ringBlack = 0, blot = 0, blotBlack = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = 0; x < d.width; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * d.width + x;
                if (print.grey[i]) continue;
                const bool b = black[i];
                if (std::abs(std::hypot(x - cx, y - cy) - radius) <= half - 2 &&
                    cy - y > radius - half) {
                    ++ring;
                    ringBlack += b;
                }
                if (std::hypot(x - bx, y - by) < blotch - soft) {
                    ++blot;
                    blotBlack += b;
                }
            }
        EXPECT_GE(100.0 * ringBlack / ring, 90) << "the ring's top" << at;
        EXPECT_LE(100.0 * blotBlack / blot, 3) << "the blotch" << at;
    }
}

TEST(TextQuality, AFoldsShadowBetweenTwoBarsOfAHeadingStaysPaper) {
    // The shadow of a fold runs down the page between two bars of a heading, their tops steep:
    // where a row crosses the bars it crosses the shadow too, as one stretch that the closing
    // takes for paper, but the shadow has no top of its own and is no stroke.
    Drawn d(900, 400, 250);
    const int shadow0 = 436, shadow1 = 466, top = 200, bottom = 208;
    d.Fill(shadow0, 0, shadow1, d.height, 180);
    d.Fill(400, top, shadow0, bottom, 45);
    d.Fill(shadow1, top, 502, bottom, 45);
    for (const TextOptions& options : {TextOptions{300, 0}, TextOptions{0, 0}}) {
        const auto black = d.Binarised(options);
        const char* const at = options.dpi ? " at 300 dpi" : " at the scale found";
        EXPECT_GE(BlackShare(d, black, 402, top + 1, shadow0 - 2, bottom - 1), 95) << "a bar" << at;
        EXPECT_LE(BlackShare(d, black, shadow0 + 2, top, shadow1 - 2, bottom), 5)
            << "the shadow" << at;
    }
}

TEST(TextQuality, StrokesOnTheShadeBesideASharpStepOfThePaperStayWhole) {
    // The shadow of a fold deepens towards the fold and ends there in a sharp step up to the
    // paper beyond, lit again. Lines of print run across it: every row of every stem on the
    // shade or by the step stays black, and the shade itself stays paper.
    Drawn d(1200, 700, 250), print(1200, 700, 0);
    auto stroke = [&](int x0, int y0, int x1, int y1) {
        d.Fill(x0, y0, x1, y1, 60);
        print.Fill(x0, y0, x1, y1, 1);
    };
    for (int line = 0; line < 10; ++line)
        for (int letter = 0; letter < 60; ++letter) {
            const int lx = 60 + letter * 18 + line * 5, ly = 40 + line * 62;
            stroke(lx, ly + (letter % 3 == 0 ? 0 : 10), lx + 4, ly + 30);
            if (letter % 4 == 1) stroke(lx, ly + 10, lx + 12, ly + 14);
        }
    // The light falls from full to 70 % over the shade, jumps to 86 % at the step and comes back
    // to full beyond it.
    const int step = 600, shade = 40;
    auto light = [&](int x) {
        if (x < step - shade) return 1.0;
        if (x < step) return 1 - 0.3 * (x - (step - shade)) / shade;
        return std::min(1.0, 0.86 + 0.14 * (x - step) / 60);
    };
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x) {
            std::uint8_t& g = d.grey[static_cast<std::size_t>(y) * d.width + x];
            g = static_cast<std::uint8_t>(g * light(x) + 0.5);
        }
    auto inked = [&](int x, int y) {
        return print.grey[static_cast<std::size_t>(y) * d.width + x] != 0;
    };
    auto nearPrint = [&](int x, int y) {
        for (int yy = std::max(0, y - 3); yy <= std::min(d.height - 1, y + 3); ++yy)
            for (int xx = x - 3; xx <= x + 3; ++xx)
                if (inked(xx, yy)) return true;
        return false;
    };
    for (const TextOptions& options : {TextOptions{300, 0}, TextOptions{0, 0}}) {
        const auto black = d.Binarised(options);
        const char* const at = options.dpi ? " at 300 dpi" : " at the scale found";
        // The two inner pixels of each stem, in the rows without a bar.
        int stemRows = 0, broken = 0, paper = 0, paperBlack = 0;
        for (int y = 0; y < d.height; ++y)
            for (int x = step - shade; x < step + 20; ++x) {
                const bool b = black[static_cast<std::size_t>(y) * d.width + x];
                if (inked(x - 1, y) && inked(x, y) && inked(x + 1, y) && !inked(x - 4, y) &&
                    !inked(x + 4, y)) {
                    ++stemRows;
                    broken += !b;
                } else if (!nearPrint(x, y)) {
                    ++paper;
                    paperBlack += b;
                }
            }
        ASSERT_GT(stemRows, 1000) << at;
        EXPECT_EQ(broken, 0) << "of " << stemRows << " rows of stems" << at;
        EXPECT_LE(100.0 * paperBlack / paper, 0.5) << "the shade" << at;
    }
}

TEST(TextQuality, WhiteTitleOnADarkBandComesOutAsBlackPrint) {
    // A band right across the top of the page, as dark as a red one is grey, with a bold title
    // in white: the title reads as black print on white, and the band is not a black bar.
    Drawn d(1600, 500, 250);
    const int band = 300;
    d.Fill(0, 0, d.width, band, 116);
    std::vector<Box> letters;
    // Capitals of bars nine pixels wide and 60 high, spelling "TILE LINE TIN" over and over.
    const char* title = "TILE LINE TIN TILE LINE TIN";
    int lx = 100;
    for (const char* c = title; *c; ++c, lx += 48) {
        const int ly = 110;
        switch (*c) {
        case 'T':
            letters.push_back({lx, ly, lx + 36, ly + 9});
            letters.push_back({lx + 14, ly, lx + 23, ly + 60});
            break;
        case 'I':
            letters.push_back({lx + 14, ly, lx + 23, ly + 60});
            break;
        case 'L':
            letters.push_back({lx, ly, lx + 9, ly + 60});
            letters.push_back({lx, ly + 51, lx + 32, ly + 60});
            break;
        case 'E':
            letters.push_back({lx, ly, lx + 9, ly + 60});
            letters.push_back({lx, ly, lx + 32, ly + 9});
            letters.push_back({lx, ly + 26, lx + 28, ly + 35});
            letters.push_back({lx, ly + 51, lx + 32, ly + 60});
            break;
        case 'N':
            letters.push_back({lx, ly, lx + 9, ly + 60});
            letters.push_back({lx + 27, ly, lx + 36, ly + 60});
            letters.push_back({lx + 9, ly + 26, lx + 27, ly + 35});
            break;
        default:
            break;
        }
    }
    for (const Box& b : letters) d.Fill(b.x0, b.y0, b.x1, b.y1, 255);
    const auto black = d.Binarised();
    std::vector<std::uint8_t> letter(d.grey.size());
    for (const Box& b : letters)
        for (int y = b.y0 + 2; y < b.y1 - 2; ++y)
            for (int x = b.x0 + 2; x < b.x1 - 2; ++x)
                letter[static_cast<std::size_t>(y) * d.width + x] = 1;
    int inLetters = 0, letterBlack = 0;
    for (std::size_t i = 0; i < letter.size(); ++i) {
        inLetters += letter[i];
        letterBlack += letter[i] && black[i];
    }
    EXPECT_GE(100.0 * letterBlack / inLetters, 90);
    // The band's ground: above the title, between its letters and below it.
    EXPECT_LE(BlackShare(d, black, 0, 0, d.width, 100), 1);
    EXPECT_LE(BlackShare(d, black, 0, 180, d.width, band), 1);
    int ground = 0, groundBlack = 0;
    for (int y = 100; y < 180; ++y)
        for (int x = 0; x < d.width; ++x) {
            bool near = false;
            for (const Box& b : letters)
                near = near || (x >= b.x0 - 3 && x < b.x1 + 3 && y >= b.y0 - 3 && y < b.y1 + 3);
            if (near) continue;
            ++ground;
            groundBlack += black[static_cast<std::size_t>(y) * d.width + x];
        }
    EXPECT_LE(100.0 * groundBlack / ground, 3);
}

TEST(TextQuality, FeetOfABoldHeadingRunTogetherStayPrintOnPaper) {
    // A bold heading whose letters touch along their foot: for a few rows the ink fills most of
    // the row, as a dark ground would, but the paper between the feet is paper and the feet ink.
    Drawn d(1600, 200, 235);
    constexpr int kTop = 40, kFoot = 100, kFootRows = 3, kPitch = 30, kGap = 5;
    std::vector<Box> gaps;
    for (int x = 100; x + kPitch <= 1500; x += kPitch) {
        d.Fill(x, kTop, x + 12, kFoot, 30);                          // the stem
        d.Fill(x, kFoot, x + kPitch - kGap, kFoot + kFootRows, 30);  // its foot
        gaps.push_back({x + kPitch - kGap + 1, kFoot, x + kPitch - 1, kFoot + kFootRows});
    }
    for (const TextOptions& options : {TextOptions{300, 0}, TextOptions{0, 0}}) {
        const auto black = d.Binarised(options);
        EXPECT_GE(BlackShare(d, black, 110, kFoot + 1, 1480, kFoot + 2), 75) << options.dpi;
        int gapBlack = 0, gapPixels = 0;
        for (const Box& g : gaps)
            for (int y = g.y0; y < g.y1; ++y)
                for (int x = g.x0; x < g.x1; ++x) {
                    ++gapPixels;
                    gapBlack += black[static_cast<std::size_t>(y) * d.width + x];
                }
        EXPECT_LE(100.0 * gapBlack / gapPixels, 10) << options.dpi;
        // Nor does the paper beside the heading turn into a black bar.
        EXPECT_LE(BlackShare(d, black, 0, kFoot - 2, 90, kFoot + kFootRows + 2), 1) << options.dpi;
        EXPECT_LE(BlackShare(d, black, 1510, kFoot - 2, 1600, kFoot + kFootRows + 2), 1)
            << options.dpi;
    }
}

namespace {

/// A sheet of small black squares on white paper at known places, from edge to edge.
struct Marks {
    DegradedSheet sheet;
    std::vector<Box> squares;
};

Marks MakeMarks(int dpi) {
    Marks m;
    DegradedSheet& s = m.sheet;
    s.name = "marks";
    s.dpi = dpi;
    s.width = 5 * dpi;
    s.height = 13 * dpi / 2;
    s.rgb.assign(static_cast<std::size_t>(s.width) * s.height * 3, 240);
    s.truth.assign(static_cast<std::size_t>(s.width) * s.height, kPaper);
    const int side = dpi / 50, step = dpi / 2;
    for (int y = dpi / 10; y + side < s.height; y += step)
        for (int x = dpi / 10; x + side < s.width; x += step) {
            const Box b{x, y, x + side, y + side};
            m.squares.push_back(b);
            for (int yy = b.y0; yy < b.y1; ++yy)
                for (int xx = b.x0; xx < b.x1; ++xx) {
                    const std::size_t i = static_cast<std::size_t>(yy) * s.width + xx;
                    s.truth[i] = kInk;
                    std::fill_n(s.rgb.begin() + static_cast<std::ptrdiff_t>(i) * 3, 3, 20);
                }
        }
    return m;
}

}  // namespace

TEST(FedSheets, MarksLieWhereTheTruthSaysWithinAPixel) {
    for (int dpi : {200, 300}) {
        const Marks marks = MakeMarks(dpi);
        const DegradedSheet& s = marks.sheet;
        const ScannedPage page = FeedThroughScanner(s);
        ASSERT_EQ(page.error, "") << dpi;
        EXPECT_EQ(page.width, s.width) << dpi;
        EXPECT_EQ(page.height, s.height) << dpi;
        // The darkness-weighted centre of each mark against the centre of its truth. The marks
        // are symmetric, so a page on the truth's grid puts them within a small part of a pixel;
        // a window one pixel off at 200 dpi moves them by half a pixel and more.
        constexpr double kTolerance = 0.35;
        double worst = 0;
        for (const Box& b : marks.squares) {
            const int reach = dpi / 25;
            double sum = 0, sx = 0, sy = 0;
            for (int y = std::max(0, b.y0 - reach); y < std::min(page.height, b.y1 + reach); ++y)
                for (int x = std::max(0, b.x0 - reach); x < std::min(page.width, b.x1 + reach);
                     ++x) {
                    const double ink =
                        std::max(0, 200 - page.grey[static_cast<std::size_t>(y) * page.width + x]);
                    sum += ink;
                    sx += ink * (x + 0.5);
                    sy += ink * (y + 0.5);
                }
            ASSERT_GT(sum, 0) << dpi << " dpi: no mark at " << b.x0 << "," << b.y0;
            const double dx = sx / sum - (b.x0 + b.x1) / 2.0, dy = sy / sum - (b.y0 + b.y1) / 2.0;
            worst = std::max({worst, std::abs(dx), std::abs(dy)});
            EXPECT_LT(std::abs(dx), kTolerance) << dpi << " dpi, mark at " << b.x0 << "," << b.y0;
            EXPECT_LT(std::abs(dy), kTolerance) << dpi << " dpi, mark at " << b.x0 << "," << b.y0;
        }
        std::printf("%d dpi: %zu marks, worst offset %.2f px\n", dpi, marks.squares.size(), worst);
    }
}

// The plain black-and-white page is the scanner's own threshold: black where the marks are, on
// the truth's grid, and white paper around them.
TEST(FedSheets, ThePlainPageIsBlackOnTheMarksAndWhiteAroundThem) {
    for (int dpi : {200, 300}) {
        const Marks marks = MakeMarks(dpi);
        const DegradedSheet& s = marks.sheet;
        const std::vector<std::uint8_t> bits = ScannedBitsOf(s);
        const int lineBytes = (s.width + 7) / 8;
        ASSERT_EQ(bits.size(), static_cast<std::size_t>(lineBytes) * s.height) << dpi;
        const Score score = ScorePage(s, bits.data(), lineBytes);
        EXPECT_GE(score.fMeasure, 90) << dpi << " dpi: " << Describe(score);
        EXPECT_EQ(FarPaperBlack(s, bits.data(), lineBytes), 0) << dpi;
    }
}
