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

/// A field of the requirement, or its default when it holds -1.
std::int32_t Field(std::int32_t value, std::int32_t fallback) {
    return value == -1 ? fallback : value;
}

}  // namespace

void SDKDriverC::ReScanCancelCheck(bool readPanel) {
    if (readPanel) ScanReadPanel();
    if (m_bCancel) MODEL_THROW(scan::kCancel);
}

void SDKDriverC::ReScanConditionSetup(const ImageRequirement* requirement,
                                      std::int32_t binarization, PageImageBufferC* page,
                                      std::int32_t mode, bool conditionsOnly) {
    // The image library stays loaded while the pass's conditions are set; -4702 without it.
    CReSamplingIpLibrary library;
    const bool scanAhead = Long(m_pTags->m_ScanAhead) == 1;
    WriteDriverLog(scanAhead ? "Scan Ahead ON" : "Scan Ahead OFF");
    const auto empty = [](const PageImageBufferC* buffer) { return !buffer || !buffer->pPage; };
    const bool notLoaded = page ? empty(page) && pM->m_bVlm_Front
                                : (pM->m_bVlm_Front ? empty(pM->m_pPageFrontImageBuffer)
                                                    : empty(pM->m_pPageBackImageBuffer));
    if (!ScannerState(scan::state::bParameterSet)) {
        ReScanCancelCheck(true);
        if (!ScannerState(scan::state::bStartParameterSet) && notLoaded) {
            CheckUnitReady();
            ModeSelect();
            AllReset(scan::state::bStartParameterSet, 0);
        }
    }
    const ReSamplingSwitch& resampling = pM->m_ReSamplingSwitch;
    const bool resampled = resampling.decided && resampling.on;
    if (ScannerState(scan::state::bScan) && !resampled) return;

    ImageRequirement values{0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (requirement) {
        values.lSamplesPerPixel = Field(requirement->lSamplesPerPixel, 1);
        values.lBitsPerSample = Field(requirement->lBitsPerSample, 1);
        values.lXResolution = Field(requirement->lXResolution, 100);
        values.lYResolution = Field(requirement->lYResolution, 100);
        values.lBrightness = Field(requirement->lBrightness, 0);
        values.lDropOutColor = Field(requirement->lDropOutColor, 0);
        values.lDropOutRGB = Field(requirement->lDropOutRGB, 0);
        values.lDropOutRange = Field(requirement->lDropOutRange, 0);
    }
    ReScanCancelCheck(false);
    DefineScanMode(scanAhead ? 1 : 0, values.lSamplesPerPixel, values.lBitsPerSample,
                   values.lDropOutColor, values.lDropOutRGB, values.lDropOutRange);
    pM->m_bPageScanAhead = scanAhead;
    // The device now scans ahead or not, whichever set-up sent the scan mode: the stop steps
    // and the batch end go by this.
    pM->m_bScanAheadOn = scanAhead;
    ReScanCancelCheck(false);
    {
        auto lock = pM->m_WindowLock.Lock();
        ScanWindowParams window;
        window.side = 0;
        window.flag = 1;
        window.samplesPerPixel = values.lSamplesPerPixel;
        window.bitsPerSample = values.lBitsPerSample;
        window.xResolution = values.lXResolution;
        window.yResolution = values.lYResolution;
        window.binarization = binarization;
        window.threshold = values.lBrightness;
        window.last = 0;
        if (mode == 9) {
            // The spread-size pass reads a little lighter than the page.
            const std::int32_t maximum = pM->m_lBrightnessMax;
            const double lighter = Long(m_pTags->m_BrightnessManual) + 0.3 * maximum;
            window.threshold = std::min(maximum, static_cast<std::int32_t>(lighter));
        }
        if (ScannerState(scan::state::bScan)) {
            window.side = pM->m_bVlm_Front ? 0 : 1;
            SetWindow(window);
        } else {
            pM->m_bReScanSetup = !pM->m_bDuplexSameSetting;
            struct ClearMark {
                bool& mark;
                ~ClearMark() { mark = false; }
            } clear{pM->m_bReScanSetup};
            if (pM->m_bDuplexPage) {
                window.side = 0;
                SetWindow(window);
                window.side = 1;
                SetWindow(window);
            } else {
                window.side = pM->m_bVlm_Front ? 0 : 1;
                SetWindow(window);
            }
        }
    }
    AllReset(ScannerState(scan::state::bParameterSet) ? scan::state::bReSamplingParameterSet
                                                      : scan::state::bParameterSet,
             0);
    ReScanCancelCheck(false);
    if (conditionsOnly) return;
    if (ScannerState(scan::state::bScan)) {
        ReScanSCSI_Scan(pM->m_bVlm_Front, &pM->m_ReSamplingSwitch.side);
        AllReset(scan::state::bReSamplingScan, 0);
    } else if (ScannerState(scan::state::bParameterSet)) {
        PageProcessingSet(pM->m_bDuplexPage, pM->m_bVlm_Front);
        AllReset(scan::state::bScan, 0);
    }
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
