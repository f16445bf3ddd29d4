#pragma once
// Robust straight lines through edge points, for the sheet's edges.

#include <optional>
#include <vector>

namespace qx::imaging {

struct EdgePoint {
    double u;  ///< along the edge
    double v;  ///< across it
};

/// v = slope * u + offset, with the points that lie on it.
struct FittedLine {
    double slope = 0;
    double offset = 0;
    int inliers = 0;
    double span = 0;  ///< extent of the inliers along u
};

/// The line that most points lie on within `tolerance`, among slopes up to `maxSlope`, refined by
/// least squares over those points; empty with fewer than `minPoints` on it. Deterministic.
std::optional<FittedLine> FitRobustLine(const std::vector<EdgePoint>& points, double maxSlope,
                                        double tolerance, int minPoints);

/// The offset of a line of the given slope through the points, found from their median and
/// averaged over those within `tolerance`; empty without points.
std::optional<double> FitOffset(const std::vector<EdgePoint>& points, double slope,
                                double tolerance);

}  // namespace qx::imaging
