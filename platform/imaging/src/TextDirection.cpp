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
    // Ink in runs longer than a third of an inch, along a row or down a column, is not text: the
    // backing around a sheet smaller than the scan, bars, rules and the frames of a form. Left in,
    // it would swamp the lines of a small sheet or stand for lines of its own.
    const int longestRun = std::max(8, dpi / 3);
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * lineBytes;
        std::uint8_t* out = ink.data() + static_cast<std::size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) == (blackBit ? 1 : 0) ? 1 : 0;
        }
    }
    const auto dropLongRuns = [&](std::size_t first, std::size_t step, int count) {
        int i = 0;
        while (i < count) {
            if (ink[first + i * step] == 0) {
                ++i;
                continue;
            }
            const int start = i;
            while (i < count && ink[first + i * step] != 0) ++i;
            if (i - start <= longestRun) continue;
            for (int k = start; k < i; ++k)
                ink[first + k * step] = 2;  // still ink for the other way
        }
    };
    for (int y = 0; y < height; ++y) dropLongRuns(static_cast<std::size_t>(y) * width, 1, width);
    for (int x = 0; x < width; ++x) dropLongRuns(x, width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = ink.data() + static_cast<std::size_t>(y) * width;
        const int cy = y / g.cell;
        for (int x = 0; x < width; ++x) {
            if (row[x] != 1) continue;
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
    // How sharply the profiles part into inked lines and white between them: each strip's mean
    // square over its squared mean, weighted by the strip's ink.
    double contrast = 0;
    double weight = 0;
};

/// Reads one strip's profile across its lines: text lines are runs of inked positions; within
/// each, the core is where the ink is dense, and what lies outside it leans one way or the other.
void ReadProfile(const std::vector<int>& profile, int dpi, int inked, Lean& lean) {
    const int n = static_cast<int>(profile.size());
    const int minHeight = std::max(4, dpi / 60), maxHeight = dpi / 2;
    int y = 0;
    while (y < n) {
        while (y < n && profile[y] < inked) ++y;
        if (y >= n) break;
        const int start = y;
        while (y < n && profile[y] >= inked) ++y;
        const int end = y;  // [start, end)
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
        double sum = 0, squares = 0;
        for (const int v : profile) {
            sum += v;
            squares += static_cast<double>(v) * v;
        }
        if (sum > 0) {
            // Lines running across the strip leave white between them and a peaked profile;
            // lines running along it give an even one.
            lean.contrast += squares * length / sum;
            lean.weight += sum;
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
    const auto spread = [](const Lean& l) { return l.weight > 0 ? l.contrast / l.weight : 0; };
    const bool horizontal = spread(across) >= spread(down);
    const Lean& lean = horizontal ? across : down;
    if (lean.lines < kMinLines) return result;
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
