// The largest scan area, the bytes of a scan line and the size of one READ transfer, as this
// scanner and the virtual scanner's image forms make them.

#include <utility>

#include "Mirva/MirvaDriverC.h"
#include "TagValues.h"
#include "model/DriverLog.h"

namespace mirva {
namespace {

constexpr int kUnknown = -4523;
constexpr int kBadInquiry = -4463;
constexpr int kSoftware = -4433;
constexpr std::int32_t kDeskewMarginMM = 10;

}  // namespace

void MirvaDriverC::GetMaxScanArea(model::MaxScanArea* area) { GetMaxScanArea(area, false); }

model::MaxScanArea* MirvaDriverC::GetMaxScanArea(model::MaxScanArea* area, bool asFed) {
    if (!area) MODEL_THROW(kUnknown);
    const model::InquiryInfo& record = *Inquiry();
    if (record.basicXResolution == 0 || record.basicYResolution == 0) MODEL_THROW(kBadInquiry);
    if (TagLong(*this, "TagAutoSize") == 1) {
        const sdk::SDKRatC width(GetMaxWidthPixels(600), record.basicXResolution);
        const sdk::SDKRatC length(static_cast<std::int32_t>(record.windowLength),
                                  record.basicYResolution);
        bool turned;
        if (TagOn(*this, "RecognizeDirection") && pM->m_bRotationRecognised)
            turned = pM->m_lRecognisedAngle == 90 || pM->m_lRecognisedAngle == 270;
        else {
            const std::int32_t orientation = TagLong(*this, "DataOrientation");
            turned = orientation == 2 || orientation == 4;
        }
        if (IsRotationPage()) turned = !turned;
        area->secondWidth = width, area->secondLength = length;
        area->width = turned ? length : width;
        area->length = turned ? width : length;
        return area;
    }
    sdk::SDKRatC width{0, 1}, length{0, 1};
    PageSizeInches(width, length);
    area->width = area->secondWidth = width;
    area->length = area->secondLength = length;
    if (asFed) return area;
    switch (TagLong(*this, "TotalOrientation")) {
    case 2:
    case 4:
        std::swap(area->width, area->length);
        std::swap(area->secondWidth, area->secondLength);
        break;
    case 5:
        std::swap(area->secondWidth, area->secondLength);
        break;
    case 6:
    case 7:
    case 8:
        std::swap(area->width, area->length);
        break;
    default:
        break;
    }
    return area;
}

std::int32_t MirvaDriverC::GetByteSync(std::int32_t resolution, bool flagB, bool flagC,
                                       std::int32_t samplesPerPixel, std::int32_t bitsPerSample) {
    const bool front = pM->m_bVlm_Front;
    const std::int32_t margin = TagOn(*this, "VlmDeskew") ? kDeskewMarginMM : 0;
    model::PagePixelRecord limit;
    GetScanAreaLimit(&limit, resolution, flagB);
    model::ImageTerritory territory;
    ImageTerritoryPLUS_Margin(&territory, &limit, margin, !front, resolution, 0, flagB);
    std::int32_t width = territory.ImageWidthPLUS;
    if (TagOn(*this, "TagAutoSize") && !pM->m_SideScanArea[front ? 0 : 1].bSizeNotice)
        width = GetMaxWidthPixels(resolution);
    return GetSyncFromWidth(width, flagC, samplesPerPixel, bitsPerSample);
}

std::int32_t MirvaDriverC::GetByteSyncFor(std::int32_t width, std::int32_t, std::int32_t bits,
                                          std::int32_t samples) {
    if (width == 0) return GetByteSync(0, false, false, samples, bits);
    return GetSyncFromWidth(width, false, samples, bits);
}

std::int32_t MirvaDriverC::GetSyncFromWidth(std::int32_t width, bool plain,
                                            std::int32_t samplesPerPixel,
                                            std::int32_t bitsPerSample) {
    if (samplesPerPixel < 1) samplesPerPixel = TagLong(*this, "SamplesPerPixel");
    if (bitsPerSample < 1) bitsPerSample = TagLong(*this, "BitsPerSample");
    std::int32_t bytes;
    if (!plain && TagOn(*this, "FilterTextEnhanced"))
        bytes = width;  // the library binarises a grey image
    else if (TagOn(*this, "VlmDeskew") || samplesPerPixel != 1 || bitsPerSample != 1)
        bytes = width * samplesPerPixel;
    else
        bytes = (width + 7) / 8;
    model::WriteDriverLogF("GetSyncFromWidth return %d", bytes);
    if (bytes < 1) MODEL_THROW(kSoftware);
    return bytes;
}

model::ReadTransferRecord* MirvaDriverC::ReadTransferByteCalc(
    model::ReadTransferRecord* record, std::int32_t maxBytes, std::int32_t resolution, bool flagB,
    bool flagC, std::int32_t samplesPerPixel, std::int32_t bitsPerSample) {
    model::WriteDriverLogF("ReadTransferByteCalc(%d, %d)", maxBytes, resolution);
    if (samplesPerPixel < 1) samplesPerPixel = TagLong(*this, "SamplesPerPixel");
    if (bitsPerSample < 1) bitsPerSample = TagLong(*this, "BitsPerSample");
    const std::int32_t sides = pM->m_bDuplexPage && GetDuplexReadMode() != 4 ? 2 : 1;
    const std::int32_t lineBytes =
        (GetByteSync(resolution, flagB, flagC, samplesPerPixel, bitsPerSample) / samplesPerPixel) *
        sides * samplesPerPixel;
    model::WriteDriverLogF("ReadTransferByteCalc: PANLineByte = %d", lineBytes);
    // Not one line fits a transfer: no READ could carry the page.
    const std::int32_t n = lineBytes > 0 ? maxBytes / lineBytes : 0;
    if (n < 1) MODEL_THROW(kSoftware);
    const std::int32_t even = (n + 1) & ~1;
    std::int32_t lines = even == 2 ? n : even - 2;
    std::int32_t bytes = lines * lineBytes;
    const std::int32_t unit = pM->m_lTransferUnit > 0 ? pM->m_lTransferUnit : 1;
    while (bytes % unit != 0 && lines > 0) bytes = --lines * lineBytes;
    if (bytes == 0) MODEL_THROW(kSoftware);
    record->lLines = lines;
    record->PANLineByte = lineBytes;
    record->lBytes = bytes;
    return record;
}

}  // namespace mirva

namespace mirva {

void MirvaDriverC::PageSizeInches(sdk::SDKRatC& width, sdk::SDKRatC& length) {
    sdk::SDKTagBaseC& page = GetTagByName("PageSize");
    std::int32_t packedWidth = 0, packedLength = 0;
    if (page.HasValues()) {
        const sdk::SDKChoicePtrC choice = page.GetChoice();
        if (choice) packedWidth = choice->FindAscii(page.GetAscii().c_str(), &packedLength);
    }
    width = sdk::UnpackInches(packedWidth);
    length = sdk::UnpackInches(packedLength);
}

}  // namespace mirva
