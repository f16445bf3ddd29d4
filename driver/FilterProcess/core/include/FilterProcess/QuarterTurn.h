#pragma once
// Quarter turns and line mirrors of page images. Angles are degrees clockwise as the image is seen
// on screen: a turn by 90 moves the top line of the source to the rightmost column.
//
// The pixel loops work on plain planes (address, bytes from one line to the next, size) and turn
// in tiles, 8 x 8 bit blocks for 1-bit planes, so that neither plane is walked by whole columns.

#include <cstddef>
#include <cstdint>

namespace vlm {
class CImageInfo;
}

namespace vlm::filter {

/// A plane of pixels: `pitch` bytes from one line to the next.
struct Plane {
    std::uint8_t* data;
    std::size_t pitch;
    int width;
    int height;
};

/// Turns a plane of `pixelBytes`-byte pixels (1 or 3) by 90 or 270 into `to`, which is `from`'s
/// height wide and its width high.
void TurnPlaneQuarter(const Plane& from, const Plane& to, int pixelBytes, int angle);
/// Turns by 180 into a plane of the same size.
void TurnPlaneHalf(const Plane& from, const Plane& to, int pixelBytes);

/// The bit transpose of a 1-bit plane: bit i of line j of `to` is bit j of line i of `from`;
/// lines of `to` past `from`'s width are not written, bits past its height are 0.
void TransposeBits(const Plane& from, const Plane& to);

/// Mirrors a 1-bit line of `bytes` bytes holding `width` pixels, so that the pixels start at the
/// first bit again. Bits past the width are not defined afterwards.
void MirrorBitLine(std::uint8_t* line, std::size_t bytes, int width);

/// Turns `source` by `angle` (any multiple of 90 but 0, taken modulo 360) into `destination`,
/// which the caller has made: the source's height wide and at least its width high (rounded up to
/// 8 for 1-bit images) for 90 and 270, the source's size for 180. Turns 8-bit grey, 1-bit, and
/// 3 x 8-bit colour in either sample order; line-ordered colour plane by plane. Throws -4433 for
/// any other angle or format and for images whose buffers do not hold what they describe. A 1-bit
/// source turned by 270 is mirrored in place first; for 90 and 270 the destination's height is
/// left at the source's width only for 1-bit images (the caller sets it for the others).
void RotateImage(CImageInfo& destination, CImageInfo& source, int angle);

}  // namespace vlm::filter
