// Multi-scan: for each filter parameter set of the page that needs its own image, the device
// re-scans the kept page with that set's conditions, and the filtered image is stored in the set.
// The list then goes to the filter thread.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "ScanSupport.h"
#include "model/Profile.h"
#include "model/Sizes.h"

namespace model {
namespace {

using scan::Long;
using scan::On;

constexpr std::int32_t kKeyDeleteHole = 1891;
constexpr std::int32_t kKeyAutoSize = 1403;
constexpr std::int32_t kKeyDirection = 1840;
constexpr std::int32_t kKeyBarcode = 1691;
constexpr std::uint16_t kTagPageFilterSets = 2159;
constexpr std::int32_t kDefaultBufferMegabytes = 64;

void DeleteList(vlm::filter::CFilterParams*& list) {
    scan::TraceDelete("MultiScanMain", "*ppFilterParams", list);
    delete list;
    list = nullptr;
}

}  // namespace

ImageRequirement SDKDriverC::MultiScanRequirement(vlm::DefaultParamBlock& record, bool barcode) {
    // Where a filter's block keeps the values of the image it asks for.
    ImageRequirement r;
    r.lBitsPerSample = record.At(8);
    r.lSamplesPerPixel = record.At(12);
    r.lXResolution = record.At(20);
    r.lYResolution = record.At(24);
    r.lDither = record.At(28);
    r.lBrightness = record.At(32);
    if (!barcode) return r;
    const char* options = "Options";
    r.lBrightness = PixProfileC::GetPixProfileInt(options, "BarcodeBrightness", r.lBrightness);
    r.lXResolution = PixProfileC::GetPixProfileInt(options, "BarcodeResolution", r.lXResolution);
    r.lYResolution = PixProfileC::GetPixProfileInt(options, "BarcodeResolution", r.lYResolution);
    r.lDropOutColor = PixProfileC::GetPixProfileInt(options, "BarcodeDropOut", r.lDropOutColor) + 1;
    const std::int32_t hue = PixProfileC::GetPixProfileInt(options, "BarcodeDropOutHue", -1);
    if (hue >= 0) {
        r.lDropOutRGB = static_cast<std::int32_t>(HueToRgb(hue));
        r.lDropOutRange =
            PixProfileC::GetPixProfileInt(options, "BarcodeDropOutRange", r.lDropOutRange);
    }
    return r;
}

std::uint32_t SDKDriverC::HueToRgb(std::int32_t hue) {
    // Full saturation and value: two of red, green and blue are at their ends, one between.
    hue %= 360;
    const std::int32_t sector = hue / 60;
    const std::int32_t rising = (hue % 60) * 255 / 60;
    const std::int32_t falling = 255 - rising;
    std::int32_t red = 0, green = 0, blue = 0;
    switch (sector) {
    case 0:
        red = 255, green = rising;
        break;
    case 1:
        red = falling, green = 255;
        break;
    case 2:
        green = 255, blue = rising;
        break;
    case 3:
        green = falling, blue = 255;
        break;
    case 4:
        red = rising, blue = 255;
        break;
    default:
        red = 255, blue = falling;
        break;
    }
    return RGB(red, green, blue);
}

DWORD SDKDriverC::MultiScanBufferLimit() {
    return BufferLimitBytes(PixProfileC::GetPixProfileInt(GetModuleBaseName().c_str(), "BufferSize",
                                                          kDefaultBufferMegabytes));
}

bool SDKDriverC::MultiScanMain(vlm::filter::CFilterParams*& list, bool keep) {
    if (NeedsPageTypeDetection() || !list) return false;
    const BatchSeparationRecord& separation = pM->m_BatchSeparation;
    const std::int32_t kind = separation.lKind;
    if (separation.bSet && separation.bPatchCode && (kind == 2 || (kind >= 4 && kind <= 6))) {
        DeleteList(list);
        WriteDriverLog("MultiScanMain does nothing because patchcode is detected");
        return false;
    }
    const bool blankSkip = IsBlankSkipOn(true);
    const int sets = list->GetCount();
    int count = sets;
    if (blankSkip)
        for (int i = 0; i < sets; ++i)
            if (list->HasKeyAt(i, kKeyDeleteHole)) --count;
    if (count == 0) {
        if (!On(m_pTags->m_TagSpreadSize)) DeleteList(list);
        return false;
    }
    WriteDriverLog("MultiScanMain");
    const bool spread = On(m_pTags->m_TagSpreadSize);
    int done = 0;
    // Every set is walked: the count without hole removal only decides whether any is due.
    for (int i = 0; i < sets; ++i) {
        if (list->HasPage(i) || list->HasKeyAt(i, kKeyAutoSize) || list->HasKeyAt(i, kKeyDirection))
            continue;
        vlm::DefaultParamBlock* record = list->GetAt(i);
        pM->m_pMultiScanRecord = record;
        if (list->HasKeyAt(i, kKeyDeleteHole)) {
            if (spread || blankSkip) continue;
            ReScanDeleteHole(record, list);
            PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
            PageImageBufferC* back = pM->m_pPageBackImageBuffer;
            list->SetPagesAt(i, std::exchange(front->pPage, nullptr),
                             std::exchange(back->pPage, nullptr));
            front->Clear();
            back->Clear();
            ++done;
            continue;
        }
        pM->m_bBarcodeScan = list->HasKeyAt(i, kKeyBarcode);
        const ImageRequirement requirement = MultiScanRequirement(*record, pM->m_bBarcodeScan);
        try {
            PageImageBufferC first, second;
            MultiScanSide(list, requirement, &first);
            if (spread) {
                pM->m_bVlm_Front = !pM->m_bVlm_Front;
                struct Restore {
                    bool& flag;
                    ~Restore() { flag = !flag; }
                } restore{pM->m_bVlm_Front};
                MultiScanSide(list, requirement, &second);
            }
            list->SetPagesAt(i, std::exchange(first.pPage, nullptr),
                             std::exchange(second.pPage, nullptr));
        } catch (int code) {
            pM->m_bBarcodeScan = false;
            if (code != scan::kEndZone) {
                TraceThrow("MultiScanMain", __LINE__, code);
                throw;
            }
        }
        ++done;
        pM->m_bBarcodeScan = false;
    }
    bool result = false;
    if (!keep && done > 0) {
        if (!NeedsPageTypeDetection()) {
            PutBuffer(m_DriverQueue,
                      new sdk::SDKMsgTagLongC(
                          kTagPageFilterSets,
                          static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(list))));
            list = nullptr;  // the queue's receiver owns it now
        }
        result = true;
        AllReset(scan::state::bMultiScanProcDoneYes, 0);
    }
    WriteDriverLogF("MultiScanMain return %d", result ? 1 : 0);
    return result;
}

bool SDKDriverC::MultiScanSide(vlm::filter::CFilterParams* list, const ImageRequirement& record,
                               PageImageBufferC* destination) {
    const ImageRequirement* requirement = &record;
    ReScanConditionSetup(requirement, 0, 0, -1, 0);
    destination->SetMemoryLimit(MultiScanBufferLimit());
    const bool pending = On(m_pTags->m_TagAutoSize) && !CurrentSideArea().bSizeNotice &&
                         !GetReSamplingAutoSizeOnly(0);
    try {
        // The pass comes as the set asks, a field it leaves unset at the re-scan's one bit.
        const std::int32_t samples = std::max(requirement->lSamplesPerPixel, 1);
        const std::int32_t bits = std::max(requirement->lBitsPerSample, 1);
        ImageDataReceive(requirement, list, destination, requirement->lXResolution, pending, true,
                         samples, bits);
    } catch (int code) {
        if (code != scan::kEndZone) {
            TraceThrow("MultiScanMain", __LINE__, code);
            throw;
        }
    }
    pM->m_lFilterRunMark = 1;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    MakeForwardTags(*destination->FilterParam.operator->(), true, requirement->lXResolution, true,
                    0, 0);
    FilterProcessPage(destination, &destination->FilterParam, false);
    WriteDebugImage(destination->pPage, "multiscan.bmp");
    return true;
}

}  // namespace model
