#pragma once
// Bitmap files of scanned pages. Portable: no Windows header.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace runner {

/// One page in memory: `height` rows of `sync` bytes, top row first; colour pixels blue, green,
/// red.
struct PageImage {
    std::int32_t width;
    std::int32_t height;
    std::int32_t sync;
    std::int32_t bitsPerPixel;  // 1, 8 or 24
    std::int32_t dpi;
    std::span<const std::uint8_t> rows;
};

/// The bytes of a .bmp file of the page (bottom-up rows; a gray or black-and-white palette for 8
/// and 1 bits); empty when the description does not match its rows.
std::vector<std::uint8_t> MakeBmpFile(const PageImage& page);

/// The bytes of a .bmp file around a packed device-independent bitmap (header, palette, rows);
/// empty when the bitmap's header does not describe its size.
std::vector<std::uint8_t> WrapDib(std::span<const std::uint8_t> dib);

}  // namespace runner
