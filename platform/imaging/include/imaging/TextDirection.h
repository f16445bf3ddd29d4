#pragma once
// Which way the text of a page runs, for Latin script and scripts like it. Latin letters reach
// above their core band (b, d, f, h, k, l, t, the capitals, the dots of i and j) far more often
// than below it (g, j, p, q, y). The axis is the one along which the blots of ink the size of
// letters chain into lines, each to its nearest neighbours that share most of its height; lines
// whose core is smaller than 5-point print are specks, dots or a picture's grain, and are not
// read. On the axis, two readings say which side the letters reach to: the ink of the lines
// outside their dense core, in strips about an inch long (this copes with letters that touch),
// and the letters themselves against the edges most letters of a line share (this copes with
// lines of few letters, where a strip holds little ink). Either may be unsure; the direction is
// found when one of them leans clearly and the other does not lean the other way. A page without
// enough lines, whose lines run both ways, or whose letters lean neither way, is not guessed at:
// scripts whose letters reach out both ways alike, figures only and pictures are left as they
// are, and so is an upright page.

#include <cstdint>

namespace qx::imaging {

enum class DirectionVerdict {
    Found,
    NoText,  ///< fewer than a few text lines
    Unsure,  ///< lines, but neither side of them stands out
};

struct TextDirection {
    DirectionVerdict verdict = DirectionVerdict::NoText;
    int degrees = 0;  ///< clockwise turn at which the text lies: 0, 90, 180, 270 (0 unless Found)
};

/// `bits`: 1-bit rows, `lineBytes` apart, leftmost pixel the top bit; black is `blackBit`.
TextDirection FindTextDirection(const std::uint8_t* bits, int lineBytes, int width, int height,
                                int dpi, bool blackBit);

}  // namespace qx::imaging
