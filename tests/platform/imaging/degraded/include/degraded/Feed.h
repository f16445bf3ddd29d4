#pragma once
// A degraded sheet fed straight through the scanner: the simulated scanner's sensor (its uneven
// light, its analog front end and its 8-bit samples, the dark roller beside the sheet) and the
// virtual scanner's calibration, shading, edge emphasis, tone and change of resolution, asked
// for a grey 8-bit page of the sheet's own resolution with the driver's default settings. The
// window is the sheet itself, so that the page's pixels lie on the grid of the sheet's truth.
//
// The scanner is set up and calibrated once per process; pages are made one at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "degraded/Sheets.h"

namespace qx::quality {

struct ScannedPage {
    int width = 0, height = 0;       ///< the page as delivered
    std::vector<std::uint8_t> grey;  ///< lines `width` bytes apart
    std::string error;               ///< not empty when the scan failed
};

/// Feeds `sheet` (150..600 dpi, 200 or 300 being the scans the tests make) through the scanner.
ScannedPage FeedThroughScanner(const DegradedSheet& sheet);

/// The scanned page in the sheet's size, for scoring against its truth: lines `sheet.width`
/// bytes apart; rows or columns that the scan did not deliver are paper white. Throws
/// std::runtime_error when the scan fails.
std::vector<std::uint8_t> ScannedGreyOf(const DegradedSheet& sheet);

}  // namespace qx::quality
