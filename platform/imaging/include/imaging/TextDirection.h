#pragma once
// Which way the text of a page runs, for Latin script: text lines show as bands of ink with
// white between them, and Latin letters reach above their core band (b, d, f, h, k, l, t and the
// capitals) far more often than below it (g, j, p, q, y). A page without enough lines, or whose
// ink does not lean either way, is not guessed at.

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
