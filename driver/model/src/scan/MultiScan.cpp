// Multi-scan: for each filter parameter set of the page that needs its own image, the device
// re-scans the kept page with that set's conditions, and the filtered image is stored in the set.
// The list then goes to the filter thread.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "ScanSupport.h"
#include "model/FilterRequest.h"
#include "model/FilterThread.h"
#include "model/Profile.h"
#include "model/Sizes.h"

namespace model {
namespace {

using scan::Long;
using scan::On;

constexpr std::int32_t kBarcodeKey = 1691;
constexpr std::int32_t kDefaultBufferMegabytes = 64;

void DeleteList(vlm::filter::CFilterParams*& list) {
    scan::TraceDelete("MultiScanMain", "*ppFilterParams", list);
    delete list;
    list = nullptr;
}

/// The page is a separator sheet that its patch code ejects unscanned.
bool PatchCodeEjectsPage(const BatchSeparationRecord& separation) {
    constexpr std::int32_t kEject = 2, kEjectOnScanningFirst = 4, kEjectOnScanningLast = 6;
    const std::int32_t kind = separation.lKind;
    return separation.bSet && separation.bPatchCode &&
           (kind == kEject || (kind >= kEjectOnScanningFirst && kind <= kEjectOnScanningLast));
}

/// The sets that need an image of their own; hole removal does not while blank pages are skipped.
int SetsDue(vlm::filter::CFilterParams& list, bool blankSkip) {
    const int sets = list.GetCount();
    int count = sets;
    if (blankSkip)
        for (int i = 0; i < sets; ++i)
            if (list.HasKeyAt(i, vlm::filter::kDeleteHoleKey)) --count;
    return count;
}

/// Hole removal re-scans both sides into the page buffers; the set takes their pages. The re-read
/// at the set's own conditions lies in the buffer of the side not in work, so the back buffer's
/// page is the set's first image and the front buffer's its second: on the front side the hole
/// removal finds its low-resolution reference first, on the back side second.
/// Without re-sampling nothing is read again: the buffers then hold the sheet itself as it was
/// read, the page the host is to get, and they keep it; the set stays without references.
void ScanHoleRemovalSet(SDKDriverC& driver, vlm::filter::CFilterParams& list, int set) {
    driver.ReScanDeleteHole(list.GetAt(set), &list);
    if (!driver.pM->m_ReSamplingSwitch.on) return;
    PageImageBufferC* front = driver.pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = driver.pM->m_pPageBackImageBuffer;
    list.SetPagesAt(set, std::exchange(back->pPage, nullptr), std::exchange(front->pPage, nullptr));
    front->Clear();
    back->Clear();
}

/// Re-scans the page with the set's conditions, and with a spread its other side too; a page
/// that ends early (-4522) leaves the set as far as it came.
void ScanFilterSet(SDKDriverC& driver, vlm::filter::CFilterParams& list, int set, bool spread) {
    DriverMembersC& members = *driver.pM;
    members.m_bBarcodeScan = list.HasKeyAt(set, kBarcodeKey);
    struct EndBarcodeScan {
        bool& flag;
        ~EndBarcodeScan() { flag = false; }
    } endBarcode{members.m_bBarcodeScan};
    const ImageRequirement requirement =
        driver.MultiScanRequirement(*list.GetAt(set), members.m_bBarcodeScan);
    try {
        PageImageBufferC first, second;
        driver.MultiScanSide(&list, requirement, &first);
        if (spread) {
            members.m_bVlm_Front = !members.m_bVlm_Front;
            struct Restore {
                bool& flag;
                ~Restore() { flag = !flag; }
            } restore{members.m_bVlm_Front};
            driver.MultiScanSide(&list, requirement, &second);
        }
        list.SetPagesAt(set, std::exchange(first.pPage, nullptr),
                        std::exchange(second.pPage, nullptr));
    } catch (int code) {
        if (code != sdk::PIX_ERR_ENDZONE) {
            TraceThrow("MultiScanMain", __LINE__, code);
            throw;
        }
    }
}

/// The filter thread takes the list with its images from its message; the message frees it when
/// nobody does.
void HandToFilterThread(SDKDriverC& driver, vlm::filter::CFilterParams*& list) {
    driver.PutBuffer(driver.m_DriverQueue, new FilterSetMessage(list, [](void* sets) {
                         delete static_cast<vlm::filter::CFilterParams*>(sets);
                     }));
    list = nullptr;
}

}  // namespace

ImageRequirement SDKDriverC::MultiScanRequirement(vlm::DefaultParamBlock& record, bool barcode) {
    ImageRequirement r = RequirementOf(record);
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
    if (PatchCodeEjectsPage(pM->m_BatchSeparation)) {
        DeleteList(list);
        WriteDriverLog("MultiScanMain does nothing because patchcode is detected");
        return false;
    }
    const bool blankSkip = IsBlankSkipOn(true);
    if (SetsDue(*list, blankSkip) == 0) {
        if (!On(m_pTags->m_TagSpreadSize)) DeleteList(list);
        return false;
    }
    WriteDriverLog("MultiScanMain");
    const bool spread = On(m_pTags->m_TagSpreadSize);
    const int sets = list->GetCount();
    int done = 0;
    // Every set is walked: the count without hole removal only decides whether any is due.
    for (int i = 0; i < sets; ++i) {
        if (list->HasPage(i) || list->HasKeyAt(i, scan::kAutoSizeKey) ||
            list->HasKeyAt(i, scan::kDirectionKey))
            continue;
        pM->m_pMultiScanRecord = list->GetAt(i);
        if (list->HasKeyAt(i, vlm::filter::kDeleteHoleKey)) {
            if (spread || blankSkip) continue;
            ScanHoleRemovalSet(*this, *list, i);
        } else {
            ScanFilterSet(*this, *list, i, spread);
        }
        ++done;
    }
    bool result = false;
    if (!keep && done > 0) {
        if (!NeedsPageTypeDetection()) HandToFilterThread(*this, list);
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
        if (code != sdk::PIX_ERR_ENDZONE) {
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
