// The host side of a scan: a page start wires the queue chain and starts the threads; the data,
// forward and end-of-stack messages read the application queue and hand bytes to the host.

#include <cstring>
#include <memory>
#include <optional>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr std::uint16_t kTagFeeder = 1283;
constexpr std::uint16_t kTagScanAhead = 1293;
constexpr std::uint16_t kTagScanAheadMaxPages = 1404;
constexpr std::uint16_t kTagDetectJobSep = 1447;
constexpr std::uint16_t kTagJobSepStopMode = 4192;
constexpr std::uint16_t kTagManualFeedEx = 4193;

// The description of a page that goes ahead of its data: the image tags, and a few of the host's
// own whose values only follow the rules of ScanForwardTags.
constexpr std::uint16_t kTagImageWidth = 256;
constexpr std::uint16_t kTagImageLength = 257;
constexpr std::uint16_t kTagBitsPerSample = 258;
constexpr std::uint16_t kTagCompression = 259;
constexpr std::uint16_t kTagPhotoMetric = 262;
constexpr std::uint16_t kTagFillOrder = 266;
constexpr std::uint16_t kTagOrientation = 274;
constexpr std::uint16_t kTagSamplesPerPixel = 277;
constexpr std::uint16_t kTagXResolution = 282;
constexpr std::uint16_t kTagYResolution = 283;
constexpr std::uint16_t kTagPlanarConfig = 284;
constexpr std::uint16_t kTagGroup3Options = 292;
constexpr std::uint16_t kTagColorReductMethod = 4159;
constexpr std::uint16_t kTagFourBitGray = 30779;
constexpr std::uint16_t kTagModelFeature15001 = 30787;
constexpr std::uint16_t kTagUserUncompressed = 30788;
constexpr std::uint16_t kTagWindowStepKey = 41055;

constexpr std::int32_t kFeederHasFeeder = 0x1;
constexpr std::int32_t kFeederTryFeederFirst = 0x40000;
constexpr std::int32_t kPageLoadedAskFeeder = 0x1;  // PageLoaded's flags: the host asks the feeder
constexpr std::int32_t kPhotoMetricPalette = 3;
constexpr std::int32_t kDefaultColorReduct = 3;
constexpr std::int32_t kCompressionNone = 1;
constexpr std::uint32_t kDefaultNopageTimeout = 250;  // ms

void TraceRead(const char* queue, const SDKMsgC* message) {
    if (!TraceOn(kTraceIsisMsg)) return;
    SDKPrintf(kTraceIsisMsg, "%s got %s", queue, MessageTypeText(message->GetType()));
    if (message->GetType() == SDK_MSG_TAG_LONG) {
        const auto* tag = static_cast<const SDKMsgTagLongC*>(message);
        SDKPrintf(kTraceIsisMsg, "%s set tag %d to %d", queue, tag->wTag, tag->lValue);
    } else if (message->GetType() == SDK_MSG_ERROR) {
        SDKPrintf(kTraceIsisMsg, "%s got error %d", queue,
                  static_cast<const SDKMsgErrorC*>(message)->m_lError);
    }
}

std::int32_t ErrorOf(const SDKMsgC* message) {
    return static_cast<const SDKMsgErrorC*>(message)->m_lError;
}

bool EndsTheScan(const SDKMsgC* message) {
    const std::int32_t type = message->GetType();
    return type == SDK_MSG_SCAN_DONE ||
           (type == SDK_MSG_ERROR && ErrorOf(message) != PIX_ERR_BATCHSEP);
}

/// The trace line of a message that a drain of a cancelled scan throws away.
void TraceDrained(const SDKMsgC* message) {
    switch (message->GetType()) {
    case SDK_MSG_ERROR:
        SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got SDK_MSG_ERROR(%d)", ErrorOf(message));
        break;
    case SDK_MSG_SCAN_DONE:
        SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got SDK_MSG_SCAN_DONE");
        break;
    case SDK_MSG_WINDOW_DONE:
        SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got SDK_MSG_WINDOW_DONE");
        break;
    default:
        SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got message=%d", message->GetType());
        break;
    }
}

/// The host's yield procedure is not called while a scan is drained; it is back on every way out.
class YieldSuspended {
public:
    explicit YieldSuspended(SDKDriverBaseC& driver)
        : m_driver(driver), m_yield(std::exchange(driver.m_lpfnYield, nullptr)) {}
    ~YieldSuspended() { m_driver.m_lpfnYield = m_yield; }
    YieldSuspended(const YieldSuspended&) = delete;
    YieldSuspended& operator=(const YieldSuspended&) = delete;

private:
    SDKDriverBaseC& m_driver;
    SDKYieldFn m_yield;
};

/// The next message for the host; a failing wait cancels the scan and passes the error on.
SDKMsgC* ReadApp(SDKDriverBaseC& driver) {
    SDKMsgC* message = nullptr;
    try {
        message =
            driver.m_Scan.m_pAppQueue->GetBuffer(kWaitForever, driver.m_lpfnYield, kTraceScanApp);
    } catch (int) {
        driver.ScanAheadClearInternal();
        throw;
    }
    TraceRead("AppQueue", message);
    return message;
}

/// The scan's threads have ended it: they are joined and the driver is idle in window 0.
void CloseScan(SDKDriverBaseC& driver) {
    driver.WaitForScanThreads();
    driver.m_Scan.m_iScanState = kScanIdle;
    driver.ResetWindow();
}

/// After an error message: a batch separator leaves the scan running for the next window, any
/// other error ended the scan, whose threads are joined.
void SettleAfterError(SDKDriverBaseC& driver, std::int32_t code) {
    if (code == PIX_ERR_BATCHSEP) {
        driver.m_Scan.m_iScanState = kScanStart;
    } else {
        driver.WaitForScanThreads();
        driver.m_Scan.m_iScanState = kScanIdle;
    }
}

/// An unexpected message: the scan is ended (cancelled and drained unless the message was its
/// last) so that no thread keeps running under a new scan; then -4433.
[[noreturn]] void AbandonScan(SDKDriverBaseC& driver, SDKMsgC* message) {
    const bool last = EndsTheScan(message);
    delete message;
    if (last) {
        driver.WaitForScanThreads();
        driver.m_Scan.m_iScanState = kScanIdle;
    } else {
        driver.ScanAheadClearInternal();
    }
    throw PIX_ERR_SOFTWARE;
}

/// The window's data is all read: the message goes, and the queue may take the next page.
void EndWindow(SDKDriverBaseC& driver, SDKMsgC* message) {
    delete message;
    driver.m_Scan.m_iScanState = kScanStart;
    driver.m_DriverQueue.FinishedWindow();
}

/// Keeps a data or error message for the host's next reads, none of its bytes handed over yet.
void HoldForHost(SDKDriverBaseC& driver, SDKMsgC* message) {
    driver.m_Scan.m_pCurMsg = message;
    driver.m_Scan.m_lCurBytes = 0;
}

void TraceHeldData(const char* reader, const SDKMsgC* message) {
    SDK_TRACE(kTraceDefault, "FINDME4: %s Got %d Bytes From Queue (%08x)", reader,
              static_cast<const SDKMsgDataBaseC*>(message)->GetSize(),
              static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(message)));
}

/// How long (ms) a no-page answer stands before the feeder is asked again.
std::uint32_t NopageTimeout(const SDKDriverBaseC& driver) {
    return driver.m_Std.pNopageTimeout
               ? static_cast<std::uint32_t>(driver.m_Std.pNopageTimeout->GetLong(0))
               : kDefaultNopageTimeout;
}

/// The scan to start reads up to this many pages ahead: all (kAllPages) or the ScanAhead limit
/// when scanning ahead is on, else one.
std::uint32_t PagesToScan(SDKDriverBaseC& driver) {
    SDKTagBaseC* scanAhead = driver.FindTagByID(kTagScanAhead);
    SDKTagBaseC* maxPages = driver.FindTagByID(kTagScanAheadMaxPages);
    if (!scanAhead || scanAhead->GetLong(0) != 1 || !maxPages) return 1;
    const std::int32_t n = maxPages->GetLong(0);
    return n == 0 ? kAllPages : static_cast<std::uint32_t>(n);
}

void SizeQueues(SDKDriverBaseC& driver) {
    driver.m_DriverQueue.SetScanAheadPages(driver.m_Caps.m_lScanAheadPages);
    driver.m_DriverQueue.SetMaxBytes(driver.m_Caps.m_dwMaxQueueBytes);
    driver.m_FilterOutQueue.SetMaxBytes(driver.m_Caps.m_dwMaxQueueBytes);
    driver.m_CustomOutQueue.SetMaxBytes(driver.m_Caps.m_dwMaxQueueBytes);
}

/// A no-page that the scan reported before this message round began, long enough ago, and of the
/// other kind (simulated or real) than the one this start would give, is a stale answer.
bool IsStaleNoPage(const SDKDriverBaseC& driver, std::uint32_t stamp, bool simulated, bool start) {
    const std::int32_t elapsed = static_cast<std::int32_t>(driver.m_Scan.m_dwMsgStartTick - stamp);
    const std::uint32_t ago = elapsed < 0 ? 0 : static_cast<std::uint32_t>(elapsed);
    if (ago <= NopageTimeout(driver) || simulated == start) return false;
    SDK_TRACE(kTraceScanApp, "StartPage ignoring it because elapsed time = %lu ms\n",
              static_cast<unsigned long>(ago));
    return true;
}

/// The scan ended with an error before its first window: closes it and answers the error to
/// throw, or none for a stale no-page, which the start ignores. Deletes the message.
std::optional<int> StartError(SDKDriverBaseC& driver, SDKMsgC* message, bool start) {
    CloseScan(driver);
    const auto* error = static_cast<const SDKMsgErrorC*>(message);
    const std::int32_t code = error->m_lError;
    const std::uint32_t stamp = error->m_dwTime;
    const bool simulated = error->bSimulateNopage;
    SDK_TRACE(kTraceScanApp, "StartPage got SDK_MSG_ERROR = %d, bSimulateNopage = %d\n", code,
              simulated ? 1 : 0);
    delete message;
    if (code == PIX_ERR_NOPAGE) {
        SDK_TRACE(kTraceScanApp, "(it was PIX_ERR_NOPAGE)");
        if (IsStaleNoPage(driver, stamp, simulated, start)) return std::nullopt;
        driver.m_Scan.m_dwNoPageTick = ::GetTickCount();
    }
    SDK_TRACE(kTraceScanApp, "StartPage throwing error %d\n", code);
    return static_cast<int>(code);
}

/// Whether the model alone can say if a page waits: no scan runs, the feeder is not told to try
/// itself first, and neither batch separation nor the manual feed needs a scan to tell.
bool ModelCanAnswer(SDKDriverBaseC& driver, std::int32_t feeder) {
    const std::int32_t stopMode = driver.TagGetLongNE(kTagJobSepStopMode, 0, 0);
    const std::int32_t manualFeed = driver.TagGetLongNE(kTagManualFeedEx, 0, 0);
    const std::int32_t separation = driver.TagGetLongNE(kTagDetectJobSep, 0, 0);
    const bool separating =
        separation == 2 || separation == 4 || separation == 5 || separation == 6;
    return driver.m_Scan.m_iScanState == kScanIdle && (feeder & kFeederTryFeederFirst) == 0 &&
           (stopMode == 0 || stopMode == 1) && manualFeed == 0 && !separating;
}

/// Finishes the host's page with `code`, which is then thrown.
[[noreturn]] void FinishPage(SDKDriverBaseC& driver, std::int32_t code) {
    driver.ScanPageToAppFinish(code);
    throw static_cast<int>(code);
}

/// Brings the flow to a page's data: a page whose tags were read goes forward; when its window
/// is over (-4522) or no page is open (-4433) the page is finished with that error.
void EnterPageData(SDKDriverBaseC& driver) {
    if (driver.m_Scan.m_iScanState == kScanTags) driver.Forward(0);
    if (driver.m_Scan.m_iScanState == kScanStart) {
        SDK_TRACE(kTraceScanApp, "PutData returning PIX_ERR_ENDZONE");
        FinishPage(driver, PIX_ERR_ENDZONE);
    }
    if (driver.m_Scan.m_iScanState != kScanData) {
        SDK_TRACE(kTraceScanApp, "BAD: PutData called when ScanState != ScanData");
        FinishPage(driver, PIX_ERR_SOFTWARE);
    }
}

/// An error in place of the page's data ends the page with it (a batch separator ends only the
/// window); the error is thrown. Deletes the message.
[[noreturn]] void EndPageWithError(SDKDriverBaseC& driver, SDKMsgC* message) {
    const std::int32_t code = ErrorOf(message);
    delete message;
    driver.m_Scan.m_pCurMsg = nullptr;
    if (code == PIX_ERR_BATCHSEP) driver.m_DriverQueue.FinishedWindow();
    SettleAfterError(driver, code);
    driver.ResetWindow();
    FinishPage(driver, code);
}

/// The host's read: as ReadApp, and a failing wait also finishes the host's page.
SDKMsgC* ReadForPage(SDKDriverBaseC& driver) {
    try {
        return ReadApp(driver);
    } catch (int) {
        driver.ScanPageToAppFinish(0);
        throw;
    }
}

/// Reads on to the window's next data message and holds it for the host; false at the window's
/// end. Tag values on the way are applied, a barcode notice is passed to the next driver (whose
/// error is thrown), and an error ends the page.
bool HoldNextData(SDKDriverBaseC& driver) {
    for (;;) {
        SDKMsgC* message = ReadForPage(driver);
        const std::int32_t type = message->GetType();
        if (type == SDK_MSG_WINDOW_DONE) {
            SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_WINDOW_DONE");
            EndWindow(driver, message);
            return false;
        }
        if (driver.ApplyTagMessage(message, true)) continue;
        switch (type) {
        case SDK_MSG_DATA:
            SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_DATA with %d bytes\n",
                      static_cast<SDKMsgDataBaseC*>(message)->GetSize());
            TraceHeldData("PutData", message);
            HoldForHost(driver, message);
            return true;
        case SDK_MSG_ERROR:
            driver.ResetWindow();
            SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_ERROR = %d", ErrorOf(message));
            EndPageWithError(driver, message);
        case SDK_MSG_BARDATAREADY:
            SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_BARDATAREADY");
            delete message;
            if (const std::int32_t answer = driver.CallNext(PIX_DRV_BARDATAREADY, 0, 0);
                answer != 0) {
                throw static_cast<int>(answer);
            }
            continue;
        default:
            SDK_TRACE(kTraceScanApp, "BAD: PutData got bad message");
            driver.ScanPageToAppFinish(PIX_ERR_SOFTWARE);
            AbandonScan(driver, message);
        }
    }
}

/// Copies what fits of the held data message into `out` (room bytes); a message whose bytes
/// are all handed over is deleted. Answers the bytes copied.
std::int32_t CopyFromHeld(SDKDriverBaseC& driver, unsigned char* out, std::int32_t room) {
    auto* data = static_cast<SDKMsgDataBaseC*>(driver.m_Scan.m_pCurMsg);
    std::int32_t& handed = driver.m_Scan.m_lCurBytes;
    const std::int32_t n = std::min(room, data->GetSize() - handed);
    if (n > 0) std::memcpy(out, data->GetData() + handed, static_cast<std::size_t>(n));
    handed += n;
    if (handed >= data->GetSize()) {
        delete data;
        driver.m_Scan.m_pCurMsg = nullptr;
    }
    return n;
}

/// Fills up to `size` bytes from the window's data messages; fewer at the window's end.
std::int32_t CopyPageData(SDKDriverBaseC& driver, unsigned char* out, std::int32_t size) {
    std::int32_t copied = 0;
    while (copied < size) {
        if (!driver.m_Scan.m_pCurMsg && !HoldNextData(driver)) break;
        copied += CopyFromHeld(driver, out + copied, size - copied);
    }
    return copied;
}

}  // namespace

void SDKDriverBaseC::StartPage(bool start) {
    SDK_TRACE(kTraceIsisMsg, "StartPage(bStart=%d):\n", start ? 1 : 0);
    if (m_Scan.m_iScanState == kScanTags) {
        SDK_TRACE(kTraceScanApp, "StartPage returning because state == ScanTags already\n");
        return;
    }
    if (!m_bStarted) throw PIX_ERR_NODEVICE;  // no tag has its values before the start
    for (;;) {
        if (m_Scan.m_iScanState == kScanIdle) {
            BeginScan(start);
            start = false;
        }
        if (m_Scan.m_iScanState != kScanStart) {
            SDK_TRACE(kTraceScanApp,
                      "StartPage throwing PIX_ERR_SOFTWARE because state != ScanStart\n");
            throw PIX_ERR_SOFTWARE;
        }
        SDKMsgC* message = ReadApp(*this);
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_START:
            SDK_TRACE(kTraceScanApp, "StartPage got SDK_MSG_WINDOW_START; returning");
            delete message;
            m_Scan.m_iScanState = kScanTags;
            return;
        case SDK_MSG_TAG_LONG:
        case SDK_MSG_TAG_ASCII:
        case SDK_MSG_TAG_RAT:
            ApplyTagMessage(message, true);
            continue;
        case SDK_MSG_SCAN_DONE:
            SDK_TRACE(kTraceScanApp, "StartPage got SDK_MSG_SCAN_DONE; starting again");
            delete message;
            CloseScan(*this);
            if (start) continue;
            return;
        case SDK_MSG_ERROR:
            if (const std::optional<int> error = StartError(*this, message, start)) throw *error;
            continue;
        default:
            SDK_TRACE(kTraceScanApp, "BAD: StartPage got unknown message %d", message->GetType());
            AbandonScan(*this, message);
        }
    }
}

void SDKDriverBaseC::BeginScan(bool start) {
    CopyTagsForScan();
    m_bScanActive = true;
    m_Scan.m_dwScanFlags = start ? kScanFlagPageStart : kScanFlagPageLoaded;
    m_dwScanThreadId = CurrentThreadId();  // the panel is read as the scan thread reads tags
    try {
        ScanReadPanel();
    } catch (...) {
        m_dwScanThreadId = 0;
        m_bScanActive = false;
        FreeTagsForScan();
        throw;
    }
    m_dwScanThreadId = 0;
    SizeQueues(*this);
    m_Scan.m_dwPagesToScan = PagesToScan(*this);
    m_Scan.m_lPagesCleared = 0;
    m_bCancel = false;
    m_bStop = false;
    m_Scan.m_pCustomOut = &m_CustomOutQueue;
    m_Scan.m_pFilterOut = &m_FilterOutQueue;
    m_Scan.m_hScanStarted = nullptr;
    StartThreads();
    m_Scan.m_iScanState = kScanStart;
}

std::int32_t SDKDriverBaseC::PageLoaded(std::int32_t flags) {
    if (!m_bStarted) throw PIX_ERR_NODEVICE;
    for (;;) {
        SDKTagBaseC* feeder = FindTagByID(kTagFeeder);
        const std::int32_t feederValue = feeder ? feeder->GetLong(0) : 0;
        if ((flags & kPageLoadedAskFeeder) == 0 || (feederValue & kFeederHasFeeder) == 0) {
            SDK_TRACE(
                kTraceScanApp,
                "PageLoaded returning 0 (UNKNOWN) because no feeder or not asking about feeder\n");
            return PIX_DRV_STACKUNKNOWN;
        }
        const std::uint32_t since = ::GetTickCount() - m_Scan.m_dwNoPageTick;
        if (since < NopageTimeout(*this)) {
            SDK_TRACE(kTraceScanApp,
                      "PageLoaded returning STACKNOPAGE because elapsed time = %lu ms\n",
                      static_cast<unsigned long>(since));
            return PIX_DRV_STACKNOPAGE;
        }
        if (ModelCanAnswer(*this, feederValue)) return AskModelForPage();
        if (m_Scan.m_iScanState == kScanIdle || m_Scan.m_iScanState == kScanStart) {
            try {
                StartPage(false);
            } catch (int code) {
                if (code == PIX_ERR_NOPAGE) {
                    SDK_TRACE(kTraceScanApp,
                              "PageLoaded caught PIX_ERR_NOPAGE; returning PIX_DRV_STACKNOPAGE\n");
                    return PIX_DRV_STACKNOPAGE;
                }
                SDK_TRACE(kTraceScanApp, "PageLoaded caught error %d; throwing", code);
                throw;
            }
            if (m_Scan.m_iScanState == kScanIdle) continue;
        }
        break;
    }
    if (m_Scan.m_iScanState == kScanTags) {
        SDK_TRACE(kTraceScanApp, "PageLoaded returning PIX_DRV_STACKPAGE");
        return PIX_DRV_STACKPAGE;
    }
    throw PIX_ERR_SOFTWARE;
}

std::int32_t SDKDriverBaseC::AskModelForPage() {
    CopyTagsForScan();
    m_dwScanThreadId = CurrentThreadId();
    bool loaded = false;
    int kept = 0;
    try {
        loaded = ScanPageLoaded(0);
    } catch (int code) {
        if (code == PIX_ERR_NOPAGE) {
            SDK_TRACE(kTraceScanApp, "PageLoaded caught PIX_ERR_NOPAGE error\n");
        } else {
            SDK_TRACE(kTraceScanApp, "PageLoaded caught error %d, throwing it\n", code);
            kept = code;
        }
    }
    m_dwScanThreadId = 0;
    FreeTagsForScan();
    while (!m_DriverQueue.IsEmpty()) {
        SDKMsgC* message = m_DriverQueue.GetBuffer(kWaitForever, m_lpfnYield, kTraceScanApp);
        if (ApplyTagMessage(message, true)) continue;
        SDK_TRACE(kTraceScanApp, "BAD: PageLoaded got unknown message %d", message->GetType());
        delete message;
        m_Scan.m_iScanState = kScanIdle;
        throw PIX_ERR_SOFTWARE;
    }
    if (kept != 0) throw kept;
    if (!loaded) m_Scan.m_dwNoPageTick = ::GetTickCount();
    SDK_TRACE(kTraceScanApp, "PageLoaded returning %s because ScanPageLoaded returned %d\n",
              loaded ? "PIX_DRV_STACKPAGE" : "PIX_DRV_STACKNOPAGE", loaded ? 1 : 0);
    return loaded ? PIX_DRV_STACKPAGE : PIX_DRV_STACKNOPAGE;
}

void SDKDriverBaseC::Forward(std::int32_t) {
    SDK_TRACE(kTraceIsisMsg, "Foward\n");
    if (m_Scan.m_iScanState != kScanTags) {
        SDK_TRACE(kTraceScanApp, "BAD: Forward got called when ScanState (%d) != ScanTags",
                  m_Scan.m_iScanState);
        throw PIX_ERR_SOFTWARE;
    }
    for (;;) {
        SDKMsgC* message = ReadApp(*this);
        switch (message->GetType()) {
        case SDK_MSG_WINDOW_DONE:
            SDK_TRACE(kTraceScanApp, "Forward got SDK_MSG_WINDOW_DONE");
            EndWindow(*this, message);
            continue;
        case SDK_MSG_TAG_LONG:
        case SDK_MSG_TAG_ASCII:
        case SDK_MSG_TAG_RAT:
            ApplyTagMessage(message, true);
            continue;
        case SDK_MSG_DATA:
            SDK_TRACE(kTraceScanApp, "Forward got SDK_MSG_DATA");
            m_Scan.m_iScanState = kScanData;
            HoldForHost(*this, message);
            TraceHeldData("Forward", message);
            return;
        case SDK_MSG_ERROR:
            ResetWindow();
            SDK_TRACE(kTraceScanApp, "Forward got SDK_MSG_ERROR");
            m_Scan.m_iScanState = kScanData;
            HoldForHost(*this, message);  // PutData reports it
            return;
        default:
            SDK_TRACE(kTraceScanApp, "BAD: Forward got unknown message %d", message->GetType());
            AbandonScan(*this, message);
        }
    }
}

std::int32_t SDKDriverBaseC::PutData(void* buffer, std::int32_t size) {
    SDK_TRACE(kTraceIsisMsg, "PutData\n");
    EnterPageData(*this);
    if (size == 0) return 0;
    if (!buffer) throw PIX_ERR_PARAM;
    if (m_Scan.m_pCurMsg && m_Scan.m_pCurMsg->GetType() == SDK_MSG_ERROR) {
        SDK_TRACE(kTraceScanApp, "PutData got deferred SDK_MSG_ERROR = %d",
                  ErrorOf(m_Scan.m_pCurMsg));
        EndPageWithError(*this, m_Scan.m_pCurMsg);
    }
    const std::int32_t copied = CopyPageData(*this, static_cast<unsigned char*>(buffer), size);
    if (copied == 0) {
        SDK_TRACE(kTraceScanApp, "PutData got no data, will throw PIX_ERR_ENDZONE");
        FinishPage(*this, PIX_ERR_ENDZONE);
    }
    SDK_TRACE(kTraceDefault, "Putdata - before send");
    if (HasNext()) {
        // The data message carries the count in its low word.
        const std::int32_t answer =
            CallNext(PIX_DRV_DATA, copied & 0xFFFF,
                     static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(buffer)));
        SDK_TRACE(kTraceDefault, "Putdata - after send");
        if (answer < 0) {
            SDK_TRACE(kTraceScanApp, "PutData ScanDrvSend got error %d from pipe", answer);
            ScanPageToAppFinish(answer);
            return answer;
        }
    }
    SDK_TRACE(kTraceScanApp, "PutData returning %d bytes", copied);
    return copied;
}

void SDKDriverBaseC::EndStackDrain() {
    SDK_TRACE(kTraceIsisMsg, "ESTACK called\n");
    while (m_Scan.m_iScanState != kScanIdle) {
        SDKMsgC* message = ReadApp(*this);
        switch (message->GetType()) {
        case SDK_MSG_TAG_LONG:
            SDK_TRACE(kTraceIsisMsg, "ESTACK got SDK_MSG_TAG_LONG; setting\n");
            ApplyTagMessage(message, false);
            continue;
        case SDK_MSG_TAG_ASCII:
            ApplyTagMessage(message, false);
            continue;
        case SDK_MSG_TAG_RAT:
            SDK_TRACE(kTraceIsisMsg, "ESTACK got SDK_MSG_TAG_RAT; setting\n");
            ApplyTagMessage(message, false);
            continue;
        case SDK_MSG_NEXTPAGE:
            delete message;
            SDK_TRACE(kTraceIsisMsg, "ESTACK got SDK_MSG_NEXTPAGE; returning\n");
            m_Scan.m_iScanState = kScanStart;
            return;
        case SDK_MSG_SCAN_DONE:
            SDK_TRACE(kTraceScanApp, "EStack got SDK_MSG_SCAN_DONE; cleaning up");
            delete message;
            CloseScan(*this);
            return;
        case SDK_MSG_ERROR: {
            const std::int32_t code = ErrorOf(message);
            delete message;
            SettleAfterError(*this, code);
            SDK_TRACE(kTraceIsisMsg, "ESTACK got error %d; throwing\n", code);
            ResetWindow();
            throw static_cast<int>(code);
        }
        default:
            AbandonScan(*this, message);
        }
    }
}

std::int32_t SDKDriverBaseC::ScanAheadClear() {
    const std::int32_t answer = m_Scan.m_lPagesCleared;
    m_Scan.m_lPagesCleared = 0;
    SDK_TRACE(kTraceIsisMsg, "ScanAheadClear returning %d", answer);
    ScanAheadClearInternal();
    m_DriverQueue.ClearPagesScannedAhead();
    return answer;
}

void SDKDriverBaseC::ScanAheadClearInternal() {
    SDK_TRACE(kTraceScanApp, "Called ScanAheadClearInternal");
    const YieldSuspended noYield(*this);
    m_Scan.m_lPagesCleared = 0;
    // A message parked for the host goes first; when it was the scan's last, only the threads
    // remain to be joined.
    if (SDKMsgC* parked = std::exchange(m_Scan.m_pCurMsg, nullptr)) {
        const bool last = EndsTheScan(parked);
        delete parked;
        if (last) CloseScan(*this);
    }
    if (m_Scan.m_iScanState != kScanIdle) {
        SetScanCancel();
        for (bool ended = false; !ended;) {
            SDKMsgC* message = m_Scan.m_pAppQueue->GetBuffer(kWaitForever, nullptr, kTraceScanApp);
            std::unique_ptr<SDKMsgC> owned(message);
            const std::int32_t type = message->GetType();
            if (type == SDK_MSG_ERROR || type == SDK_MSG_SCAN_DONE) ResetWindow();
            TraceDrained(message);
            if (type == SDK_MSG_WINDOW_DONE) {
                m_DriverQueue.FinishedWindow();
                ++m_Scan.m_lPagesCleared;
            }
            ended = EndsTheScan(message);
        }
        WaitForScanThreads();
        m_Scan.m_iScanState = kScanIdle;
    }
    WaitForScanThreads();
}

void SDKDriverBaseC::ScanAheadClearInternal(SDKQueueC& queue) {
    SDK_TRACE(kTraceScanApp, "Called ScanAheadClearInternal for a particular queue");
    const YieldSuspended noYield(*this);
    m_Scan.m_lPagesCleared = 0;
    if (m_Scan.m_iScanState != kScanIdle) SetScanCancel();
    for (;;) {
        std::unique_ptr<SDKMsgC> message(queue.GetBuffer(kWaitForever, nullptr, kTraceScanApp));
        TraceDrained(message.get());
        if (EndsTheScan(message.get())) break;
    }
}

void SDKDriverBaseC::ScanForwardTags(std::uint32_t) {
    const auto value = [](SDKTagBaseC* tag) { return tag ? tag->GetLong(0) : 0; };
    const auto put = [this](std::uint16_t id, std::int32_t v) {
        m_DriverQueue.PutBuffer(new SDKMsgTagLongC(id, v));
    };
    const std::int32_t spp = value(m_Std.pSamplesPerPixel);
    const std::int32_t bps = value(m_Std.pBitsPerSample);
    const std::int32_t photo = value(m_Std.pPhotoMetric);
    put(kTagSamplesPerPixel, spp);
    put(kTagBitsPerSample, bps);
    if (m_Std.pCompression && m_Std.pCompression->UserGetLong(0) == kCompressionNone &&
        m_Std.pCompression->UserGetLong(0) != m_Std.pCompression->GetLong(0)) {
        put(kTagUserUncompressed, 1);
    }
    put(kTagCompression, value(m_Std.pCompression));
    if (m_Std.pGroup3Options) put(kTagGroup3Options, value(m_Std.pGroup3Options));
    put(kTagPhotoMetric, photo);
    if (SDKTagBaseC* planar = FindTagByID(kTagPlanarConfig); planar && spp == 3)
        put(kTagPlanarConfig, planar->GetLong(0));
    put(kTagFillOrder, GetTagByID(kTagFillOrder).GetLong(0));
    put(kTagWindowStepKey, m_Caps.m_lForwardKey3300);
    const std::int32_t rotation = GetRotationCode();
    if (m_Caps.m_bDataRotation && m_Caps.m_lRotationRule == 1 && rotation != 1) {
        std::int32_t code = rotation;
        // On the back of a duplex sheet the two quarter turns change places.
        if (m_bDuplex && !m_bFront && (code == 2 || code == 4)) code = 6 - code;
        put(kTagOrientation, code);
    }
    const bool swap = m_Caps.m_bDataRotation && m_Caps.m_lRotationRule == 0 &&
                      m_Caps.m_lDeviceWindowRule != 1 && (rotation == 2 || rotation == 4);
    const std::int32_t width = value(m_Std.pImageWidth);
    const std::int32_t length = value(m_Std.pImageLength);
    put(kTagImageWidth, swap ? length : width);
    put(kTagImageLength, swap ? width : length);
    const SDKRatC xres = m_Std.pXResolution ? m_Std.pXResolution->GetRational(0) : SDKRatC();
    const SDKRatC yres = m_Std.pYResolution ? m_Std.pYResolution->GetRational(0) : SDKRatC();
    const SDKRatC first = swap ? yres : xres;
    const SDKRatC second = swap ? xres : yres;
    m_DriverQueue.PutBuffer(
        new SDKMsgTagRatC(kTagXResolution, first.Numerator(), first.Denominator()));
    m_DriverQueue.PutBuffer(
        new SDKMsgTagRatC(kTagYResolution, second.Numerator(), second.Denominator()));
    std::int32_t reduct = 0;
    if (spp == 1 && (bps == 8 || bps == 4) && photo == kPhotoMetricPalette) {
        reduct =
            m_Std.pColorReductMethod ? m_Std.pColorReductMethod->GetLong(0) : kDefaultColorReduct;
    }
    put(kTagColorReductMethod, reduct);
    put(kTagFourBitGray,
        spp == 1 && bps == 4 && photo != kPhotoMetricPalette && m_Caps.m_bFourBitFlag13500 ? 1 : 0);
    if (m_Caps.m_bFlag15001) put(kTagModelFeature15001, 1);
}

}  // namespace sdk
