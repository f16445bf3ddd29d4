// The end of a page's processing: the filter thread hears which side the page was and which text
// direction was recognised, the page the device kept for a re-scan is released, and the per-page
// detection state of the side is reset for the next sheet.

#include <cstdlib>
#include <memory>

#include "model/DriverLog.h"
#include "model/FilterThread.h"
#include "model/PageTypeDetector.h"
#include "model/SDKDriverC.h"
#include "tags/TagRows.h"

namespace model {
namespace {

constexpr std::uint32_t kPreScanDone = 0x800;
constexpr std::uint32_t kSizeReset = 0x8000;

/// The tags that the page finish reads, by their rows.
struct FinishTags {
    SDKDriverC& d;
    std::int32_t Long(tags::TagId id) const {
        sdk::SDKTagBaseC* tag = d.FindTagByID(tags::RowOf(id).id);
        if (!tag) tag = d.FindTagByName(tags::RowOf(id).name);
        return tag ? tag->GetLong(0) : 0;
    }
    bool On(tags::TagId id) const { return Long(id) != 0; }
};

/// The value of RecognizedAngle for a recognised angle.
std::int32_t AngleCode(bool recognised, std::int32_t degrees) {
    if (!recognised) return 0;
    switch (degrees) {
    case 0:
        return 1;
    case 90:
        return 2;
    case 180:
        return 3;
    case 270:
        return 4;
    default:
        return 0;
    }
}

}  // namespace

void SDKDriverC::PutPageSideTag(std::uint16_t tag, std::int32_t value) {
    auto carried = std::make_unique<sdk::SDKMsgTagLongC>(tag, value);
    auto pointer = std::make_unique<VlmMsgPointerC>(carried.get());
    carried.release();
    PutBuffer(m_DriverQueue, pointer.release());
}

void SDKDriverC::ReleaseKeptSide(bool first) {
    // The first side is the front unless the re-sampling switch names the back.
    const bool backFirst = pM->m_ReSamplingSwitch.side == 2;
    ReSamplingEnd(first != backFirst);
}

void SDKDriverC::ResetAfterAutoSize() {
    const FinishTags t{*this};
    const bool autoSizeOne =
        t.On(tags::TagId::TagAutoSize) && t.Long(tags::TagId::TagAutoSizeOption) == 1;
    if ((ScannerState(kPreScanDone) || autoSizeOne) && !ScannerState(kSizeReset)) {
        pM->m_ReSamplingSwitch.Clear();
        AllReset(0, 0x0B21);
        if (autoSizeOne) AllReset(0x8000, 0);
    }
}

void SDKDriverC::SettleAutoSizeResult() {
    const FinishTags t{*this};
    if (t.On(tags::TagId::TagAutoSize) && t.Long(tags::TagId::TagAutoSizeOption) != 0)
        MirrorAutoSizeResult(pM->m_AutoSizeResult[0], pM->m_AutoSizeResult[1]);
    else
        pM->m_AutoSizeResult[pM->m_bVlm_Front ? 0 : 1].Clear();
}

void SDKDriverC::SettleDirection() {
    const FinishTags t{*this};
    if (!t.On(tags::TagId::RecognizeDirection)) return;
    if (sdk::SDKTagBaseC* angle = FindTagByID(tags::RowOf(tags::TagId::RecognizedAngle).id))
        angle->SetLong(0, 1);
    pM->m_TextDirection.Clear();
}

void SDKDriverC::PageProcessingFinish(bool run) {
    if (!run) return;
    const FinishTags t{*this};
    const bool front = pM->m_bVlm_Front;
    const int side = front ? 0 : 1;
    PutPageSideTag(tags::RowOf(tags::TagId::LastPageSide).id, front ? 0 : 1);
    if (t.On(tags::TagId::RecognizeDirection) && pM->m_TextDirection.bDone)
        PutPageSideTag(tags::RowOf(tags::TagId::RecognizedAngle).id,
                       AngleCode(pM->m_TextDirection.bRecognised, pM->m_TextDirection.lDegrees));
    FinishDeskewRecords();

    const bool spread = t.On(tags::TagId::TagSpreadSize);
    const bool deleteHole = t.On(tags::TagId::TagDeleteHole);
    const bool autoSize = t.On(tags::TagId::TagAutoSize);
    const bool duplex = pM->m_bDuplexPage;
    const bool second = duplex && !IsFirstReadSide();
    const std::int32_t window = t.Long(tags::TagId::Window);
    const std::int32_t frontCount = t.Long(tags::TagId::WindowCountFront);
    if (pM->m_bPageHeld) {
        pM->m_FlagPair[0] = pM->m_FlagPair[1] = false;
        if (!deleteHole && !spread) {
            ReleaseKeptSide(true);
        } else if (m_bDuplex || t.On(tags::TagId::TagBlankSkip)) {
            if (deleteHole) {
                if (autoSize) pM->m_AutoSizeResult[0].Clear(), pM->m_AutoSizeResult[1].Clear();
                if (second) {
                    if (duplex) ReleaseKeptSide(true), ReleaseKeptSide(false);
                    ResetAfterAutoSize();
                }
            }
        } else {
            if (duplex) {
                ReleaseKeptSide(true), ReleaseKeptSide(false);
                if (autoSize) {
                    pM->m_AutoSizeResult[0].Clear(), pM->m_AutoSizeResult[1].Clear();
                    if (window == 0 || window == frontCount) ClearMultiWindowDetection();
                }
            }
            ResetAfterAutoSize();
        }
        pM->m_bPageHeld = false;
        pM->m_bPageScanMark = false;
        pM->m_abBlankSkipDone[side] = false;
    }
    if (!pM->m_bPatchBatchPartition) FinishUnseparatedPage(second);
    FinishPageType();
    if (t.On(tags::TagId::VlmDeskew) && pM->m_DeskewInfo[side].isPrecise)
        ResetDeskewInfo(pM->m_DeskewInfo[side]);
}

void SDKDriverC::FinishDeskewRecords() {
    const FinishTags t{*this};
    const int side = pM->m_bVlm_Front ? 0 : 1;
    if (t.On(tags::TagId::TagSpreadSize)) {
        ResetDeskewInfo(pM->m_DeskewInfo[0]);
        ResetDeskewInfo(pM->m_DeskewInfo[1]);
        return;
    }
    if (!pM->m_DeskewInfo[side].isPrecise) ImageRotDeskewProccess(true);
    ResetDeskewInfo(pM->m_DeskewInfo[side]);
}

void SDKDriverC::FinishUnseparatedPage(bool second) {
    const FinishTags t{*this};
    const bool front = pM->m_bVlm_Front;
    const int side = front ? 0 : 1;
    const bool spread = t.On(tags::TagId::TagSpreadSize);
    const bool deleteHole = t.On(tags::TagId::TagDeleteHole);
    const bool autoSize = t.On(tags::TagId::TagAutoSize);
    const bool duplex = pM->m_bDuplexPage;
    const std::int32_t window = t.Long(tags::TagId::Window);
    const std::int32_t count =
        second ? t.Long(tags::TagId::WindowCountBack) : t.Long(tags::TagId::WindowCountFront);
    const bool lastWindow = window == 0 || std::abs(window) == count;
    const bool resampled = pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on;
    pM->m_FlagPair[0] = pM->m_FlagPair[1] = false;
    if (resampled && lastWindow) {
        if (!deleteHole && !spread) {
            ReleaseKeptSide(true);
            SettleAutoSizeResult();
        }
        pM->m_abBlankSkipDone[side] = false;
        AllReset(0, 0x3000);
        pM->m_bPageScanMark = false;
        SettleDirection();
        if (!pM->m_bInScanPages && second) AllReset(0, 0xFFFF);
        if (!second && pM->m_bSecondSideDiscard) {
            pM->m_bSecondSideDiscard = false;
            if (deleteHole || spread) ReleaseKeptSide(true);
            ReleaseKeptSide(false);
            pM->m_abBlankSkipDone[1 - side] = false;
            AllReset(0, 0x3000);
            SettleAutoSizeResult();
            SettleDirection();
            if (!pM->m_bInScanPages) AllReset(0, 0xFFFF);
        }
        if ((duplex || t.On(tags::TagId::TagBlankSkip)) && deleteHole) {
            if (duplex && autoSize)
                pM->m_AutoSizeResult[0].Clear(), pM->m_AutoSizeResult[1].Clear();
            if (second) {
                if (duplex) ReleaseKeptSide(true), ReleaseKeptSide(false);
                ResetAfterAutoSize();
            }
        } else if (deleteHole || spread) {
            if (duplex) {
                ReleaseKeptSide(true), ReleaseKeptSide(false);
                if (autoSize) {
                    pM->m_AutoSizeResult[0].Clear(), pM->m_AutoSizeResult[1].Clear();
                    if (window == 0 || window == t.Long(tags::TagId::WindowCountFront))
                        ClearMultiWindowDetection();
                }
            } else {
                ReleaseKeptSide(true);
                if (autoSize) pM->m_AutoSizeResult[side].Clear();
            }
            ResetAfterAutoSize();
        }
    }
    if (!resampled) {
        pM->m_abBlankSkipDone[side] = false;
        pM->m_bPageScanMark = false;
        SettleAutoSizeResult();
        SettleDirection();
    }
    if (t.Long(tags::TagId::ScanAhead) == 1 && lastWindow &&
        (!duplex || pM->m_PageSidesPending.Neither()))
        ResetAfterAutoSize();
    FlagPair& pending = pM->m_PageSidesPending;
    if (pM->m_bInScanPages && pending.Neither()) {
        if (duplex) {
            WriteDriverLog("Duplex Page Processing Set");
            pending.SetBoth();
        } else if (front) {
            WriteDriverLog("Front Page Processing Set");
            pending.SetFirstOnly();
        } else {
            WriteDriverLog("Back Page Processing Set");
            pending.SetSecondOnly();
        }
    }
}

void SDKDriverC::FinishPageType() {
    if (!pM->m_pcAutoColor) return;
    WriteDriverLog("ImageSkip AutoColorClass Finish Proc");
    const FinishTags t{*this};
    if (std::abs(t.Long(tags::TagId::Window)) == t.Long(tags::TagId::WindowCountFront)) {
        FinishAutoColorPage();
        WriteDriverLog("ImageSkip AutoColorClass Clear Data");
        if (PageImageBufferC* buffer =
                pM->m_bVlm_Front ? pM->m_pPageFrontImageBuffer : pM->m_pPageBackImageBuffer)
            buffer->Clear();
    }
    WriteDriverLog("ImageSkip AutoColorClass Finish Proc END");
}

void SDKDriverC::ClearMultiWindowDetection() {
    for (std::uint8_t& byte : pM->m_MultiWindowDetection) byte = 0;
}

}  // namespace model
