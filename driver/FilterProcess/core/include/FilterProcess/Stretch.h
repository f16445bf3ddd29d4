#pragma once
// Scaling of an 8-bit grey page by the page's width and length ratios: pixel replication along a
// side that grows, area averaging along a side that shrinks. Count tables are built once per page;
// repeated lines are whole-line copies; a reduction keeps one line of 32-bit sums.

#include "FilterProcess/FltPara.h"
#include "FilterProcess/QuarterTurn.h"

#include <cstdint>
#include <vector>

namespace vlm::filter {

/// `entries` counts, each at least 1, that add up to `total` (total >= entries >= 1), spread as a
/// digital line: 4 entries over 10 give 2, 3, 3, 2.
std::vector<int> CountDistribution(int entries, int total);

/// Scales a plane of one byte per pixel into `to`. Each side is scaled by its own method, so a
/// page may grow along one side and shrink along the other. Throws -4433 for an empty side.
void StretchPlane(const Plane& from, const Plane& to);

/// The whole-page step: null stays null; a band, or ratios of 1/1, or a size that stays, give the
/// image back. Otherwise the 8-bit grey page is replaced by its scaled copy (-4433 for any other
/// format or a new size of 0, -4500 without memory; the input is deleted on every error). With
/// automatic page size the position and the clipped size follow the scale.
CImageInfo* StretchPage(CImageInfo* image, FLTPARAM& block, std::uint32_t flags);

}  // namespace vlm::filter
