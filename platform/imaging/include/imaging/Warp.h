#pragma once
// Turning images: every destination pixel takes the source at the point that an affine map gives
// it, interpolated between the four nearest source pixels (8-bit grey, 24-bit colour with the
// samples of a pixel together) or the nearest one (1 bit).
//
// Precision, so that every build gives the same bytes: the point is walked along a destination
// line in 1/65536 pixel, from the line's start rounded to that and by the step along the line
// rounded to that; the weights are its fractions in 1/256, and a sample is
// ((a (256 - fx) + b fx) (256 - fy) + (d (256 - fx) + e fx) fy + 32768) / 65536, rounded down,
// a and b the neighbours above, d and e below.

#include "imaging/Image.h"

namespace qx::imaging {

/// Source point (continuous coordinates, pixel x covering [x, x + 1)) of destination pixel (u, v):
/// origin + (u + 0.5) * alongU + (v + 0.5) * alongV.
struct AffineMap {
    double originX = 0, originY = 0;
    double uX = 1, uY = 0;
    double vX = 0, vY = 1;
};

enum class Outside {
    RepeatEdge,  ///< points beyond the source take its nearest edge pixel
    White,       ///< points beyond the source give white (1-bit white: `whiteBit`)
};

/// The map that turns an image clockwise by `radians` about (srcCentre) onto (dstCentre).
AffineMap RotationAbout(double radians, double srcCentreX, double srcCentreY, double dstCentreX,
                        double dstCentreY);

/// The map that stands a sheet upright: its corner `leftTop` goes to the destination's (0, 0),
/// its top edge, at `radians` clockwise, along the destination's lines.
AffineMap Upright(double leftTopX, double leftTopY, double radians);

/// Fills `width` x `height` pixels of `dst` from (`dstX`, `dstY`) on. Source and destination have
/// the same format: 1-bit, 8-bit grey or 24-bit colour in pixel order. False for another format.
bool Warp(const ImageRef& src, const ImageRef& dst, int dstX, int dstY, int width, int height,
          const AffineMap& map, Outside outside, bool whiteBit = false);

/// How many threads the rotation libraries turn a page on: the caller's and one more (a third
/// gained nothing measurable).
inline constexpr int kPageTurnThreads = 2;

/// The same bytes, the lines shared among up to `threads` threads, the calling one among them,
/// all ended when it returns. Where no further thread can be started, the caller fills the rest.
bool WarpOnThreads(const ImageRef& src, const ImageRef& dst, int dstX, int dstY, int width,
                   int height, const AffineMap& map, Outside outside, bool whiteBit, int threads);

}  // namespace qx::imaging
