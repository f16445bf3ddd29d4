// txo20.dll: the direction record handed to the text-direction finder.

#include "imaging/TextDirection.h"
#include "txo/txo20.h"

extern "C" int QX_CDECL OcrRecognizeDirection(const DirectionImage* image,
                                              std::int32_t* direction) {
    // Cleared before the checks, so every answer other than kRecognized leaves 0 here; a null
    // `direction` is refused just below.
    if (direction != nullptr) *direction = 0;
    // A row must hold all its pixels: a width of 10 needs (10 + 7) / 8 = 2 bytes.
    if (image == nullptr || direction == nullptr || image->buffer == nullptr || image->width <= 0 ||
        image->height <= 0 || image->width > 0x100000 || image->height > 0x1000000 ||
        image->lineBytes < (image->width + 7) / 8) {
        return txo::kBadImage;
    }
    // No exception may cross the C entry, so a failure inside the finder is answered as a bad
    // image.
    try {
        const auto found = qx::imaging::FindTextDirection(
            image->buffer, image->lineBytes, image->width, image->height, image->resolution, false);
        switch (found.verdict) {
        case qx::imaging::DirectionVerdict::Found:
            *direction = found.degrees;
            return txo::kRecognized;
        case qx::imaging::DirectionVerdict::NoText:
            return txo::kNoText;
        default:
            return txo::kUnsure;
        }
    } catch (...) {
        return txo::kBadImage;
    }
}
