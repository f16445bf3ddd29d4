#pragma once
// Decoded picture rows, as an image decoder delivers them, made into a face's RGB picture. The
// decoder's own pixel layout is kept as it comes: packed grey and palette rows of 1 to 8 bits
// (the leftmost pixel in the highest bits), and 24- and 32-bit colour in either byte order.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace simcore {

enum class PixelLayout {
    Gray,     // 1, 2, 4 or 8 bits; 0 is black, the largest value white
    Indexed,  // 1, 2, 4 or 8 bits, an index into `palette`
    Bgr,      // 24 bits
    Rgb,      // 24 bits
    Bgrx,     // 32 bits, the fourth byte unused
    Bgra,     // 32 bits, straight alpha: what is transparent shows the white paper
};

struct DecodedPixels {
    int width = 0;
    int height = 0;
    PixelLayout layout = PixelLayout::Bgr;
    int bitsPerPixel = 24;
    std::size_t stride = 0;                  // bytes from one row to the next
    std::span<const std::uint8_t> rows;      // height rows, top row first
    std::span<const std::uint32_t> colours;  // 0xAARRGGBB, for Indexed
};

/// Bytes that `pixels` must hold, or 0 when its layout and bit depth do not go together or the
/// stride is shorter than a row.
std::size_t NeededBytes(const DecodedPixels& pixels);

/// Makes `rgb` (width * 3 bytes a row) from `pixels`. False, leaving `rgb` empty, when the rows
/// are shorter than NeededBytes says or an index lies beyond the palette.
bool ToFaceRgb(const DecodedPixels& pixels, std::vector<std::uint8_t>& rgb);

}  // namespace simcore
