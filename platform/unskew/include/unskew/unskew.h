#pragma once
// unskew.dll: measures the slant of a sheet on its dark background and removes it. cdecl
// entries; the library keeps the last measurement for the getters (one user at a time).

#include <cstdint>

#include <common/CallingConventions.h>

namespace unskew {
inline constexpr int kModeBinary = 0;  ///< 1-bit pages, **1 = white**
inline constexpr int kModeMulti = 1;   ///< 8-bit grey or 24-bit colour
inline constexpr int kModeOption = 4;  ///< added by the driver's slant option; accepted, unused
inline constexpr int kDepthPlanar24 = 124;  ///< 24-bit colour with its planes line by line
}  // namespace unskew

/// Measurement of the last removal.
struct UnskewInfo {
    std::int32_t found;      ///< 1 when a sheet was found
    std::int32_t angle;      ///< the turn applied, 1/100 degree, clockwise positive
    std::int32_t left, top;  ///< the sheet's upper left corner in the result, pixels
    std::int32_t width, height;
};
static_assert(sizeof(UnskewInfo) == 24);

extern "C" {

/// Sets the mode and answers it; -1 only asks.
int QX_CDECL usk_modeset(int mode);
/// Turns `src` into `dst` (same size and format, depth 1, 8, 24 or 124) so that the sheet stands
/// straight; without a clear sheet it copies. `level` is 128 and unused. 0 on success, -1 for bad
/// arguments.
int QX_CDECL usk_remove(const std::uint8_t* src, std::uint8_t* dst, int lineBytes, int width,
                        int height, int depth, int level);
int QX_CDECL usk_getinfo(UnskewInfo* info);
/// Width and height of the sheet found by the last removal, pixels; 0 when none.
int QX_CDECL usk_getwidth();
int QX_CDECL usk_getheight();
/// The turn in degrees (clockwise positive) that straightens the sheet of the last removal: the
/// angle that free rotation takes.
double QX_CDECL get_slant();

}  // extern "C"
