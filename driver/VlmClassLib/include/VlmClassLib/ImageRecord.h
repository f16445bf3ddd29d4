#pragma once
// The description of an image buffer that the driver hands to every outside image library: the
// record of the image-processing library's interface.

#include "vlmip/vlmip.h"

#include <cstdint>

namespace vlm {

/// Colour samples of a pixel follow each other (red, green, blue).
constexpr std::uint32_t PIXEL_ORDER = vlmip::kPixelOrder;
/// Each image line holds one plane line of `sync` bytes per colour: red, then green, then blue.
constexpr std::uint32_t LINE_ORDER = vlmip::kLineOrder;

constexpr std::uint32_t kImgInfoSize = 52;

}  // namespace vlm
