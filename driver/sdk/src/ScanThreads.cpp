// The threads of a scan: started consumers first, the scan thread's body, and their joining.

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

namespace sdk {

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
    auto& d = *static_cast<SDKDriverBaseC*>(driver);
    try {
        d.FilterPages();
    } catch (...) {
        // FilterPages sets the event however it ends; this is for one that did not get that far.
        if (d.m_Scan.m_hComDone) ::SetEvent(d.m_Scan.m_hComDone);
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

namespace {

/// Puts the message that ends the scan on `queue`: the scan's end for 0, else the error. When even
/// that cannot be allocated, the shorter error of no memory is tried once more.
void PutScanEnd(SDKQueueC& queue, std::int32_t code) noexcept {
    try {
        if (code == 0)
            queue.PutBuffer(new SDKMsgScanDoneC);
        else
            queue.PutBuffer(new SDKMsgErrorC(code));
        return;
    } catch (...) {
    }
    try {
        queue.PutBuffer(new SDKMsgErrorC(PIX_ERR_NOMEM));
    } catch (...) {
    }
}

}  // namespace

std::optional<std::int32_t> SDKDriverBaseC::ScanBatchOnThread(bool& locked) {
    try {
        ScanStartNotice(1);
        LockDeviceThrow();
        locked = true;
        ScanPages(m_Scan.m_dwPagesToScan, m_Scan.m_dwScanFlags);
        SDK_TRACE(kTraceScanThread, "ScanPagesThread finishing with ScanDone message\n");
        return 0;
    } catch (int code) {
        SDK_TRACE(kTraceScanThread, "ScanPagesThread finishing with Error %d\n", code);
        // A failed lock left its count raised; the release below balances it.
        locked = true;
        // 0: the batch queued its own end already.
        if (code == 0) return std::nullopt;
        return code;
    } catch (...) {
        SDK_TRACE(kTraceScanThread, "ScanPagesThread finishing with Error %d\n", PIX_ERR_NOMEM);
        return PIX_ERR_NOMEM;
    }
}

void SDKDriverBaseC::ScanPagesThread() {
    ::SetThreadPriority(::GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    m_dwScanThreadId = CurrentThreadId();
    std::optional<std::int32_t> end;
    bool started = true;
    try {
        OnScanThreadStart();
    } catch (int code) {
        started = false;
        end = code != 0 ? code : PIX_ERR_SOFTWARE;
    } catch (...) {
        started = false;
        end = PIX_ERR_NOMEM;
    }
    // The ISIS filter thread waits for this before it reads, also when the start failed.
    if (m_Scan.m_hScanStarted) ::SetEvent(m_Scan.m_hScanStarted);
    bool locked = false;
    if (started) end = ScanBatchOnThread(locked);
    if (end) PutScanEnd(m_DriverQueue, *end);
    if (m_Scan.m_hScanStarted) {
        SDK_TRACE(kTraceScanThread, "Scan Thread waiting for IP thread to uninitialize COM");
        ::WaitForSingleObject(m_Scan.m_hComDone, INFINITE);
        SDK_TRACE(kTraceScanThread, "Scan Thread done waiting for IP thread to uninitilize COM");
        ::CloseHandle(m_Scan.m_hScanStarted);
        ::CloseHandle(m_Scan.m_hComDone);
        m_Scan.m_hScanStarted = m_Scan.m_hComDone = nullptr;
    }
    m_bScanActive = false;
    try {
        OnScanThreadEnd();
    } catch (...) {
    }
    m_dwScanThreadId = 0;
    try {
        FreeTagsForScan();
    } catch (...) {
    }
    try {
        ScanStartNotice(0);
        if (locked) UnlockDeviceThrow();
    } catch (...) {
    }
    SDK_TRACE(kTraceScanThread, "ScanPagesThread now really returning.\n");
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

}  // namespace sdk
