#pragma once
// pgturn.dll: free rotation about a centre. cdecl entries. Bilinear for 8 and 24 bits, nearest
// pixel for 1 bit; destination pixels that the turned source does not cover become white.

#include <cstdint>

#include <common/CallingConventions.h>

/// An image. 1 bit: **1 = white**.
struct RotateImageRecord {
    std::uint8_t* buffer;
    std::int32_t lineBytes;
    std::int32_t width;
    std::int32_t x;  ///< the image's place on its page; unused
    std::int32_t y;
    std::int32_t width2;  ///< the width again
    std::int32_t height;
};
static_assert(sizeof(void*) != 4 || sizeof(RotateImageRecord) == 28);

struct RotateCentre {
    std::int32_t x;
    std::int32_t y;
};
static_assert(sizeof(RotateCentre) == 8);

extern "C" {

/// Turns `src` clockwise by `degrees` into `dst`, the source centre landing on the destination
/// centre. 0 on success, -1 for bad arguments.
int QX_CDECL free_rotate1s(const RotateImageRecord* src, RotateImageRecord* dst,
                           const RotateCentre* srcCentre, const RotateCentre* dstCentre,
                           double degrees);
int QX_CDECL free_rotate8s(const RotateImageRecord* src, RotateImageRecord* dst,
                           const RotateCentre* srcCentre, const RotateCentre* dstCentre,
                           double degrees);
int QX_CDECL free_rotate24s(const RotateImageRecord* src, RotateImageRecord* dst,
                            const RotateCentre* srcCentre, const RotateCentre* dstCentre,
                            double degrees);

}  // extern "C"
