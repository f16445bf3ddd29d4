/*
 * Fits straight lines v = slope * u + offset to edge points, some of which may be strays.
 * FitRobustLine tries lines through pseudo-random pairs of points, keeps the best supported one
 * and has LeastSquares refit it to the points near it. FitOffset takes a slope as given and finds
 * only the offset, averaging around the median. No state outlives a call.
 */
#include "imaging/LineFit.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qx::imaging {
namespace {

struct Sums {
    double n = 0, u = 0, v = 0, uu = 0, uv = 0, lo = 1e300, hi = -1e300;
    void Add(const EdgePoint& p) {
        n += 1;
        u += p.u;
        v += p.v;
        uu += p.u * p.u;
        uv += p.u * p.v;
        lo = std::min(lo, p.u);
        hi = std::max(hi, p.u);
    }
};

std::optional<FittedLine> LeastSquares(const std::vector<EdgePoint>& points, const FittedLine& near,
                                       double tolerance) {
    Sums s;
    for (const auto& p : points) {
        if (std::abs(p.v - (near.slope * p.u + near.offset)) <= tolerance) s.Add(p);
    }
    if (s.n < 2) return std::nullopt;
    const double mu = s.u / s.n, mv = s.v / s.n;
    // Spread of u about its mean: u = 0, 2, 4 gives 20 - 3 * 4 = 8. Near zero the points share one
    // u and determine no slope, so the slope of `near` stays.
    const double suu = s.uu - s.n * mu * mu;
    FittedLine line = near;
    if (suu > 1e-9) {
        line.slope = (s.uv - s.n * mu * mv) / suu;
    }
    line.offset = mv - line.slope * mu;
    line.inliers = static_cast<int>(s.n);
    line.span = s.hi - s.lo;
    return line;
}

}  // namespace

std::optional<FittedLine> FitRobustLine(const std::vector<EdgePoint>& points, double maxSlope,
                                        double tolerance, int minPoints) {
    const int n = static_cast<int>(points.size());
    if (n < std::max(2, minPoints)) return std::nullopt;
    double lo = points[0].u, hi = points[0].u;
    for (const auto& p : points) {
        lo = std::min(lo, p.u);
        hi = std::max(hi, p.u);
    }
    const double minGap = (hi - lo) / 4;

    // Pairs of points far apart propose lines; the one with the most points near it wins.
    std::uint32_t seed = 0x2545F491u;
    // The fixed seed makes the same points give the same line on each call; xorshift never reaches
    // zero from a nonzero seed.
    auto next = [&] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return static_cast<int>(seed % static_cast<std::uint32_t>(n));
    };
    FittedLine best;
    int bestCount = -1;
    const int stride = std::max(1, n / 1500);  // counting on a sample keeps long edges cheap
    for (int trial = 0; trial < 96; ++trial) {
        const EdgePoint& a = points[next()];
        const EdgePoint& b = points[next()];
        // Close pairs would turn small errors in v into large slope errors. This also drops a
        // point drawn twice, which would divide by zero.
        if (std::abs(b.u - a.u) < std::max(minGap, 1.0)) continue;
        const double slope = (b.v - a.v) / (b.u - a.u);
        if (std::abs(slope) > maxSlope) continue;
        const double offset = a.v - slope * a.u;
        int count = 0;
        for (int i = 0; i < n; i += stride) {
            if (std::abs(points[i].v - (slope * points[i].u + offset)) <= tolerance) ++count;
        }
        if (count > bestCount) {
            bestCount = count;
            best.slope = slope;
            best.offset = offset;
        }
    }
    if (bestCount < 0) return std::nullopt;

    std::optional<FittedLine> line = best;
    for (int round = 0; round < 3 && line; ++round) {
        // The first round is wider because a line through two points is still rough.
        line = LeastSquares(points, *line, round == 0 ? tolerance : tolerance * 0.6);
    }
    // The refit can tilt past the limit the pairs were held to, so the slope is checked again.
    if (!line || line->inliers < minPoints || std::abs(line->slope) > maxSlope) return std::nullopt;
    return line;
}

std::optional<double> FitOffset(const std::vector<EdgePoint>& points, double slope,
                                double tolerance) {
    if (points.empty()) return std::nullopt;
    std::vector<double> offsets;
    offsets.reserve(points.size());
    for (const auto& p : points) offsets.push_back(p.v - slope * p.u);
    auto middle = offsets.begin() + offsets.size() / 2;
    std::nth_element(offsets.begin(), middle, offsets.end());
    const double median = *middle;
    double sum = 0;
    int count = 0;
    for (double o : offsets) {
        if (std::abs(o - median) <= tolerance) {
            sum += o;
            ++count;
        }
    }
    // Offsets 1, 2, 9 with tolerance 1.5 have median 2 and give (1 + 2) / 2 = 1.5.
    return count ? sum / count : median;
}

}  // namespace qx::imaging
