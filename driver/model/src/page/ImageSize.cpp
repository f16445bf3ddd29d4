// The image size the host is told before a page is scanned: the largest page for an automatic
// size, else the window's area within the scan-area limits.

#include "model/DriverLog.h"
#include "model/PageTags.h"
#include "sdk/Errors.h"
#include "model/SDKDriverC.h"

namespace model {

using page::LongOf;

void SDKDriverC::IsAutoSizeArea(PagePixelRecord* result, const PagePixelRecord& limits,
                                std::int32_t, bool, std::int32_t) {
    if (!result) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    // With the size found on the page, the limits are all that is known beforehand.
    if (LongOf(*this, "TagAutoSize") != 0) {
        *result = limits;
        return;
    }
    const auto within = [](std::int32_t value, std::int32_t limit) {
        return limit > 0 && value > limit ? limit : value;
    };
    *result = limits;
    result->lWidth = within(LongOf(*this, "ImageWidth"), limits.lWidth);
    result->lLength = within(LongOf(*this, "ImageLength"), limits.lLength);
}

std::int32_t SDKDriverC::ComputedImageSize(bool width, std::uint16_t) {
    const bool rotated = IsRotationPage();
    try {
        if (m_dwCustomFilterThreadId == 0) ScanReadPanel();
        try {
            Inquiry();
        } catch (int) {
            // the answer comes from the tags then
        }
        if (IsTwainHost() && LongOf(*this, "TagAutoSize") != 0) {
            const bool length = width == rotated;
            return length ? GetMaxLengthPixels(0) : GetMaxWidthPixels(0);
        }
        if (pM->m_AppInfo.record.ImageSizeMode == 1) return 1;
        const bool direction = LongOf(*this, "RecognizeDirection") != 0;
        PagePixelRecord limits, area;
        GetScanAreaLimit(&limits, 0, direction);
        IsAutoSizeArea(&area, limits, 0, direction, 0);
        // The limits already lie as the page is delivered (a quarter turn exchanges them), and
        // the window's own width and length are the delivered image's: exchanging them again
        // for a turned page would tell the host the scanner's sides instead.
        const std::int32_t orientation = LongOf(*this, "DataOrientation");
        if (orientation < 1 || orientation > 4) return 0;
        return width ? area.lWidth : area.lLength;
    } catch (int) {
        const bool askWidth = width != rotated;
        return LongOf(*this, askWidth ? "ImageWidth" : "ImageLength");
    }
}

}  // namespace model
