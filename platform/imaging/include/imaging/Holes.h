#pragma once
// Punch holes: on a scanner with a dark background a hole shows as a dark, solid, round or
// square blot near an edge of the page. Found as connected dark areas within 30 mm of an edge,
// 3 to 12 mm across, about as wide as high and filling most of their box; print rarely is all
// of that. Filled with the paper around them.

#include <vector>

#include "imaging/Image.h"

namespace qx::imaging {

struct HoleBox {
    int left, top, right, bottom;  ///< inclusive pixels
};

/// `image`: 1 bit (1 black), 8-bit grey or colour in either order. Dark: a 1-bit 1, or a level
/// (the brightest sample for colour) below `darkLevel`.
std::vector<HoleBox> FindHoles(const ImageRef& image, int dpi, int darkLevel);

/// Fills the dark pixels within each box (scaled by `scaleX`, `scaleY` from where they were
/// found) and their rim of one pixel with the mean of the light pixels around the box, or with
/// white.
void FillHoles(const ImageRef& image, const std::vector<HoleBox>& holes, double scaleX,
               double scaleY, int darkLevel, bool white);

}  // namespace qx::imaging
