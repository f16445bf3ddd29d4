// The batch-level scan events: batch start, batch finish and cancel, each a wrapper that marks the
// event busy around the model's work, and the hooks that let the end of the driver stop a scan.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "model/Profile.h"
#include "ScanSupport.h"

namespace model {
namespace {

using scan::Long;
using scan::On;

constexpr std::uint32_t kBusyBatchStart = 0x2;
constexpr std::uint32_t kBusyBatchFinish = 0x40;
constexpr std::uint32_t kBusyCancel = 0x100;
constexpr DWORD kEndDriverWait = 60000;  // ms that the end of the driver waits for batch finish

/// An event's busy bit, set for its whole run and cleared on every way out.
class BusyEvent {
public:
    BusyEvent(DriverMembersC& members, std::uint32_t bit) : m_members(members), m_bit(bit) {
        m_members.EventBusyBits |= m_bit;
    }
    ~BusyEvent() { m_members.EventBusyBits &= ~m_bit; }
    BusyEvent(const BusyEvent&) = delete;
    BusyEvent& operator=(const BusyEvent&) = delete;

private:
    DriverMembersC& m_members;
    std::uint32_t m_bit;
};

/// Runs an event's work; a thrown code gets the event's throw trace and goes on.
template <typename F>
void TracedEvent(const char* source, int line, F work) {
    try {
        work();
    } catch (int code) {
        TraceThrow(source, line, code);
        throw;
    }
}

/// Batch finish's hold: the lock and the running mark, both given back on every way out.
class BatchFinishScope {
public:
    explicit BatchFinishScope(DriverMembersC& members)
        : m_members(members), m_saved(members.m_bScanBatchFinish) {
        m_members.m_bScanBatchFinish = true;
        ::EnterCriticalSection(&m_members.BatchEndLock.Native());
    }
    ~BatchFinishScope() {
        ::LeaveCriticalSection(&m_members.BatchEndLock.Native());
        m_members.m_bScanBatchFinish = m_saved;
    }
    BatchFinishScope(const BatchFinishScope&) = delete;
    BatchFinishScope& operator=(const BatchFinishScope&) = delete;

private:
    DriverMembersC& m_members;
    bool m_saved;
};

bool HoldsPage(const PageImageBufferC* buffer) { return buffer && buffer->HoldsPage(); }

/// The scanner state, re-sampling switch, batch sizes and text direction of the batch go, unless
/// the page is kept for re-sampling or its second side is still to come.
void ForgetBatchRecords(SDKDriverC& driver, bool keepPage) {
    DriverMembersC& members = *driver.pM;
    const bool secondSideComes =
        !members.m_bScanAheadOn && members.m_bDuplexPage && driver.IsFirstReadSide();
    if (!keepPage && !secondSideComes) {
        driver.AllReset(0, scan::state::kAll);
        if (members.m_bUsedVirtualScanner) driver.ObjectPosition(scan::kDischargeSheet);
        members.m_ReSamplingSwitch.Clear();
    }
    if (members.m_bScanAheadOn) members.m_bStopKey = members.m_bStopKeyPending = false;
    driver.FreeBatchScanSize();
    if (keepPage) return;
    members.m_TextDirection.Clear();
    driver.ResetReSamplingState();
}

/// A single duplex page with blank skipping is not yet done after its first side.
bool ReinitialisesAfterBatch(SDKDriverC& driver) {
    const DriverMembersC& members = *driver.pM;
    if (!members.m_bBatchMode && members.m_bDuplexPage && scan::SkipsBlankPages(driver.ModelTags()))
        return !driver.IsFirstReadSide();
    return true;
}

/// A failure to initialise is logged only: the batch has ended all the same.
void InitializeScannerAfterBatch(SDKDriverC& driver) {
    try {
        driver.InitializeScanner();
    } catch (int code) {
        if (DriverLogOn())
            WriteDriverLogF("InitializeScanner throw %d and ScanBatchFinish catch it", code);
    }
}

/// The panel goes idle; after a batch that found no paper the keys pressed meanwhile are read
/// and forgotten, so that they do not start or stop the next one.
void ResetPanelAfterBatch(SDKDriverC& driver) {
    driver.SetPanelState(scan::kPanelWaiting, false);
    driver.SendSettingsToPanel(0, 4);
    if (driver.pM->m_lScanEventError != sdk::PIX_ERR_NOPAGE) return;
    PanelKeyState keys{};
    driver.GetReadPanel(&keys);
    driver.pM->m_bStartKey = driver.pM->m_bStopKey = driver.pM->m_bStopKeyPending = false;
    driver.m_bStop = false;
}

void ClearBatchTimers(DriverMembersC& members) {
    WriteDriverLog("m_NoPageTimer.ClearTimer()");
    members.m_NoPageTimer.Clear();
    WriteDriverLog("m_ManualFeedPanelWait.ClearTimer()");
    members.m_ManualFeedPanelWait.Clear(true);
}

/// The batch's job separation goes to DetectJobSep and to the host, and starts over.
void ReportJobSeparation(SDKDriverC& driver) {
    DriverMembersC& members = *driver.pM;
    driver.ModelTags().m_DetectJobSep.SetLong(0, members.m_lJobSepResult);
    driver.PutBuffer(
        driver.m_DriverQueue,
        new sdk::SDKMsgTagLongC(scan::TagIdOf(tags::TagId::DetectJobSep), members.m_lJobSepResult));
    members.m_lJobSepResult = 0;
}

}  // namespace

void SDKDriverC::ScanBatchStart(std::uint32_t flags) {
    BusyEvent busy(*pM, kBusyBatchStart);
    TracedEvent("ScanBatchStart", __LINE__, [&] {
        if (!ScannerState(scan::state::bScan) && IsScanLocked(0)) throw scan::PIX_ERR_SCANLOCKED;
        _ScanBatchStart(flags);
    });
}

void SDKDriverC::ScanBatchFinish(std::uint32_t flags) {
    BusyEvent busy(*pM, kBusyBatchFinish);
    TracedEvent("ScanBatchFinish", __LINE__, [&] { _ScanBatchFinish(flags); });
}

void SDKDriverC::ScanCancel(std::uint32_t flags) {
    BusyEvent busy(*pM, kBusyCancel);
    TracedEvent("ScanCancel", __LINE__, [&] { _ScanCancel(flags); });
}

void SDKDriverC::_ScanBatchStart(std::uint32_t flags) {
    WriteDriverLog("ScanBatchStart Start");
    pM->m_lCompression = Long(m_pTags->m_Compression);
    EraseOnChangedParameters();
    pM->m_bPageLoadedMark = false;
    if (Long(m_pTags->m_ManualFeedEx) != 0 && pM->m_ManualFeedPanelWait.m_lSavedDocumentPlace != -1)
        m_pTags->m_DocumentPlace.SetLong(0, pM->m_ManualFeedPanelWait.m_lSavedDocumentPlace);
    SaveSettingsAtBatchStart();
    ResetCommandStatistics();
    const bool scanning = ScannerState(scan::state::bScan);
    if (!scanning) pM->m_ReSamplingSwitch.Clear();
    pM->m_bSameFrontBackSetting = IsSameFrontBackSetting();
    pM->m_bForwardTagsMark = false;
    // The line size and transfer size of the reads follow this batch's settings: those worked out
    // for a page of an earlier batch (at another resolution, say) must not be read by again. The
    // count of finished pages starts anew with the batch, as it does at page loaded.
    pM->m_bTransferInfoSet = false;
    pM->m_lPagesFinished = 0;
    pM->m_lBatchPageCount = 0;
    pM->m_dwScanFlags = flags;
    FreeBatchScanSize();
    pM->m_dwBatchStartTick = ::GetTickCount();
    if (!scanning) SwapPanelCounter(0);
    if (!pM->m_pPageFrontImageBuffer->bPrescanned) {
        pM->m_bPrescanAdjusted = false;
        pM->m_lPrescanBrightness = pM->m_lPrescanContrast = 0;
    }
    if (pM->m_lPreScanMode == 0) pM->m_lPreScanMode = Long(m_pTags->m_TagPreScan);
    CheckNoPageAfterStop(1);
    CreateScanPanel(2);
    if (!HoldsPage(pM->m_pPageFrontImageBuffer) && !HoldsPage(pM->m_pPageBackImageBuffer))
        pM->m_lScanAheadMaxPages = Long(m_pTags->m_ScanAheadMaxPages);
    pM->m_lDetectJobSep = Long(m_pTags->m_DetectJobSep);
    MakeBatchScanSize();
    TraceImageArea("ScanBatch Start");
    if (pM->m_pVlmPanel && Long(m_pTags->m_ManualFeedEx) != 0 && Long(m_pTags->m_PanelMode) != 0 &&
        (GetPanelOptionFlags() & 0x20) == 0)
        ShowScanPanel(8, 0);
    try {
        PageScanCommon(1);
    } catch (int code) {
        if (code == sdk::PIX_ERR_CANCEL) m_bCancel = false;
        TraceThrow("ScanBatchStart", __LINE__, code);
        throw;
    }
    WriteDriverLog("ScanBatchStart END");
}

void SDKDriverC::SaveSettingsAtBatchStart() {
    const std::string section = GetModuleBaseName();
    if (PixProfileC::GetPixProfileInt(section.c_str(), "SaveSettings", 0) == 0) return;
    const std::string file =
        PixProfileC::GetPixProfileString(section.c_str(), "SettingFileName", "", MAX_PATH);
    if (!file.empty()) TagSaveFile(section.c_str(), file.c_str());
}

bool SDKDriverC::CheckNoPageAfterStop(std::int32_t code) {
    if (HoldsPage(pM->m_pPageFrontImageBuffer) || HoldsPage(pM->m_pPageBackImageBuffer))
        return false;
    const std::uint32_t elapsed = ::GetTickCount() - pM->m_dwLastPageTick;  // wraps correctly
    if ((code != 1 && code != 2) || On(m_pTags->m_ScanAhead) || !pM->m_bStopRequest) return false;
    pM->m_bStopRequest = false;
    if (elapsed / 100 > static_cast<std::uint32_t>(Long(m_pTags->m_MaxTime))) return false;
    MODEL_THROW(sdk::PIX_ERR_NOPAGE);
}

std::int32_t SDKDriverC::EraseOnChangedParameters() {
    if (!CompareImageParameters()) return 1;
    DataErase(0, true, true);
    ResetReSamplingState();
    pM->m_ReSamplingSwitch.Clear();
    pM->m_ScannerSeparation = kSeparationNone;
    pM->m_lJobSepSource = 0;
    pM->m_BatchSeparation.Clear();
    pM->m_TextDirection.Clear();
    pM->m_DeskewInfo[0] = pM->m_DeskewInfo[1] = vlm::filter::DeskewInfo{};
    InitializeScanner();
    return 1;
}

void SDKDriverC::MakeBatchScanSize() {
    if (pM->m_lpBatchScanSize) return;
    const std::int32_t front = Long(m_pTags->m_WindowCountFront);
    const std::int32_t back = Long(m_pTags->m_WindowCountBack);
    const std::int32_t count = std::max(0, front) + std::max(0, back);
    std::unique_ptr<BatchScanSize[]> records(new (std::nothrow)
                                                 BatchScanSize[count > 0 ? count : 1]);
    if (!records) MODEL_THROW(sdk::PIX_ERR_NOMEM);
    if (count > 0) {
        // Without a window to visit the selection, and the SubWindow that every selection
        // clears, stays untouched.
        WindowSelector window(*this);
        for (std::int32_t i = 1; i <= count; ++i) {
            window.Select(i <= front ? i : front - i);
            BatchScanSize& record = records[i - 1];
            record.x = scan::Rat(m_pTags->m_XPositionInch);
            record.y = scan::Rat(m_pTags->m_YPositionInch);
            record.width = scan::Rat(m_pTags->m_ImageWidthInch);
            record.length = scan::Rat(m_pTags->m_ImageLengthInch);
            record.xResolution = scan::Rat(m_pTags->m_XResolution);
            record.yResolution = scan::Rat(m_pTags->m_YResolution);
        }
    }
    // Kept only once every window's size is read: a failed read leaves none to be restored from.
    pM->m_lpBatchScanSize = records.release();
    pM->m_lBatchScanSizeCount = count;
    pM->m_lLastRotationPage = Long(m_pTags->m_TagRotationPage);
}

void SDKDriverC::FreeBatchScanSize(const char* trace) {
    if (!pM->m_lpBatchScanSize) return;
    WriteDriverLogF(trace,
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pM->m_lpBatchScanSize)));
    delete[] static_cast<BatchScanSize*>(pM->m_lpBatchScanSize);
    pM->m_lpBatchScanSize = nullptr;
    pM->m_lBatchScanSizeCount = 0;
}

void SDKDriverC::_ScanBatchFinish(std::uint32_t) {
    WriteDriverLog("ScanBatchFinish Start");
    BatchFinishScope hold(*pM);
    TraceImageArea("ScanBatchFinish START");
    pM->m_bSameFrontBackSetting = false;
    ResetBatchState();
    pM->m_bPaperLoaded = false;
    WriteDriverLogF("ScanBatchFinish Start Time = %d", static_cast<int>(::GetTickCount()));
    ShowCommandStatistics(::GetActiveWindow());

    // A page kept for re-sampling keeps the records that belong to it.
    const bool keepPage = pM->m_bReSamplingNotErase;
    ForgetBatchRecords(*this, keepPage);
    if (!pM->m_bScanAheadOn && keepPage) {
        WriteDriverLog("ScanBatchFinish End (m_bReSamplingNotErase is true)");
        return;
    }
    NotifyPanelIdle(0);
    if (ReinitialisesAfterBatch(*this)) InitializeScannerAfterBatch(*this);
    if (pM->m_bEraseAtBatchEnd) {
        DataErase(0, true, true);
        ClearPageBuffers(true, true);
        pM->m_bEraseAtBatchEnd = false;
    }
    ResetPanelAfterBatch(*this);
    ClearBatchTimers(*pM);
    if (pM->m_bEndingDriver && pM->EndDriverEvent) ::SetEvent(pM->EndDriverEvent);
    WriteDriverLogF("ScanBatchFinish End Time = %d", static_cast<int>(::GetTickCount()));
    TraceImageArea("ScanBatchFinish END");
    if (!keepPage) ReportJobSeparation(*this);
    if (pM->m_pcAutoColor && !ScannerState(scan::state::bScan)) {
        WriteDriverLog("ImageSkip AutoColorClass Batch Finish Proc");
        DeleteAutoColor();
        WriteDriverLog("ImageSkip AutoColorClass Delete Class");
    }
    WriteDriverLog("ScanBatchFinish End");
}

void SDKDriverC::ResetBatchState() {
    pM->m_bTransferInfoSet = pM->m_bForwardTagsMark = false;
    pM->m_abWindowForwardTagsMark[0] = pM->m_abWindowForwardTagsMark[1] = false;
    if (!ScannerState(scan::state::bScan)) {
        if (pM->m_bUsedVirtualScanner) ObjectPosition(scan::kDischargeSheet);
        pM->m_ReSamplingSwitch.Clear();
    }
    pM->m_SideScanArea[0].Clear();
    pM->m_SideScanArea[1].Clear();
}

void SDKDriverC::SetScanCancel() {
    WriteDriverLog("Set ScanCancel Start");
    sdk::SDKDriverBaseC::SetScanCancel();
    WriteDriverLog("Set ScanCancel End");
}

void SDKDriverC::_ScanCancel(std::uint32_t) {
    WriteDriverLog("ScanCancel Start");
    ScanCancelCommon();
    WriteDriverLog("ScanCancel End");
    MODEL_THROW(sdk::PIX_ERR_CANCEL);
}

void SDKDriverC::MeasureAheadonpagescanByEndDriver() {
    if (!IsScanActive()) return;
    WriteDriverLog("MeasureAheadonpagescanByEndDriver Start");
    PutBuffer(m_DriverQueue, new sdk::SDKMsgErrorC(sdk::PIX_ERR_CANCEL));
    WriteDriverLog("MeasureAheadonpagescanByEndDriver WaitForSingleObject");
    if (pM->EndDriverEvent) ::WaitForSingleObject(pM->EndDriverEvent, kEndDriverWait);
    WriteDriverLog("MeasureAheadonpagescanByEndDriver End");
}

void SDKDriverC::MeasureAheadonpagescanByScanReadData() {
    if (!pM->m_bEndingDriver) return;
    WriteDriverLog("MeasureAheadonpagescanByScanReadData PIX_ERR_CANCEL");
    ScanCancel(pM->m_dwScanFlags);
}

void SDKDriverC::MeasureAheadonpagescanByScanPageStart() {
    if (!pM->m_bEndingDriver) return;
    WriteDriverLog("MeasureAheadonpagescanByScanPageStart PIX_ERR_CANCEL");
    ScanCancel(pM->m_dwScanFlags);
}

void SDKDriverC::TraceImageArea(const char* caption) {
    if (!DriverLogOn()) return;
    WriteDriverLogF("%s -> ImageWidth = %d : ImageLength = %d : XPosition = %d : YPosition = %d",
                    caption, Long(m_pTags->m_ImageWidth), Long(m_pTags->m_ImageLength),
                    Long(m_pTags->m_XPosition), Long(m_pTags->m_YPosition));
}

bool SDKDriverC::IsFirstReadSide() {
    if (!pM->m_bDuplexPage) return true;
    const bool frontFirst = Long(m_pTags->m_ReverseScanType) == 0;
    return pM->m_bVlm_Front == frontFirst;
}

}  // namespace model
