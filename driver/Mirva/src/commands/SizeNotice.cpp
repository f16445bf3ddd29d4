// Whether a page must be read again (re-sampled) to learn its size, its direction or whether it
// is blank, and how two windows' images merge into the one image that a single scan delivers.

#include "Mirva/MirvaDriverC.h"
#include "TagValues.h"

namespace mirva {
namespace {

constexpr std::int32_t kColourLimitBytes = 33554431;  // 2^25 - 1
constexpr std::int32_t kCompressionJpeg = 6;

bool BothSetAndDiffer(std::int32_t a, std::int32_t b) { return a != 0 && b != 0 && a != b; }

}  // namespace

bool MirvaDriverC::IsDirectionNoticeNeeded() {
    if (!TagOn(*this, "TagAutoSize")) return false;
    if (pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on) return false;
    return CanSkipReSampling();
}

bool MirvaDriverC::IsBlankSkipNoticeNeeded() {
    if (!TagOn(*this, "TagBlankSkip")) return false;
    if (pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on) return false;
    return CanSkipReSampling();
}

bool MirvaDriverC::CanSkipReSampling() {
    if (TagOn(*this, "FilterTextEnhanced")) return false;
    switch (GetImageType()) {
    case 0:
        if (HasChoiceValue2(GetTagByName("Dither"))) return false;
        return GetTextEnhancedFront() == 0;
    case 2: {
        if (TagWhole(*this, "XResolution") >= 400 && TagWhole(*this, "YResolution") >= 400 &&
            TagOn(*this, "TagAutoSize"))
            return false;
        // The page as one colour image: too large for the library to hold twice.
        const std::int64_t bytes = std::int64_t{TagLong(*this, "ImageWidth")} *
                                   TagLong(*this, "ImageLength") * TagLong(*this, "BitsPerSample") *
                                   TagLong(*this, "SamplesPerPixel") / 8;
        if (bytes > kColourLimitBytes) return false;
        break;
    }
    case 1:
        break;
    default:
        return true;
    }
    if (pM->m_lCompression == kCompressionJpeg && (TagLong(*this, "TagReadPage") & 0x4))
        return false;
    return true;
}

bool MirvaDriverC::GetHeavyImageInfo(const model::HEAVYIMAGEINFO& a, const model::HEAVYIMAGEINFO& b,
                                     model::HEAVYIMAGEINFO& result) {
    model::HEAVYIMAGEINFO merged;
    if (!model::SDKDriverC::GetHeavyImageInfo(a, b, merged)) return false;
    const bool apart = (a.lBps != 0 && b.lBps != 0 && a.lBps * a.lSpp != b.lBps * b.lSpp) ||
                       BothSetAndDiffer(a.lXResolution, b.lXResolution) ||
                       BothSetAndDiffer(a.lYResolution, b.lYResolution) ||
                       (a.bDitherValid && b.bDitherValid && a.lDither != b.lDither) ||
                       (a.bAEValid && b.bAEValid && a.AE_mode != b.AE_mode) ||
                       TagOn(*this, "FilterEnhancedColor") ||
                       (a.bAreaValid && b.bAreaValid &&
                        (a.lXpos != b.lXpos || a.lYpos != b.lYpos || a.lWidth != b.lWidth ||
                         a.lHeight != b.lHeight));
    if (apart) {
        // One scan at the heavier form; the host makes each window's own image from it.
        merged.lBps = 8;
        merged.bDitherValid = merged.lDither = 0;
        merged.bAEValid = merged.AE_mode = 0;
    }
    result = merged;
    return true;
}

}  // namespace mirva
