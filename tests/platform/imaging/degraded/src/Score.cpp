/*
 * Compares a packed black-and-white result with the truth of a drawn sheet. ScorePage first counts
 * pixels over the whole page, then walks the sheet's lists of boxes to see what became of words,
 * dots, specks and stains. FarPaperBlack is a separate measure of black on paper away from ink,
 * and Describe turns a Score into one line of text. Neither scoring function changes the sheet,
 * and both expect the bits to cover its full width and height.
 */
#include "degraded/Score.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace qx::quality {
namespace {

// The leftmost pixel of a byte is its highest bit, and a set bit is black: x = 10 reads bit 5 of
// byte 1 in the row.
bool Black(const std::uint8_t* bits, int lineBytes, int x, int y) {
    return (bits[static_cast<std::size_t>(y) * lineBytes + x / 8] >> (7 - x % 8)) & 1;
}

// A box that lies wholly off the sheet comes out with its end at or before its start, so the loops
// over it do nothing.
Box Clip(Box b, const DegradedSheet& s) {
    return {std::max(0, b.x0), std::max(0, b.y0), std::min(s.width, b.x1),
            std::min(s.height, b.y1)};
}

}  // namespace

Score ScorePage(const DegradedSheet& sheet, const std::uint8_t* bits, int lineBytes) {
    Score score;
    const int w = sheet.width, h = sheet.height;
    auto truth = [&](int x, int y) { return sheet.truth[static_cast<std::size_t>(y) * w + x]; };
    long long tp = 0, fp = 0, fn = 0, counted = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const std::uint8_t t = truth(x, y);
            // Pixels marked as not to be judged stay out of every count, including the divisor of
            // the error below.
            if (t == kDontCare) continue;
            ++counted;
            const bool b = Black(bits, lineBytes, x, y);
            tp += b && t == kInk;
            fp += b && t == kPaper;
            fn += !b && t == kInk;
        }
    }
    // With tp = 90, fp = 10 and fn = 30 the precision is 90, the recall 75 and the F-measure 13500
    // / 165 = 81.8. The guards give 0 instead of dividing by zero.
    score.precision = tp + fp > 0 ? 100.0 * tp / (tp + fp) : 0;
    score.recall = tp + fn > 0 ? 100.0 * tp / (tp + fn) : 0;
    score.fMeasure = score.precision + score.recall > 0
                         ? 2 * score.precision * score.recall / (score.precision + score.recall)
                         : 0;
    // One wrong pixel in a hundred gives 20 dB. A perfect page would need the logarithm of
    // infinity and gets 99 instead; a page with nothing to count gets 0.
    const double mse = counted > 0 ? static_cast<double>(fp + fn) / counted : 1;
    score.psnr = mse > 0 ? 10 * std::log10(1 / mse) : 99;

    for (const Box& word : sheet.words) {
        const Box b = Clip(word, sheet);
        int ink = 0, found = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (truth(x, y) == kInk) {
                    ++ink;
                    found += Black(bits, lineBytes, x, y);
                }
        if (ink == 0) continue;
        ++score.words;
        // A word is lost when less than half its ink is black: of 100 ink pixels 50 are enough, 49
        // are not.
        score.wordsLost += 2 * found < ink;
    }
    for (const Box& dot : sheet.dots) {
        const Box b = Clip(dot, sheet);
        int ink = 0, found = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (truth(x, y) == kInk) {
                    ++ink;
                    found += Black(bits, lineBytes, x, y);
                }
        if (ink == 0) continue;  // broken away in the print itself
        ++score.dots;
        // A single black pixel is enough to keep a dot.
        score.dotsLost += found == 0;
    }
    for (const Box& speck : sheet.specks) {
        const Box b = Clip(speck, sheet);
        bool any = false;
        for (int y = b.y0; y < b.y1 && !any; ++y)
            for (int x = b.x0; x < b.x1 && !any; ++x) any = Black(bits, lineBytes, x, y);
        ++score.specks;
        score.specksKept += any;
    }
    for (const Box& stain : sheet.stains) {
        const Box b = Clip(stain, sheet);
        long long paper = 0, black = 0;
        for (int y = b.y0; y < b.y1; ++y)
            for (int x = b.x0; x < b.x1; ++x)
                if (truth(x, y) == kPaper) {
                    ++paper;
                    black += Black(bits, lineBytes, x, y);
                }
        if (paper > 0)
            score.worstStainBlack = std::max(score.worstStainBlack, 100.0 * black / paper);
    }
    return score;
}

double FarPaperBlack(const DegradedSheet& sheet, const std::uint8_t* bits, int lineBytes,
                     int reach) {
    const int w = sheet.width, h = sheet.height;
    // Along each row, how far the nearest ink lies (at most `reach`); then a pixel is near ink
    // when some row within reach holds ink closer than `reach` by the Euclidean distance.
    std::vector<int> along(static_cast<std::size_t>(w) * h, reach);
    for (int y = 0; y < h; ++y) {
        int* row = &along[static_cast<std::size_t>(y) * w];
        const std::uint8_t* truth = &sheet.truth[static_cast<std::size_t>(y) * w];
        // Starting `last` a full reach left of the row makes the distance at least `reach` until
        // the first ink is met; `next` does the same from the right.
        for (int x = 0, last = -reach; x < w; ++x) {
            if (truth[x] == kInk) last = x;
            row[x] = std::min(reach, x - last);
        }
        for (int x = w - 1, next = w - 1 + reach; x >= 0; --x) {
            if (truth[x] == kInk) next = x;
            row[x] = std::min(row[x], next - x);
        }
    }
    long long paper = 0, black = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (sheet.truth[static_cast<std::size_t>(y) * w + x] != kPaper) continue;
            bool near = false;
            // Rows a full reach away cannot pass the strict test below, so they are left out.
            for (int dy = -(reach - 1); dy < reach && !near; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                const int dx = along[static_cast<std::size_t>(yy) * w + x];
                // With a reach of 5, ink 3 across and 3 down is near (18 < 25), while 3 across and
                // 4 down is exactly 5 away and counts as far. A row without ink in reach holds dx
                // = reach and never passes.
                near = dx * dx + dy * dy < reach * reach;
            }
            if (near) continue;
            ++paper;
            black += Black(bits, lineBytes, x, y);
        }
    }
    return paper > 0 ? 100.0 * black / paper : 0;
}

std::string Describe(const Score& s) {
    char line[160];
    // A line longer than the buffer would be cut at its end, not written past it.
    std::snprintf(line, sizeof line,
                  "F %5.1f  PSNR %5.1f  words lost %2d/%-3d  specks kept %2d/%-2d  dots lost "
                  "%2d/%-3d  stain black %4.1f%%",
                  s.fMeasure, s.psnr, s.wordsLost, s.words, s.specksKept, s.specks, s.dotsLost,
                  s.dots, s.worstStainBlack);
    return line;
}

}  // namespace qx::quality
