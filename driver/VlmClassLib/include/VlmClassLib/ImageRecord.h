#pragma once
// The description of an image buffer that the driver hands to every outside image library.

#include <cstdint>

namespace vlm {

/// Colour samples of a pixel follow each other (red, green, blue).
constexpr std::uint32_t PIXEL_ORDER = 0;
/// Each image line holds one plane line of `sync` bytes per colour: red, then green, then blue.
constexpr std::uint32_t LINE_ORDER = 1;

}  // namespace vlm

/// Thirteen 32-bit fields in the modules; the buffer is pointer-sized where code is built natively.
struct IMGINFO {
    std::uint32_t lSize;      // always 52
    std::uint8_t* lpBuffer;   // first byte of line 0
    std::uint32_t lX;         // position on the page, pixels
    std::uint32_t lY;         // position on the page, lines
    std::uint32_t lWidth;     // pixels per line
    std::uint32_t lHeight;    // lines
    std::uint32_t lSync;      // bytes from one line to the next within a plane
    std::uint32_t lBufSize;   // bytes of image data
    std::uint32_t lBps;       // bits per sample: 1, 8, 12 or 16
    std::uint32_t lSpp;       // samples per pixel: 1 or 3
    std::uint32_t lRGBOrder;  // PIXEL_ORDER or LINE_ORDER
    std::uint32_t lXRes;      // dots per inch
    std::uint32_t lYRes;      // dots per inch
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(IMGINFO) == 52);
#endif
constexpr std::uint32_t kImgInfoSize = 52;
