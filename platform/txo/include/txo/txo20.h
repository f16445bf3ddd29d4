#pragma once
// txo20.dll: the direction of the text on a page. cdecl entry.

#include <cstdint>

#include <common/CallingConventions.h>

/// A 1-bit page, **1 = white**, leftmost pixel the top bit.
struct DirectionImage {
    const std::uint8_t* buffer;
    std::int32_t lineBytes;
    std::int32_t width;
    std::int32_t height;
    std::int32_t resolution;  ///< dots per inch; 0 counts as 300
};
static_assert(sizeof(void*) != 4 || sizeof(DirectionImage) == 20);

namespace txo {
inline constexpr int kRecognized = 0;
inline constexpr int kBadImage = 1;
inline constexpr int kNoText = 2;  ///< too little text to tell
inline constexpr int kUnsure = 3;  ///< text, but no direction stands out
}  // namespace txo

extern "C" {

/// Writes into `direction` the clockwise angle at which the text lies: 0, 90, 180 or 270 (the page
/// must be turned back by it). Answers txo::kRecognized, or another code with `direction` 0: the
/// library does not guess. Made for Latin script.
int QX_CDECL OcrRecognizeDirection(const DirectionImage* image, std::int32_t* direction);

}  // extern "C"
