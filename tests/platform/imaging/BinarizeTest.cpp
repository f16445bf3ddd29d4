#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "imaging/Binarize.h"
#include "imaging/LineSpacing.h"
#include "imaging/TextBinarize.h"
#include "render/Sheets.h"

using namespace qx::imaging;

namespace {

bool Black(const std::vector<std::uint8_t>& bits, int x) {
    return (bits[x / 8] >> (7 - x % 8)) & 1;
}

/// A shaded page: 230 at the left to 110 at the right, with faint thin strokes 60 below the
/// paper; answers the page and where the strokes are.
struct StrokePage {
    qx::test::Page page;
    std::vector<std::uint8_t> stroke;  // per pixel: 1 on a stroke
};

StrokePage ShadedStrokes(int width, int height, double noise, std::uint32_t seed) {
    auto paper = [&](int x, int) { return 230.0 - 120.0 * x / width; };
    StrokePage s{qx::test::RenderPaper(width, height, paper, noise, seed),
                 std::vector<std::uint8_t>(width * height, 0)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool vertical =
                x % 40 == 20 || (x % 40 == 30 || x % 40 == 31);  // 1 and 2 pixels wide
            const bool horizontal = y % 50 == 25 && x % 40 < 15;
            if ((vertical && y % 50 > 5 && y % 50 < 45) || horizontal) {
                s.page.At(x, y) =
                    qx::test::Clamp(paper(x, y) - 60 + qx::test::Noise(x * 7 + y).Normal() * noise);
                s.stroke[y * width + x] = 1;
            }
        }
    }
    return s;
}

/// The bits of rows `first` .. `height` - 1 of a `width`-wide grey page binarised as a band:
/// primed as a band of a page is, with its scale rows unless `primeScale` is false.
std::vector<std::uint8_t> BandBits(const std::vector<std::uint8_t>& grey, int width, int height,
                                   int first, const TextOptions& options, bool primeScale = true) {
    const int lineBytes = (width + 7) / 8;
    auto row = [&](int y) { return &grey[static_cast<std::size_t>(y) * width]; };
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(lineBytes) * (height - first));
    TextBinarizer text(width, options);
    const int context = std::max(0, first - text.ContextRows());
    if (primeScale)
        for (int y = std::max(0, context - text.ScaleRows()); y < context; ++y)
            text.PrimeScale(row(y));
    for (int y = context; y < first; ++y) text.Prime(row(y), first - 1 - y);
    for (int y = first; y < height; ++y)
        text.Row(row(y), &bits[static_cast<std::size_t>(y - first) * lineBytes]);
    return bits;
}

}  // namespace

TEST(Threshold, BlackBelowTheSliceWithTheTailClear) {
    const std::uint8_t grey[] = {0, 127, 128, 255, 10, 200, 127, 129, 5, 250, 0};
    std::vector<std::uint8_t> bits(2, 0xFF);
    ThresholdRow(grey, 11, 128, bits.data());
    EXPECT_EQ(bits[0], 0b11001010);
    EXPECT_EQ(bits[1], 0b10100000);

    // Long rows take sixteen pixels at a time; the result is the same pixel by pixel.
    for (int slice : {1, 77, 128, 255, 256}) {
        std::vector<std::uint8_t> row(37), wide(5, 0xFF);
        qx::test::Noise n(slice);
        for (auto& v : row) v = static_cast<std::uint8_t>(n.Uniform() * 256);
        ThresholdRow(row.data(), 37, slice, wide.data());
        for (int x = 0; x < 37; ++x)
            EXPECT_EQ(Black(wide, x), row[x] < slice) << slice << " at " << x;
        EXPECT_EQ(wide[4] & 0x07, 0);
    }
}

TEST(ErrorDiffusion, KeepsTheGreyLevelAsADensityOfBlack) {
    for (int level : {64, 128, 191}) {
        const int width = 101, height = 80;
        ErrorDiffusion diffusion(width);
        std::vector<std::uint8_t> grey(width, static_cast<std::uint8_t>(level)),
            bits((width + 7) / 8);
        int black = 0;
        for (int y = 0; y < height; ++y) {
            diffusion.Row(grey.data(), 128, bits.data());
            for (int x = 0; x < width; ++x) black += Black(bits, x);
        }
        const double expected = 1.0 - level / 255.0;
        EXPECT_NEAR(static_cast<double>(black) / (width * height), expected, 0.02) << level;
    }
}

TEST(ErrorDiffusion, MatchesPlainFloydSteinbergBitForBit) {
    // The textbook form over a whole page: sums in sixteenths, the pixel to the right taking its
    // 7/16 at once, the row below its 1/16, 5/16 and 3/16 rounded down to whole levels; nothing
    // is carried past either edge.
    for (int width : {1, 2, 7, 8, 9, 31, 101}) {
        for (int slice : {1, 96, 128, 256}) {
            const int height = 9;
            qx::test::Noise n(width * 1000 + slice);
            std::vector<std::uint8_t> grey(width * height);
            for (auto& v : grey) v = static_cast<std::uint8_t>(n.Uniform() * 256);
            std::vector<int> owed(width, 0);  // whole levels owed to the coming row
            ErrorDiffusion diffusion(width);
            const int bytes = (width + 7) / 8;
            for (int y = 0; y < height; ++y) {
                std::vector<int> sums(width + 2, 0);
                std::vector<std::uint8_t> expected(bytes, 0), bits(bytes, 0xFF);
                int right = 0;
                for (int x = 0; x < width; ++x) {
                    const int value = grey[y * width + x] + owed[x] + (right >> 4);
                    const bool black = value < slice;
                    const int residual = black ? value : value - 255;
                    if (black) expected[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                    right = 7 * residual;
                    sums[x] += 3 * residual;
                    sums[x + 1] += 5 * residual;
                    sums[x + 2] += residual;
                }
                for (int x = 0; x < width; ++x) owed[x] = sums[x + 1] >> 4;
                diffusion.Row(grey.data() + y * width, slice, bits.data());
                ASSERT_EQ(bits, expected)
                    << "width " << width << " slice " << slice << " row " << y;
            }
        }
    }
}

TEST(TextBinarizer, KeepsThinStrokesOnShadedNoisyPaperWhereAFixedThresholdLosesThem) {
    const int width = 800, height = 200;
    const StrokePage s = ShadedStrokes(width, height, 6, 3);
    TextBinarizer text(width, TextOptions{300, 0});
    std::vector<std::uint8_t> bits((width + 7) / 8), fixed((width + 7) / 8);
    int strokes = 0, found = 0, foundFixed = 0, falseBlack = 0, falseFixed = 0;
    for (int y = 0; y < height; ++y) {
        text.Row(s.page.Row(y), bits.data());
        ThresholdRow(s.page.Row(y), width, 128, fixed.data());
        for (int x = 0; x < width; ++x) {
            const bool stroke = s.stroke[y * width + x];
            strokes += stroke;
            found += stroke && Black(bits, x);
            foundFixed += stroke && Black(fixed, x);
            falseBlack += !stroke && Black(bits, x);
            falseFixed += !stroke && Black(fixed, x);
        }
    }
    EXPECT_GT(found, strokes * 95 / 100);
    EXPECT_LT(foundFixed, strokes * 75 / 100);  // the light half of the page loses its strokes
    EXPECT_LT(falseBlack, width * height / 1000);
    EXPECT_GT(falseFixed, width * height / 20);  // and the dark half turns black
}

TEST(TextBinarizer, PaleMarksWithSoftEdgesStayWhiteWherePaleStrokesWithSharpOnesAreInk) {
    // Upright marks a fifth below the paper, with a core of 3 pixels and some of 12: strokes with
    // sharp edges, and marks whose darkness rises over several pixels on each side, as ink from
    // the back of a sheet and the grain of paper do (on the real pages some 5 pixels). No print
    // lies above them, as at the top of a page.
    const int width = 850, height = 80, paper = 220, depth = paper / 5;
    for (const int ramp : {8, 5}) {
        std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, paper);
        std::vector<std::uint8_t> sharp(width, 0), soft(width, 0);  // their cores
        for (int mark = 0; mark < 14; ++mark) {
            const bool isSharp = mark % 2 == 0;
            const int core = mark < 10 ? 3 : 12;
            const int left = 30 + 55 * mark, coreFrom = left + ramp;
            for (int x = left; x < coreFrom + core + ramp; ++x) {
                const int fromCore =
                    x < coreFrom ? coreFrom - x : std::max(0, x - (coreFrom + core - 1));
                const int dark = fromCore == 0 ? depth
                                 : isSharp     ? 0
                                               : depth * (ramp - fromCore) / ramp;
                for (int y = 10; y < 70; ++y)
                    grey[static_cast<std::size_t>(y) * width + x] = paper - dark;
                if (fromCore == 0) (isSharp ? sharp : soft)[x] = 1;
            }
        }
        for (const TextOptions& options : {TextOptions{300, 0}, TableBinaOptions(0)}) {
            TextBinarizer text(width, options);
            std::vector<std::uint8_t> bits((width + 7) / 8);
            int sharpCores = 0, sharpBlack = 0, softCores = 0, softBlack = 0;
            for (int y = 0; y < height; ++y) {
                text.Row(&grey[static_cast<std::size_t>(y) * width], bits.data());
                if (y < 20 || y >= 60) continue;
                for (int x = 0; x < width; ++x) {
                    sharpCores += sharp[x];
                    sharpBlack += sharp[x] && Black(bits, x);
                    softCores += soft[x];
                    softBlack += soft[x] && Black(bits, x);
                }
            }
            EXPECT_GE(sharpBlack, sharpCores * 95 / 100)
                << "ramp " << ramp << " dpi " << options.dpi;
            EXPECT_LE(softBlack, softCores / 20) << "ramp " << ramp << " dpi " << options.dpi;
        }
    }
}

TEST(TextBinarizer, APaleMarkSoftOnOneSideStaysWhiteWhereOneSharpOnBothIsInk) {
    // Pale marks a fifth below the paper with nothing above them, as at the top of a page: a
    // stroke of ink from the back rises steeply at one end only (over 8 pixels at the other, half
    // its depth within the optics' blur), a pale stroke of the front at both. Where the first rows
    // hold them the rows below go on from them; the soft side still tells them apart there.
    const int width = 850, height = 40, paper = 220, depth = paper / 5, ramp = 8, core = 12;
    const int top = 10, bottom = 30;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, paper);
    std::vector<std::uint8_t> twoSided(width, 0), oneSided(width, 0);  // their cores
    for (int mark = 0; mark < 12; ++mark) {
        const bool both = mark % 2 == 0;
        const int coreFrom = 30 + 65 * mark;
        for (int x = coreFrom; x < coreFrom + core + ramp; ++x) {
            const int beyond = x - (coreFrom + core - 1);
            const int dark = beyond <= 0 ? depth : both ? 0 : depth * (ramp - beyond) / ramp;
            for (int y = top; y < bottom; ++y)
                grey[static_cast<std::size_t>(y) * width + x] = paper - dark;
            if (beyond <= 0) (both ? twoSided : oneSided)[x] = 1;
        }
    }
    for (const TextOptions& options : {TextOptions{300, 0}, TableBinaOptions(0)}) {
        TextBinarizer text(width, options);
        std::vector<std::uint8_t> bits((width + 7) / 8);
        int cores[2] = {}, black[2][2] = {};  // [one-sided, two-sided][first row, rows below]
        for (int y = 0; y < height; ++y) {
            text.Row(&grey[static_cast<std::size_t>(y) * width], bits.data());
            if (y < top || y >= bottom) continue;
            for (int x = 0; x < width; ++x) {
                if (!oneSided[x] && !twoSided[x]) continue;
                const int kind = twoSided[x];
                cores[kind] += y == top;
                black[kind][y > top] += Black(bits, x);
            }
        }
        const int rowsBelow = bottom - top - 1;
        EXPECT_EQ(black[0][0], 0) << "dpi " << options.dpi;
        EXPECT_LE(black[0][1], cores[0] * rowsBelow / 20) << "dpi " << options.dpi;
        EXPECT_EQ(black[1][0], cores[1]) << "dpi " << options.dpi;
        EXPECT_GE(black[1][1], cores[1] * rowsBelow * 95 / 100) << "dpi " << options.dpi;
    }
}

TEST(TextBinarizer, AMarkNearlyAsDarkAsThePrintAboveItNeedsAnEdgeOfPrint) {
    // A line of dark print, then some hundred rows below it, where the print is still in view,
    // upright marks as wide as its strokes: nearly as dark as the print and soft on both sides
    // (their darkness rises over 8 pixels), as the back's print shows under a line; as dark and
    // sharp on both sides, a pale stroke of the front; and far paler, sharp on one side and
    // ragged on the other, as pencil notes written under the print are.
    const int width = 850, height = 170, paper = 220, ramp = 8, core = 4;
    const int printTop = 5, printBottom = 25, top = 130, bottom = 150;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, paper);
    auto at = [&](int x, int y) -> std::uint8_t& {
        return grey[static_cast<std::size_t>(y) * width + x];
    };
    for (int y = printTop; y < printBottom; ++y)
        for (int x = 20; x < width - 20; ++x)
            if (x % 20 < 3) at(x, y) = 60;
    struct Mark {
        const char* kind;
        int depth, leftRamp, rightRamp;  // grey levels below the paper; pixels over which it rises
        bool ink;
    };
    const Mark marks[] = {
        {"soft, nearly as dark as the print", 100, ramp, ramp, false},
        {"sharp, as dark", 100, 0, 0, true},
        {"far paler, one side ragged", 36, 0, 4, true},
    };
    std::vector<int> kindAt(width, -1);  // the cores of the marks
    for (int mark = 0; mark < 12; ++mark) {
        const Mark& m = marks[mark % 3];
        const int coreFrom = 30 + 68 * mark;
        for (int x = coreFrom - m.leftRamp; x < coreFrom + core + m.rightRamp; ++x) {
            const int before = coreFrom - x, beyond = x - (coreFrom + core - 1);
            const int dark = before > 0   ? m.depth * (m.leftRamp + 1 - before) / (m.leftRamp + 1)
                             : beyond > 0 ? m.depth * (m.rightRamp + 1 - beyond) / (m.rightRamp + 1)
                                          : m.depth;
            for (int y = top; y < bottom; ++y) at(x, y) = static_cast<std::uint8_t>(paper - dark);
            if (before <= 0 && beyond <= 0) kindAt[x] = mark % 3;
        }
    }
    for (const TextOptions& options : {TextOptions{300, 0}, TableBinaOptions(0)}) {
        TextBinarizer text(width, options);
        std::vector<std::uint8_t> bits((width + 7) / 8);
        int cores[3] = {}, black[3] = {};
        for (int y = 0; y < height; ++y) {
            text.Row(&grey[static_cast<std::size_t>(y) * width], bits.data());
            if (y < top || y >= bottom) continue;
            for (int x = 0; x < width; ++x) {
                if (kindAt[x] < 0) continue;
                ++cores[kindAt[x]];
                black[kindAt[x]] += Black(bits, x);
            }
        }
        for (int k = 0; k < 3; ++k) {
            if (marks[k].ink)
                EXPECT_GE(black[k], cores[k] * 95 / 100)
                    << marks[k].kind << ", dpi " << options.dpi;
            else
                EXPECT_LE(black[k], cores[k] / 20) << marks[k].kind << ", dpi " << options.dpi;
        }
    }
}

TEST(TextBinarizer, LeavesEmptyPaperEmpty) {
    const struct { double paper, noise; } papers[] = {{235, 4}, {170, 8}, {120, 6}};
    for (const auto& p : papers) {
        for (int dpi : {300, 0}) {  // 0: the scale is looked for in the page
            const int width = 513, height = 300;
            const auto page = qx::test::RenderPaper(
                width, height, [&](int, int) { return p.paper; }, p.noise, 11);
            TextBinarizer text(width, TextOptions{dpi, 0});
            std::vector<std::uint8_t> bits((width + 7) / 8);
            int black = 0;
            for (int y = 0; y < height; ++y) {
                text.Row(page.Row(y), bits.data());
                for (int x = 0; x < width; ++x) black += Black(bits, x);
            }
            EXPECT_EQ(black, 0) << p.paper << " at " << dpi << " dpi";
        }
    }
}

TEST(TextBinarizer, WithoutAResolutionABandPrimedForTheScaleGivesTheWholePage) {
    // Lines of print 36 rows apart, then 62 apart, and a soft dark blotch below the change: the
    // scale found where a band starts depends on rows far above its context rows.
    const int width = 400, height = 900, start = 640;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 230);
    for (int y = 0; y < height; ++y) {
        const bool inLine = y < 560 ? y % 36 < 18 : (y - 560) % 62 < 30;
        for (int x = 0; x < width; ++x) {
            std::uint8_t& g = grey[static_cast<std::size_t>(y) * width + x];
            if (inLine && x % 9 < 2) g = 40;
            const double blotch =
                std::clamp((30 - std::hypot(x - 180.0, y - 700.0)) / 8 + 0.5, 0.0, 1.0);
            g = static_cast<std::uint8_t>(std::min<double>(g, 230 - 150 * blotch));
        }
    }
    const int lineBytes = (width + 7) / 8;
    auto run = [&](int first, bool primeScale) {
        return BandBits(grey, width, height, first, TextOptions{0, 0}, primeScale);
    };
    const std::vector<std::uint8_t> whole = run(0, true);
    const std::vector<std::uint8_t> tail(
        whole.begin() + static_cast<std::ptrdiff_t>(start) * lineBytes, whole.end());
    EXPECT_TRUE(run(start, true) == tail);
    EXPECT_FALSE(run(start, false) == tail);  // the rows far above do count
}

TEST(TextBinarizer, ABandCutInsideARuleOrADarkGroundGivesTheWholePage) {
    // What a band takes over from the rows above it: how long a dark run has gone on down (a
    // form's rule against a bar too thick for one) and where the ground under light print was
    // dark.
    const int width = 400, height = 420;
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height, 230);
    auto at = [&](int x, int y) -> std::uint8_t& {
        return grey[static_cast<std::size_t>(y) * width + x];
    };
    for (int y = 40; y < 52; ++y)  // a rule as thick as a form's thickest
        for (int x = 30; x < 370; ++x) at(x, y) = 90;
    for (int y = 80; y < 100; ++y)  // a bar too thick for a rule
        for (int x = 30; x < 370; ++x) at(x, y) = 90;
    for (int y = 140; y < 200; ++y)  // a dark band over the whole row with light print in it
        for (int x = 0; x < width; ++x)
            at(x, y) = (y % 30 > 8 && y % 30 < 22 && x % 12 < 3 && x > 40 && x < 360) ? 210 : 70;
    for (int y = 200; y < 270; ++y)  // then a ground too thin to tell by itself, just below one
        for (int x = 0; x < width; ++x)
            at(x, y) = x % 70 >= 40 ? 230 : (x % 70 >= 15 && x % 70 < 19 && y % 9 < 6) ? 210 : 70;
    for (int y = 280; y < height; ++y)  // print below
        for (int x = 40; x < 360; ++x)
            if (y % 36 < 18 && x % 9 < 2) at(x, y) = 40;
    const int lineBytes = (width + 7) / 8;
    for (int dpi : {300, 0}) {
        auto run = [&](int first) {
            return BandBits(grey, width, height, first, TextOptions{dpi, 0});
        };
        const std::vector<std::uint8_t> whole = run(0);
        // Over the bars and their ends; then from just above the thin ground's start to where the
        // band above it stops counting.
        for (const auto& [from, to] : {std::pair{36, 104}, std::pair{196, 272}}) {
            for (int first = from; first < to; ++first) {
                const std::vector<std::uint8_t> band = run(first);
                ASSERT_TRUE(
                    std::equal(band.begin(), band.end(),
                               whole.begin() + static_cast<std::ptrdiff_t>(first) * lineBytes))
                    << "cut at row " << first << ", dpi " << dpi;
            }
        }
    }
}

TEST(LineSpacing, FindsHowFarApartLinesOfTextLieAndNothingWhereNoneRepeat) {
    // Rows of ink as lines of text give them: `height` rows of ink every `spacing` rows, each
    // line with a count of its own, blank rows between.
    auto lines = [](int spacing, int height) {
        return [=](int y) {
            const int line = y / spacing;
            return y % spacing < height ? 160 + (line * 37) % 40 : 0;
        };
    };
    std::vector<int> grain(1000);
    qx::test::Noise noise(5);
    for (int& g : grain) g = static_cast<int>(noise.Uniform() * 40);
    const struct {
        const char* what;
        std::function<int(int)> ink;
        int spacing;
    } cases[] = {
        {"small print at 200 dpi", lines(25, 14), 25},
        {"body text at 200 dpi", lines(41, 24), 41},
        {"body text at 300 dpi", lines(62, 36), 62},
        {"body text at 600 dpi", lines(124, 70), 124},
        {"blank paper", [](int) { return 0; }, 0},
        {"a photo: ink in every row", [&](int y) { return 300 + grain[y]; }, 0},
        {"one line alone", [](int y) { return y >= 600 && y < 630 ? 200 : 0; }, 0},
        {"a large heading: its strokes in every row, fuller every 24 rows",
         [](int y) { return y % 24 < 12 ? 320 : 200; }, 0},
    };
    for (const auto& c : cases) {
        LineSpacing spacing;
        // Row after row, as down a page: the answer holds wherever the window lies.
        for (int y = 0; y < 1000; ++y) {
            spacing.Add(c.ink(y));
            if (y >= LineSpacing::kRows) {
                ASSERT_EQ(spacing.Spacing(), c.spacing) << c.what << ", row " << y;
            }
        }
    }
    // What lay above the last rows leaves no trace: a band that has seen only those rows gives
    // the answer of the whole page, here across a change from one spacing to another.
    auto page = [&](int y) { return (y < 500 ? lines(41, 24)(y) : lines(62, 36)(y)) + grain[y]; };
    LineSpacing whole, band;
    const int start = 600;
    for (int y = 0; y < 1000; ++y) {
        whole.Add(page(y));
        if (y >= start - LineSpacing::kRows) band.Add(page(y));
        if (y >= start) {
            ASSERT_EQ(band.Spacing(), whole.Spacing()) << "row " << y;
        }
    }
    EXPECT_EQ(whole.Spacing(), 62);
    // Too few rows in view for two lines and a half.
    LineSpacing early;
    for (int y = 0; y < 100; ++y) early.Add(lines(62, 36)(y));
    EXPECT_EQ(early.Spacing(), 0);
}

TEST(LineSpacing, TellsTheHeightOfTheLastWholeLinesSmallLetters) {
    // A profile down a page as runs of rows: how much ink each row of a run holds, and how many
    // rows the run has. A line of print: its ascenders, its small letters, its descenders.
    struct Run {
        int ink, rows;
    };
    auto line = [](int core) {
        return std::vector<Run>{{24, core / 3}, {120, core}, {12, core / 2}};
    };
    auto page = [](std::initializer_list<std::vector<Run>> parts) {
        std::vector<Run> runs;
        for (const auto& part : parts) runs.insert(runs.end(), part.begin(), part.end());
        return runs;
    };
    const std::vector<Run> margin = {{0, 60}}, gap = {{1, 8}}, oneRow = {{0, 1}};
    const struct {
        const char* what;
        std::vector<Run> rows;
        int core;
    } cases[] = {
        {"a line of body text at 200 dpi", page({margin, line(14), gap}), 14},
        {"the same at 300 dpi", page({margin, line(23), gap}), 23},
        {"small print, the next line under way", page({margin, line(9), gap, {{24, 3}, {120, 5}}}),
         9},
        {"the last whole line, not the heading above it",
         page({margin, line(32), gap, line(14), gap}), 14},
        {"a line followed by one row without ink has not ended", page({margin, line(14), oneRow}),
         0},
        {"a line whose top lies above the rows in view", page({line(400), gap}), 0},
        {"ink in every row (a photo)", page({margin, {{60, 400}}}), 0},
        {"faint print, its fullest row in few groups", page({margin, {{30, 14}}, gap}), 0},
        {"broken print whose fullest rows come and go",
         page({margin, {{120, 4}, {40, 3}, {120, 5}, {40, 3}}, gap}), 0},
        {"a ruled line", page({margin, {{200, 3}}, gap}), 0},
    };
    for (const auto& c : cases) {
        LineSpacing spacing;
        for (const Run& run : c.rows)
            for (int r = 0; r < run.rows; ++r) spacing.Add(run.ink);
        EXPECT_EQ(spacing.CoreHeight(), c.core) << c.what;
    }
}

TEST(LineSpacing, TellsTheRiseOfTheTallLettersOfTheLineUnderWay) {
    // Runs of rows as above: a margin, then a line read down to some row of its core.
    struct Run {
        int ink, rows;
    };
    const struct {
        const char* what;
        std::vector<Run> rows;
        int rise;
    } cases[] = {
        {"small print at 200 dpi, its core under way", {{0, 60}, {24, 4}, {120, 5}}, 4},
        {"body text at 300 dpi", {{0, 60}, {24, 10}, {120, 8}}, 10},
        {"a blurred rise: the core begins at half its ink",
         {{0, 60}, {20, 5}, {50, 1}, {120, 4}},
         6},
        {"the core only just begun", {{0, 60}, {24, 4}, {120, 2}}, 0},
        {"a line without tall letters", {{0, 60}, {24, 2}, {120, 6}}, 0},
        {"between lines", {{0, 60}, {24, 4}, {120, 9}, {1, 3}}, 0},
        {"a line whose top lies above the rows in view", {{24, 10}, {120, 400}}, 0},
        {"faint print, its fullest row in few groups", {{0, 60}, {8, 4}, {30, 6}}, 0},
        {"a gap of one row above it is no gap", {{0, 60}, {120, 5}, {0, 1}, {24, 4}, {120, 5}}, 0},
    };
    for (const auto& c : cases) {
        LineSpacing spacing;
        for (const Run& run : c.rows)
            for (int r = 0; r < run.rows; ++r) spacing.Add(run.ink);
        EXPECT_EQ(spacing.RiseHeight(), c.rise) << c.what;
    }
}

TEST(LineSpacing, CountsFaintInkAtASixteenthBelowTheLevel) {
    // Pairs of a group's level and its darkest pixel, and whether it holds faint ink; repeated so
    // that some groups fall in whole fours and some after them.
    const struct {
        int level, dark;
        bool faint;
    } cases[] = {{1020, 1020, false}, {1020, 957, false}, {1020, 956, true}, {1008, 945, true},
                 {1008, 946, false},  {640, 600, true},   {16, 15, true},    {0, 0, true},
                 {1020, 0, true},     {1000, 990, false}, {800, 751, false}};
    std::vector<int> level, dark;
    int expected = 0;
    for (int repeat = 0; repeat < 3; ++repeat)
        for (const auto& c : cases) {
            level.push_back(c.level);
            dark.push_back(c.dark);
            expected += c.faint;
        }
    EXPECT_EQ(CountFaintGroups(level.data(), dark.data(), static_cast<int>(level.size())),
              expected);
    for (const auto& c : cases)
        EXPECT_EQ(CountFaintGroups(&c.level, &c.dark, 1), c.faint ? 1 : 0)
            << c.level << " " << c.dark;
}

TEST(LineSpacing, TellsPrintTooFaintForItsLines) {
    const struct {
        const char* what;
        std::vector<int> rows;  // ink of each row, in page order
        bool faintOnly;
    } cases[] = {
        {"nothing seen", {}, false},
        {"paper", std::vector<int>(100, 0), false},
        {"specks only", {0, 3, 0, 2, 0}, false},
        {"faded lines", {0, 0, 12, 24, 18, 0, 0, 9, 30, 0}, true},
        {"a line of print in view", {0, 0, 12, 120, 18, 0, 0, 9, 30, 0}, false},
    };
    for (const auto& c : cases) {
        LineSpacing spacing;
        for (int ink : c.rows) spacing.Add(ink);
        EXPECT_EQ(spacing.FaintOnly(), c.faintOnly) << c.what;
    }
    // A line of print leaves the view after `kRows` rows.
    LineSpacing spacing;
    spacing.Add(120);
    for (int y = 0; y < LineSpacing::kRows - 1; ++y) spacing.Add(y % 40 < 5 ? 20 : 0);
    EXPECT_FALSE(spacing.FaintOnly());
    spacing.Add(0);
    EXPECT_TRUE(spacing.FaintOnly());
}

TEST(TextBinarizer, HandlesOneByOne) {
    const std::uint8_t dark = 10, light = 240;
    std::uint8_t bits = 0xFF;
    TextBinarizer text(1, TextOptions{300, 0});
    text.Row(&light, &bits);
    EXPECT_EQ(bits, 0);
    text.Row(&dark, &bits);
    EXPECT_EQ(bits, 0x80);
}
