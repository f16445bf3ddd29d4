#pragma once
// The picture-per-choice control "SDKImageList" and the area-averaging bitmap reduction it uses
// to shrink its pictures.

#include <cstdint>
#include <span>
#include <vector>

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kImageListClass;

/// Rows of 24-bit pixels (blue, green, red), each padded to a multiple of 4 bytes, from a
/// `width` x `height` source to a `targetWidth` x `targetHeight` result no larger than the
/// source: each result pixel is the area-weighted mean of the source pixels it covers. Sizes of
/// 0 or a target larger than the source give an empty result.
std::vector<std::uint8_t> ReducePixels(std::span<const std::uint8_t> source, int width, int height,
                                       int targetWidth, int targetHeight);

/// A new screen-compatible bitmap of the reduced picture; none when it cannot be made.
HBITMAP ReduceBitmap(HBITMAP source, int targetWidth, int targetHeight);

}  // namespace sdk
