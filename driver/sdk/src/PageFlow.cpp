// The host side of a scan: a page start wires the queue chain and starts the threads; the data,
// forward and end-of-stack messages read the application queue and hand bytes to the host.

#include <cstring>
#include <memory>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr std::uint16_t kTagFeeder = 1283;
constexpr std::uint16_t kTagScanAhead = 1293;
constexpr std::uint16_t kTagScanAheadMaxPages = 1404;
constexpr std::uint32_t kDefaultNopageTimeout = 250;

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

}  // namespace

/// The next message for the host; a failing wait cancels the scan and passes the error on.
static SDKMsgC* ReadApp(SDKDriverBaseC& driver) {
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

/// An unexpected message: the scan is ended (cancelled and drained unless the message was its
/// last) so that no thread keeps running under a new scan; then -4433.
[[noreturn]] static void AbandonScan(SDKDriverBaseC& driver, SDKMsgC* message) {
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

void SDKDriverBaseC::StartPage(bool start) {
    SDK_TRACE(kTraceIsisMsg, "StartPage(bStart=%d):\n", start ? 1 : 0);
    if (m_Scan.m_iScanState == kScanTags) {
        SDK_TRACE(kTraceScanApp, "StartPage returning because state == ScanTags already\n");
        return;
    }
    if (!m_bStarted) throw PIX_ERR_NODEVICE;  // no tag has its values before the start
    for (;;) {
        if (m_Scan.m_iScanState == kScanIdle) {
            CopyTagsForScan();
            m_bScanActive = true;
            m_Scan.m_dwScanFlags = start ? kScanFlagPageStart : kScanFlagPageLoaded;
            m_dwScanThreadId = CurrentThreadId();
            try {
                ScanReadPanel();
            } catch (...) {
                m_dwScanThreadId = 0;
                m_bScanActive = false;
                FreeTagsForScan();
                throw;
            }
            m_dwScanThreadId = 0;
            m_DriverQueue.SetScanAheadPages(m_Caps.m_lScanAheadPages);
            m_DriverQueue.SetMaxBytes(m_Caps.m_dwMaxQueueBytes);
            m_FilterOutQueue.SetMaxBytes(m_Caps.m_dwMaxQueueBytes);
            m_CustomOutQueue.SetMaxBytes(m_Caps.m_dwMaxQueueBytes);
            m_Scan.m_dwPagesToScan = 1;
            SDKTagBaseC* scanAhead = FindTagByID(kTagScanAhead);
            SDKTagBaseC* maxPages = FindTagByID(kTagScanAheadMaxPages);
            if (scanAhead && scanAhead->GetLong(0) == 1 && maxPages) {
                const std::int32_t n = maxPages->GetLong(0);
                m_Scan.m_dwPagesToScan = n == 0 ? kAllPages : static_cast<std::uint32_t>(n);
            }
            m_Scan.m_lPagesCleared = 0;
            m_bCancel = false;
            m_bStop = false;
            m_Scan.m_pCustomOut = &m_CustomOutQueue;
            m_Scan.m_pFilterOut = &m_FilterOutQueue;
            m_Scan.m_hScanStarted = nullptr;
            StartThreads();
            m_Scan.m_iScanState = kScanStart;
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
            WaitForScanThreads();
            m_Scan.m_iScanState = kScanIdle;
            ResetWindow();
            if (start) continue;
            return;
        case SDK_MSG_ERROR: {
            WaitForScanThreads();
            m_Scan.m_iScanState = kScanIdle;
            ResetWindow();
            const auto* error = static_cast<const SDKMsgErrorC*>(message);
            const std::int32_t code = error->m_lError;
            const std::uint32_t stamp = error->m_dwTime;
            const bool simulated = error->bSimulateNopage;
            SDK_TRACE(kTraceScanApp, "StartPage got SDK_MSG_ERROR = %d, bSimulateNopage = %d\n",
                      code, simulated ? 1 : 0);
            delete message;
            if (code == PIX_ERR_NOPAGE) {
                SDK_TRACE(kTraceScanApp, "(it was PIX_ERR_NOPAGE)");
                const std::uint32_t limit =
                    m_Std.pNopageTimeout
                        ? static_cast<std::uint32_t>(m_Std.pNopageTimeout->GetLong(0))
                        : kDefaultNopageTimeout;
                const std::int32_t elapsed =
                    static_cast<std::int32_t>(m_Scan.m_dwMsgStartTick - stamp);
                const std::uint32_t ago = elapsed < 0 ? 0 : static_cast<std::uint32_t>(elapsed);
                if (ago > limit && simulated != start) {
                    SDK_TRACE(kTraceScanApp,
                              "StartPage ignoring it because elapsed time = %lu ms\n",
                              static_cast<unsigned long>(ago));
                    continue;
                }
                m_Scan.m_dwNoPageTick = ::GetTickCount();
            }
            SDK_TRACE(kTraceScanApp, "StartPage throwing error %d\n", code);
            throw static_cast<int>(code);
        }
        default:
            SDK_TRACE(kTraceScanApp, "BAD: StartPage got unknown message %d", message->GetType());
            AbandonScan(*this, message);
        }
    }
}

void SDKDriverBaseC::StartThreads() {
    // Every consumer exists before its producer: filters first, the scan thread last.
    SDKQueueC* end = &m_DriverQueue;
    m_Scan.m_pCustomIn = nullptr;
    m_Scan.m_pFilterIn = nullptr;
    if (m_bCustomFilter) {
        m_Scan.m_pCustomIn = end;
        end = &m_CustomOutQueue;
    }
    const std::string pipe = GetFilterPipe();
    if (!pipe.empty()) {
        m_Scan.m_pFilterIn = end;
        end = &m_FilterOutQueue;
    }
    m_Scan.m_pAppQueue = end;
    const auto failed = [this] {
        // End what was started: ask it to stop, let a waiting ISIS filter thread past its start,
        // give the first running reader an error that ends every thread behind it, wait for
        // them, and leave no message of this attempt in any queue.
        SetScanCancel();
        if (m_Scan.m_hScanStarted) ::SetEvent(m_Scan.m_hScanStarted);
        SDKQueueC* first = m_Scan.m_hCustomThread   ? m_Scan.m_pCustomIn
                           : m_Scan.m_hFilterThread ? m_Scan.m_pFilterIn
                                                    : nullptr;
        if (first) first->PutBuffer(new SDKMsgErrorC(PIX_ERR_NOMEM));
        WaitForScanThreads();
        m_Scan.m_pAppQueue = &m_DriverQueue;
        for (SDKQueueC* queue :
             {static_cast<SDKQueueC*>(&m_DriverQueue), static_cast<SDKQueueC*>(&m_CustomOutQueue),
              static_cast<SDKQueueC*>(&m_FilterOutQueue)}) {
            while (!queue->IsEmpty()) delete queue->GetBuffer(kWaitForever, nullptr, 0);
        }
        if (m_Scan.m_hScanStarted) ::CloseHandle(m_Scan.m_hScanStarted);
        if (m_Scan.m_hComDone) ::CloseHandle(m_Scan.m_hComDone);
        m_Scan.m_hScanStarted = m_Scan.m_hComDone = nullptr;
        m_bScanActive = false;
        FreeTagsForScan();
        throw PIX_ERR_NOMEM;
    };
    if (!pipe.empty()) {
        m_Scan.m_hScanStarted = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_Scan.m_hComDone = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
        SDK_TRACE(kTraceDefault, "StartPage got filter [%s]; starting filter thread\n",
                  pipe.c_str());
        if (m_Scan.m_hScanStarted && m_Scan.m_hComDone)
            m_Scan.m_hFilterThread = ::CreateThread(nullptr, 0, FilterThreadProc, this, 0, nullptr);
        if (!m_Scan.m_hFilterThread) failed();
    }
    if (m_bCustomFilter) {
        SDK_TRACE(kTraceDefault, "StartPage starting additional filter thread");
        m_Scan.m_hCustomThread = ::CreateThread(nullptr, 0, CustomThreadProc, this, 0, nullptr);
        if (!m_Scan.m_hCustomThread) failed();
    }
    SDK_TRACE(kTraceScanApp, "StartPage starting scan thread with dwPagesToScan = %d",
              static_cast<int>(m_Scan.m_dwPagesToScan));
    m_Scan.m_hScanThread = ::CreateThread(nullptr, 0, ScanPagesThreadProc, this, 0, nullptr);
    if (!m_Scan.m_hScanThread) failed();
}

DWORD WINAPI SDKDriverBaseC::ScanPagesThreadProc(void* driver) {
    static_cast<SDKDriverBaseC*>(driver)->ScanPagesThread();
    return 0;
}

DWORD WINAPI SDKDriverBaseC::FilterThreadProc(void* driver) {
    try {
        static_cast<SDKDriverBaseC*>(driver)->FilterPages();
    } catch (...) {
    }
    return 0;
}

DWORD WINAPI SDKDriverBaseC::CustomThreadProc(void* driver) {
    try {
        static_cast<SDKDriverBaseC*>(driver)->CustomFilterPages();
    } catch (...) {
    }
    return 0;
}

void SDKDriverBaseC::ScanPagesThread() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    m_dwScanThreadId = CurrentThreadId();
    OnScanThreadStart();
    if (m_Scan.m_hScanStarted) ::SetEvent(m_Scan.m_hScanStarted);
    bool locked = false;
    try {
        ScanStartNotice(1);
        LockDeviceThrow();
        locked = true;
        ScanPages(m_Scan.m_dwPagesToScan, m_Scan.m_dwScanFlags);
        SDK_TRACE(kTraceScanThread, "ScanPagesThread finishing with ScanDone message\n");
        m_DriverQueue.PutBuffer(new SDKMsgScanDoneC);
    } catch (int code) {
        SDK_TRACE(kTraceScanThread, "ScanPagesThread finishing with Error %d\n", code);
        if (code != 0) m_DriverQueue.PutBuffer(new SDKMsgErrorC(code));
        // A failed lock left its count raised; the release below balances it.
        locked = true;
    } catch (...) {
        SDK_TRACE(kTraceScanThread, "ScanPagesThread finishing with Error %d\n", PIX_ERR_NOMEM);
        m_DriverQueue.PutBuffer(new SDKMsgErrorC(PIX_ERR_NOMEM));
    }
    if (m_Scan.m_hScanStarted) {
        SDK_TRACE(kTraceScanThread, "Scan Thread waiting for IP thread to uninitialize COM");
        ::WaitForSingleObject(m_Scan.m_hComDone, INFINITE);
        SDK_TRACE(kTraceScanThread, "Scan Thread done waiting for IP thread to uninitilize COM");
        ::CloseHandle(m_Scan.m_hScanStarted);
        ::CloseHandle(m_Scan.m_hComDone);
        m_Scan.m_hScanStarted = m_Scan.m_hComDone = nullptr;
    }
    m_bScanActive = false;
    OnScanThreadEnd();
    m_dwScanThreadId = 0;
    FreeTagsForScan();
    try {
        ScanStartNotice(0);
        if (locked) UnlockDeviceThrow();
    } catch (...) {
    }
    SDK_TRACE(kTraceScanThread, "ScanPagesThread now really returning.\n");
}

std::int32_t SDKDriverBaseC::PageLoaded(std::int32_t flags) {
    if (!m_bStarted) throw PIX_ERR_NODEVICE;
    for (;;) {
        SDKTagBaseC* feeder = FindTagByID(kTagFeeder);
        const std::int32_t feederValue = feeder ? feeder->GetLong(0) : 0;
        if ((flags & 1) == 0 || (feederValue & 1) == 0) {
            SDK_TRACE(
                kTraceScanApp,
                "PageLoaded returning 0 (UNKNOWN) because no feeder or not asking about feeder\n");
            return PIX_DRV_STACKUNKNOWN;
        }
        const std::uint32_t limit =
            m_Std.pNopageTimeout ? static_cast<std::uint32_t>(m_Std.pNopageTimeout->GetLong(0))
                                 : kDefaultNopageTimeout;
        const std::uint32_t since = ::GetTickCount() - m_Scan.m_dwNoPageTick;
        if (since < limit) {
            SDK_TRACE(kTraceScanApp,
                      "PageLoaded returning STACKNOPAGE because elapsed time = %lu ms\n",
                      static_cast<unsigned long>(since));
            return PIX_DRV_STACKNOPAGE;
        }
        const std::int32_t t4192 = TagGetLongNE(4192, 0, 0);
        const std::int32_t t4193 = TagGetLongNE(4193, 0, 0);
        const std::int32_t sep = TagGetLongNE(1447, 0, 0);
        const bool separating = sep == 2 || sep == 4 || sep == 5 || sep == 6;
        if (m_Scan.m_iScanState == kScanIdle && (feederValue & 0x40000) == 0 &&
            (t4192 == 0 || t4192 == 1) && t4193 == 0 && !separating) {
            return AskModelForPage();
        }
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
            delete message;
            m_Scan.m_iScanState = kScanStart;
            m_DriverQueue.FinishedWindow();
            continue;
        case SDK_MSG_TAG_LONG:
        case SDK_MSG_TAG_ASCII:
        case SDK_MSG_TAG_RAT:
            ApplyTagMessage(message, true);
            continue;
        case SDK_MSG_DATA:
            SDK_TRACE(kTraceScanApp, "Forward got SDK_MSG_DATA");
            m_Scan.m_iScanState = kScanData;
            m_Scan.m_pCurMsg = message;
            m_Scan.m_lCurBytes = 0;
            SDK_TRACE(kTraceDefault, "FINDME4: Forward Got %d Bytes From Queue (%08x)",
                      static_cast<SDKMsgDataBaseC*>(message)->GetSize(),
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(message)));
            return;
        case SDK_MSG_ERROR:
            ResetWindow();
            SDK_TRACE(kTraceScanApp, "Forward got SDK_MSG_ERROR");
            m_Scan.m_iScanState = kScanData;
            m_Scan.m_pCurMsg = message;
            m_Scan.m_lCurBytes = 0;
            return;
        default:
            SDK_TRACE(kTraceScanApp, "BAD: Forward got unknown message %d", message->GetType());
            AbandonScan(*this, message);
        }
    }
}

std::int32_t SDKDriverBaseC::PutData(void* buffer, std::int32_t size) {
    SDK_TRACE(kTraceIsisMsg, "PutData\n");
    if (m_Scan.m_iScanState == kScanTags) Forward(0);
    if (m_Scan.m_iScanState == kScanStart) {
        SDK_TRACE(kTraceScanApp, "PutData returning PIX_ERR_ENDZONE");
        ScanPageToAppFinish(PIX_ERR_ENDZONE);
        throw PIX_ERR_ENDZONE;
    }
    if (m_Scan.m_iScanState != kScanData) {
        SDK_TRACE(kTraceScanApp, "BAD: PutData called when ScanState != ScanData");
        ScanPageToAppFinish(PIX_ERR_SOFTWARE);
        throw PIX_ERR_SOFTWARE;
    }
    if (size == 0) return 0;
    if (!buffer) throw PIX_ERR_PARAM;
    const auto endWithError = [this](SDKMsgC* message) {
        const std::int32_t code = ErrorOf(message);
        delete message;
        m_Scan.m_pCurMsg = nullptr;
        if (code == PIX_ERR_BATCHSEP) {
            m_DriverQueue.FinishedWindow();
            m_Scan.m_iScanState = kScanStart;
        } else {
            WaitForScanThreads();
            m_Scan.m_iScanState = kScanIdle;
        }
        ResetWindow();
        ScanPageToAppFinish(code);
        throw static_cast<int>(code);
    };
    if (m_Scan.m_pCurMsg && m_Scan.m_pCurMsg->GetType() == SDK_MSG_ERROR) {
        SDK_TRACE(kTraceScanApp, "PutData got deferred SDK_MSG_ERROR = %d",
                  ErrorOf(m_Scan.m_pCurMsg));
        endWithError(m_Scan.m_pCurMsg);
    }
    auto* out = static_cast<unsigned char*>(buffer);
    std::int32_t copied = 0;
    while (size > 0) {
        if (!m_Scan.m_pCurMsg) {
            SDKMsgC* message = nullptr;
            try {
                message = m_Scan.m_pAppQueue->GetBuffer(kWaitForever, m_lpfnYield, kTraceScanApp);
            } catch (int) {
                ScanAheadClearInternal();
                ScanPageToAppFinish(0);
                throw;
            }
            TraceRead("AppQueue", message);
            const std::int32_t type = message->GetType();
            if (type == SDK_MSG_WINDOW_DONE) {
                SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_WINDOW_DONE");
                delete message;
                m_Scan.m_iScanState = kScanStart;
                m_DriverQueue.FinishedWindow();
                break;
            }
            if (ApplyTagMessage(message, true)) continue;
            if (type == SDK_MSG_DATA) {
                m_Scan.m_lCurBytes = 0;
                SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_DATA with %d bytes\n",
                          static_cast<SDKMsgDataBaseC*>(message)->GetSize());
                SDK_TRACE(kTraceDefault, "FINDME4: PutData Got %d Bytes From Queue (%08x)",
                          static_cast<SDKMsgDataBaseC*>(message)->GetSize(),
                          static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(message)));
                m_Scan.m_pCurMsg = message;
            } else if (type == SDK_MSG_ERROR) {
                ResetWindow();
                SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_ERROR = %d", ErrorOf(message));
                endWithError(message);
            } else if (type == SDK_MSG_BARDATAREADY) {
                SDK_TRACE(kTraceScanApp, "PutData got SDK_MSG_BARDATAREADY");
                delete message;
                if (const std::int32_t answer = CallNext(PIX_DRV_BARDATAREADY, 0, 0); answer != 0) {
                    throw static_cast<int>(answer);
                }
                continue;
            } else {
                SDK_TRACE(kTraceScanApp, "BAD: PutData got bad message");
                ScanPageToAppFinish(PIX_ERR_SOFTWARE);
                AbandonScan(*this, message);
            }
        }
        auto* data = static_cast<SDKMsgDataBaseC*>(m_Scan.m_pCurMsg);
        const std::int32_t left = data->GetSize() - m_Scan.m_lCurBytes;
        const std::int32_t n = std::min(size, left);
        if (n > 0)
            std::memcpy(out + copied, data->GetData() + m_Scan.m_lCurBytes,
                        static_cast<std::size_t>(n));
        copied += n;
        m_Scan.m_lCurBytes += n;
        size -= n;
        if (m_Scan.m_lCurBytes >= data->GetSize()) {
            delete data;
            m_Scan.m_pCurMsg = nullptr;
        }
    }
    if (copied == 0) {
        SDK_TRACE(kTraceScanApp, "PutData got no data, will throw PIX_ERR_ENDZONE");
        ScanPageToAppFinish(PIX_ERR_ENDZONE);
        throw PIX_ERR_ENDZONE;
    }
    SDK_TRACE(kTraceDefault, "Putdata - before send");
    if (HasNext()) {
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
            WaitForScanThreads();
            m_Scan.m_iScanState = kScanIdle;
            ResetWindow();
            return;
        case SDK_MSG_ERROR: {
            const std::int32_t code = ErrorOf(message);
            delete message;
            if (code == PIX_ERR_BATCHSEP) {
                m_Scan.m_iScanState = kScanStart;
            } else {
                WaitForScanThreads();
                m_Scan.m_iScanState = kScanIdle;
            }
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
    const SDKYieldFn yield = m_lpfnYield;
    m_lpfnYield = nullptr;
    struct PutBack {
        SDKDriverBaseC& driver;
        SDKYieldFn yield;
        ~PutBack() { driver.m_lpfnYield = yield; }
    } putBack{*this, yield};
    m_Scan.m_lPagesCleared = 0;
    // A message parked for the host goes first; when it was the scan's last, only the threads
    // remain to be joined.
    if (SDKMsgC* parked = std::exchange(m_Scan.m_pCurMsg, nullptr)) {
        const bool last = EndsTheScan(parked);
        delete parked;
        if (last) {
            WaitForScanThreads();
            m_Scan.m_iScanState = kScanIdle;
            ResetWindow();
        }
    }
    if (m_Scan.m_iScanState != kScanIdle) {
        SetScanCancel();
        for (bool ended = false; !ended;) {
            SDKMsgC* message = m_Scan.m_pAppQueue->GetBuffer(kWaitForever, nullptr, kTraceScanApp);
            std::unique_ptr<SDKMsgC> owned(message);
            switch (message->GetType()) {
            case SDK_MSG_ERROR:
                ResetWindow();
                SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got SDK_MSG_ERROR(%d)",
                          ErrorOf(message));
                ended = ErrorOf(message) != PIX_ERR_BATCHSEP;
                break;
            case SDK_MSG_SCAN_DONE:
                ResetWindow();
                SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got SDK_MSG_SCAN_DONE");
                ended = true;
                break;
            case SDK_MSG_WINDOW_DONE:
                SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got SDK_MSG_WINDOW_DONE");
                m_DriverQueue.FinishedWindow();
                ++m_Scan.m_lPagesCleared;
                break;
            default:
                SDK_TRACE(kTraceScanApp, "ScanAheadClearInternal got message=%d",
                          message->GetType());
                break;
            }
        }
        WaitForScanThreads();
        m_Scan.m_iScanState = kScanIdle;
    }
    WaitForScanThreads();
}

void SDKDriverBaseC::ScanAheadClearInternal(SDKQueueC& queue) {
    SDK_TRACE(kTraceScanApp, "Called ScanAheadClearInternal for a particular queue");
    const SDKYieldFn yield = std::exchange(m_lpfnYield, nullptr);
    m_Scan.m_lPagesCleared = 0;
    if (m_Scan.m_iScanState != kScanIdle) SetScanCancel();
    try {
        for (;;) {
            std::unique_ptr<SDKMsgC> message(queue.GetBuffer(kWaitForever, nullptr, kTraceScanApp));
            if (EndsTheScan(message.get())) break;
        }
    } catch (...) {
        m_lpfnYield = yield;
        throw;
    }
    m_lpfnYield = yield;
}

void SDKDriverBaseC::WaitForScanThreads() {
    for (HANDLE* thread :
         {&m_Scan.m_hScanThread, &m_Scan.m_hFilterThread, &m_Scan.m_hCustomThread}) {
        if (!*thread) continue;
        ::WaitForSingleObject(*thread, INFINITE);
        ::CloseHandle(*thread);
        *thread = nullptr;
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
    put(277, spp);
    put(258, bps);
    if (m_Std.pCompression && m_Std.pCompression->UserGetLong(0) == 1 &&
        m_Std.pCompression->UserGetLong(0) != m_Std.pCompression->GetLong(0)) {
        put(30788, 1);
    }
    put(259, value(m_Std.pCompression));
    if (m_Std.pGroup3Options) put(292, value(m_Std.pGroup3Options));
    put(262, photo);
    if (SDKTagBaseC* planar = FindTagByID(284); planar && spp == 3) put(284, planar->GetLong(0));
    put(266, GetTagByID(266).GetLong(0));
    put(41055, m_Caps.m_lForwardKey3300);
    const std::int32_t rotation = GetRotationCode();
    if (m_Caps.m_bDataRotation && m_Caps.m_lRotationRule == 1 && rotation != 1) {
        std::int32_t code = rotation;
        if (m_bDuplex && !m_bFront && (code == 2 || code == 4)) code = 6 - code;
        put(274, code);
    }
    const bool swap = m_Caps.m_bDataRotation && m_Caps.m_lRotationRule == 0 &&
                      m_Caps.m_lDeviceWindowRule != 1 && (rotation == 2 || rotation == 4);
    const std::int32_t width = value(m_Std.pImageWidth);
    const std::int32_t length = value(m_Std.pImageLength);
    put(256, swap ? length : width);
    put(257, swap ? width : length);
    const SDKRatC xres = m_Std.pXResolution ? m_Std.pXResolution->GetRational(0) : SDKRatC();
    const SDKRatC yres = m_Std.pYResolution ? m_Std.pYResolution->GetRational(0) : SDKRatC();
    const SDKRatC first = swap ? yres : xres;
    const SDKRatC second = swap ? xres : yres;
    m_DriverQueue.PutBuffer(new SDKMsgTagRatC(282, first.Numerator(), first.Denominator()));
    m_DriverQueue.PutBuffer(new SDKMsgTagRatC(283, second.Numerator(), second.Denominator()));
    std::int32_t reduct = 0;
    if (spp == 1 && (bps == 8 || bps == 4) && photo == 3) {
        reduct = m_Std.pColorReductMethod ? m_Std.pColorReductMethod->GetLong(0) : 3;
    }
    put(4159, reduct);
    put(30779, spp == 1 && bps == 4 && photo != 3 && m_Caps.m_bFourBitFlag13500 ? 1 : 0);
    if (m_Caps.m_bFlag15001) put(30787, 1);
}

}  // namespace sdk
