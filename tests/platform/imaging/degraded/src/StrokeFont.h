#pragma once
// A small stroke font for the degraded sheets: lower-case letters, digits, a few capitals and
// punctuation, each a set of pen strokes in x-height units (baseline 0, x-height 1, ascenders
// to 1.45, descenders to -0.45). Dots (of i, j, full stops) are discs of their own, so that a
// sheet can say where each lies.

#include <vector>

namespace qx::quality {

struct FontPoint {
    double x, y;
};

struct Glyph {
    double advance = 0;                           ///< x-height units to the next glyph
    std::vector<std::vector<FontPoint>> strokes;  ///< polylines
    std::vector<FontPoint> dots;                  ///< disc centres
};

/// The glyph of `c`; an unknown character answers an empty glyph of a space's width.
const Glyph& GlyphOf(char c);

/// Covers the pixels of `layer` (`width` x `height`, 0 paper .. 1 full ink) that a round pen of
/// radius `r` reaches along the segment from `a` to `b`, anti-aliased by the distance of each
/// pixel centre to the segment; a pixel keeps the darker of its value and the pen's.
void CoverSegment(std::vector<float>& layer, int width, int height, FontPoint a, FontPoint b,
                  double r);

}  // namespace qx::quality
