#pragma once
// A degraded sheet fed straight through the scanner: the simulated scanner's sensor (its uneven
// light, its analog front end and its 8-bit samples, the dark roller beside the sheet) and the
// virtual scanner's calibration, shading, edge emphasis, tone and change of resolution, asked
// for a grey 8-bit page of the sheet's own resolution with the driver's default settings, or for
// the plain black-and-white page that the driver makes at its default brightness. The window is
// the sheet itself, so that the page's pixels lie on the grid of the sheet's truth.
//
// The scanner is set up and calibrated once per process; pages are made one at a time.

#include <cstdint>
#include <string>
#include <vector>

#include "degraded/Sheets.h"

namespace qx::quality {

enum class FeedMode { Grey, BlackAndWhite };

struct ScannedPage {
    int width = 0, height = 0;  ///< the page as delivered, pixels
    /// Grey: lines `width` bytes apart. Black and white: 1-bit lines `(width + 7) / 8` bytes
    /// apart, leftmost pixel the top bit, 1 black (as the driver hands it on).
    std::vector<std::uint8_t> grey;
    std::string error;  ///< not empty when the scan failed
};

/// Feeds `sheet` (150..600 dpi, 200 or 300 being the scans the tests make) through the scanner.
ScannedPage FeedThroughScanner(const DegradedSheet& sheet, FeedMode mode = FeedMode::Grey);

/// The scanned page in the sheet's size, for scoring against its truth: lines `sheet.width`
/// bytes apart; rows or columns that the scan did not deliver are paper white. Throws
/// std::runtime_error when the scan fails.
std::vector<std::uint8_t> ScannedGreyOf(const DegradedSheet& sheet);

/// The plain black-and-white page of the sheet in the sheet's size: 1-bit lines
/// `(sheet.width + 7) / 8` bytes apart, 1 black; what the scan did not deliver is white. Throws
/// std::runtime_error when the scan fails.
std::vector<std::uint8_t> ScannedBitsOf(const DegradedSheet& sheet);

}  // namespace qx::quality
