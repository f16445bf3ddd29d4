// The passes of a re-sampled page: the scan conditions of each pass, RESCAN of the kept page, its
// DISCARD at the end, and the side records that the passes leave.

#include <algorithm>

#include "../scan/ScanSupport.h"
#include "model/ReSamplingLayouts.h"
#include "model/ReSamplingLibrary.h"

namespace model {

using scan::Long;
using scan::On;

namespace {

constexpr std::int32_t kSpreadSizePass = 9;  // the pass that measures a spread's size
constexpr double kSpreadSizeLighter = 0.3;   // of the brightness range, added for that pass

bool NoPageLoaded(const DriverMembersC& members, const PageImageBufferC* page) {
    const auto empty = [](const PageImageBufferC* buffer) { return !buffer || !buffer->pPage; };
    if (page) return empty(page) && members.m_bVlm_Front;
    return empty(members.m_bVlm_Front ? members.m_pPageFrontImageBuffer
                                      : members.m_pPageBackImageBuffer);
}

/// Before the first pass's parameters: the device is readied and its modes selected once per
/// page, when no page is held yet.
void SelectModesOnce(SDKDriverC& driver, const PageImageBufferC* page) {
    if (driver.ScannerState(scan::state::bParameterSet)) return;
    driver.ReScanCancelCheck(true);
    if (driver.ScannerState(scan::state::bStartParameterSet) || !NoPageLoaded(*driver.pM, page))
        return;
    driver.CheckUnitReady();
    driver.ModeSelect();
    driver.AllReset(scan::state::bStartParameterSet, 0);
}

void SendPassScanMode(SDKDriverC& driver, const ImageRequirement& values, bool scanAhead) {
    driver.DefineScanMode(scanAhead ? 1 : 0, values.lSamplesPerPixel, values.lBitsPerSample,
                          values.lDropOutColor, values.lDropOutRGB, values.lDropOutRange);
    driver.pM->m_bPageScanAhead = scanAhead;
    // The device now scans ahead or not, whichever set-up sent the scan mode: the stop steps
    // and the batch end go by this.
    driver.pM->m_bScanAheadOn = scanAhead;
}

ScanWindowParams PassWindow(SDKDriverC& driver, const ImageRequirement& values,
                            std::int32_t binarization, std::int32_t mode) {
    ScanWindowParams window;
    window.flag = 1;
    window.samplesPerPixel = values.lSamplesPerPixel;
    window.bitsPerSample = values.lBitsPerSample;
    window.xResolution = values.lXResolution;
    window.yResolution = values.lYResolution;
    window.binarization = binarization;
    window.threshold = values.lBrightness;
    if (mode == kSpreadSizePass) {
        // The spread-size pass reads a little lighter than the page.
        const std::int32_t maximum = driver.pM->m_lBrightnessMax;
        const double lighter =
            Long(driver.ModelTags().m_BrightnessManual) + kSpreadSizeLighter * maximum;
        window.threshold = std::min(maximum, static_cast<std::int32_t>(lighter));
    }
    return window;
}

/// Called under the window lock. During a scan only the current side's window; before it, both
/// sides of a duplex page, each marked as a re-scan set-up unless both sides share their settings.
void SendPassWindows(SDKDriverC& driver, ScanWindowParams window) {
    DriverMembersC& members = *driver.pM;
    const std::uint8_t currentSide = members.m_bVlm_Front ? 0 : 1;
    if (driver.ScannerState(scan::state::bScan)) {
        window.side = currentSide;
        driver.SetWindow(window);
        return;
    }
    members.m_bReScanSetup = !members.m_bDuplexSameSetting;
    struct ClearMark {
        bool& mark;
        ~ClearMark() { mark = false; }
    } clear{members.m_bReScanSetup};
    if (!members.m_bDuplexPage) {
        window.side = currentSide;
        driver.SetWindow(window);
        return;
    }
    window.side = 0;
    driver.SetWindow(window);
    window.side = 1;
    driver.SetWindow(window);
}

/// RESCAN of the kept page during a scan, or the page processing that starts one.
void StartPass(SDKDriverC& driver) {
    DriverMembersC& members = *driver.pM;
    if (driver.ScannerState(scan::state::bScan)) {
        driver.ReScanSCSI_Scan(members.m_bVlm_Front, &members.m_ReSamplingSwitch.side);
        driver.AllReset(scan::state::bReSamplingScan, 0);
    } else if (driver.ScannerState(scan::state::bParameterSet)) {
        driver.PageProcessingSet(members.m_bDuplexPage, members.m_bVlm_Front);
        driver.AllReset(scan::state::bScan, 0);
    }
}

}  // namespace

void SDKDriverC::ReScanCancelCheck(bool readPanel) {
    if (readPanel) ScanReadPanel();
    if (m_bCancel) MODEL_THROW(sdk::PIX_ERR_CANCEL);
}

void SDKDriverC::ReScanConditionSetup(const ImageRequirement* requirement,
                                      std::int32_t binarization, PageImageBufferC* page,
                                      std::int32_t mode, bool conditionsOnly) {
    // The image library stays loaded while the pass's conditions are set; -4702 without it.
    CReSamplingIpLibrary library;
    const bool scanAhead = Long(m_pTags->m_ScanAhead) == 1;
    WriteDriverLog(scanAhead ? "Scan Ahead ON" : "Scan Ahead OFF");
    SelectModesOnce(*this, page);
    const ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    if (ScannerState(scan::state::bScan) && !(resampling.decided && resampling.on)) return;

    const ImageRequirement values = scan::PassRequirement(requirement);
    ReScanCancelCheck(false);
    SendPassScanMode(*this, values, scanAhead);
    ReScanCancelCheck(false);
    {
        auto lock = pM->m_WindowLock.Lock();
        SendPassWindows(*this, PassWindow(*this, values, binarization, mode));
    }
    AllReset(ScannerState(scan::state::bParameterSet) ? scan::state::bReSamplingParameterSet
                                                      : scan::state::bParameterSet,
             0);
    ReScanCancelCheck(false);
    if (!conditionsOnly) StartPass(*this);
}

std::int32_t SDKDriverC::ReScanSCSI_Scan(bool front, std::int32_t* rescannedSide) {
    WriteDriverLog("ReScanSCSI_Scan Start");
    const ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    if (!(resampling.decided && resampling.on)) {
        WriteDriverLog("Not Resampling Mode");
        return 0;
    }
    layout::RescanCDB command;
    layout::RescanData data;
    data.FrontBack.SetByte(front ? 0 : 1);
    try {
        ExecWrite(command, data);
    } catch (int) {
        pM->m_ReadState.Reset(true);
        throw;
    }
    if (rescannedSide) *rescannedSide = front ? 1 : 2;
    AllReset(scan::state::bReSamplingScan, 0);
    if (front) {
        ++pM->m_lReSamplingCounterFront;
        WriteDriverLog("Re Sampling Front Counter Count Up");
    } else {
        ++pM->m_lReSamplingCounterBack;
        WriteDriverLog("Re Sampling Back Counter Count Up");
    }
    WriteDriverLog("ReScanSCSI_Scan End");
    return 0;
}

std::int32_t SDKDriverC::ReSamplingEnd(bool front) {
    WriteDriverLog("ReSamplingEnd Start");
    ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    if (!(resampling.decided && resampling.on)) {
        WriteDriverLog("Not Resampling Mode");
        return 0;
    }
    layout::DiscardCDB command;
    layout::DiscardCDBData data;
    data.Front.SetByte(front ? 0 : 1);
    ExecWrite(command, data);
    resampling.side = 0;
    if (front) {
        pM->m_lReSamplingCounterFront = 0;
        WriteDriverLog("ReSampling Front Counter Clear");
    } else {
        pM->m_lReSamplingCounterBack = 0;
        WriteDriverLog("ReSampling Back Counter Clear");
    }
    AllReset(0, scan::state::bReSamplingScan | scan::state::bReSamplingParameterSet |
                    scan::state::bMultiScanProcDoneYes | scan::state::bBlankSkipProcDoneYes);
    CountPage(true, true);
    WriteDriverLog("ReSamplingEnd End");
    return 0;
}

void SDKDriverC::SetReSamplingArea(const RatArea* area, std::int32_t side, std::int32_t) {
    RatArea& record = pM->m_ReSamplingArea[side == 0 ? 1 : 0];
    if (area)
        record = *area;
    else
        record.Clear();
}

POINT SDKDriverC::ReSamplingOffsetUnits() {
    const RatArea& area = pM->m_ReSamplingArea[pM->m_bVlm_Front ? 0 : 1];
    const sdk::SDKRatC units(pM->m_lSizeDetectUnits);
    return POINT{(area.v[0] * units).ToLong(), (area.v[1] * units).ToLong()};
}

void SDKDriverC::ResetReSamplingState() {
    pM->m_SideScanArea[0].Clear();
    pM->m_SideScanArea[1].Clear();
    pM->m_lImageReceived = 0;
    pM->m_pCurrentRequirement = nullptr;
}

}  // namespace model
