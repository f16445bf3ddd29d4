#pragma once
// Page records of the TWAIN client: the image description that the owner receives and the geometry
// rules for rows. Portable: no Windows header.

#include <cstdint>
#include <optional>
#include <span>

namespace lmr {

/// Description of one image: thirteen 32-bit fields in the Windows build (52 bytes). The pixel
/// buffer holds `height` rows of `sync` bytes, top row first.
struct IMGINFO {
    std::uint32_t dwSize = sizeof(IMGINFO);
    std::uint8_t* lpImage = nullptr;
    std::int32_t xPosition = 0;
    std::int32_t yPosition = 0;
    std::int32_t width = 0;   // pixels; -1 for a JPEG page
    std::int32_t height = 0;  // rows; -1 for a JPEG page
    std::int32_t sync = 0;    // bytes per row, padded to 32 bits
    std::uint32_t bufferSize = 0;
    std::int32_t bitsPerSample = 0;
    std::int32_t samplesPerPixel = 0;
    std::int32_t colorOrder = 0;  // 0 pixel order, 1 line order
    std::int32_t xResolution = 0;
    std::int32_t yResolution = 0;
};
static_assert(sizeof(void*) != 4 || sizeof(IMGINFO) == 52);

/// Bytes of one row of `width` pixels of `bitsPerPixel`, padded to 32 bits; empty when either is
/// negative or the row would not fit 31 bits.
std::optional<std::uint32_t> PaddedRowBytes(std::int64_t bitsPerPixel, std::int64_t width);

/// `rowBytes` × `rows`; empty when rows is negative or the product does not fit 31 bits.
std::optional<std::uint32_t> ImageBytes(std::uint32_t rowBytes, std::int64_t rows);

/// Copies the pixels of one row of 3-byte pixels with the bytes of each pixel in reverse order
/// (RGB becomes BGR). Copies as many whole pixels as both spans hold; the source may be the
/// target itself.
void CopyRowReversingTriples(std::span<const std::uint8_t> source, std::span<std::uint8_t> target);

}  // namespace lmr
