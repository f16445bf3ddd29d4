// The scan thread's run around the framework's page loop, and the page-start event: the
// per-page state, a cancel, a separation the panel asked for, the panel prescan's levels, the
// filter switch of the page and the re-sampling set-up.

#include <windows.h>

#include "common/Interaction.h"
#include "model/DriverLog.h"
#include "model/PageTypeDetector.h"
#include "model/SDKDriverC.h"
#include "model/PageTags.h"
#include "sdk/Errors.h"
#include "tags/FormatTags.h"
#include "tags/ModelTags.h"

namespace model {
namespace {

using page::LongOf;
using page::SetEvery;

constexpr std::uint32_t kBusyPageStart = 0x4;

/// The scan thread's own real handle for the run: made at the start, closed and zeroed on every
/// way out. The filter thread waits on the framework's handle, never on this one.
class ScanThreadHandle {
public:
    explicit ScanThreadHandle(HANDLE& slot) : m_slot(slot) {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                          &m_slot, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    ~ScanThreadHandle() {
        if (m_slot) ::CloseHandle(m_slot);
        m_slot = nullptr;
    }
    ScanThreadHandle(const ScanThreadHandle&) = delete;
    ScanThreadHandle& operator=(const ScanThreadHandle&) = delete;

private:
    HANDLE& m_slot;
};

/// DocumentPlace as it was before the run. A refusal is only logged: it must neither hide the
/// run's own result nor leave the driver marked as scanning.
void PutDocumentPlaceBack(SDKDriverC& d) {
    try {
        SetEvery(d, "DocumentPlace", d.pM->m_lSavedDocumentPlace);
    } catch (int code) {
        WriteDriverLogF("ScanPages: DocumentPlace not put back: %d", code);
    }
}

}  // namespace

void SDKDriverC::ScanPages(std::uint32_t pages, std::uint32_t flags) {
    SetThreadLogName("SCAN    ");
    WriteDriverLog("ScanPages Start");
    pM->m_bDocumentPlaceSaved = false;
    try {
        VlmDeviceUnlock();
        ScanThreadHandle thread(pM->m_hScanThread);
        // Its answer is not looked at: a scanner that is not ready fails in the batch itself.
        TestUnitReadyDelayed(-1, -1);
        if (LongOf(*this, "ScanAhead") != 0) pM->m_bStopKey = false;
        pM->m_bInScanPages = true;
        pM->m_bFilterThreadError = false;
        CheckDuplexSameSetting();
        if (!pM->m_bPatchBatchPartition) {
            pM->m_lSavedDetectJobSep = LongOf(*this, "DetectJobSep");
            pM->m_lSavedDocumentPlace = LongOf(*this, "DocumentPlace");
        }
        pM->m_bDocumentPlaceSaved = true;
        sdk::SDKDriverBaseC::ScanPages(pages, flags);
        pM->m_bInScanPages = false;
        PutDocumentPlaceBack(*this);
    } catch (int code) {
        if (pM->m_bDocumentPlaceSaved) PutDocumentPlaceBack(*this);
        pM->m_bInScanPages = false;
        if (code == sdk::PIX_ERR_CANCEL) m_bCancel = false;
        WriteDriverLog("ScanPages Finish (error)");
        ClearThreadLogName();
        throw;
    }
    WriteDriverLog("ScanPages Finish");
    ClearThreadLogName();
}

void SDKDriverC::ScanPageStart(std::uint32_t flags) {
    page::BusyBit busy(pM->EventBusyBits, kBusyPageStart);
    try {
        _ScanPageStart(flags);
    } catch (int code) {
        pM->m_lScanEventError = code;
        if (code == sdk::PIX_ERR_CANCEL) m_bCancel = false;
        throw;
    }
}

void SDKDriverC::_ScanPageStart(std::uint32_t flags) {
    ResetLogTimeBase();  // elapsed times in the log count from the page's start
    m_iWindow = LongOf(*this, "Window");
    WriteDriverLogF("ScanPageStart START  Window=%d", m_iWindow);
    TraceImageArea("ScanPageStart START");
    if (pM->m_pcAutoColor && pM->m_pcAutoColor->IsPageKept()) return;
    pM->m_lScanEventError = 0;
    if (DriverLogOn()) {
        WriteDriverLogF(
            "ScanPageStart ------>>>>>> m_lPagesScanned = %d : m_iNumberOfPages = %d : "
            "m_dwPagesToScan = %d : m_bContinuePage = %d",
            m_lPagesScanned, m_iNumberOfPages, static_cast<int>(m_Scan.m_dwPagesToScan),
            m_bContinuePage ? 1 : 0);
        WriteDriverLogF("m_bFront = %d, Brightness = %d, Contrast = %d", m_bFront ? 1 : 0,
                        LongOf(*this, "Brightness"), LongOf(*this, "Contrast"));
    }
    if (m_bCancel) MODEL_THROW(sdk::PIX_ERR_CANCEL);
    TraceImageArea("PreScanPageStart START");
    PreScanPageStart(flags);
    TraceImageArea("PreScanPageStart END");
    MeasureAheadonpagescanByScanPageStart();
    WriteDriverLog("ScanPageStart  StopCheck");
    CheckPanelStopKey(3);
    if (PatchSeparationEndsPageStart()) return;
    if (CheckPageStartBatchSep()) return;
    if (PatchSeparationEndsPageStart()) return;
    WriteDriverLog("ScanPageStart  ScanPageInitialize");
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    PutProcessPageTag(ProcessThisPage() ? 1 : 0);
    ApplyPrescanLevels();
    TraceImageArea("ScanPageStart END");
    if (IsNoDevice()) SimulatedPageStart();
    if (PrepareReSampling()) return;
    WriteDriverLog("ScanPageStart END");
}

bool SDKDriverC::PatchSeparationEndsPageStart() {
    const BatchSeparationRecord& patch = pM->m_BatchSeparation;
    return patch.bSet && patch.bPatchCode && patch.lKind == 2;
}

bool SDKDriverC::ProcessThisPage() {
    const PageImageBufferC* buffer = GetPageBuffer();
    const bool imageKept = buffer && buffer->bImageInPage && !buffer->bJpegPage;
    return !imageKept && !pM->m_bBatchSepRequested && !NeedsPageTypeDetection();
}

void SDKDriverC::ApplyPrescanLevels() {
    if (!pM->m_bPrescanAdjusted || m_bFront) return;
    WriteDriverLogF("%s ScanPageStart  Set Brightness to %d and Contrast to %d", __FILE_NAME__,
                    pM->m_lPrescanBrightness, pM->m_lPrescanContrast);
    SetEvery(*this, "Brightness", pM->m_lPrescanBrightness);
    SetEvery(*this, "Contrast", pM->m_lPrescanContrast);
    pM->m_bPrescanAdjusted = false;
}

void SDKDriverC::SimulatedPageStart() {
    PrepareSimulationImage();
    // Without a scanner the developer can force the two page errors from the keyboard.
    if (qx::KeyState(VK_SHIFT) < 0) MODEL_THROW(sdk::PIX_ERR_NOPAGE);
    if (qx::KeyState(VK_MENU) < 0) MODEL_THROW(sdk::PIX_ERR_PAPERJAM);
}

bool SDKDriverC::PrepareReSampling() {
    if (!pM->m_ReSamplingSwitch.decided || !pM->m_ReSamplingSwitch.on) return false;
    const PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    const PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if ((front && front->bPageReady) || (back && back->bPageReady)) return false;
    std::int32_t hint = 0;
    if (LongOf(*this, "BitsPerSample") == 1 && pM->m_lPageBitsPerSample == 1) {
        if (LongOf(*this, "FilterTextEnhanced") != 0)
            hint = 1;
        else if (tags::HasChoiceValue2(m_pTags->m_Dither))
            hint = 2;
    }
    if (pM->m_ScannerState.flags[0] && LongOf(*this, "DetectPageType") != 0) {
        AutoColorProc();
        if (NeedsPageTypeDetection()) {
            WriteDriverLog("AutoColorMode : This page is skipped.");
            WriteDriverLog("ScanPageStart END");
            return true;
        }
    }
    ReScanConditionSetup(nullptr, hint, 0, -1, 0);
    return false;
}

void SDKDriverC::PreScanPageStart(std::uint32_t flags) {
    WriteDriverLog("PreScanPageStart START");
    TraceImageArea("CreateScanPanel START");
    CreateScanPanel(0);
    TraceImageArea("CreateScanPanel END");
    TraceImageArea("ScanPageStart Set END");
    pM->m_dwScanFlags = flags;
    pM->m_bBatchSepRequested = false;
    pM->m_bTwainExecBatchSep = false;
    pM->m_bTwainBatchSepDone = false;
    pM->m_lPageBitsPerSample = LongOf(*this, "BitsPerSample");
    WriteDriverLog("PreScanPageStart END");
}

bool SDKDriverC::CheckPageStartBatchSep() {
    if (!pM->m_bPanelBatchSep && pM->m_lJobSepSource != 1) PageScanCommon(3);
    if (!pM->m_bPanelBatchSep) return false;
    if (m_iWindow == 0 || m_iWindow == LongOf(*this, "WindowCountFront") ||
        LongOf(*this, "DetectPageType") != 0) {
        pM->m_bPanelBatchSep = false;
        pM->m_bPanelBatchSepDone = true;
    }
    HandleBatchSepAtPage(1);
    SetPageReadSides(pM->m_bDuplexPage, pM->m_bVlm_Front);
    WriteDriverLog("ScanPageStart END");
    return true;
}

void SDKDriverC::SetPageReadSides(bool duplex, bool front) {
    // Only a record of the sides read: which sides are still to be processed is kept apart,
    // by the scan start and the page ends, and a test read of one side must not mark the other
    // pending again.
    const bool both = duplex || (LongOf(*this, "TagReadPage") & 0x2) != 0;
    pM->m_PageReadSides.first = both || front;
    pM->m_PageReadSides.second = both || !front;
}

std::int32_t SDKDriverC::GetPhotometric(std::int32_t samplesPerPixel, std::int32_t bitsPerSample,
                                        bool whiteIsZero) {
    if (samplesPerPixel == 0) samplesPerPixel = LongOf(*this, "SamplesPerPixel");
    if (bitsPerSample == 0) bitsPerSample = LongOf(*this, "BitsPerSample");
    if (samplesPerPixel != 1) return 2;
    if (bitsPerSample != 1) return 1;
    return whiteIsZero ? 0 : 1;
}

PageImageBufferC* SDKDriverC::GetPageBuffer() {
    PageImageBufferC* front = pM->m_pPageFrontImageBuffer;
    PageImageBufferC* back = pM->m_pPageBackImageBuffer;
    if (front && front->HoldsPage()) return front;
    if (back && back->HoldsPage()) return back;
    return front;
}

}  // namespace model
