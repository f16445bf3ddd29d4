#include "imaging/TextDirection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

namespace qx::imaging {
namespace {

// One side of the lines must hold this many times the ascenders of the other: scripts other than
// Latin lean a little either way, Latin text two to four times.
constexpr double kLean = 1.5;
// The lean on the chosen axis, as a z-score against letters reaching either way at random, must
// reach this, and this many times the other axis's: a page's lines run one way only.
constexpr double kMinConfidence = 2.0;
constexpr double kAxisRatio = 2;
constexpr int kMinLines = 4;
// A line has at least this many letters; it is read in pieces of at most this many.
constexpr std::size_t kMinLetters = 4, kPieceLetters = 12;
// Latin words have letters reaching out of the core: a line of them where hardly any letter
// does is another script, or figures only.
constexpr double kReachingShare = 0.05;
// A letter reaches out of the line's core when it passes its edge by this share of the core.
constexpr double kReach = 0.3;
// The core of a line of print, the height of its small letters, is at least 1/32 inch (0.8 mm,
// the small letters of 5-point type). Smaller blots chain into lines too: specks, the dots over
// and under a script's letters, a picture's grain. They reach either way alike and would blur
// the lean of the print, and the dots of stacked lines would pass for lines across them.
constexpr double kSmallestCore = 1.0 / 32;  // inches

/// The bounding box of one connected blot of ink, pixels x0 <= x < x1.
struct Blot {
    int x0, y0, x1, y1;
    int Width() const { return x1 - x0; }
    int Height() const { return y1 - y0; }
};

/// Disjoint sets of indices, joined by union-find.
class Sets {
public:
    explicit Sets(std::size_t n) : m_parent(n) { std::iota(m_parent.begin(), m_parent.end(), 0u); }
    std::size_t Find(std::size_t i) {
        while (m_parent[i] != i) i = m_parent[i] = m_parent[m_parent[i]];
        return i;
    }
    void Join(std::size_t a, std::size_t b) {
        a = Find(a), b = Find(b);
        if (a != b) m_parent[std::max(a, b)] = static_cast<std::uint32_t>(std::min(a, b));
    }

private:
    std::vector<std::uint32_t> m_parent;  // a page holds far fewer runs of ink than 2^32
};

/// The blots of the page (8-connected), from the runs of ink of its rows.
std::vector<Blot> FindBlots(const std::uint8_t* bits, int lineBytes, int width, int height,
                            bool blackBit) {
    struct Run {
        int x0, x1, y;
    };
    std::vector<Run> runs;
    std::vector<std::size_t> rowStart(static_cast<std::size_t>(height) + 1);
    const std::uint8_t paperByte = blackBit ? 0x00 : 0xFF;
    for (int y = 0; y < height; ++y) {
        rowStart[y] = runs.size();
        const std::uint8_t* row = bits + static_cast<std::size_t>(y) * lineBytes;
        const auto black = [&](int x) {
            return (((row[x >> 3] >> (7 - (x & 7))) & 1) != 0) == blackBit;
        };
        int x = 0;
        while (x < width) {
            if ((x & 7) == 0 && x + 8 <= width && row[x >> 3] == paperByte) {
                x += 8;
                continue;
            }
            if (!black(x)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && black(x)) ++x;
            runs.push_back({start, x, y});
        }
    }
    rowStart[height] = runs.size();
    Sets sets(runs.size());
    for (int y = 1; y < height; ++y) {
        std::size_t above = rowStart[y - 1];
        for (std::size_t i = rowStart[y]; i < rowStart[y + 1]; ++i) {
            while (above < rowStart[y] && runs[above].x1 < runs[i].x0) ++above;
            for (std::size_t k = above; k < rowStart[y] && runs[k].x0 <= runs[i].x1; ++k)
                sets.Join(i, k);
        }
    }
    std::vector<int> index(runs.size(), -1);
    std::vector<Blot> blots;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const std::size_t root = sets.Find(i);
        const Run& r = runs[i];
        if (index[root] < 0) {
            index[root] = static_cast<int>(blots.size());
            blots.push_back({r.x0, r.y, r.x1, r.y + 1});
        }
        Blot& b = blots[index[root]];
        b.x0 = std::min(b.x0, r.x0), b.x1 = std::max(b.x1, r.x1);
        b.y1 = std::max(b.y1, r.y + 1);
    }
    return blots;
}

/// A blot seen with the lines running along `u`: `p` across them.
struct Span {
    int u0, u1, p0, p1;
};

Span Along(const Blot& b, bool horizontal) {
    return horizontal ? Span{b.x0, b.x1, b.y0, b.y1} : Span{b.y0, b.y1, b.x0, b.x1};
}

/// What the lines of one axis say: letters reaching out before their core (above, or to the
/// left) and after it.
struct Lean {
    int lines = 0;
    int letters = 0;  ///< in the lines
    int before = 0, after = 0;
    double Confidence() const {
        const int n = before + after;
        return n > 0 ? std::abs(before - after) / std::sqrt(static_cast<double>(n)) : 0;
    }
    double Ratio() const {
        const int low = std::min(before, after), high = std::max(before, after);
        return low > 0 ? static_cast<double>(high) / low : high > 0 ? 1e9 : 0;
    }
};

/// Reads the core of a piece of a line from the edges most of its letters share, and counts
/// the letters that reach out of it; answers whether the piece has a core.
bool ReadPiece(const std::vector<Span>& spans, std::span<const std::size_t> piece, int dpi,
               Lean& lean) {
    std::vector<int> starts, ends;
    for (std::size_t i : piece) starts.push_back(spans[i].p0), ends.push_back(spans[i].p1);
    // Of an even count, the inner of the two middle edges, so that a line reads the same turned
    // half round.
    const auto median = [](std::vector<int>& v, std::size_t k) {
        std::nth_element(v.begin(), v.begin() + k, v.end());
        return v[k];
    };
    const int coreStart = median(starts, starts.size() / 2);
    const int coreEnd = median(ends, (ends.size() - 1) / 2);
    const int core = coreEnd - coreStart;
    if (core < std::max(3.0, kSmallestCore * dpi)) return false;
    const int margin = static_cast<int>(kReach * core);
    for (std::size_t i : piece) {
        const Span& s = spans[i];
        if (s.p1 - s.p0 < core / 2) {
            // A dot wholly outside the core is the dot of an i or j; full stops and commas sit
            // on the line.
            lean.before += s.p1 <= coreStart;
            lean.after += s.p0 >= coreEnd;
            continue;
        }
        ++lean.letters;
        const bool tall = s.p0<coreStart - margin, deep = s.p1> coreEnd + margin;
        lean.before += tall;
        lean.after += deep;
        // Where capitals and figures make the core, a small letter stands on the baseline
        // short of the core's other edge: the line's tall side is the other one.
        if (tall || deep || s.p1 - s.p0 > core - margin) continue;
        lean.before += s.p0 > coreStart + margin && s.p1 >= coreEnd - margin;
        lean.after += s.p1 < coreEnd - margin && s.p0 <= coreStart + margin;
    }
    return true;
}

/// Chains the letters into lines along one axis, each to its nearest neighbour ahead that shares
/// most of its height, then reads each line's core from the edges most of its letters share.
Lean ReadLines(const std::vector<Blot>& blots, bool horizontal, int dpi) {
    std::vector<Span> spans;
    for (const Blot& b : blots) spans.push_back(Along(b, horizontal));
    std::vector<std::size_t> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return spans[a].u0 < spans[b].u0; });
    // Letters by their start along the line, in bands across it, for the neighbour search.
    const int band = std::max(8, dpi / 8);
    int bands = 0;
    for (const Span& s : spans) bands = std::max(bands, s.p1 / band + 1);
    std::vector<std::vector<std::size_t>> byBand(static_cast<std::size_t>(bands));
    for (std::size_t i : order) byBand[spans[i].p0 / band].push_back(i);
    // Each letter joins its nearest neighbour ahead and its nearest behind, so that a line
    // chains the same way turned half round.
    Sets lines(spans.size());
    std::vector<std::size_t> behind(spans.size(), spans.size());
    std::vector<int> behindGap(spans.size(), 0);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& a = spans[i];
        const int size = a.p1 - a.p0;
        const int reach = a.u1 + size;  // a word space is less than a letter's height
        std::size_t best = spans.size();
        int bestGap = reach;
        const int firstBand = std::max(0, (a.p0 - band) / band), lastBand = a.p1 / band;
        for (int k = firstBand; k <= lastBand && k < bands; ++k) {
            const auto& list = byBand[k];
            auto it = std::lower_bound(list.begin(), list.end(), a.u1 - size / 4,
                                       [&](std::size_t j, int u) { return spans[j].u0 < u; });
            for (; it != list.end() && spans[*it].u0 <= reach; ++it) {
                const Span& b = spans[*it];
                if (*it == i || b.u0 <= a.u0) continue;
                const int overlap = std::min(a.p1, b.p1) - std::max(a.p0, b.p0);
                if (overlap * 2 < std::min(size, b.p1 - b.p0)) continue;
                const int gap = b.u0 - a.u1;
                if (gap < bestGap) bestGap = gap, best = *it;
                if (behind[*it] == spans.size() || gap < behindGap[*it])
                    behind[*it] = i, behindGap[*it] = gap;
            }
        }
        if (best < spans.size()) lines.Join(i, best);
    }
    for (std::size_t i = 0; i < spans.size(); ++i)
        if (behind[i] < spans.size()) lines.Join(i, behind[i]);
    std::vector<std::vector<std::size_t>> members(spans.size());
    for (std::size_t i = 0; i < spans.size(); ++i) members[lines.Find(i)].push_back(i);
    Lean lean;
    for (auto& line : members) {
        if (line.size() < kMinLetters) continue;
        // A long line is read in pieces, so that a slight skew does not move its core.
        std::sort(line.begin(), line.end(),
                  [&](std::size_t a, std::size_t b) { return spans[a].u0 < spans[b].u0; });
        const std::size_t pieces = (line.size() + kPieceLetters - 1) / kPieceLetters;
        bool read = false;
        for (std::size_t k = 0; k < pieces; ++k) {
            const std::size_t first = k * line.size() / pieces;
            const std::size_t end = (k + 1) * line.size() / pieces;
            read = ReadPiece(spans, {line.data() + first, end - first}, dpi, lean) || read;
        }
        lean.lines += read;
    }
    return lean;
}

/// Blots the size of letters: not specks, not rules, frames or pictures.
std::vector<Blot> Letters(std::vector<Blot> blots, int dpi) {
    const int smallest = std::max(2, dpi / 100), largest = dpi / 2;
    std::erase_if(blots, [&](const Blot& b) {
        const int longer = std::max(b.Width(), b.Height());
        return longer < smallest || longer > largest ||
               std::min(b.Width(), b.Height()) * 12 < longer;
    });
    return blots;
}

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

/// The ink of the lines of one axis outside their core band, before it (above, or left) and
/// after it.
struct InkLean {
    double before = 0, after = 0;
    int lines = 0;
};

/// Reads one strip's profile across its lines: text lines are runs of inked positions; within
/// each, the core is where the ink is dense, and the ink outside it leans one way or the other.
void ReadProfile(const std::vector<int>& profile, int dpi, int inked, InkLean& lean) {
    const int n = static_cast<int>(profile.size());
    const int minHeight = std::max(4, dpi / 60), maxHeight = dpi / 2;
    // Lines are where the rows hold enough ink to stand out from specks.
    std::vector<std::pair<int, int>> runs;  // [start, end)
    for (int y = 0; y < n;) {
        while (y < n && profile[y] < inked) ++y;
        if (y >= n) break;
        const int start = y;
        while (y < n && profile[y] >= inked) ++y;
        runs.push_back({start, y});
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        const auto [start, end] = runs[r];
        const int height = end - start;
        if (height < minHeight || height > maxHeight) continue;
        const int peak = *std::max_element(profile.begin() + start, profile.begin() + end);
        int coreTop = start, coreBottom = end - 1;
        while (profile[coreTop] * 5 < peak * 2) ++coreTop;
        while (profile[coreBottom] * 5 < peak * 2) --coreBottom;
        const int core = coreBottom - coreTop + 1;
        if (core * 4 < height || core < 3) continue;  // no clear core band
        // Where few letters share a strip, the rows of its ascenders and descenders hold too
        // little ink to pass for a line: the line reaches on while there is ink, up to half way
        // to the next line.
        const int above = r > 0 ? (runs[r - 1].second + start + 1) / 2 : 0;
        const int below = r + 1 < runs.size() ? (end + runs[r + 1].first) / 2 : n;
        int top = start, bottom = end;
        while (top > above && profile[top - 1] > 0) --top;
        while (bottom < below && profile[bottom] > 0) ++bottom;
        for (int i = top; i < coreTop; ++i) lean.before += profile[i];
        for (int i = coreBottom + 1; i < bottom; ++i) lean.after += profile[i];
        ++lean.lines;
    }
}

InkLean ReadInk(const InkGrid& g, bool horizontal, int dpi) {
    InkLean lean;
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
    // The axis is the one along which the letters chain into lines.
    const std::vector<Blot> letters =
        Letters(FindBlots(bits, lineBytes, width, height, blackBit), dpi);
    const Lean across = ReadLines(letters, true, dpi);  // lines along the pixel rows: 0 or 180
    const Lean down = ReadLines(letters, false, dpi);   // lines along the columns: 90 or 270
    const bool horizontal = across.letters >= down.letters;
    const Lean& lean = horizontal ? across : down;
    const Lean& other = horizontal ? down : across;
    if (lean.lines < kMinLines) return result;
    result.verdict = DirectionVerdict::Unsure;
    if (lean.letters < kAxisRatio * other.letters) return result;
    // Which way the lines lean, by the ink outside their core and by the letters reaching out of
    // it: either may be unsure, but they must not disagree. The ink copes with letters that
    // touch; the letters with lines that share a page's strips with few others.
    const InkGrid grid = Count(bits, lineBytes, width, height, dpi, blackBit);
    const InkLean ink = ReadInk(grid, horizontal, dpi);
    int inkSays = 0;  // -1 before, 1 after
    if (ink.lines >= kMinLines && ink.before > kLean * ink.after) inkSays = -1;
    if (ink.lines >= kMinLines && ink.after > kLean * ink.before) inkSays = 1;
    int lettersSay = 0;
    if (lean.Confidence() >= kMinConfidence && lean.Ratio() >= kLean &&
        lean.before + lean.after >= kReachingShare * lean.letters &&
        lean.Confidence() >= kAxisRatio * other.Confidence())
        lettersSay = lean.before > lean.after ? -1 : 1;
    if (inkSays != 0 && lettersSay != 0 && inkSays != lettersSay) return result;
    const int says = inkSays != 0 ? inkSays : lettersSay;
    if (says == 0) return result;
    result.verdict = DirectionVerdict::Found;
    // Upright text reaches out above its core; turned by 90 its top is at the right.
    if (says < 0)
        result.degrees = horizontal ? 0 : 270;
    else
        result.degrees = horizontal ? 180 : 90;
    return result;
}

}  // namespace qx::imaging
