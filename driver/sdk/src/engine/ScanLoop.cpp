// The scan thread's loop: one call scans one batch. It drives the model's scan events in a fixed
// order, turns their results into messages on the page queue, resolves the automatic paper
// source, counts the sides still due and advances the window from side to side.

#include <new>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/StandardTags.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr std::uint16_t kTagFeeder = 1283;
constexpr std::uint16_t kTagScanType = 1300;
constexpr std::uint16_t kTagDetectJobSep = 1447;

constexpr std::uint32_t kFeederHasFeeder = 0x1;
constexpr std::uint32_t kFeederHasFlatbed = 0x2;
constexpr std::uint32_t kFeederSensesPage = 0x10000;
constexpr std::uint32_t kFeederTryFeederFirst = 0x40000;
constexpr std::uint32_t kFeederCanStop = 0x08000000;

enum ScanType : std::int32_t {
    kAutomatic = 0,
    kTransparency = 1,
    kFlatbed = 2,
    kFeeder = 3,
    kDuplex = 4,
    kBackThenFront = 5,
    kBackOnly = 6,
};

/// Runs one model event and answers what it threw, 0 when it returned.
template <typename Event>
int Result(Event&& event) {
    try {
        event();
        return 0;
    } catch (int code) {
        return code;
    } catch (const std::bad_alloc&) {
        return PIX_ERR_NOMEM;
    }
}

/// One batch of ScanPages: the locals of a call and its steps.
class BatchRun {
public:
    BatchRun(SDKDriverBaseC& driver, std::uint32_t flags) : d(driver), m_flags(flags) {}

    void Run(std::uint32_t pages);

private:
    /// Thrown by a step that restarts the batch at the paper source (the flatbed fallback).
    struct TryFlatbed {};

    std::int32_t SidesOfSheet() const { return d.m_bDuplex ? 2 : 1; }
    /// The ScanType value; without the tag, the source that the batch resolved.
    std::int32_t ScanTypeValue() { return d.TagGetLongNE(kTagScanType, 0, m_lSource); }
    std::uint32_t FeederBits() {
        return static_cast<std::uint32_t>(d.TagGetLongNE(kTagFeeder, 0, 0));
    }
    void SetSource(std::int32_t source) {
        m_lSource = source;
        if (d.FindTagByID(kTagScanType)) d.TagSetLong(kTagScanType, 0, source);
    }
    void SubtractSheet() {
        if (d.m_iNumberOfPages > 0) {
            d.m_iNumberOfPages -= SidesOfSheet();
            if (d.m_iNumberOfPages < 0) d.m_iNumberOfPages = 0;  // never "no limit" by accident
        }
    }
    void CountSide() {
        if (d.m_iNumberOfPages != -1 && d.m_iNumberOfPages > 0) --d.m_iNumberOfPages;
    }
    void Put(SDKMsgC* message) { d.m_DriverQueue.PutBuffer(message); }

    /// The source step: the paper source, the sheet count and the separation mode of the batch.
    void PrepareSource();
    void ResolvePaperSource();
    /// The flatbed try after the feeder found no paper; a stack message alone does not try it.
    std::int32_t FlatbedAfterFeeder();
    /// The source that an automatic scan type comes to by what the scanner has.
    std::int32_t ResolveAutomatic();
    /// Feeder when a page is loaded there, flatbed otherwise.
    std::int32_t SourceOfLoadedPage();
    /// Sets the source, the sides and the window, and evens the page count of a duplex scan.
    void UseSource(std::int32_t source);
    void StartBatch();
    void ScanPagesOfBatch();
    void StartPage();
    void ForwardTags();
    void HandleSeparatorFound();
    void ReadPage();
    void CancelOnceAsked();
    void StopOnceAsked();
    /// Reads one piece of the page and puts it; the page ends at its end zone or a separator.
    void ReadData(bool first);
    void FinishPage();
    void AdvanceWindow();
    void AskForNextPage();
    bool AtSheetBoundary() const;
    /// The clean-up; answers whether the batch runs again from the batch start.
    bool EndBatch(int result);

    SDKDriverBaseC& d;
    const std::uint32_t m_flags;
    bool m_bStopSupported = false;
    bool m_bCancelCalled = false;
    bool m_bStopCalled = false;
    bool m_bBatchStarted = false;
    bool m_bPageStarted = false;
    bool m_bTryFlatbed = false;
    bool m_bMoreThanOneSheet = false;
    bool m_bSkipWindowDone = false;
    std::int32_t m_lScanType = 0;
    std::int32_t m_lSource = kAutomatic;
};

void BatchRun::Run(std::uint32_t pages) {
    SDK_TRACE(kTraceScanThread, "Called ScanPages(%d)\n", static_cast<int>(pages));
    m_bStopSupported = (FeederBits() & kFeederCanStop) != 0;
    d.m_bSimulateNopage = false;
    d.m_bKeepWindowOpen = false;
    while (!d.m_ExtraQueue.IsEmpty()) delete d.m_ExtraQueue.GetBuffer(kWaitForever, nullptr, 0);
    d.m_iNumberOfPages = static_cast<std::int32_t>(pages);
    d.m_lPagesScanned = 0;
    bool source = true;
    for (;;) {
        // A source that fails after the flatbed fallback still finishes the batch and the page
        // that were started before it.
        int result = source ? Result([&] { PrepareSource(); }) : 0;
        if (result == 0) {
            d.m_bContinueBatch = true;
            try {
                result = Result([&] {
                    StartBatch();
                    ScanPagesOfBatch();
                });
            } catch (const TryFlatbed&) {
                source = true;
                continue;
            }
        }
        source = false;
        if (!EndBatch(result)) return;
    }
}

void BatchRun::PrepareSource() {
    d.SuspendTagCaches();
    ResolvePaperSource();
    m_bMoreThanOneSheet = d.m_iNumberOfPages == -1 || d.m_iNumberOfPages > SidesOfSheet();
    d.m_iDetectJobSep = d.TagGetLongNE(kTagDetectJobSep, 0, 0);
    SDK_TRACE(kTraceScanThread,
              "ScanPages set Window=%d, bFront=%d, bDuplex=%d, m_iNumberOfPages=%d",
              d.WindowTag() ? d.WindowTag()->GetLong(0) : 0, d.m_bFront ? 1 : 0,
              d.m_bDuplex ? 1 : 0, d.m_iNumberOfPages);
    m_lScanType = ScanTypeValue();
}

void BatchRun::ResolvePaperSource() {
    std::int32_t source = ScanTypeValue();
    if (source == kFeeder && m_bTryFlatbed) source = FlatbedAfterFeeder();
    if (source == kAutomatic) source = ResolveAutomatic();
    UseSource(source);
}

std::int32_t BatchRun::FlatbedAfterFeeder() {
    SDK_TRACE(kTraceScanThread, "ScanPages() trying flatbed\n");
    if (m_flags & kScanFlagPageLoaded) {
        SDK_TRACE(kTraceScanThread,
                  "ScanPages() not trying flatbed because it's only a stack message\n");
        throw PIX_ERR_NOPAGE;
    }
    return kFlatbed;
}

std::int32_t BatchRun::ResolveAutomatic() {
    SDK_TRACE(kTraceScanThread, "ScanPages() entered with ScanType == AUTOMATIC\n");
    const std::uint32_t feeder = FeederBits();
    const bool hasFeeder = (feeder & kFeederHasFeeder) != 0;
    const bool hasFlatbed = (feeder & kFeederHasFlatbed) != 0;
    if (hasFeeder && !hasFlatbed) {
        SDK_TRACE(kTraceScanThread,
                  "ScanPages() had automatic; but no flatbed so switching to FEEDER\n");
        return kFeeder;
    }
    if (hasFeeder && (feeder & kFeederSensesPage) == 0) {
        d.m_iNumberOfPages = 1;  // the source stays automatic: the scanner chooses
        return kAutomatic;
    }
    if (hasFeeder && (feeder & kFeederTryFeederFirst) != 0) {
        SDK_TRACE(kTraceScanThread, "ScanPages() had automatic; going to try feeder\n");
        m_bTryFlatbed = true;
        return kFeeder;
    }
    if (hasFeeder) return SourceOfLoadedPage();
    if (hasFlatbed) {
        SDK_TRACE(kTraceScanThread,
                  "ScanPages() had automatic; but no feeder so switching to FLATBED\n");
        return kFlatbed;
    }
    return kAutomatic;
}

std::int32_t BatchRun::SourceOfLoadedPage() {
    bool loaded = false;
    try {
        loaded = d.ScanPageLoaded(m_flags);
    } catch (int code) {
        if (code != PIX_ERR_NOPAGE) throw;
    }
    if (loaded) {
        SDK_TRACE(kTraceScanThread,
                  "ScanPages() had automatic; but page loaded so switching to FEEDER\n");
        return kFeeder;
    }
    if (m_flags & kScanFlagPageLoaded) throw PIX_ERR_NOPAGE;
    SDK_TRACE(kTraceScanThread, "ScanPages() had automatic; no page loaded, so going to FLATBED\n");
    return kFlatbed;
}

void BatchRun::UseSource(std::int32_t source) {
    if (source == kFlatbed) {
        SDK_TRACE(kTraceScanThread,
                  "ScanPages() scanning from flatbed, so adjusting m_iNumberOfPages to 1\n");
        d.m_iNumberOfPages = 1;
    }
    SetSource(source);
    d.m_bDuplex = source == kDuplex || source == kBackThenFront;
    d.m_bFront = !(source == kBackThenFront || source == kBackOnly);
    const std::int32_t window = d.m_bMultiWindow ? (d.m_bFront ? 1 : -1) : 0;
    if (SDKTagBaseC* tag = d.WindowTag()) tag->SetLong(0, window);
    d.m_iWindow = window;
    if (d.m_bDuplex && d.m_iNumberOfPages != -1 && d.m_iNumberOfPages % 2 != 0)
        ++d.m_iNumberOfPages;
}

void BatchRun::StartBatch() {
    for (;;) {
        SDK_TRACE(kTraceScanThread, "Calling ScanBatchStart(m_iNumberOfPages=%d,dwFlags=0x%x)",
                  d.m_iNumberOfPages, m_flags);
        m_bBatchStarted = true;
        d.ResumeTagCaches();
        const int result = Result([&] { d.ScanBatchStart(m_flags); });
        d.SuspendTagCaches();
        if (result == PIX_ERR_BATCHSEP) continue;
        if (result == PIX_ERR_NOPAGE) {
            if (m_bTryFlatbed) {
                SDK_TRACE(kTraceScanThread,
                          "ScanBatchStart() returned PIX_ERR_NOPAGE, trying flatbed\n");
                throw TryFlatbed{};
            }
            SDK_TRACE(kTraceScanThread, "ScanBatchStart() returns PIX_ERR_NOPAGE");
            throw PIX_ERR_NOPAGE;
        }
        if (result != 0) {
            SDK_TRACE(kTraceScanThread, "ScanBatchStart() returns %d", result);
            throw result;
        }
        SDK_TRACE(kTraceScanThread, "ScanBatchStart() returns PIX_SUCCESS");
        return;
    }
}

void BatchRun::ScanPagesOfBatch() {
    while (d.m_bContinueBatch && d.m_iNumberOfPages != 0) {
        d.m_bSeparatorPage = false;
        d.m_bContinuePage = true;
        if (d.m_bCancel && !m_bCancelCalled) {
            SDK_TRACE(kTraceScanThread, "Calling ScanCancel(0x%x)", m_flags);
            m_bCancelCalled = true;
            m_bTryFlatbed = false;
            Result([&] { d.ScanCancel(m_flags); });
        }
        if (d.m_bStop && !m_bStopCalled && m_bStopSupported) {
            SDK_TRACE(kTraceScanThread, "Calling ScanStop(0x%x)", m_flags);
            m_bTryFlatbed = false;
            Result([&] { d.ScanStop(m_flags); });
            m_bStopCalled = true;
        }
        StartPage();
        if (d.m_bContinuePage) ForwardTags();
        HandleSeparatorFound();
        ReadPage();
        FinishPage();
        d.SuspendTagCaches();
        if (m_bSkipWindowDone) {
            SubtractSheet();
        } else {
            Put(new SDKMsgWindowDoneC);
            AdvanceWindow();
        }
        if (d.m_iWindow == 0 || d.m_iWindow == 1) {
            d.ReplayEndOfPage();
            d.m_bDuplex = m_lScanType == kDuplex;
        }
        if (!d.m_bKeepWindowOpen) AskForNextPage();
        SDK_TRACE(kTraceScanThread,
                  "Computed and set Window=%d, bFront=%d, bDuplex=%d, m_iNumberOfPages=%d",
                  d.m_iWindow, d.m_bFront ? 1 : 0, d.m_bDuplex ? 1 : 0, d.m_iNumberOfPages);
        SDK_TRACE(kTraceScanThread, "Calling ScanPageCleanup(0x%x)", m_flags);
        if (Result([&] { d.ScanPageCleanup(m_flags); }) != 0)
            SDK_TRACE(kTraceScanThread,
                      "ScanPageCleanup returned an error, but it will be ignored.");
        if (AtSheetBoundary() &&
            (d.m_bSimulateNopage || (!m_bStopSupported && (d.m_bCancel || d.m_bStop))))
            break;
    }
}

void BatchRun::StartPage() {
    m_bSkipWindowDone = false;
    d.ResumeTagCaches();
    SDK_TRACE(kTraceScanThread, "Calling ScanPageStart(0x%x)", m_flags);
    m_bPageStarted = true;
    const bool keptOpen = d.m_bKeepWindowOpen;
    d.m_bKeepWindowOpen = false;
    const int result = Result([&] { d.ScanPageStart(m_flags); });
    if (result == PIX_ERR_BATCHSEP) {
        SDK_TRACE(kTraceScanThread,
                  "ScanPageStart() returns PIX_ERR_BATCHSEP.  illegal.  throwing PIX_ERR_SOFTWARE");
        throw PIX_ERR_SOFTWARE;
    }
    if (result == PIX_ERR_NOPAGE) {
        if (m_bTryFlatbed) {
            SDK_TRACE(kTraceScanThread,
                      "ScanPageStart() returned PIX_ERR_NOPAGE, trying flatbed\n");
            throw TryFlatbed{};  // the batch stays started
        }
        SDK_TRACE(kTraceScanThread, "ScanPageStart() returns PIX_ERR_NOPAGE");
        throw PIX_ERR_NOPAGE;
    }
    if (result != 0) {
        SDK_TRACE(kTraceScanThread, "ScanPageStart() returns %d", result);
        throw result;
    }
    SDK_TRACE(kTraceScanThread, "ScanPageStart() returns PIX_SUCCESS");
    if (!keptOpen) Put(new SDKMsgWindowStartC(1));
}

void BatchRun::ForwardTags() {
    SDK_TRACE(kTraceScanThread, "Calling ScanForwardTags(0x%x)", m_flags);
    const int result = Result([&] { d.ScanForwardTags(m_flags); });
    if (result == PIX_ERR_NOPAGE) {
        if (m_bTryFlatbed) {
            SDK_TRACE(kTraceScanThread,
                      "ScanForwardTags() returned PIX_ERR_NOPAGE, PIX_ERR_NOPAGE must be detected "
                      "in ScanBatchStart or ScanPageStart\n");
            throw PIX_ERR_SOFTWARE;
        }
        SDK_TRACE(kTraceScanThread, "ScanForwardTags() returns PIX_ERR_NOPAGE");
        throw PIX_ERR_NOPAGE;
    }
    if (result != 0) {
        SDK_TRACE(kTraceScanThread, "ScanForwardTags() returns %d", result);
        throw result;
    }
    SDK_TRACE(kTraceScanThread, "ScanForwardTags() returns PIX_SUCCESS");
}

void BatchRun::HandleSeparatorFound() {
    if (!d.m_bSeparatorPage) return;
    if (!d.m_bKeepWindowOpen) {
        SubtractSheet();
        Put(new SDKMsgErrorC(PIX_ERR_BATCHSEP));
    }
    d.m_bContinuePage = false;
    m_bSkipWindowDone = true;
}

void BatchRun::ReadPage() {
    bool first = true;
    while (d.m_bContinuePage) {
        CancelOnceAsked();
        StopOnceAsked();
        ReadData(first);
        first = false;
    }
}

void BatchRun::CancelOnceAsked() {
    if (!d.m_bCancel || m_bCancelCalled) return;
    SDK_TRACE(kTraceScanThread, "Calling ScanCancel(0x%x)", m_flags);
    m_bCancelCalled = true;
    const int result = Result([&] { d.ScanCancel(m_flags); });
    if (result < 0) {
        SDK_TRACE(kTraceScanThread, "ScanCancel() returned %d", result);
        throw result;
    }
}

void BatchRun::StopOnceAsked() {
    if (!d.m_bStop || m_bStopCalled || !m_bStopSupported) return;
    SDK_TRACE(kTraceScanThread, "Calling ScanStop(0x%x)", m_flags);
    const int result = Result([&] { d.ScanStop(m_flags); });
    m_bStopCalled = true;
    if (result == PIX_ERR_NOPAGE && m_bTryFlatbed) {
        SDK_TRACE(kTraceScanThread,
                  "ScanStopTags() returned PIX_ERR_NOPAGE, PIX_ERR_NOPAGE must be "
                  "detected in ScanBatchStart or ScanPageStart\n");
        throw PIX_ERR_SOFTWARE;
    }
    if (result < 0) {
        SDK_TRACE(kTraceScanThread, "ScanStop() returned %d", result);
        throw result;
    }
}

void BatchRun::ReadData(bool first) {
    SDK_TRACE(kTraceScanThread, "Calling ScanReadData(...,0x%x)", m_flags);
    SDKMsgC* data = nullptr;
    const int result = Result([&] {
        if (first)
            d.ScanReadDataFirst(&data, m_flags);
        else
            d.ScanReadData(&data, m_flags);
    });
    // Once put, the message belongs to the queue and its reader may free it at once: what
    // the trace says of it is taken first.
    const bool isData = data && data->GetType() == SDK_MSG_DATA;
    const int dataSize = isData ? static_cast<SDKMsgDataBaseC*>(data)->GetSize() : 0;
    if (data) Put(data);  // handed back data counts, whatever the result
    switch (result) {
    case 0:
        SDK_TRACE(kTraceScanThread, "ScanReadData() returned PIX_SUCCESS");
        if (isData) SDK_TRACE(kTraceScanThread, "got %d bytes", dataSize);
        break;
    case PIX_ERR_ENDZONE:
        SDK_TRACE(kTraceScanThread, "ScanReadData() returned PIX_ERR_ENDZONE");
        d.m_bContinuePage = false;
        break;
    case PIX_ERR_BATCHSEP:
        SDK_TRACE(kTraceScanThread, "ScanReadData() returned PIX_ERR_BATCHSEP");
        Put(new SDKMsgErrorC(PIX_ERR_BATCHSEP));
        m_bSkipWindowDone = true;
        d.m_bContinuePage = false;
        break;
    default:
        SDK_TRACE(kTraceScanThread, "ScanReadData() returned %d", result);
        throw result;
    }
}

void BatchRun::FinishPage() {
    SDK_TRACE(kTraceScanThread, "Calling ScanPageFinish(0x%x)", m_flags);
    m_bPageStarted = false;
    const int result = Result([&] { d.ScanPageFinish(m_flags); });
    if (result != 0) {
        SDK_TRACE(kTraceScanThread, "ScanPageFinish() returned %d", result);
        throw result;
    }
    SDK_TRACE(kTraceScanThread, "ScanPageFinish() returned PIX_SUCCESS");
    m_bTryFlatbed = false;
}

void BatchRun::AdvanceWindow() {
    SDKTagBaseC* windowTag = d.WindowTag();
    std::int32_t w = windowTag ? windowTag->GetLong(0) : d.m_iWindow;
    d.SuspendTagCaches();
    const std::int32_t type = ScanTypeValue();
    d.m_bDuplex = type == kDuplex || type == kBackThenFront;
    const auto count = [](SDKTagBaseC* tag) { return tag ? tag->GetLong(0) : 1; };
    if (w >= 1) {
        if (++w > count(d.m_Std.pWindowCountFront)) {
            CountSide();
            w = d.m_bDuplex ? -1 : 1;
        }
    } else if (w <= -1) {
        if (--w < -count(d.m_Std.pWindowCountBack)) {
            CountSide();
            w = d.m_bDuplex ? 1 : -1;
        }
    } else {
        CountSide();
    }
    d.m_bFront = w >= 0;
    if (!d.m_bMultiWindow) w = 0;
    if (windowTag) windowTag->SetLong(0, w);
    d.m_iWindow = w;
    const std::uint16_t id = windowTag ? windowTag->GetTagID() : kTagWindow;
    Put(new SDKMsgTagLongC(id, w == 1 ? 0 : w));
}

void BatchRun::AskForNextPage() {
    bool ask = (d.m_bContinueBatch && d.m_iNumberOfPages != 0) || d.m_bSimulateNopage;
    for (HANDLE* thread :
         {&d.m_Scan.m_hFilterThread, &d.m_Scan.m_hCustomThread, &d.m_hPostThread}) {
        if (!*thread) continue;
        if (::WaitForSingleObject(*thread, 0) == WAIT_TIMEOUT) {
            ask = true;
        } else {
            ::CloseHandle(*thread);
            *thread = nullptr;
        }
    }
    if (ask) Put(new SDKMsgNextPageC);
}

bool BatchRun::AtSheetBoundary() const {
    // A sheet scanned back first starts with its back: after that side the front of the same
    // sheet is still due.
    const std::int32_t firstWindow =
        m_lScanType == kBackThenFront || m_lScanType == kBackOnly ? -1 : 1;
    return d.m_iWindow == 0 || d.m_iWindow == firstWindow;
}

bool BatchRun::EndBatch(int result) {
    SDK_TRACE(kTraceScanThread, "ScanPages about to clean up\n");
    if (m_bPageStarted) {
        m_bPageStarted = false;
        SDK_TRACE(kTraceScanThread, "Calling ScanPageFinish(0x%x)", m_flags);
        const int code = Result([&] { d.ScanPageFinish(m_flags); });
        SDK_TRACE(kTraceScanThread, "returned %d", code);
    }
    if (m_bBatchStarted) {
        m_bBatchStarted = false;
        SDK_TRACE(kTraceScanThread, "Calling ScanBatchFinish(0x%x)", m_flags);
        const int code = Result([&] { d.ScanBatchFinish(m_flags); });
        SDK_TRACE(kTraceScanThread, "returned %d", code);
    }
    if (d.m_bCancel) {
        SDK_TRACE(kTraceScanThread, "ScanPages throwing PIX_ERR_CANCEL because m_bScanCancel\n");
        throw PIX_ERR_CANCEL;
    }
    if (d.m_bSimulateNopage) {
        // A real error (a jam, say) is not hidden behind the simulated end.
        if (result != 0 && result != PIX_ERR_NOPAGE && result != PIX_ERR_BATCHSEP) throw result;
        SDK_TRACE(kTraceScanThread,
                  "ScanPages queing PIX_ERR_NOPAGE(bsimulate==1) because m_bSimulateNopage\n");
        Put(new SDKMsgErrorC(PIX_ERR_NOPAGE, true));
        throw 0;
    }
    if (d.m_bStop && d.m_iNumberOfPages != 0 && result == 0) {
        SDK_TRACE(kTraceScanThread, "ScanPages throwing PIX_ERR_NOPAGE because m_bScanStop\n");
        throw PIX_ERR_NOPAGE;
    }
    if (d.m_bKeepWindowOpen && !m_bMoreThanOneSheet) {
        if (result != 0) throw result;
        d.m_iNumberOfPages = SidesOfSheet();
        return true;
    }
    if (result != 0) throw result;
    return false;
}

}  // namespace

void SDKDriverBaseC::ScanPages(std::uint32_t pages, std::uint32_t flags) {
    BatchRun(*this, flags).Run(pages);
}

}  // namespace sdk
