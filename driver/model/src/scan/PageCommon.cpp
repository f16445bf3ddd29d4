// The page step that batch start (code 1), page loaded (code 2) and page start (code 3) share:
// the paper feed, the scan conditions and the scan start, the chain of page steps, and the error
// procedure that lets the operator put paper in and try again.

#include <cstdint>
#include <memory>
#include <utility>

#include "ScanSupport.h"
#include "model/Profile.h"

namespace model {
namespace {

using scan::Long;
using scan::On;

constexpr std::uint32_t kPanelSeparationKey = 0x40000;
constexpr std::uint32_t kPanelStartKey = 0x10000;
constexpr std::uint32_t kPanelStopKey = 0x20000;
constexpr std::uint32_t kPanelKeyQualifier = 0x100;
constexpr std::int32_t kPanelWaitMode = 2;
constexpr std::uint32_t kPanelWaitMilliseconds = 500;

bool HoldsPage(const PageImageBufferC* buffer) { return buffer && buffer->HoldsPage(); }

/// The pass's filter parameter list: whoever takes it over clears the pointer; what is left is
/// deleted with its trace when the pass ends.
class PassList {
public:
    explicit PassList(const char* where) : m_where(where), m_list(new vlm::filter::CFilterParams) {}
    ~PassList() { Delete(); }
    PassList(const PassList&) = delete;
    PassList& operator=(const PassList&) = delete;
    vlm::filter::CFilterParams*& Get() { return m_list; }
    void Delete() {
        if (!m_list) return;
        scan::TraceDelete(m_where, "pFilterParams", m_list);
        delete m_list;
        m_list = nullptr;
    }

private:
    const char* m_where;
    vlm::filter::CFilterParams* m_list;
};

/// A panel wait timer runs when it is set and its period has not passed; one that ran out is
/// cleared, keeping its saved document place.
bool IsRunning(ScanTimerC& timer) {
    if (!timer.m_bSet) return false;
    if (::GetTickCount() - timer.m_dwStart < timer.m_dwPeriod) return true;
    timer.Clear();
    return false;
}

constexpr std::int32_t kAutoSizeByImageWidth = 1;  // TagAutoSizeMedthod
// What ScanErrProc answers: try the page again, the operator pressed start, or a job
// separation at this page (the next try sets up only).
constexpr std::int32_t kRetryPage = 1, kRetryOnStartKey = 2, kSetUpOnly = 3;

/// A separation key pressed on the panel before the scan separates at this page.
void MarkPanelSeparation(SDKDriverC& driver) {
    DriverMembersC& members = *driver.pM;
    if (members.m_ScannerSeparation != kSeparationNone || driver.ScannerState(scan::state::bScan))
        return;
    if (!(driver.ReadPanelKeys(kPanelKeyQualifier) & kPanelSeparationKey)) return;
    members.m_ScannerSeparation = kSeparationThisPage;
    WriteDriverLog("m_ScannerSeparation.SetThisPage");
}

/// Before the first try at a page of the first window: the paper is fed unless jamless feeding
/// serves a page held already.
void LoadPaperForPage(SDKDriverC& driver, bool retry) {
    DriverMembersC& members = *driver.pM;
    tags::DriverTags& tags = driver.ModelTags();
    const std::int32_t window = Long(tags.m_Window);
    if (!((!members.m_bPaperLoaded || Long(tags.m_DocumentPlace) == 0) &&
          (window == 0 || window == 1) && !retry))
        return;
    const bool held =
        HoldsPage(members.m_pPageFrontImageBuffer) || HoldsPage(members.m_pPageBackImageBuffer);
    if (!(held && Long(tags.m_FeederJamless) == 1)) driver.LoadPaper(0, 0, 0);
    members.m_bPaperLoaded = true;
}

/// Without scan-ahead a stop key ends the batch before a new page is fed; one pressed while the
/// last page was scanned stops at the next.
void TakeStopKeyBeforePage(SDKDriverC& driver, std::int32_t code) {
    DriverMembersC& members = *driver.pM;
    if (HoldsPage(members.m_pPageFrontImageBuffer) || HoldsPage(members.m_pPageBackImageBuffer))
        return;
    if (code != scan::kBatchStartEvent && code != scan::kPageLoadedEvent) return;
    if (On(driver.ModelTags().m_ScanAhead)) return;
    if (members.m_bStopKey) MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    if (members.m_bStopKeyPending) {
        members.m_bStopKeyPending = false;
        members.m_bStopKey = true;  // the stop is due at the next page
    }
}

/// What the operator chose after a page error. A code that ends the page step ends it; at a page
/// loaded, the shading and gamma data of the batch go with it.
std::int32_t ActionAfterPageError(SDKDriverC& driver, std::int32_t code, std::int32_t error) {
    try {
        return driver.ScanErrProc(code, error);
    } catch (int) {
        driver.pM->m_bStopKey = false;
        if (code == scan::kPageLoadedEvent) {
            driver.FreeShadingData();
            driver.FreeGammaColorData(0);
            driver.FreeGammaColorData(1);
        }
        throw;
    }
}

/// The page's size, and with a prescan its first image, before the page is read: by a re-scan
/// notice of the kept page, or by the size notice.
void MeasurePageFirst(SDKDriverC& driver, std::int32_t code, vlm::filter::CFilterParams* list,
                      bool blankSkipRead) {
    tags::DriverTags& tags = driver.ModelTags();
    const bool sized = driver.GetReSamplingAutoSizeOnly(0) ||
                       (On(tags.m_TagAutoSize) &&
                        Long(tags.m_TagAutoSizeMedthod) == kAutoSizeByImageWidth && !blankSkipRead);
    if (sized && code != scan::kPageLoadedEvent) {
        if (!driver.IsDirectionNoticeNeeded()) {
            driver.ReScanDispatch(list, scan::kSizeNotice, 0);
            driver.RestoreScanArea(Long(tags.m_Window), list, 0, 0);
        } else if (code == scan::kPageStartEvent || blankSkipRead) {
            driver.SetScanAhead();
            driver.SizeNotice(0, 0, 0);
        }
    } else if (!sized && On(tags.m_TagPreScan)) {
        driver.ReScanDispatch(nullptr, scan::kSizeNotice, 1);
        driver.RestoreScanArea(Long(tags.m_Window), list, 0, 0);
        const bool front = driver.pM->m_bVlm_Front;
        driver.DataErase(0, front, !front);
    } else if (!sized && !driver.pM->m_ReSamplingSwitch.on && On(tags.m_TagAutoSize)) {
        driver.SetScanAhead();
        driver.SizeNotice(0, 0, 0);
    }
}

/// Reads the page, unless automatic colour detection of a re-sampled page start skips it: true
/// then.
bool ScanPageImage(SDKDriverC& driver, std::int32_t code) {
    const bool resampledScan =
        driver.pM->m_ReSamplingSwitch.on && driver.ScannerState(scan::state::bScan);
    if (resampledScan && On(driver.ModelTags().m_DetectPageType) && code == scan::kPageStartEvent) {
        driver.AutoColorProc();
        return driver.NeedsPageTypeDetection();
    }
    if (driver.pM->m_pcAutoColor && !driver.IsAutoColorPageDone()) {
        WriteDriverLog("AutoColorMode : This page is scan.");
        driver.FeedAndSetupPage(code);
        driver.JamLessScan(code);
        driver.SetAutoColorPageDone();
    } else {
        WriteDriverLog("AutoColorMode : dame.");
        driver.FeedAndSetupPage(code);
        driver.JamLessScan(code);
    }
    return false;
}

}  // namespace

std::atomic<std::int32_t> SDKDriverC::s_lSimulatedNoPage{0};

void SDKDriverC::PageScanCommon(std::int32_t code) {
    WriteDriverLogF("PageScanCommon Start    ->   Proc Code = %d", code);
    DumpScannerState();
    MarkPanelSeparation(*this);
    if (IsNoDevice()) PrepareSimulationImage();

    bool retry = false, endAfterSetup = false;
    for (;;) {
        PassList list("PageScanCommon");
        try {
            m_pTags->m_FrontBack.GetLong(0);
            pM->m_lCompression = Long(m_pTags->m_Compression);
            LoadPaperForPage(*this, retry);
            SetPanelState(scan::kPanelScanning, false);
            WriteDriverLogF("new CFilterParams is 0x%08x",
                            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(list.Get())));
            m_pTags->m_FrontBack.GetLong(0);
            PageScanSetup(code, retry, list.Get());
            if (endAfterSetup) return;
            s_lSimulatedNoPage = 0;
            SetPanelState(scan::kPanelScanning, false);
            SendSettingsToPanel(0, 4);
            TakeStopKeyBeforePage(*this, code);
            const bool waiting = IsRunning(pM->m_ManualFeedPanelWait);
            IndispensablePictureProc(code, list.Get());
            if (waiting) RestartPanelWait(code);
            WriteDriverLog("PageScanCommon End");
            return;
        } catch (int thrown) {
            const std::int32_t error = CheckFeederJamless(thrown);
            list.Delete();
            // Once a try is to set up only, so is every later one.
            if (ActionAfterPageError(*this, code, error) == kSetUpOnly) endAfterSetup = true;
            retry = true;
        }
    }
}

void SDKDriverC::RestartPanelWait(std::int32_t code) {
    pM->m_ManualFeedPanelWait.SetTime(Long(m_pTags->m_DocumentPlace), code);
}

bool SDKDriverC::PageScanSetup(std::int32_t code, bool retry, vlm::filter::CFilterParams*& list) {
    const ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    if (code == scan::kPageStartEvent && !resampling.on && !retry && resampling.decided)
        return true;
    vlm::filter::CFltParam block;
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    MakeForwardTags(*block.operator->(), false, 0, true, 0, 0);
    vlm::filter::PrepareDeleteHole(block, list, this);
    if (!DecideReSampling(list)) return true;
    if (ScannerState(scan::state::bScan)) return true;
    const bool prescan = On(m_pTags->m_TagPreScan) && scan::PrescanPossible(*m_pTags);
    const bool newConditions =
        prescan || code == scan::kBatchStartEvent || code == scan::kPageStartEvent || retry ||
        Long(m_pTags->m_FeederJamless) == 1 || scan::SkipsBlankPages(*m_pTags) ||
        pM->m_lJobSepSource == scan::kJobSepByBatchPartition;
    if (!newConditions) return true;  // a page load keeps the running conditions
    HEAVYIMAGEINFO heaviest{};
    GetHeavistImageMulti(heaviest);
    ImageRequirement requirement;
    GetHeavistImageScan(heaviest, list, requirement);
    if (pM->m_ScannerSeparation == kSeparationNextPage)
        pM->m_ScannerSeparation = kSeparationThisPage;
    if (!(pM->m_lJobSepSource != 0 && code == scan::kPageLoadedEvent))
        ReScanConditionSetup(&requirement, 0, 0, -1, 0);
    return true;
}

bool SDKDriverC::IndispensablePictureProc(std::int32_t code, vlm::filter::CFilterParams*& list) {
    WriteDriverLog("IndispensablePictureProc");
    const bool blankSkipRead = scan::SkipsBlankPages(*m_pTags);
    MeasurePageFirst(*this, code, list, blankSkipRead);
    PreScanFunction(code);
    if (blankSkipRead)
        BlankSkipFunction(code, list);
    else if (code == scan::kPageStartEvent)
        ReScanDispatch(list, scan::kCode400Notice, 0);
    FeedAndSetupPage(code);
    ReScanDispatch(list, scan::kCode800Notice, 0);
    if (code == scan::kPageStartEvent) {
        ReScanDirectionNotice(nullptr);
        MultiScanMain(list, false);
    } else if ((code == scan::kBatchStartEvent || code == scan::kPageLoadedEvent) && list) {
        scan::TraceDelete("IndispensablePictureProc", "*ppFilterParams", list);
        delete list;
        list = nullptr;
    }
    if (ScanPageImage(*this, code)) {
        WriteDriverLog("AutoColorMode : This page is skipped.");
        return true;
    }
    if (code == scan::kPageStartEvent) SpreadSizeProc(code, std::exchange(list, nullptr), false);
    return true;
}

std::int32_t SDKDriverC::ScanErrProc(std::int32_t, std::int32_t error) {
    std::int32_t result = kRetryPage;
    AllReset(0, scan::state::kAll);
    if (scan::SkipsBlankPages(*m_pTags) && pM->m_lBlankSkipRead != 0 &&
        error == scan::PIX_ERR_BADSTATE)
        MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    if (error == scan::kPrescanCancel) MODEL_THROW(sdk::PIX_ERR_CANCEL);
    if (error != sdk::PIX_ERR_NOPAGE) MODEL_THROW(error);
    if (Long(m_pTags->m_ManualFeedEx) == 0) MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    if (Long(m_pTags->m_ScanAhead) == 1 && m_bStop) {
        m_bStop = false;
        MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    }
    pM->m_bPanelStartMark = false;
    if (!pM->m_pVlmPanel) MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    CheckPanelStopKey(3);
    const bool separation = On(m_pTags->m_DetectJobSep) &&
                            Long(m_pTags->m_TagBatchPartition) == 2 &&
                            !(IsTwainHost() && pM->m_lScanAheadMaxPages == 1);
    NotifyPanelReady(separation ? 1 : 0);
    std::uint32_t flags = 0;
    if (pM->m_bStopKey) {
        flags = kPanelStopKey;
        pM->m_bStopKey = false;
    } else {
        AllReset(0, scan::state::kAll);
        if (IsRunning(pM->m_NoPageTimer)) {
            WriteDriverLog("m_NoPageTimer.THROW(PIX_ERR_NOPAGE)");
            pM->m_bStartKey = pM->m_bStopKey = false;
            MODEL_THROW(sdk::PIX_ERR_NOPAGE);
        }
        ObjectPosition(scan::kDischargeSheet);
        flags = PanelWaitForPaper(kPanelWaitMode, kPanelWaitMilliseconds);
        ResetReSamplingState();
        ResetBatchState();
        pM->m_bStartKey = pM->m_bStopKey = false;
        if (flags & kPanelStartKey) result = kRetryOnStartKey;
    }
    NotifyPanelReady(0);
    if (flags & kPanelStopKey) {
        if (!pM->m_NoPageTimer.m_bSet) {
            WriteDriverLog("m_NoPageTimer.SetTime()");
            pM->m_NoPageTimer.Start();
        }
        MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    }
    if (IsNoDevice()) ++s_lSimulatedNoPage;
    m_pTags->m_FrontBack.GetLong(0);
    WriteDriverLogF(
        "###########   ScanErrProc     TagBatchPartition  -->>  %d   :   DetectJobSep  -->>  %d",
        Long(m_pTags->m_TagBatchPartition), Long(m_pTags->m_DetectJobSep));
    if (pM->m_lJobSepSource != 0) result = kSetUpOnly;
    return result;
}

void SDKDriverC::SetScanAhead() {
    const bool resampling = pM->m_ReSamplingSwitch.on;
    bool running = false;
    if (resampling) {
        ReScanConditionSetup(nullptr, 0, 0, -1, 0);
        running = ScannerState(scan::state::bReSamplingScan);
    } else {
        running = ScannerState(scan::state::bScan);
    }
    if (HoldsPage(pM->m_pPageFrontImageBuffer) || HoldsPage(pM->m_pPageBackImageBuffer)) return;
    if (!(IsNoDevice() && s_lSimulatedNoPage != 0)) {
        try {
            LoadPaper(0, 0, 0);
        } catch (int code) {
            TraceThrow("PageScanCommon", __LINE__, code);
            throw;
        }
    }
    if (Long(m_pTags->m_ScanAhead) == 1) {
        if (running) return;
    } else if (pM->m_bDuplexPage && !IsFirstReadSide()) {
        return;  // the second side comes from the scan of the first
    }
    if (!ScannerState(scan::state::bParameterSet)) ScanConditionSetup();
    WriteDriverLog(Long(m_pTags->m_ScanAhead) == 1 ? "Scan Ahead ON" : "Scan Ahead OFF");
    if (resampling)
        ReScanSCSI_Scan(pM->m_bVlm_Front, &pM->m_ReSamplingSwitch.side);
    else
        PageProcessingSet(pM->m_bDuplexPage, pM->m_bVlm_Front);
}

void SDKDriverC::PrepareSimulationImage() {
    if (Long(m_pTags->m_Compression) == 6) {
        auto* old = static_cast<sdk::SDKMsgDataBaseC*>(pM->m_pSimulationImageData);
        if (old) scan::TraceDelete("PrepareSimulationImage", "pM->m_pSimulationImageData", old);
        delete old;
        pM->m_pSimulationImageData = nullptr;
        sdk::SDKMsgDataBaseC* jpeg =
            CreateBlankJpegData(Long(m_pTags->m_ImageWidth), Long(m_pTags->m_ImageLength),
                                Long(m_pTags->m_BitsPerSample), Long(m_pTags->m_SamplesPerPixel));
        pM->m_pSimulationImageData = jpeg;
        pM->m_lSimulationPageSize = jpeg ? jpeg->GetSize() : 0;
        pM->m_lSimulationSourceKind = 6;
    } else {
        std::int32_t bytes =
            GetImageBytes(GetByteSync(0, false, false, 0, 0), Long(m_pTags->m_ImageLength),
                          Long(m_pTags->m_SamplesPerPixel));
        if (pM->m_bDuplexPage) bytes *= 2;
        pM->m_lSimulationPageSize = bytes;
        pM->m_lSimulationSourceKind = 1;
    }
    pM->m_lSimulationDelivered = 0;
}

void SDKDriverC::DumpScannerState() {
    if (!DriverLogOn()) return;
    const auto f = [this](std::uint32_t mask) { return ScannerState(mask) ? 1 : 0; };
    using namespace scan::state;
    WriteDriverLog("ScannerState are");
    WriteDriverLogF(
        "  bScan=%d  bAhead=%d  bPepaerCheck=%d  bFrontBack=%d  bDataReceptionInAhead=%d", f(bScan),
        f(bAhead), f(bPepaerCheck), f(bFrontBack), f(bDataReceptionInAhead));
    WriteDriverLogF(
        "  bStartParameterSet=%d  bParameterSet=%d  bBatchSepChack=%d  bBatchSepExec=%d",
        f(bStartParameterSet), f(bParameterSet), f(bBatchSepChack), f(bBatchSepExec));
    WriteDriverLogF(
        "  bReSamplingScan=%d  bReSamplingParameterSet=%d  bPreScanDoneYes=%d  "
        "bMultiScanProcDoneYes=%d",
        f(bReSamplingScan), f(bReSamplingParameterSet), f(bPreScanDoneYes),
        f(bMultiScanProcDoneYes));
    WriteDriverLogF("  bBlankSkipProcDoneYes=%d  bStartSCSIReadDataSendDoneYes=%d",
                    f(bBlankSkipProcDoneYes), f(bStartSCSIReadDataSendDoneYes));
}

bool SDKDriverC::UsedVirtualScanner() {
    if (ScannerState(scan::state::bScan)) return pM->m_bUsedVirtualScanner;
    if (!pM->m_ReSamplingSwitch.decided) {
        pM->m_bUsedVirtualScanner = false;
        WindowSelector window(*this);
        const std::int32_t first = pM->m_bDuplexPage ? -Long(m_pTags->m_WindowCountBack) : 0;
        const std::int32_t last = Long(m_pTags->m_WindowCountFront);
        for (std::int32_t w = first; w <= last; ++w) {
            window.Select(w);
            if (On(m_pTags->m_DetectPageType) || Long(m_pTags->m_TagMoireRemove) != 1 ||
                Long(m_pTags->m_TransparentAndGroundColorRemoveEnable) == 1 ||
                (Long(m_pTags->m_ScanningSide) != 1 && On(m_pTags->m_TagBlankSkip))) {
                pM->m_bUsedVirtualScanner = true;
                break;
            }
        }
    }
    if (PixProfileC::GetPixProfileInt(GetModuleBaseName().c_str(), "UsedVirtualScanner", 0) == 1)
        pM->m_bUsedVirtualScanner = true;
    return pM->m_bUsedVirtualScanner;
}

}  // namespace model
