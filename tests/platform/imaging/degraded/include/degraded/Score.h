#pragma once
// How a 1-bit page scores against the truth of its sheet, as the document binarisation contests
// score: the F-measure of the ink pixels (the harmonic mean of precision and recall, in percent)
// and the PSNR of the page against the truth; pixels the truth does not care about count for
// neither. Beside them what a reader notices: words lost, specks kept, dots of i and full stops
// lost, stains turned black.

#include <cstdint>
#include <string>

#include "degraded/Sheets.h"

namespace qx::quality {

struct Score {
    double fMeasure = 0;  ///< percent
    double precision = 0, recall = 0;
    double psnr = 0;               ///< dB, C = 1
    int words = 0, wordsLost = 0;  ///< a word is lost when less than half its ink is black
    int specks = 0, specksKept = 0;
    int dots = 0, dotsLost = 0;
    /// The most of any stain's paper (outside ink) that came out black, percent.
    double worstStainBlack = 0;
};

/// `bits`: the page as 1-bit rows `lineBytes` apart, leftmost pixel the top bit, 1 black, the
/// sheet's size.
Score ScorePage(const DegradedSheet& sheet, const std::uint8_t* bits, int lineBytes);

/// How much of the paper far from ink came out black, percent: of the pixels that the truth
/// calls paper and that lie `reach` pixels or more from the nearest ink pixel. 0 when there is
/// no such paper.
double FarPaperBlack(const DegradedSheet& sheet, const std::uint8_t* bits, int lineBytes,
                     int reach = 3);

/// One line of figures for tables: F, PSNR, words lost, specks kept, dots lost, stain black.
std::string Describe(const Score& score);

}  // namespace qx::quality
