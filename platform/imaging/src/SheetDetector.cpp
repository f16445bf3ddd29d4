#include "imaging/SheetDetector.h"

#include <algorithm>
#include <cmath>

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
      m_previous(m_width, 0),
      m_topY(m_width, kNone),
      m_bottomY(m_width, kNone),
      m_runStart(m_width, kNone),
      m_runLength(m_width, 0) {}

void SheetDetector::LearnBackground(const std::uint16_t* levels) {
    // The first line normally shows only the background; when it is light, the sheet already
    // covers it and a typical dark background is assumed.
    std::vector<std::uint16_t> line(levels, levels + m_width);
    std::nth_element(line.begin(), line.begin() + m_width / 2, line.end());
    int background = line[m_width / 2];
    if (background > kFullScale * 2 / 5) background = kFullScale / 8;
    // An eighth of the scale above the background: a sheet whose edge is printed dark (a coloured
    // band read in grey) still counts as paper, while the background's noise stays far below.
    m_threshold = std::min(background + kFullScale / 8, kFullScale * 3 / 5);
}

double SheetDetector::CrossingBetween(int before, int after) const {
    // Where the level passes the threshold between two samples, as a fraction of the step.
    if (after == before) return 0.5;
    return std::clamp(static_cast<double>(m_threshold - before) / (after - before), 0.0, 1.0);
}

void SheetDetector::FindSides(const std::uint16_t* levels) {
    double left = kNone, right = kNone;
    for (int x = 0, run = 0; x < m_width; ++x) {
        run = levels[x] >= m_threshold ? run + 1 : 0;
        if (run == m_runX) {
            const int start = x - m_runX + 1;
            if (start > 0)
                left = start - 1 + CrossingBetween(levels[start - 1], levels[start]) + 0.5;
            break;
        }
    }
    for (int x = m_width - 1, run = 0; x >= 0; --x) {
        run = levels[x] >= m_threshold ? run + 1 : 0;
        if (run == m_runX) {
            const int end = x + m_runX - 1;
            if (end < m_width - 1)
                right = end + CrossingBetween(levels[end], levels[end + 1]) + 0.5;
            break;
        }
    }
    m_leftX.push_back(left);
    m_rightX.push_back(right);
}

void SheetDetector::FollowColumns(const std::uint16_t* levels) {
    const int y = m_lines;
    for (int x = 0; x < m_width; ++x) {
        const bool paper = levels[x] >= m_threshold;
        int& run = m_runLength[x];
        if (paper) {
            if (run == 0) {
                m_runStart[x] =
                    y == 0 ? kNone : y - 1 + CrossingBetween(m_previous[x], levels[x]) + 0.5;
            }
            ++run;
            if (run == m_runY && m_topY[x] == kNone && m_runStart[x] != kNone) {
                m_topY[x] = m_runStart[x];
            }
            if (run == m_runY && m_runStart[x] == kNone)
                m_topY[x] = -2;  // the image cuts the sheet
        } else if (run > 0) {
            if (run >= m_runY)
                m_bottomY[x] = y - 1 + CrossingBetween(m_previous[x], levels[x]) + 0.5;
            run = 0;
        }
    }
}

void SheetDetector::AddLine(const std::uint16_t* levels) {
    if (m_width == 0) return;
    if (m_lines == 0) LearnBackground(levels);
    FindSides(levels);
    FollowColumns(levels);
    std::copy(levels, levels + m_width, m_previous.begin());
    ++m_lines;
}

std::optional<SheetGeometry> SheetDetector::Result() const {
    if (m_width == 0 || m_lines == 0) return std::nullopt;
    const double mm = m_xResolution / 25.4;
    const double tolerance = std::max(1.0, m_xResolution / 200.0);
    const int minPoints = static_cast<int>(std::max(8.0, kShortestEdgeMm * mm));

    std::vector<double> bottoms = m_bottomY;
    for (int x = 0; x < m_width; ++x) {
        if (m_runLength[x] >= m_runY) bottoms[x] = kNone;  // the sheet runs past the last line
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
