#include "imaging/TextDirection.h"

#include <algorithm>
#include <vector>

namespace qx::imaging {
namespace {

constexpr double kLean = 1.5;  // one side must hold this many times the ink of the other
constexpr int kMinLines = 4;

/// Ink of the page on a grid of cells, so that both orientations are read from the same counts.
struct InkGrid {
    int cell;           // cell side in pixels
    int columns, rows;  // cells across and down
    int width, height;
    // Per pixel row and per cell column: black pixels of that row within the cell column; and the
    // same per pixel column and cell row.
    std::vector<std::uint16_t> byRow;     // [y * columns + cx]
    std::vector<std::uint16_t> byColumn;  // [x * rows + cy]
};

InkGrid Count(const std::uint8_t* bits, int lineBytes, int width, int height, int dpi,
              bool blackBit) {
    InkGrid g;
    g.cell = std::max(64, dpi);  // about an inch: short enough that a slight skew stays in a line
    g.width = width;
    g.height = height;
    g.columns = (width + g.cell - 1) / g.cell;
    g.rows = (height + g.cell - 1) / g.cell;
    g.byRow.assign(static_cast<std::size_t>(height) * g.columns, 0);
    g.byColumn.assign(static_cast<std::size_t>(width) * g.rows, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * lineBytes;
        const int cy = y / g.cell;
        for (int x = 0; x < width; ++x) {
            const bool black = ((row[x >> 3] >> (7 - (x & 7))) & 1) == (blackBit ? 1 : 0);
            if (!black) continue;
            ++g.byRow[static_cast<std::size_t>(y) * g.columns + x / g.cell];
            ++g.byColumn[static_cast<std::size_t>(x) * g.rows + cy];
        }
    }
    return g;
}

struct Lean {
    double before = 0;  // ink on the side of smaller coordinates (above, or left)
    double after = 0;
    int lines = 0;
    int gaps = 0;  // white runs between inked runs: many when the lines run this way
};

/// Reads one strip's profile across its lines: text lines are runs of inked positions; within
/// each, the core is where the ink is dense, and what lies outside it leans one way or the other.
void ReadProfile(const std::vector<int>& profile, int dpi, int inked, Lean& lean) {
    const int n = static_cast<int>(profile.size());
    const int minHeight = std::max(4, dpi / 60), maxHeight = dpi / 2;
    int y = 0;
    bool seenInk = false;
    while (y < n) {
        while (y < n && profile[y] < inked) ++y;
        if (y >= n) break;
        const int start = y;
        while (y < n && profile[y] >= inked) ++y;
        const int end = y;  // [start, end)
        if (seenInk && y < n) ++lean.gaps;
        seenInk = true;
        const int height = end - start;
        if (height < minHeight || height > maxHeight) continue;
        const int peak = *std::max_element(profile.begin() + start, profile.begin() + end);
        int coreTop = start, coreBottom = end - 1;
        while (profile[coreTop] * 5 < peak * 2) ++coreTop;
        while (profile[coreBottom] * 5 < peak * 2) --coreBottom;
        const int core = coreBottom - coreTop + 1;
        if (core * 4 < height || core < 3) continue;  // no clear core band
        double before = 0, after = 0;
        for (int i = start; i < coreTop; ++i) before += profile[i];
        for (int i = coreBottom + 1; i < end; ++i) after += profile[i];
        lean.before += before;
        lean.after += after;
        ++lean.lines;
    }
}

Lean ReadLines(const InkGrid& g, bool horizontal, int dpi) {
    Lean lean;
    const int strips = horizontal ? g.columns : g.rows;
    const int length = horizontal ? g.height : g.width;
    std::vector<int> profile(length);
    for (int s = 0; s < strips; ++s) {
        for (int i = 0; i < length; ++i) {
            profile[i] = horizontal ? g.byRow[static_cast<std::size_t>(i) * g.columns + s]
                                    : g.byColumn[static_cast<std::size_t>(i) * g.rows + s];
        }
        ReadProfile(profile, dpi, std::max(2, g.cell / 40), lean);
    }
    return lean;
}

}  // namespace

TextDirection FindTextDirection(const std::uint8_t* bits, int lineBytes, int width, int height,
                                int dpi, bool blackBit) {
    TextDirection result;
    if (bits == nullptr || width <= 0 || height <= 0) return result;
    if (dpi <= 0) dpi = 300;
    const InkGrid grid = Count(bits, lineBytes, width, height, dpi, blackBit);
    const Lean across = ReadLines(grid, true, dpi);  // lines along the pixel rows: 0 or 180
    const Lean down = ReadLines(grid, false, dpi);   // lines along the columns: 90 or 270
    const bool horizontal = across.gaps >= down.gaps;
    const Lean& lean = horizontal ? across : down;
    if (lean.lines < kMinLines || std::max(across.gaps, down.gaps) < kMinLines) return result;
    result.verdict = DirectionVerdict::Unsure;
    // Upright text leans before its core (above); turned by 90 its top is at the right, after it.
    if (lean.before > kLean * lean.after) {
        result.verdict = DirectionVerdict::Found;
        result.degrees = horizontal ? 0 : 270;
    } else if (lean.after > kLean * lean.before) {
        result.verdict = DirectionVerdict::Found;
        result.degrees = horizontal ? 180 : 90;
    }
    return result;
}

}  // namespace qx::imaging
