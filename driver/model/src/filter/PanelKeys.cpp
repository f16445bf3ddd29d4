// The operation panel's keys during a scan: a start or stop key becomes a request and a stop ends
// the scan; the batch-separation key, or the batch-partition setting, starts a new batch at this
// page or at the next.

#include <windows.h>

#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "tags/TagRows.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr std::uint32_t kStartKey = 0x10000;
constexpr std::uint32_t kStopKey = 0x20000;
constexpr std::uint32_t kSeparationKey = 0x40000;
constexpr std::int32_t kPaperWait = 2;
constexpr std::int32_t kSeparationCheck = 5;
constexpr int kPanelScanStopped = 16;

std::int32_t TagLong(SDKDriverC& driver, tags::TagId id) {
    sdk::SDKTagBaseC* tag = driver.FindTagByID(tags::RowOf(id).id);
    return tag ? tag->GetLong(0) : 0;
}

/// The scan panel's key bits; none without a panel.
std::uint32_t ScanPanelKeys(DriverMembersC& m, int query) {
    return m.m_pVlmPanel ? static_cast<std::uint32_t>(m.m_pVlmPanel->GetPanelState(query)) : 0;
}

}  // namespace

void SDKDriverC::CheckPanelStopKey(std::int32_t reason) {
    const FlagPair& processing = pM->m_PageSidesPending;
    if (pM->m_bInScanPages || processing.Neither() || processing.Both()) {
        if (ScanPanelKeys(*pM, 1) & kStopKey) pM->m_bStopRequest = true;
        const std::uint32_t keys = ReadPanelKeys(0);
        if (keys & kStartKey) pM->m_bStartKey = true;
        if (keys & kStopKey) pM->m_bStopRequest = true;
    }
    if (!pM->m_bStopRequest) return;
    if (pM->m_bInScanPages) {
        pM->m_bStopRequest = false;
        if (m_bCancel) MODEL_THROW(sdk::PIX_ERR_CANCEL);
        ScanStop(pM->m_dwScanFlags);
    } else if (reason == kPaperWait) {
        pM->m_bStopRequest = false;
        MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    }
    // Outside a scan the request stays for the blank test or the next batch start or page load.
}

void SDKDriverC::SetStopRequest(std::int32_t reason) {
    if (reason != kPaperWait && m_bCancel) pM->m_bStopRequest = true;
}

void SDKDriverC::SetNextPageSeparation() {
    pM->m_ScannerSeparation = kSeparationNextPage;
    WriteDriverLog("m_ScannerSeparation.SetNextPage");
}

bool SDKDriverC::CheckBatchSeparation(std::uint32_t* keys) {
    const bool applies = TagLong(*this, tags::TagId::DetectJobSep) != 0 &&
                         !(IsTwainHost() && pM->m_lScanAheadMaxPages == 1);
    bool result = false;
    if (TagLong(*this, tags::TagId::TagBatchPartition) == 1) {
        pM->m_ScannerSeparation = kSeparationThisPage;
        if (applies) {
            pM->m_lJobSepSource = 2;
            result = true;
        }
        pM->m_dwSeparationTime = ::GetTickCount();
        return result;
    }
    const std::uint32_t combined = (keys ? *keys : 0) | ScanPanelKeys(*pM, 0);
    if (combined & kSeparationKey) {
        if (pM->m_pVlmPanel) pM->m_pVlmPanel->NotifyPanel(nullptr, kPanelScanStopped, 0, nullptr);
        pM->m_ScannerSeparation = kSeparationThisPage;
        if (applies) {
            pM->m_lJobSepSource = 1;
            SetNextPageSeparation();
            result = true;
        }
        pM->m_dwSeparationTime = ::GetTickCount();
    }
    CheckPanelStopKey(kSeparationCheck);
    if (keys) *keys = combined;
    return result;
}

}  // namespace model
