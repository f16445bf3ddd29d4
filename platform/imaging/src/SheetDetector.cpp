#include "imaging/SheetDetector.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "imaging/LineFit.h"

namespace qx::imaging {
namespace {

constexpr double kMaxSlope = 0.27;     // tan 15 degrees
constexpr double kAgreement = 0.0052;  // 0.3 degrees: edges further apart are not one sheet
constexpr double kNone = -1;
constexpr double kSmallestSheetMm = 10;  // a smaller find is noise, not a sheet
constexpr double kShortestEdgeMm = 5;    // an edge is fitted from points along this much or more

struct Side {
    std::optional<FittedLine> line;
    std::vector<EdgePoint> points;
    double weight() const { return line ? line->inliers * line->span * line->span : 0; }
};

// The points (index + shift, value) of the values that were found, each coordinate scaled.
std::vector<EdgePoint> Collect(const std::vector<double>& values, double shift, double indexScale,
                               double valueScale) {
    std::vector<EdgePoint> points;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (values[i] >= 0)
            points.push_back(
                {(static_cast<double>(i) + shift) * indexScale, values[i] * valueScale});
    }
    return points;
}

struct Sides {
    Side top, bottom, left, right;
};

/// Fits the four edges to the points found. The fits work in square units, a line counted at the
/// pixels' width: a scanner that reads fewer lines than pixels per inch would otherwise skew every
/// angle and corner; `k` is pixels per line. Left and right points run along the lines (u = y,
/// v = x), so every edge is v = slope * u + offset.
Sides FitSides(const std::vector<double>& topY, const std::vector<double>& bottomY,
               const std::vector<double>& leftX, const std::vector<double>& rightX, double k,
               double tolerance, int minPoints) {
    Sides s{{{}, Collect(topY, 0.5, 1, k)},
            {{}, Collect(bottomY, 0.5, 1, k)},
            {{}, Collect(leftX, 0.5, k, 1)},
            {{}, Collect(rightX, 0.5, k, 1)}};
    for (Side* side : {&s.top, &s.bottom, &s.left, &s.right})
        side->line = FitRobustLine(side->points, kMaxSlope, tolerance, minPoints);
    return s;
}

/// The sheet's angle in radians: the best supported edge leads and those that agree join it,
/// each by its weight. Empty when no edge was found.
std::optional<double> CommonAngle(const Sides& s) {
    struct Estimate {
        double angle;
        double weight;
    };
    std::vector<Estimate> estimates;
    for (const Side* side : {&s.top, &s.bottom}) {
        if (side->line) estimates.push_back({std::atan(side->line->slope), side->weight()});
    }
    for (const Side* side : {&s.left, &s.right}) {
        if (side->line) estimates.push_back({-std::atan(side->line->slope), side->weight()});
    }
    if (estimates.empty()) return std::nullopt;
    const auto lead =
        std::max_element(estimates.begin(), estimates.end(),
                         [](const Estimate& a, const Estimate& b) { return a.weight < b.weight; });
    double sum = 0, weights = 0;
    for (const auto& e : estimates) {
        if (std::abs(e.angle - lead->angle) <= kAgreement) {
            sum += e.angle * e.weight;
            weights += e.weight;
        }
    }
    return sum / weights;
}

/// The corners where the four edges meet at the common `angle`, in square units of an image
/// `width` by `lines`. An edge that was not found, or whose points do not fit the common slope,
/// lies on the image's border.
SheetGeometry CornersAt(const Sides& s, double angle, double width, double lines,
                        double tolerance) {
    const double t = std::tan(angle);
    const auto offset = [&](const Side& side, double slope, double fallback) {
        if (!side.line) return fallback;
        return FitOffset(side.points, slope, tolerance).value_or(fallback);
    };
    const double cx = width / 2.0, cy = lines / 2.0;
    const double bt = offset(s.top, t, 0 - t * cx);
    const double bb = offset(s.bottom, t, lines - t * cx);
    const double bl = offset(s.left, -t, 0 + t * cy);
    const double br = offset(s.right, -t, width + t * cy);
    // top: y = t x + bt; left: x = -t y + bl.
    const auto corner = [t](double horizontal, double vertical) {
        Point p;
        p.x = (vertical - t * horizontal) / (1 + t * t);
        p.y = t * p.x + horizontal;
        return p;
    };
    SheetGeometry g;
    g.angle = angle;
    g.leftTop = corner(bt, bl);
    g.rightTop = corner(bt, br);
    g.leftBottom = corner(bb, bl);
    g.rightBottom = corner(bb, br);
    return g;
}

bool AtLeast(const SheetGeometry& g, double size) {
    const double width = std::hypot(g.rightTop.x - g.leftTop.x, g.rightTop.y - g.leftTop.y);
    const double height = std::hypot(g.leftBottom.x - g.leftTop.x, g.leftBottom.y - g.leftTop.y);
    return width >= size && height >= size;
}

}  // namespace

SheetDetector::SheetDetector(int width, int xResolution, int yResolution)
    : m_width(std::max(width, 0)),
      m_xResolution(xResolution > 0 ? xResolution : 300),
      m_yResolution(yResolution > 0 ? yResolution : 300),
      m_runX(std::max(3, m_xResolution / 25)),
      m_runY(std::max(3, m_yResolution / 25)),
      m_paper(m_width, 0),
      m_paperBefore(m_width, 0),
      m_topY(m_width, kNone),
      m_bottomY(m_width, kNone),
      m_runStart(m_width, kNone),
      m_runFirstLine(m_width, 0),
      m_growing(m_runY) {}

int SheetDetector::Row::Level(int x) const {
    if (levels != nullptr) return levels[x];
    int v = 0;
    if (planes > 1) {
        for (int p = 0; p < planes; ++p) v = std::max<int>(v, data[p * planeStride + x]);
    } else {
        const std::uint8_t* pixel = data + static_cast<std::ptrdiff_t>(x) * channels;
        for (int c = 0; c < channels; ++c) v = std::max<int>(v, pixel[c]);
    }
    return v * 16 + v / 16;
}

std::size_t SheetDetector::Row::Bytes(int width) const {
    if (levels != nullptr) return 2 * static_cast<std::size_t>(width);
    if (planes > 1) return static_cast<std::size_t>((planes - 1) * planeStride + width);
    return static_cast<std::size_t>(width) * channels;
}

void SheetDetector::LearnBackground(const Row& row) {
    // The first line normally shows only the background; when it is light, the sheet already
    // covers it and a typical dark background is assumed.
    std::vector<int> line(m_width);
    for (int x = 0; x < m_width; ++x) line[x] = row.Level(x);
    std::nth_element(line.begin(), line.begin() + m_width / 2, line.end());
    int background = line[m_width / 2];
    if (background > kFullScale * 2 / 5) background = kFullScale / 8;
    // An eighth of the scale above the background: a sheet whose edge is printed dark (a coloured
    // band read in grey) still counts as paper, while the background's noise stays far below.
    m_threshold = std::min(background + kFullScale / 8, kFullScale * 3 / 5);
    m_threshold8 = 0;
    while (m_threshold8 < 256 && m_threshold8 * 16 + m_threshold8 / 16 < m_threshold)
        ++m_threshold8;
}

double SheetDetector::CrossingBetween(int before, int after) const {
    // Where the level passes the threshold between two samples, as a fraction of the step.
    if (after == before) return 0.5;
    return std::clamp(static_cast<double>(m_threshold - before) / (after - before), 0.0, 1.0);
}

void SheetDetector::MarkPaper(const Row& row) {
    std::uint8_t* paper = m_paper.data();
    if (row.levels != nullptr) {
        for (int x = 0; x < m_width; ++x) paper[x] = row.levels[x] >= m_threshold;
        return;
    }
    // The level only grows with the sample: a pixel is paper when one of its samples reaches the
    // threshold's 8-bit form.
    const int t = m_threshold8;
    if (row.planes <= 1 && row.channels > 1) {
        for (int x = 0; x < m_width; ++x) {
            const std::uint8_t* pixel = row.data + static_cast<std::ptrdiff_t>(x) * row.channels;
            bool any = false;
            for (int c = 0; c < row.channels; ++c) any |= pixel[c] >= t;
            paper[x] = any;
        }
        return;
    }
    int x = 0;
#if defined(__SSE2__)
    if (t <= 255) {
        const __m128i threshold = _mm_set1_epi8(static_cast<char>(t));
        const __m128i one = _mm_set1_epi8(1);
        for (; x + 16 <= m_width; x += 16) {
            __m128i any = _mm_setzero_si128();
            for (int p = 0; p < row.planes; ++p) {
                const __m128i s = _mm_loadu_si128(
                    reinterpret_cast<const __m128i*>(row.data + p * row.planeStride + x));
                any = _mm_or_si128(any, _mm_cmpeq_epi8(_mm_max_epu8(s, threshold), s));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(paper + x), _mm_and_si128(any, one));
        }
    }
#endif
    for (; x < m_width; ++x) {
        bool any = false;
        for (int p = 0; p < row.planes; ++p) any |= row.data[p * row.planeStride + x] >= t;
        paper[x] = any;
    }
}

namespace {

/// Whether the eight columns from `x` on are all background.
bool NoPaper(const std::uint8_t* paper, int x) {
    std::uint64_t eight;
    std::memcpy(&eight, paper + x, sizeof eight);
    return eight == 0;
}

}  // namespace

void SheetDetector::FindSides(const Row& row) {
    const std::uint8_t* paper = m_paper.data();
    double left = kNone, right = kNone;
    // Eight columns of background at a time, as a line before or after the sheet holds nothing
    // else: a run of paper cannot start or go on there.
    for (int x = 0, run = 0; x < m_width; ++x) {
        if (run == 0) {
            while (x + 8 <= m_width && NoPaper(paper, x)) x += 8;
            if (x >= m_width) break;
        }
        run = paper[x] ? run + 1 : 0;
        if (run == m_runX) {
            const int start = x - m_runX + 1;
            if (start > 0)
                left = start - 1 + CrossingBetween(row.Level(start - 1), row.Level(start)) + 0.5;
            break;
        }
    }
    for (int x = m_width - 1, run = 0; x >= 0; --x) {
        if (run == 0) {
            while (x >= 7 && NoPaper(paper, x - 7)) x -= 8;
            if (x < 0) break;
        }
        run = paper[x] ? run + 1 : 0;
        if (run == m_runX) {
            const int end = x + m_runX - 1;
            if (end < m_width - 1)
                right = end + CrossingBetween(row.Level(end), row.Level(end + 1)) + 0.5;
            break;
        }
    }
    m_leftX.push_back(left);
    m_rightX.push_back(right);
}

void SheetDetector::RunGrown(int x) {
    // The run has lasted long enough to be paper: its start is the sheet's top edge here, unless
    // the image cut the sheet.
    if (m_runStart[x] == kNone) {
        m_topY[x] = -2;
    } else if (m_topY[x] == kNone) {
        m_topY[x] = m_runStart[x];
    }
}

void SheetDetector::FollowColumns(const Row& row) {
    const int y = m_lines;
    const std::uint8_t* paper = m_paper.data();
    const std::uint8_t* before = m_paperBefore.data();
    std::vector<int>& grownLater = m_growing[(y + m_runY - 1) % m_runY];
    auto change = [&](int x) {
        if (paper[x]) {
            m_runStart[x] =
                y == 0 ? kNone
                       : y - 1 + CrossingBetween(m_previousRow.Level(x), row.Level(x)) + 0.5;
            m_runFirstLine[x] = y;
            grownLater.push_back(x);
        } else if (y - m_runFirstLine[x] >= m_runY) {
            m_bottomY[x] = y - 1 + CrossingBetween(m_previousRow.Level(x), row.Level(x)) + 0.5;
        }
    };
    // Only the columns whose state changed: eight at a time where none did.
    int x = 0;
    for (; x + 8 <= m_width; x += 8) {
        std::uint64_t now, then;
        std::memcpy(&now, paper + x, 8);
        std::memcpy(&then, before + x, 8);
        if (now == then) continue;
        for (int i = x; i < x + 8; ++i)
            if (paper[i] != before[i]) change(i);
    }
    for (; x < m_width; ++x)
        if (paper[x] != before[x]) change(x);
    // Runs that began m_runY - 1 lines ago and lasted to this line.
    std::vector<int>& grown = m_growing[y % m_runY];
    for (int column : grown)
        if (paper[column] && m_runFirstLine[column] == y - m_runY + 1) RunGrown(column);
    grown.clear();
}

void SheetDetector::Add(const Row& row) {
    if (m_width == 0) return;
    if (m_lines == 0) LearnBackground(row);
    MarkPaper(row);
    FindSides(row);
    FollowColumns(row);
    // The line is kept as it came, for the crossings of the next one.
    const std::size_t bytes = row.Bytes(m_width);
    m_previous.resize((bytes + 1) / 2);
    m_previousRow = row;
    if (row.levels != nullptr) {
        std::memcpy(m_previous.data(), row.levels, bytes);
        m_previousRow.levels = m_previous.data();
    } else {
        std::memcpy(m_previous.data(), row.data, bytes);
        m_previousRow.data = reinterpret_cast<const std::uint8_t*>(m_previous.data());
    }
    m_paper.swap(m_paperBefore);
    ++m_lines;
}

void SheetDetector::AddLine(const std::uint16_t* levels) {
    Row row;
    row.levels = levels;
    Add(row);
}

void SheetDetector::AddLine8(const std::uint8_t* samples, int channels, int planes,
                             std::ptrdiff_t planeStride) {
    Row row;
    row.data = samples;
    row.planes = std::max(planes, 1);
    row.channels = row.planes > 1 ? 1 : std::max(channels, 1);
    row.planeStride = planeStride;
    Add(row);
}

std::optional<SheetGeometry> SheetDetector::Result() const {
    if (m_width == 0 || m_lines == 0) return std::nullopt;
    const double mm = m_xResolution / 25.4;
    const double tolerance = std::max(1.0, m_xResolution / 200.0);
    const int minPoints = static_cast<int>(std::max(8.0, kShortestEdgeMm * mm));

    std::vector<double> bottoms = m_bottomY;
    for (int x = 0; x < m_width; ++x) {
        // The sheet runs past the last line.
        if (m_paperBefore[x] && m_lines - m_runFirstLine[x] >= m_runY) bottoms[x] = kNone;
    }
    const double k = static_cast<double>(m_xResolution) / m_yResolution;
    const Sides sides = FitSides(m_topY, bottoms, m_leftX, m_rightX, k, tolerance, minPoints);
    const std::optional<double> angle = CommonAngle(sides);
    if (!angle) return std::nullopt;
    SheetGeometry g = CornersAt(sides, *angle, m_width, m_lines * k, tolerance);
    if (!AtLeast(g, kSmallestSheetMm * mm)) return std::nullopt;
    // Back to lines for the corners; the angle stays the sheet's own.
    for (Point* p : {&g.leftTop, &g.rightTop, &g.leftBottom, &g.rightBottom}) p->y /= k;
    return g;
}

}  // namespace qx::imaging
