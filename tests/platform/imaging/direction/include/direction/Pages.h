#pragma once
// Pages for the text-direction finder: text laid out as real documents lay it (one and two
// columns, small print, a table, a page that is mostly photo) and in scripts that are not Latin
// (right-to-left lines of joined letters, a script of square signs), drawn upright with the
// degraded sheets' stroke font and shapes of our own, then turned by quarter turns. Each page
// says what a finder must make of it; nothing here is computed by the code under test.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::quality {

/// What a text-direction finder must answer for a page, whichever way it was fed.
enum class DirectionDemand {
    Upright,   ///< lines enough whose letters reach above them more than below: it must find
               ///< the turn
    NotWrong,  ///< it may find the turn or be unsure, but never name another one
};

/// A 1-bit page, **1 = white**, leftmost pixel the top bit, as the driver hands it over.
struct BitPage {
    int width = 0, height = 0, lineBytes = 0, dpi = 300;
    std::vector<std::uint8_t> rows;
    bool Black(int x, int y) const {
        return ((rows[static_cast<std::size_t>(y) * lineBytes + x / 8] >> (7 - x % 8)) & 1) == 0;
    }
};

struct DirectionPage {
    std::string name;
    DirectionDemand demand = DirectionDemand::Upright;
    BitPage upright;  ///< the page as the scanner's black-and-white mode makes it, upright
};

/// Names of the kinds, in the order of their index.
const std::vector<std::string>& DirectionKinds();

/// Page `kind` (an index into DirectionKinds), a Letter sheet at `dpi` (150..600), upright.
DirectionPage MakeDirectionPage(int kind, int dpi);

/// `page` turned clockwise by `quarters` quarter turns: by one, its top line becomes the
/// rightmost column.
BitPage Turned(const BitPage& page, int quarters);

}  // namespace qx::quality
