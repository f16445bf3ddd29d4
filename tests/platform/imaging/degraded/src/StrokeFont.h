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

}  // namespace qx::quality
