// The sides of a sheet: splitting a read that carries both sides, which side is done after a
// page, a separation carried out at the page's first read, and the scanner-state flags.

#include <windows.h>

#include <cstring>
#include <memory>

#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "model/PageTags.h"
#include "sdk/DataList.h"
#include "sdk/Errors.h"

namespace model {
namespace {

using page::LongOf;
using page::SetEvery;

constexpr std::int32_t kAfterPage = 0;
constexpr std::int32_t kAfterPanelPrescan = 600;
constexpr std::int32_t kNoStopEject = 2;
constexpr std::uint16_t kTagJobSepDetected = 1448;
constexpr std::uint16_t kTagDetectJobSep = 1447;
constexpr std::uint16_t kTagHoldJobSep = 2180;

/// Which sides a read carries and in which order (SplitDuplexData's layout).
enum SideLayout : std::int32_t {
    kFirstSideOnly = 1,
    kSecondSideOnly = 2,
    kBothSides = 3,
    kBothSidesSwapped = 4,
};

/// How the scanner lays both sides into one read (GetDuplexReadMode).
enum DuplexReadMode : std::int32_t {
    kLinesInTurn = 1,
    kBytesInterleaved = 2,
    kOneSidePerRead = 4,
};

sdk::SDKMsgDataBaseC* MakeDataMessage(std::int32_t bytes) {
    try {
        return sdk::CreateSDKMsgDataC(bytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

std::int32_t Abs(std::int32_t value) { return value < 0 ? -value : value; }

}  // namespace

void SDKDriverC::AllReset(std::int32_t set, std::uint32_t clear) {
    if (clear == 0xFFFF) WriteDriverLog("****AllReset State****");
    for (int bit = 0; bit < 16; ++bit) {
        if (static_cast<std::uint32_t>(set) & (1u << bit))
            pM->m_ScannerState.flags[ScannerStateFlags::IndexOf(1u << bit)] = 1;
    }
    for (int bit = 0; bit < 16; ++bit) {
        if (clear & (1u << bit))
            pM->m_ScannerState.flags[ScannerStateFlags::IndexOf(1u << bit)] = 0;
    }
    if (clear & 0x1) ClearScanMarks();
}

void SDKDriverC::SplitDuplexData(sdk::SDKMsgC** message, bool last, bool writeFront, bool writeBack,
                                 std::int32_t layout) {
    if (!message) MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
    const std::int32_t mode = GetDuplexReadMode();
    if (layout > kBothSidesSwapped) layout = kBothSides;
    if (layout == 0) {
        switch (LongOf(*this, "TagReadPage")) {
        case 0:
        case 4:
            layout = kFirstSideOnly;
            break;
        case 1:
        case 5:
            layout = kSecondSideOnly;
            break;
        case 2:
        case 6:
            layout = mode == kOneSidePerRead ? kFirstSideOnly : kBothSides;
            break;
        case 3:
        case 7:
            layout = mode == kOneSidePerRead ? kSecondSideOnly : kBothSidesSwapped;
            break;
        default:
            MODEL_THROW(sdk::PIX_ERR_UNKNOWN);
        }
    }
    if ((layout == kFirstSideOnly || layout == kSecondSideOnly) && mode == kOneSidePerRead) return;
    const std::int32_t firstBytes = GetByteSync(0, false, false, 0, 0);
    const std::int32_t secondBytes = firstBytes;
    sdk::SDKMsgC* first = nullptr;
    sdk::SDKMsgC* second = nullptr;
    SplitSides(*message, &first, &second, firstBytes, secondBytes, layout);
    *message = layout == kSecondSideOnly ? second : first;
    if (layout < kBothSides) return;
    std::unique_ptr<sdk::SDKMsgC> secondSide(second);
    auto write = [&](PageImageBufferC* buffer, sdk::SDKMsgC* side, bool end, const char* name) {
        if (!buffer || !side) return;
        auto* data = static_cast<sdk::SDKMsgDataBaseC*>(side);
        try {
            buffer->Write(data->GetData(), static_cast<DWORD>(data->GetSize()), end);
        } catch (int code) {
            WriteDriverLogF("%s %s->Write throw %d (LastError = %d)", __FILE_NAME__, name, code,
                            static_cast<int>(::GetLastError()));
            throw;
        }
        buffer->dwLineBytes = static_cast<std::uint32_t>(firstBytes);
    };
    if (writeFront) write(pM->m_pPageFrontImageBuffer, first, last, "pM->m_pPageFrontImageBuffer");
    if (writeBack)
        write(pM->m_pPageBackImageBuffer, secondSide.get(), false, "pM->m_pPageBackImageBuffer");
    WriteDriverLog("delete p2ndImageData");
}

namespace {

/// Takes the lines of both sides out of a two-sided read of whole periods. With lines in turn a
/// period is a line of the first side and then one of the second; with interleaved bytes the even
/// bytes are the first side's. A null target skips its side. The bytes written to each.
std::pair<std::int32_t, std::int32_t> SeparateSides(const std::uint8_t* from, std::int32_t periods,
                                                    std::int32_t firstLineBytes,
                                                    std::int32_t secondLineBytes, bool linesInTurn,
                                                    std::uint8_t* firstSide,
                                                    std::uint8_t* secondSide) {
    const std::int32_t period = firstLineBytes + secondLineBytes;
    const std::int32_t firstStep = linesInTurn ? firstLineBytes : period / 2;
    const std::int32_t secondStep = linesInTurn ? secondLineBytes : period / 2;
    std::int32_t o = 0, t = 0;
    for (std::int32_t p = 0; p < periods; ++p, o += firstStep, t += secondStep) {
        const std::uint8_t* line = from + static_cast<std::size_t>(p) * period;
        if (linesInTurn) {
            if (firstSide) std::memcpy(firstSide + o, line, static_cast<std::size_t>(firstStep));
            if (secondSide)
                std::memcpy(secondSide + t, line + firstLineBytes,
                            static_cast<std::size_t>(secondStep));
            continue;
        }
        for (std::int32_t i = 0; i < period / 2; ++i) {
            if (firstSide) firstSide[o + i] = line[2 * i];
            if (secondSide) secondSide[t + i] = line[2 * i + 1];
        }
    }
    return {o, t};
}

}  // namespace

void SDKDriverC::SplitSides(sdk::SDKMsgC* source, sdk::SDKMsgC** first, sdk::SDKMsgC** second,
                            std::int32_t firstLineBytes, std::int32_t secondLineBytes,
                            std::int32_t layout) {
    if (!source || !first || !second || layout < kFirstSideOnly || layout > kBothSidesSwapped)
        MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    auto* data = static_cast<sdk::SDKMsgDataBaseC*>(source);
    const std::int32_t mode = GetDuplexReadMode();
    const std::int32_t period =
        mode == kOneSidePerRead ? firstLineBytes : firstLineBytes + secondLineBytes;
    if (period <= 0) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    const std::int32_t size = data->GetSize();
    const std::int32_t periods = size / period;
    if (layout == kFirstSideOnly) {
        *first = source;
        return;
    }
    if (mode != kLinesInTurn && mode != kBytesInterleaved && mode != kOneSidePerRead)
        MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    const bool both = layout >= kBothSides;
    if (both && mode == kOneSidePerRead) MODEL_THROW(sdk::PIX_ERR_SOFTWARE);
    std::unique_ptr<sdk::SDKMsgDataBaseC> a(MakeDataMessage(size));
    std::unique_ptr<sdk::SDKMsgDataBaseC> b(both ? MakeDataMessage(size) : nullptr);
    if (!a || (both && !b)) {
        WriteDriverLog("delete p1stData");
        WriteDriverLog("delete p2ndData");
        MODEL_THROW(sdk::PIX_ERR_NOMEM);
    }
    const std::uint8_t* from = data->GetData();
    const bool linesInTurn = mode == kLinesInTurn;
    if (layout == kSecondSideOnly) {
        if (mode == kOneSidePerRead) {
            std::memcpy(a->GetData(), from, static_cast<std::size_t>(firstLineBytes) * periods);
            a->SetSize(firstLineBytes * periods);
        } else {
            a->SetSize(SeparateSides(from, periods, firstLineBytes, secondLineBytes, linesInTurn,
                                     nullptr, a->GetData())
                           .second);
        }
        *first = nullptr;
        *second = a.release();
    } else {
        // Swapped, the read's first part is the sheet's second side.
        const bool swap = layout == kBothSidesSwapped;
        auto [o, t] =
            SeparateSides(from, periods, firstLineBytes, secondLineBytes, linesInTurn,
                          swap ? b->GetData() : a->GetData(), swap ? a->GetData() : b->GetData());
        a->SetSize(swap ? t : o);
        b->SetSize(swap ? o : t);
        *first = a.release();
        *second = b.release();
    }
    WriteDriverLog("delete pSourceImageData");
    delete source;
}

void SDKDriverC::PageProcessingDone(std::int32_t code) {
    const bool front = pM->m_bVlm_Front;
    const std::int32_t window = m_iWindow;
    const std::int32_t frontCount = LongOf(*this, "WindowCountFront");
    const std::int32_t backCount = LongOf(*this, "WindowCountBack");
    const bool reverse = LongOf(*this, "ReverseScanType") != 0;
    FlagPair& pending = pM->m_PageSidesPending;
    bool nextFront = pM->m_bFrontFirst;
    if (code == kAfterPanelPrescan) {
        if (front)
            pending.ClearFirst();
        else
            pending.ClearSecond();
        nextFront = !front;
        ResetSideCountersAfterPrescan(front);
        if (LongOf(*this, "RecognizeDirection") != 0) {
            SetEvery(*this, "RecognizedAngle", 1);
            pM->m_TextDirection.Clear();
        }
        if (LongOf(*this, "TagSpreadSize") != 0) {
            ResetDeskewInfo(pM->m_DeskewInfo[0]);
            ResetDeskewInfo(pM->m_DeskewInfo[1]);
            pM->m_SpreadDetectedArea[0].Clear();
            pM->m_SpreadDetectedArea[1].Clear();
        } else {
            ResetDeskewInfo(pM->m_DeskewInfo[front ? 0 : 1]);
        }
        // The side's next sheet has a size of its own, to be found anew.
        SideScanArea& area = pM->m_SideScanArea[front ? 0 : 1];
        area.bSizeNotice = false;
        area.bMethod2Area = false;
    } else if (code == kAfterPage) {
        if (!pM->m_bPatchBatchPartition) MarkSideProcessed(window, frontCount, backCount, reverse);
        if (window < 0 && Abs(window) == backCount) {
            nextFront = (pending.first || pending.second) ? !pending.second : !reverse;
        } else if (window >= 0 && window == frontCount) {
            nextFront = (pending.first || pending.second) ? pending.first : !reverse;
        }
        if (LongOf(*this, "TagSpreadSize") != 0) {
            pM->m_SpreadDetectedArea[0].Clear();
            pM->m_SpreadDetectedArea[1].Clear();
        }
        // The size the scanner reported belongs to this sheet's side: once its last window is
        // done, the next sheet's side is measured anew, also within one batch that scans ahead.
        if (window == 0 || (window > 0 && window == frontCount) ||
            (window < 0 && Abs(window) == backCount)) {
            SideScanArea& side = CurrentSideArea();
            side.bSizeNotice = side.bMethod2Area = false;
        }
    }
    pM->m_bFrontFirst = nextFront;
}

void SDKDriverC::MarkSideProcessed(std::int32_t window, std::int32_t frontCount,
                                   std::int32_t backCount, bool reverse) {
    FlagPair& pending = pM->m_PageSidesPending;
    auto doneFirst = [&] {
        if (reverse) {
            WriteDriverLog("Back Page Processing Done");
            pending.ClearSecond();
        } else {
            WriteDriverLog("Front Page Processing Done");
            pending.ClearFirst();
        }
    };
    auto doneSecond = [&] {
        if (reverse) {
            WriteDriverLog("Front Page Processing Done");
            pending.ClearFirst();
        } else {
            WriteDriverLog("Back Page Processing Done");
            pending.ClearSecond();
        }
    };
    const bool firstSide = !m_bDuplex || IsFirstReadSide();
    if (firstSide && Abs(window) == frontCount)
        doneFirst();
    else if (!firstSide && Abs(window) == backCount)
        doneSecond();
}

void SDKDriverC::ResetDeskewInfo(vlm::filter::DeskewInfo& info) {
    info = vlm::filter::DeskewInfo{};
    info.kind = 3;
    info.slantVector = {1, 0};
    info.coordinateDpi = 1200;
}

void SDKDriverC::ResetSideCountersAfterPrescan(bool front) {
    // The prescan read the kept page: its RESCAN counts start again, and no side is re-scanned.
    const auto resetSide = [this](bool side) {
        (side ? pM->m_lReSamplingCounterFront : pM->m_lReSamplingCounterBack) = 0;
    };
    ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    if (LongOf(*this, "TagAutoSize") == 0) {
        resetSide(front);
        resampling.side = 0;
    } else if (LongOf(*this, "TagAutoSizeOption") == 0) {
        if (LongOf(*this, "TagDeleteHole") == 0 || LongOf(*this, "DocumentPlace") == 1) {
            resetSide(front);
            resampling.side = 0;
        } else if (pM->m_PageSidesPending.Neither()) {
            resetSide(true);
            resetSide(false);
            resampling.side = 0;
        }
    } else if (!pM->m_bScanAheadOn) {
        ResetReSamplingState();
        resetSide(true);
        resetSide(false);
        resampling.side = 0;
    }
}

void SDKDriverC::PatchCodeBatchPartitionProc() {
    if (!pM->m_bBatchSepRequested) {
        pM->m_bPatchBatchPartition = false;
        return;
    }
    pM->m_bPatchBatchPartition = true;
    const std::int32_t kind = kNoStopEject;
    const std::int32_t frontCount = LongOf(*this, "WindowCountFront");
    const bool lastFront = m_iWindow == frontCount;
    bool endPage = false;
    if (IsTwainHost()) {
        endPage = true;
        if (pM->m_bScanAheadOn && m_bDuplex && lastFront) {
            m_bFront = false;
            SetEvery(*this, "Window", -LongOf(*this, "WindowCountBack"));
        } else if (!pM->m_bScanAheadOn && lastFront) {
            m_bContinueBatch = false;
        }
    }
    if (kind == kNoStopEject) {
        PutProcessPageTag(0);
        WriteDriverLog("PatchCodeBatchPartitionProc: put TAG_JOBSEPDETECTED");
        PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(kTagJobSepDetected, 1));
        if (lastFront) PutBuffer(m_ExtraQueue, new sdk::SDKMsgTagLongC(kTagHoldJobSep, 1));
        BatchSeparationByCaseColorMode(0);
    }
    WriteDriverLog("PatchCodeBatchPartitionProc: put TAG_DETECTJOBSEP");
    SetEvery(*this, "DetectJobSep", kind);
    PutBuffer(m_DriverQueue, new sdk::SDKMsgTagLongC(kTagDetectJobSep, kind));
    // The sheet's separation record lasts until its last front window; the batch's separation
    // mode acts on every window that separates.
    if (m_iWindow == 0 || lastFront) {
        pM->m_BatchSeparation.Clear();
        pM->m_bBatchSepPending = false;
    }
    WriteDriverLog("PatchCodeBatchPartitionProc: call HandleBatchSep");
    sdk::SDKDriverBaseC::HandleBatchSep();
    if (endPage) {
        WriteDriverLog("PatchCodeBatchPartitionProc: throw PIX_ERR_ENDZONE");
        MODEL_THROW(sdk::PIX_ERR_ENDZONE);
    }
    WriteDriverLog("PatchCodeBatchPartitionProc: throw PIX_ERR_BATCHSEP");
    MODEL_THROW(sdk::PIX_ERR_BATCHSEP);
}

}  // namespace model
