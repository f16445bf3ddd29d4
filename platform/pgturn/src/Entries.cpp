// pgturn.dll: free rotation about two centres, white where the turned source does not reach.

#include <cmath>
#include <numbers>

#include "imaging/Warp.h"
#include "pgturn/pgturn.h"

namespace {

using qx::imaging::ImageRef;

// The record carries no pixel depth, so the caller's depth decides the layout that the line length
// is checked against. The fields x, y and width2 are not read.
bool Describe(const RotateImageRecord* r, int bitsPerPixel, ImageRef& image) {
    if (r == nullptr || r->buffer == nullptr || r->width <= 0 || r->height <= 0 ||
        r->width > 0x100000 || r->height > 0x1000000) {
        return false;
    }
    image.data = r->buffer;
    image.width = r->width;
    image.height = r->height;
    image.sync = r->lineBytes;
    image.bps = bitsPerPixel == 1 ? 1 : 8;
    image.spp = bitsPerPixel == 24 ? 3 : 1;
    return r->lineBytes > 0 && static_cast<std::size_t>(r->lineBytes) >= image.RowBytes();
}

// Source and destination are checked with the same depth, so no conversion between depths takes
// place. Null records are caught by Describe, null centres here, and an angle that is infinite or
// not a number is refused before it reaches the map.
int Rotate(const RotateImageRecord* src, RotateImageRecord* dst, const RotateCentre* sc,
           const RotateCentre* dc, double degrees, int bitsPerPixel) {
    ImageRef in, out;
    if (!Describe(src, bitsPerPixel, in) || !Describe(dst, bitsPerPixel, out) || sc == nullptr ||
        dc == nullptr || !std::isfinite(degrees)) {
        return -1;
    }
    // The angle arrives in degrees and the map takes radians: 90 becomes about 1.571. The two
    // centres may differ, which moves the image as well as turning it.
    const auto map =
        qx::imaging::RotationAbout(degrees * std::numbers::pi / 180, sc->x, sc->y, dc->x, dc->y);
    // The block handed over is the whole destination, so pixels outside the turned source are
    // whitened rather than left as they were.
    try {
        return qx::imaging::WarpOnThreads(in, out, 0, 0, out.width, out.height, map,
                                          qx::imaging::Outside::White, true,
                                          qx::imaging::kPageTurnThreads)
                   ? 0
                   : -1;
    } catch (...) {
        return -1;  // nothing is thrown out of the library
    }
}

}  // namespace

extern "C" {

int QX_CDECL free_rotate1s(const RotateImageRecord* src, RotateImageRecord* dst,
                           const RotateCentre* sc, const RotateCentre* dc, double degrees) {
    return Rotate(src, dst, sc, dc, degrees, 1);
}

int QX_CDECL free_rotate8s(const RotateImageRecord* src, RotateImageRecord* dst,
                           const RotateCentre* sc, const RotateCentre* dc, double degrees) {
    return Rotate(src, dst, sc, dc, degrees, 8);
}

int QX_CDECL free_rotate24s(const RotateImageRecord* src, RotateImageRecord* dst,
                            const RotateCentre* sc, const RotateCentre* dc, double degrees) {
    return Rotate(src, dst, sc, dc, degrees, 24);
}

}  // extern "C"
