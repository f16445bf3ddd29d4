// Multi-scan: for each filter parameter set of the page that needs its own image, the device
// re-scans the kept page with that set's conditions, and the filtered image is stored in the set.
// The list then goes to the filter thread.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "ScanSupport.h"
#include "model/Profile.h"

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

DWORD SDKDriverC::BufferLimitBytes(std::int32_t megabytes) {
    if (megabytes < 0) megabytes = kDefaultBufferMegabytes;
    const std::uint64_t bytes = std::uint64_t(megabytes) * 1048576u;
    return static_cast<DWORD>(std::min<std::uint64_t>(bytes, 0xFFFFFFFFu));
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
        try {
            PageImageBufferC first, second;
            MultiScanSide(list, record, &first);
            if (spread) {
                pM->m_bVlm_Front = !pM->m_bVlm_Front;
                struct Restore {
                    bool& flag;
                    ~Restore() { flag = !flag; }
                } restore{pM->m_bVlm_Front};
                MultiScanSide(list, record, &second);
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

bool SDKDriverC::MultiScanSide(vlm::filter::CFilterParams* list, vlm::DefaultParamBlock* record,
                               PageImageBufferC* destination) {
    // A set's record is an image requirement of the re-scan, word for word.
    static_assert(sizeof(vlm::DefaultParamBlock) == sizeof(HEAVYIMAGEINFO));
    const auto* requirement = reinterpret_cast<const HEAVYIMAGEINFO*>(record);
    ReScanConditionSetup(requirement, 0, 0, -1, 0);
    destination->SetMemoryLimit(MultiScanBufferLimit());
    const bool pending = On(m_pTags->m_TagAutoSize) && !CurrentSideArea().bSizeNotice &&
                         !GetReSamplingAutoSizeOnly(0);
    try {
        ImageDataReceive(requirement, list, destination, requirement->lXResolution, pending);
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
