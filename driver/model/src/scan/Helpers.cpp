// The scan flow's small questions: device limits from the capability record, line sizes, the
// page's rotation and orientation codes, and the common answers that a model replaces.

#include <cstdint>

#include "ScanSupport.h"

namespace model {

using scan::Long;
using scan::On;
using scan::Rat;

std::int32_t SDKDriverC::GetByteSyncFor(std::int32_t width, std::int32_t, std::int32_t bits,
                                        std::int32_t samples) {
    const std::int64_t pixels = width != 0 ? width : Long(m_pTags->m_ImageWidth);
    const std::int64_t depth =
        (bits != 0 ? bits : Long(m_pTags->m_BitsPerSample)) *
        std::int64_t{samples != 0 ? samples : Long(m_pTags->m_SamplesPerPixel)};
    const std::int64_t bytes = ((pixels * depth + 7) / 8 + 3) / 4 * 4;
    scan::CheckExpectation(bytes > 0, "lByteSync > 0");
    if (bytes <= 0 || bytes > INT32_MAX) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    return static_cast<std::int32_t>(bytes);
}

std::int32_t SDKDriverC::GetByteSync(std::int32_t resolution, bool, bool, std::int32_t samples,
                                     std::int32_t bits) {
    // The width of the window in pixels at the resolution asked.
    const sdk::SDKRatC dpi =
        resolution != 0 ? sdk::SDKRatC(resolution) : Rat(m_pTags->m_XResolution);
    const std::int32_t width = (Rat(m_pTags->m_ImageWidthInch) * dpi).ToLong();
    return GetByteSyncFor(width, 0, bits, samples);
}

std::int32_t SDKDriverC::GetMaxWidthPixels(std::int32_t resolution) {
    const InquiryInfo& caps = *Inquiry();
    if (caps.basicXResolution == 0 || caps.basicYResolution == 0)
        MODEL_THROW(scan::PIX_ERR_BADINQUIRY);
    const std::int64_t dpi = resolution != 0 ? resolution : Rat(m_pTags->m_XResolution).ToLong();
    return static_cast<std::int32_t>(dpi * caps.windowWidth / caps.basicXResolution);
}

std::int32_t SDKDriverC::GetMaxLengthPixels(std::int32_t resolution) {
    const InquiryInfo& caps = *Inquiry();
    if (caps.basicXResolution == 0 || caps.basicYResolution == 0)
        MODEL_THROW(scan::PIX_ERR_BADINQUIRY);
    const std::int64_t dpi = resolution != 0 ? resolution : Rat(m_pTags->m_YResolution).ToLong();
    return static_cast<std::int32_t>(dpi * caps.windowLength / caps.basicYResolution);
}

void SDKDriverC::GetMaxPageWidth(sdk::SDKRatC* width) {
    if (!m_bStarted) {
        *width = pM->m_MaxPageWidth;
        return;
    }
    const InquiryInfo& caps = *Inquiry();
    if (caps.basicXResolution == 0) MODEL_THROW(scan::PIX_ERR_BADINQUIRY);
    *width = sdk::SDKRatC(static_cast<std::int32_t>(caps.windowWidth), caps.basicXResolution);
}

void SDKDriverC::GetMaxPageLength(sdk::SDKRatC* length) {
    if (!m_bStarted) {
        *length = pM->m_MaxPageLength;
        return;
    }
    const InquiryInfo& caps = *Inquiry();
    if (caps.basicYResolution == 0) MODEL_THROW(scan::PIX_ERR_BADINQUIRY);
    *length = sdk::SDKRatC(static_cast<std::int32_t>(caps.windowLength), caps.basicYResolution);
}

bool SDKDriverC::IsDeskewOn() { return On(m_pTags->m_VlmDeskew); }

void SDKDriverC::GetRotationAngle(std::int32_t* degrees, bool flag) {
    const auto& direction = pM->m_TextDirection;
    const bool recognize = On(m_pTags->m_RecognizeDirection);
    if (flag && recognize && direction.bRecognised) {
        *degrees = (360 - direction.lDegrees) % 360;
    } else if (flag && !pM->m_bBarcodeScan &&
               (!recognize || direction.bRecognised || direction.bDone)) {
        *degrees = OrientationToDegrees(Long(m_pTags->m_VlmScanOrientation));
    } else {
        *degrees = 0;
    }
}

std::int32_t SDKDriverC::ApplySizeNoticeArea(std::int32_t, vlm::filter::CFilterParams* list) {
    SideScanArea& side = CurrentSideArea();
    const std::int32_t xDpi = Rat(m_pTags->m_XResolution).ToLong();
    const std::int32_t yDpi = Rat(m_pTags->m_YResolution).ToLong();
    const auto scale = [](std::int32_t v, std::int32_t to, std::int32_t from) {
        return from > 0 ? static_cast<std::int32_t>(std::int64_t{v} * to / from) : v;
    };
    side.x = scale(side.x, xDpi, side.xResolution);
    side.width = scale(side.width, xDpi, side.xResolution);
    side.y = scale(side.y, yDpi, side.yResolution);
    side.length = scale(side.length, yDpi, side.yResolution);
    side.xResolution = xDpi;
    side.yResolution = yDpi;
    if (On(m_pTags->m_TagDeleteHole) || On(m_pTags->m_TagSpreadSize)) {
        SideScanArea& other = pM->m_SideScanArea[pM->m_bVlm_Front ? 1 : 0];
        other = side;
        const std::int32_t detectedWidth =
            (pM->CurrentDetectedArea.width * sdk::SDKRatC(xDpi)).ToLong();
        other.x = detectedWidth - side.x - side.width;
    }
    return RestoreScanArea(Long(m_pTags->m_Window), list, xDpi, yDpi);
}

RatArea SDKDriverC::GetDocumentPlaceArea() {
    RatArea area;
    area.Clear();
    const std::int32_t xDpi = Rat(m_pTags->m_XResolution).ToLong();
    const std::int32_t yDpi = Rat(m_pTags->m_YResolution).ToLong();
    if (Long(m_pTags->m_DocumentPlace) == 1) {
        const InquiryInfo& caps = *Inquiry();
        if (caps.basicXResolution == 0 || caps.basicYResolution == 0 || xDpi <= 0 || yDpi <= 0)
            MODEL_THROW(scan::PIX_ERR_BADINQUIRY);
        area.v[2] = sdk::SDKRatC(static_cast<std::int32_t>(caps.windowWidth)) /
                    sdk::SDKRatC(caps.basicXResolution, xDpi);
        area.v[3] = sdk::SDKRatC(static_cast<std::int32_t>(caps.windowLength)) /
                    sdk::SDKRatC(caps.basicYResolution, yDpi);
        return area;
    }
    const SideScanArea& side = CurrentSideArea();
    area.v[0] = pM->CurrentDetectedArea.x * sdk::SDKRatC(xDpi);
    area.v[1] = pM->CurrentDetectedArea.y * sdk::SDKRatC(yDpi);
    area.v[2] = side.width;
    area.v[3] = side.length;
    return area;
}

// The common answers; the model replaces those that differ.
bool SDKDriverC::IsScanLocked(std::int32_t) { return false; }
bool SDKDriverC::IsManualFeedWait() { return Long(m_pTags->m_ManualFeedEx) == 3; }
bool SDKDriverC::KeepScanSide() { return false; }

}  // namespace model

namespace model {
std::uint32_t SDKDriverC::ReadPanelKeys(std::uint32_t) { return 0; }
}  // namespace model
