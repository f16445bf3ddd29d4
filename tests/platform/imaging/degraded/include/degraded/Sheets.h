#pragma once
// Degraded sheets with their truth: faces of printed paper that has aged the ways archives do
// (light falling off and a fold's shadow, stains, faded and thin strokes, ink from the back,
// tinted paper, small print, stamps, photos, pencil), drawn together with an exact mask of their
// ink. Everything is computed from the geometry drawn here, never from the code under test. The
// last kinds lay their print on the blank paper of real pages (crops of it in the test data, with
// its grain, fibres, spots and show-through), widely spaced on two of them as on those pages.
//
// Each kind comes in two variants with other seeds and levels: variant 0 is the half on which a
// binariser's parameters may be chosen, variant 1 the half held out.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::quality {

/// Pixels x0 <= x < x1, y0 <= y < y1.
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

/// Truth of a pixel.
enum Truth : std::uint8_t { kPaper = 0, kInk = 1, kDontCare = 2 };

struct DegradedSheet {
    std::string name;
    int variant = 0;
    int dpi = 300;
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;    ///< the face, 3 bytes a pixel, as it lies on the scanner
    std::vector<std::uint8_t> truth;  ///< Truth per pixel
    std::vector<Box> words;           ///< every word of text (its ink lies inside)
    std::vector<Box> dots;            ///< dots of i and j, full stops, decimal points
    std::vector<Box> specks;          ///< specks of dirt on the paper (paper in the truth)
    std::vector<Box> stains;          ///< where stains and blotches lie
};

/// Names of the kinds, in the order of their index.
const std::vector<std::string>& DegradedKinds();

/// Sheet `kind` (an index into DegradedKinds) in `variant` 0 or 1 at `dpi` (150..600).
DegradedSheet MakeDegradedSheet(int kind, int variant, int dpi);

/// The grey page the scanner's grey mode makes of the face (its luminance weights), lines
/// `width` bytes apart.
std::vector<std::uint8_t> GreyOf(const DegradedSheet& sheet);

}  // namespace qx::quality
