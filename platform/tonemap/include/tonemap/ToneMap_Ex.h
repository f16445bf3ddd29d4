#pragma once
// ToneMap_Ex.dll: text enhancement of an 8-bit grey page into 1 bit against its local paper, so
// that thin strokes survive on tinted, shaded and noisy paper and empty paper stays empty.
// cdecl entry; records by value.

#include <cstdint>

#include <common/CallingConventions.h>

/// Source: 8-bit grey, lines a multiple of 4 bytes apart.
struct TableBinaSource {
    const std::uint8_t* pAddr;
    std::int32_t nScanWidth;  ///< bytes per line
    std::int32_t nLines;      ///< lines of the buffer
    std::int32_t nLeft;       ///< the area to convert: left, top, width, height
    std::int32_t nTop;
    std::int32_t nWidth;
    std::int32_t nHeight;
};
static_assert(sizeof(void*) != 4 || sizeof(TableBinaSource) == 28);

/// Destination: 1 bit, **1 = white**, leftmost pixel the top bit; nWidth of the source per line.
struct TableBinaDestination {
    std::uint8_t* pAddr;
    std::int32_t nSize;       ///< bytes of the buffer
    std::int32_t nScanWidth;  ///< bytes per line
};
static_assert(sizeof(void*) != 4 || sizeof(TableBinaDestination) == 12);

extern "C" {

/// `level` -50 (lighter: fewer black pixels) .. 50 (darker); outside is clamped. Answers **1** for
/// success, 0 for a bad record (null buffer, area beyond the source, destination too small).
int QX_CDECL Table_Bina_Ex(TableBinaSource source, TableBinaDestination destination, int level);

}  // extern "C"
