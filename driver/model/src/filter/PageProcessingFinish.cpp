// The end of a page's processing: the filter thread hears which side the page was and which text
// direction was recognised, the page the device kept for a re-scan is released, and the per-page
// detection state of the side is reset for the next sheet.

#include <cstdlib>
#include <memory>

#include "model/DriverLog.h"
#include "model/FilterThread.h"
#include "model/PageTypeDetector.h"
#include "model/SDKDriverC.h"
#include "../scan/ScanSupport.h"
#include "tags/TagRows.h"

namespace model {
namespace {

using namespace scan::state;
/// What the next sheet starts without: the scan, its parameters and a prescan.
constexpr std::uint32_t kSheetStates =
    bScan | bParameterSet | bReSamplingScan | bReSamplingParameterSet | bPreScanDoneYes;
/// What a side's multi-scan and blank skip decided.
constexpr std::uint32_t kSideDecisions = bMultiScanProcDoneYes | bBlankSkipProcDoneYes;
constexpr std::uint32_t kAllStates = 0xFFFF;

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

/// What the end of a page needs to know of it, read once at its start.
struct PageFacts {
    int side;     // 0 the front, 1 the back
    bool second;  // the second side of a duplex sheet
    bool duplex, spread, deleteHole, autoSize, blankSkip;
    std::int32_t window, frontWindows;
};

PageFacts ReadPageFacts(SDKDriverC& d, bool second) {
    const FinishTags t{d};
    return {d.pM->m_bVlm_Front ? 0 : 1,
            second,
            d.pM->m_bDuplexPage,
            t.On(tags::TagId::TagSpreadSize),
            t.On(tags::TagId::TagDeleteHole),
            t.On(tags::TagId::TagAutoSize),
            t.On(tags::TagId::TagBlankSkip),
            t.Long(tags::TagId::Window),
            t.Long(tags::TagId::WindowCountFront)};
}

void ReleaseBothKeptSides(SDKDriverC& d) {
    d.ReleaseKeptSide(true);
    d.ReleaseKeptSide(false);
}

void ClearAutoSizeResults(SDKDriverC& d) {
    d.pM->m_AutoSizeResult[0].Clear();
    d.pM->m_AutoSizeResult[1].Clear();
}

/// Hole removal keeps a duplex sheet until its second side is done.
void ReleaseHoleSheetAfterSecondSide(SDKDriverC& d, const PageFacts& f) {
    if (!f.second) return;
    if (f.duplex) ReleaseBothKeptSides(d);
    d.ResetAfterAutoSize();
}

/// Both sides of a kept duplex sheet go; the automatic size starts afresh at the first window.
void ReleaseDuplexSheet(SDKDriverC& d, const PageFacts& f) {
    ReleaseBothKeptSides(d);
    if (!f.autoSize) return;
    ClearAutoSizeResults(d);
    if (f.window == 0 || f.window == f.frontWindows) d.ClearMultiWindowDetection();
}

/// A page the device held: its kept sides released as hole removal and the spread allow.
void ReleaseHeldPage(SDKDriverC& d, const PageFacts& f) {
    if (!f.deleteHole && !f.spread) {
        d.ReleaseKeptSide(true);
    } else if (d.m_bDuplex || f.blankSkip) {
        if (!f.deleteHole) return;
        if (f.autoSize) ClearAutoSizeResults(d);
        ReleaseHoleSheetAfterSecondSide(d, f);
    } else {
        if (f.duplex) ReleaseDuplexSheet(d, f);
        d.ResetAfterAutoSize();
    }
}

/// The second side of a re-sampled sheet was thrown away: its side is settled here, with the
/// first.
void SettleDiscardedSecondSide(SDKDriverC& d, const PageFacts& f) {
    d.pM->m_bSecondSideDiscard = false;
    if (f.deleteHole || f.spread) d.ReleaseKeptSide(true);
    d.ReleaseKeptSide(false);
    d.pM->m_abBlankSkipDone[1 - f.side] = false;
    d.AllReset(0, kSideDecisions);
    d.SettleAutoSizeResult();
    d.SettleDirection();
    if (!d.pM->m_bInScanPages) d.AllReset(0, kAllStates);
}

/// The kept sides of a re-sampled sheet with hole removal or a spread.
void ReleaseResampledSheet(SDKDriverC& d, const PageFacts& f) {
    if ((f.duplex || f.blankSkip) && f.deleteHole) {
        if (f.duplex && f.autoSize) ClearAutoSizeResults(d);
        ReleaseHoleSheetAfterSecondSide(d, f);
    } else if (f.deleteHole || f.spread) {
        if (f.duplex) {
            ReleaseDuplexSheet(d, f);
        } else {
            d.ReleaseKeptSide(true);
            if (f.autoSize) d.pM->m_AutoSizeResult[f.side].Clear();
        }
        d.ResetAfterAutoSize();
    }
}

/// The last window of a re-sampled side: its marks cleared, what it detected settled.
void FinishResampledSide(SDKDriverC& d, const PageFacts& f) {
    if (!f.deleteHole && !f.spread) {
        d.ReleaseKeptSide(true);
        d.SettleAutoSizeResult();
    }
    d.pM->m_abBlankSkipDone[f.side] = false;
    d.AllReset(0, kSideDecisions);
    d.pM->m_bPageScanMark = false;
    d.SettleDirection();
    if (!d.pM->m_bInScanPages && f.second) d.AllReset(0, kAllStates);
    if (!f.second && d.pM->m_bSecondSideDiscard) SettleDiscardedSecondSide(d, f);
    ReleaseResampledSheet(d, f);
}

/// While pages are scanned, the sides of the next sheet wait for their processing.
void MarkNextSheetPending(SDKDriverC& d, const PageFacts& f) {
    FlagPair& pending = d.pM->m_PageSidesPending;
    if (!d.pM->m_bInScanPages || !pending.Neither()) return;
    if (f.duplex) {
        WriteDriverLog("Duplex Page Processing Set");
        pending.SetBoth();
    } else if (f.side == 0) {
        WriteDriverLog("Front Page Processing Set");
        pending.SetFirstOnly();
    } else {
        WriteDriverLog("Back Page Processing Set");
        pending.SetSecondOnly();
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
    if ((ScannerState(bPreScanDoneYes) || autoSizeOne) && !ScannerState(bSizeReset)) {
        pM->m_ReSamplingSwitch.Clear();
        AllReset(0, kSheetStates);
        if (autoSizeOne) AllReset(bSizeReset, 0);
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

    const bool second = pM->m_bDuplexPage && !IsFirstReadSide();
    if (pM->m_bPageHeld) {
        pM->m_FlagPair[0] = pM->m_FlagPair[1] = false;
        ReleaseHeldPage(*this, ReadPageFacts(*this, second));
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
    const PageFacts f = ReadPageFacts(*this, second);
    const std::int32_t count =
        second ? t.Long(tags::TagId::WindowCountBack) : t.Long(tags::TagId::WindowCountFront);
    const bool lastWindow = f.window == 0 || std::abs(f.window) == count;
    const bool resampled = pM->m_ReSamplingSwitch.decided && pM->m_ReSamplingSwitch.on;
    pM->m_FlagPair[0] = pM->m_FlagPair[1] = false;
    if (resampled && lastWindow) FinishResampledSide(*this, f);
    if (!resampled) {
        pM->m_abBlankSkipDone[f.side] = false;
        pM->m_bPageScanMark = false;
        SettleAutoSizeResult();
        SettleDirection();
    }
    if (t.Long(tags::TagId::ScanAhead) == 1 && lastWindow &&
        (!f.duplex || pM->m_PageSidesPending.Neither()))
        ResetAfterAutoSize();
    MarkNextSheetPending(*this, f);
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
