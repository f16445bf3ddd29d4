#pragma once
// Brightness rows for the detectors: the brightest sample of each pixel on a 0..4095 scale.

#include <cstdint>
#include <vector>

#include "imaging/Image.h"

namespace vlmip {

/// Fills `levels` (width entries) from line y. 16-bit samples hold 12 bits unless `wide`, in which
/// case they are taken down by 4 bits; 1-bit pixels give 0 (1) or 4095 (0).
void LevelRow(const qx::imaging::ImageRef& image, int y, bool wide,
              std::vector<std::uint16_t>& levels);

/// True when a 16-bit image uses more than 12 bits.
bool UsesSixteenBits(const qx::imaging::ImageRef& image);

}  // namespace vlmip
