#pragma once
// BmpOps.dll: punch-hole removal. cdecl entries, in place. A punch hole is a dark round or
// rectangular blot of 3 to 12 mm within 30 mm of an edge of the page (the scanner's background
// shows through it); it is filled with the paper around it. Print is left alone. Results: the
// number of holes filled (>= 0), or negative for a failure.

#include <cstdint>

#include <common/CallingConventions.h>

/// Image descriptor. 1-bit images: **1 is black**.
struct BmpImage {
    std::uint8_t* buffer;
    std::int32_t width;
    std::int32_t height;
    std::int32_t lineBytes;     ///< all colour planes of a line when planar
    std::int32_t size;          ///< lineBytes x height
    std::int32_t resolution;    ///< dots per inch
    std::int32_t bitsPerPixel;  ///< 1, 8 or 24
    std::int32_t planar;        ///< 1: colour planes line by line; 0: interleaved
};
static_assert(sizeof(void*) != 4 || sizeof(BmpImage) == 32);

struct HoleOptions1 {
    std::uint32_t size;      ///< 12
    std::int32_t darkLevel;  ///< grey level below which a pixel may be a hole (128)
    std::int32_t whiteFill;  ///< 1: fill with white; 0: with the paper around the hole
};
static_assert(sizeof(HoleOptions1) == 12);

struct HoleOptions2 {
    std::uint32_t size;  ///< 40
    std::int32_t reserved[2];
    std::int32_t alsoSecond;  ///< 1: fill the holes in `second` too
    BmpImage* second;         ///< another image of the same page (smaller of the two sizes)
    std::int32_t reserved2[5];
};
static_assert(sizeof(void*) != 4 || sizeof(HoleOptions2) == 40);

extern "C" {

/// Finds and fills the holes of `image` itself. `unused` must be null.
int QX_CDECL ImgDeleteHole1(BmpImage* image, BmpImage* unused, const HoleOptions1* options);
/// Finds the holes in `reference` (1-bit, 1 black, the same page at any resolution) and fills them
/// in `image` (and in the options' second image). `unused` must be null.
int QX_CDECL ImgDeleteHole2(BmpImage* image, BmpImage* unused, const BmpImage* reference,
                            const HoleOptions2* options);

}  // extern "C"
