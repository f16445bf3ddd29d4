// Blank skip: a page read whole is tested for being blank and, when it is, thrown away and the
// next one read; the prescan preview at the scan panel before a batch; the feed of a page that
// neither needs; and a held page through the filter chain.

#include <algorithm>
#include <cstdint>
#include <string>

#include "CFilter/Detectors.h"
#include "ScanSupport.h"
#include "tags/FormatTags.h"
namespace model {

std::int32_t SDKDriverC::BlankThreshold(std::int32_t level, std::int32_t maximum) {
    constexpr std::int32_t kKnee = 50;  // the level where the second slope begins
    constexpr std::int32_t kKneeThreshold = 1250;
    if (level < kKnee) return static_cast<std::int32_t>(level * 25.0);
    return static_cast<std::int32_t>(kKneeThreshold +
                                     (level - kKnee) * double(maximum - kKneeThreshold) / kKnee);
}

}  // namespace model

namespace model {
namespace {

using scan::Long;
using scan::On;

constexpr std::int32_t kBlankMode = 128;
constexpr std::uint32_t kBlankSkipHoleFlags = 0x30;

bool HoldsPage(const PageImageBufferC* buffer) { return buffer && buffer->HoldsPage(); }

}  // namespace

void SDKDriverC::WriteDebugImage(const vlm::CImageInfo* image, const char* name) {
    if (!pM->m_bWriteImage || !image) return;
    const std::string path = GetTempFolder() + name;
    ::DeleteFileA(path.c_str());
    image->WriteBitmapFile(path.c_str());  // a failed write only loses the picture
}

void SDKDriverC::PreScanFunction(std::int32_t code) {
    if (!On(m_pTags->m_TagPreScan)) return;
    if (!(code == scan::kBatchStartEvent || code == scan::kPageStartEvent ||
          scan::PrescanPossible(*m_pTags)))
        return;
    WriteDriverLog("PreScanFunction Start");
    if (!GetPanelWindowHandle()) {
        m_pTags->m_TagPreScan.SetLongAll(0);
        WriteDriverLog("PreScanFunction End(Prescan isn't done.)");
        return;
    }
    const auto held = [&](PageImageBufferC* buffer, const char* name) {
        if (!buffer || !buffer->bPrescanned) return false;
        if (Long(m_pTags->m_PrescanMode) == 1) {
            m_pTags->m_TagPreScan.SetLong(0, 0);
            PutBuffer(m_ExtraQueue,
                      new sdk::SDKMsgTagLongC(scan::TagIdOf(tags::TagId::TagPreScan), 0));
        } else {
            WriteDriverLogF("%s : PrescanMode = %d", name, Long(m_pTags->m_PrescanMode));
        }
        return true;
    };
    if (held(pM->m_pPageFrontImageBuffer, "m_pPageFrontImageBuffer")) return;
    if (held(pM->m_pPageBackImageBuffer, "m_pPageBackImageBuffer")) return;
    SetPanelState(scan::kPanelScanning, true);
    m_pTags->m_FrontBack.GetLong(0);
    {
        // The preview's page lives while the panel's prescan runs.
        struct PrescanRecord {
            PageImageBufferC*& slot;
            explicit PrescanRecord(PageImageBufferC*& s) : slot(s) { slot = new PageImageBufferC; }
            ~PrescanRecord() {
                scan::TraceDelete("PreScanFunction", "pM->m_pPreScanImageData", slot);
                delete slot;
                slot = nullptr;
            }
        } record(pM->m_pPreScanImageData);
        PanelPrescan();
    }
    if (Long(m_pTags->m_PrescanMode) == 1)
        m_pTags->m_TagPreScan.SetLong(0, 0);
    else
        WriteDriverLogF("m_pPageBackImageBuffer : PrescanMode = %d", Long(m_pTags->m_PrescanMode));
    AllReset(scan::state::bPreScanDoneYes, 0);
    RestartPanelWait(code);
    WriteDriverLog("PreScanFunction End");
}

void SDKDriverC::BlankSkipFunction(std::int32_t code, vlm::filter::CFilterParams*& list) {
    const std::int32_t window = Long(m_pTags->m_Window);
    if (window >= 2 || window <= -2) return;
    if (!scan::SkipsBlankPages(*m_pTags)) return;
    WriteDriverLog("BlankSkipFunction Start");
    if (!IsBlankSkipNoticeNeeded() && ScannerState(scan::state::bBlankSkipProcDoneYes)) {
        WriteDriverLog("BlankSkipFunction return m_ScannerState");
        return;
    }
    if (pM->m_abBlankSkipDone[pM->m_bVlm_Front ? 0 : 1]) {
        WriteDriverLog("BlankSkipFunction return lpWindow");
        return;
    }
    bool blank = true;
    while (blank) {
        m_pTags->m_FrontBack.GetLong(0);
        GetPageBuffer();
        // The re-read puts the page into the buffer of the side in work, so that is the one
        // tested; with both buffers empty the front buffer would be tested while the back's page
        // lay unseen in the other, and every blank back would pass.
        PageImageBufferC* test =
            IsBlankSkipNoticeNeeded() ? pM->m_pPageFrontImageBuffer : CurrentPageBuffer();
        ObtainBlankTestPage(code, list, test);
        std::int32_t result = 0;
        try {
            BeforeBlankTest();
            result = WhitePaperSkip();
        } catch (int) {
            WriteDriverLog("WhitePaperSkip Read Error");
            throw;
        }
        pM->m_bBlankPage = result == 1 && !IsNoDevice();
        blank = pM->m_bBlankPage;
        if (!blank) {
            WriteDriverLog("WhitePaperSkip return not blank page");
        } else {
            pM->m_bPanelStartMark = false;
            WriteDriverLog("WhitePaperSkip return blank page");
            pM->m_BatchSeparation.Clear();
        }
        pM->m_abBlankSkipDone[pM->m_bVlm_Front ? 0 : 1] = true;
        if (blank) {
            DropBlankPage();
        } else if (pM->m_ReSamplingSwitch.on) {
            if (HoldsPage(pM->m_pPageFrontImageBuffer))
                DataErase(0, true, false);
            else if (HoldsPage(pM->m_pPageBackImageBuffer))
                DataErase(0, false, true);
        }
    }
}

void SDKDriverC::ObtainBlankTestPage(std::int32_t code, vlm::filter::CFilterParams*& list,
                                     PageImageBufferC* test) {
    if (On(m_pTags->m_TagPreScan)) {
        if (test && !test->bPrescanned) PreScanFunction(4);
        return;
    }
    if (On(m_pTags->m_TagSpreadSize)) {
        SpreadSizeProc(code, list, true);
        return;
    }
    if (HoldsPage(pM->m_pPageFrontImageBuffer) || HoldsPage(pM->m_pPageBackImageBuffer)) return;
    try {
        CheckPanelStopKey(code);
        if (pM->m_bStopRequest) MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    } catch (int error) {
        if (error == sdk::PIX_ERR_NOPAGE) pM->m_bStopKey = true;
        throw;
    }
    SetStopRequest(code);
    if (IsBlankSkipNoticeNeeded()) {
        SetScanAhead();
        SizeNotice(0, 0, 0);
        try {
            ReadPageImage(scan::kPrescanRead, nullptr);
        } catch (int error) {
            if (error != sdk::PIX_ERR_ENDZONE) throw;
        }
    } else {
        ReScanDispatch(list, scan::kBlankSkipNotice, 0);
        if (test) test->bImageFilterDone = true;
    }
    if (!test) return;
    const std::uint32_t imageBytes = test->pPage ? test->pPage->BufferSize() : 0;
    scan::CheckExpectation(std::max<std::uint32_t>(imageBytes, test->GetSize()) > 0,
                           "the blank test's page holds data");
    test->bPageReady = true;
}

void SDKDriverC::DropBlankPage() {
    PageProcessingDone(600);
    if (pM->m_PageSidesPending.Neither()) {
        if (On(m_pTags->m_TagDeleteHole) && Long(m_pTags->m_DocumentPlace) != 1) {
            ReSamplingEnd(pM->m_bVlm_Front);
            ReSamplingEnd(!pM->m_bVlm_Front);
            DataErase(0, true, false);
            DataErase(0, false, true);
            if (On(m_pTags->m_TagAutoSize)) {
                pM->m_SideScanArea[0].Clear();
                pM->m_SideScanArea[1].Clear();
            }
        }
        pM->m_PageSidesPending.SetBoth();
        if (!pM->m_bBatchMode) {
            AllReset(0, 0xB21);
            if (On(m_pTags->m_TagAutoSize) && Long(m_pTags->m_TagAutoSizeOption) == 1 &&
                pM->m_bScanAheadOn)
                AllReset(scan::state::bSizeReset, 0);
            if (pM->m_ReSamplingSwitch.on) pM->m_ReSamplingSwitch.Clear();
            ReSamplingPageSetup();
        }
    }
    if (!ScannerState(scan::state::bSizeReset) && On(m_pTags->m_TagAutoSize) &&
        Long(m_pTags->m_TagAutoSizeOption) == 1)
        CheckWindowFits(pM->m_SideScanArea[0], pM->m_SideScanArea[1]);
}

std::int32_t SDKDriverC::WhitePaperSkip() {
    WriteDriverLog("WhitePaperSkip");
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    PageImageBufferC* page = HoldsPage(front) ? front : HoldsPage(back) ? back : nullptr;
    if (!page || page->bTested) {
        WriteDriverLogF("WhitePaperSkip return WhitePaperSkip(%d)", __LINE__);
        return 0;
    }
    const std::int32_t level = Long(m_pTags->m_BlankSkipSliceNew);
    if (level == 0) {
        AllReset(scan::state::bBlankSkipProcDoneYes, 0);
        page->bTested = true;
        return 0;
    }
    const std::int32_t threshold = BlankThreshold(level, pM->m_lWhitePaperLimit);
    const bool holes = On(m_pTags->m_TagDeleteHole) && Long(m_pTags->m_TagBlankSkipMode) == 1;
    std::int32_t result = 0;
    if (page->bImageFilterDone) {
        if (holes && !RemovePunchHoles(page->pPage)) {
            WriteDriverLog("!\"deleteHole.IpFunc() failed.\"");
            return 0;
        }
        result = IsBlankPage(page->pPage, 0, kBlankMode, threshold);
    } else {
        pM->m_lFilterRunMark = 1;
        SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
        vlm::filter::FLTPARAM& block = *page->FilterParam.operator->();
        MakeForwardTags(block, false, 0, true, 0, 0);
        block.BlankRequest = 1;
        block.BlankValue1 = kBlankMode;
        block.BlankValue2 = 0;
        block.BlankThreshold = threshold;
        if (holes) block.ScannerState2 |= kBlankSkipHoleFlags;
        FilterProcessPage(page, &page->FilterParam, false);
        result = block.BlankVerdict;
    }
    WriteDebugImage(page->pPage, "blankskip.bmp");
    if (IsNoDevice()) result = 0;
    AllReset(scan::state::bBlankSkipProcDoneYes, 0);
    page->bTested = true;
    if (result != 0) {
        if (!On(m_pTags->m_TagDeleteHole) || Long(m_pTags->m_DocumentPlace) == 1)
            ReSamplingEnd(pM->m_bVlm_Front);
        pM->m_abBlankSkipDone[pM->m_bVlm_Front ? 0 : 1] = false;
        if (HoldsPage(front))
            DataErase(0, true, false);
        else if (HoldsPage(back))
            DataErase(0, false, true);
    }
    if (On(m_pTags->m_TagSpreadSize) && HoldsPage(back)) DataErase(0, false, true);
    return result;
}

void SDKDriverC::FeedAndSetupPage(std::int32_t code) {
    if (scan::SkipsBlankPages(*m_pTags) || HoldsPage(pM->m_pPageFrontImageBuffer) ||
        HoldsPage(pM->m_pPageBackImageBuffer))
        return;
    if (pM->m_bVlm_Front) LoadPaper(0, 0, 0);
    if (!ScannerState(scan::state::bParameterSet) && !ScannerState(scan::state::bScan) &&
        code == 3) {
        ReScanConditionSetup(nullptr, 0, 0, -1, 0);
        pM->m_lPreScanMode = 0;
    }
}

}  // namespace model

namespace model {

bool SDKDriverC::RemovePunchHoles(vlm::CImageInfo* image) {
    if (!image) return false;
    vlm::CDeleteHole hole(scan::Rat(m_pTags->m_XResolution).ToLong(),
                          scan::Rat(m_pTags->m_YResolution).ToLong());
    // The second binarisation (error diffusion) without text enhancement takes the other form.
    const bool diffusion =
        tags::HasChoiceValue2(m_pTags->m_Dither) && !scan::On(m_pTags->m_FilterTextEnhanced);
    return (diffusion ? hole.DeleteHole1Alt(image) : hole.DeleteHole1(image)) == 0;
}

}  // namespace model
