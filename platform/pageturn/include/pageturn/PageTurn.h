#pragma once
// PageTurn.dll: straightens a sheet by the four corners that the scanner measured and cuts it to
// the paper. cdecl entries. The turned page is interpolated (bilinear for grey and colour; 1-bit
// pages take the nearest pixel); a destination point beyond the source repeats the nearest edge
// pixel of the source.

#include <cstdint>

#include <common/CallingConventions.h>

/// Rotation record. Corner points are pixels of the source image (x right, y down); the slant
/// vector is the direction of the sheet's top edge in any length (y down: a sheet turned clockwise
/// has a positive y); (0, 0) takes the direction from the corners. Fields not listed are 0.
struct PageTurnRecord {
    std::uint32_t size;  ///< 116
    std::uint8_t* srcBuffer;
    std::int32_t srcLineBytes;  ///< bytes from one line to the next
    std::int32_t srcHeight;
    std::int32_t reserved1[4];
    std::uint8_t* dstBuffer;
    std::int32_t dstLineBytes;
    std::int32_t dstHeight;
    std::int32_t reserved2[2];
    std::int32_t outWidth;   ///< pixels of the sheet written into the destination
    std::int32_t outHeight;  ///< lines of the sheet written into the destination
    std::int32_t slantVectorX, slantVectorY;
    std::int32_t leftTopX, leftTopY;
    std::int32_t leftBottomX, leftBottomY;
    std::int32_t rightTopX, rightTopY;
    std::int32_t rightBottomX, rightBottomY;
    std::int32_t bitsPerPixel;  ///< 1, 8 or 24 (samples of a pixel together, red first)
    std::int32_t precise;       ///< the scanner's precision word; not needed
    std::int32_t srcWidth;
    std::int32_t dstWidth;
};
static_assert(sizeof(void*) != 4 || sizeof(PageTurnRecord) == 116);

/// Size of the straightened sheet in pixels.
struct PageTurnPaperSize {
    std::int32_t cx;
    std::int32_t cy;
};
static_assert(sizeof(PageTurnPaperSize) == 8);

extern "C" {

/// Writes the sheet's size from the corners (the mean of the opposite edges); 0 and 0 when the
/// corners describe no sheet. Answers 0, or -1 for a null record or size.
int QX_CDECL fnGetPaperSize(const PageTurnRecord* record, PageTurnPaperSize* size);
/// Turns the sheet upright into the destination, the sheet's top right corner at the destination's
/// top right (the front side of a spread). 0 on success, -1 for a bad record.
int QX_CDECL fnPageTurn2(PageTurnRecord* record);
/// The same with the sheet's top left corner at the destination's top left.
int QX_CDECL fnPageTurn3(PageTurnRecord* record);

}  // extern "C"
