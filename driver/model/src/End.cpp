// Ending a driver: the scan is stopped, the scanner given back, the virtual scanner unloaded, the
// framework ended and the still-image thread stopped. Every step runs even when one fails; the
// first error is passed on at the end.

#include <windows.h>

#include <new>

#include "isis/Qd1.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "sdk/Errors.h"

namespace model {
namespace {

constexpr DWORD kStiQuitWait = 5000;
constexpr DWORD kStiTerminatedCode = 258;

/// Runs one step, keeping the first integer thrown by any of them.
class StepRunner {
public:
    template <typename Step>
    void operator()(Step&& step) {
        try {
            step();
        } catch (int code) {
            if (m_first == 0) m_first = code;
        } catch (const std::bad_alloc&) {
            if (m_first == 0) m_first = sdk::PIX_ERR_NOMEM;
        }
    }
    void ThrowFirst() const {
        if (m_first != 0) throw m_first;
    }

private:
    int m_first = 0;
};

}  // namespace

void SDKDriverC::StopStiThread() {
    if (!m_hStiThread) return;
    WriteDriverLog("Post VLM_WM_QUITSTI and wait...");
    ::PostThreadMessageA(m_dwStiThreadId, VLM_WM_QUITSTI, 0, 0);
    if (::WaitForSingleObject(m_hStiThread, kStiQuitWait) == WAIT_TIMEOUT) {
        WriteDriverLog("timeout and terminate STI thread");
        ::TerminateThread(m_hStiThread, kStiTerminatedCode);
    }
    ::CloseHandle(m_hStiThread);
    m_hStiThread = nullptr;
    m_dwStiThreadId = 0;
    WriteDriverLog("complete STI thread and restart");
}

void SDKDriverC::EndDriver() {
    WriteDriverLog("EndDriver Start");
    StepRunner run;
    run([&] { VlmDeviceUnlock(); });
    --s_lOpenDrivers;
    pM->EndDriverEvent = ::CreateEventA(nullptr, TRUE, FALSE, nullptr);
    pM->m_bEndingDriver = true;
    if (m_Scan.m_iScanState != sdk::kScanIdle) pM->m_bStopKey = true;
    run([&] { EndDriverScanWaitProc(); });
    run([&] { LockPanelNotifications(); });
    if (pM->EndDriverEvent) ::CloseHandle(pM->EndDriverEvent);
    pM->EndDriverEvent = nullptr;
    run([&] { StopKeepAliveTimer(); });
    // A watched adjustment program runs on, but nothing watches it for an ended driver.
    run([&] { FinishMaintenance(false); });
    run([&] { CloseOpenDialogs(); });
    ::KillTimer(nullptr, 0);
    run([&] { QuitPanelHelp(); });
    ReleaseScanner();
    if (QdGetLanguage() != pM->m_wSavedLanguage) QdSetLanguage(pM->m_wSavedLanguage);
    if (m_bStarted && m_bDeviceInit) {
        try {
            if (sdk::SDKTagBaseC* button = FindTagByName("NotSeparateButton")) button->SetDefault();
            SwapPanelCounter(0);
        } catch (int) {
        }
    }
    WriteDriverLog("EndHookDriver start");
    run([&] { UnloadVirtualScanner(); });
    WriteDriverLog("EndHookDriver end");
    run([&] { sdk::SDKDriverBaseC::EndDriver(); });
    run([&] { ReleaseScanObjects(); });
    run([&] { ReleasePanelObject(); });
    // The still-image thread goes last among the threads, since locking goes through it, and
    // always: it must not outlive the driver object.
    StopStiThread();
    run([&] {
        FreeShadingData();
        FreeGammaColorData(0);
        FreeGammaColorData(1);
    });
    run([&] { ClearPageBuffers(true, true); });
    if (m_lpregGeneral)
        WriteDriverLogF(
            "EndDriver.cpp(139) : delete m_lpregGeneral 0x%08x",
            static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(m_lpregGeneral.get())));
    m_lpregGeneral.reset();
    pM->m_bEndingDriver = false;
    WriteDriverLog("EndDriver End");
    run.ThrowFirst();
}

void SDKDriverC::CloseOpenDialogs() {
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.hWnd && ::IsWindow(entry.hWnd))
            ::SendMessageA(entry.hWnd, WM_COMMAND, IDCANCEL, 0);
    }
    if (m_Dialog.m_hDialogWnd && ::IsWindow(m_Dialog.m_hDialogWnd)) {
        if (HWND parent = ::GetParent(m_Dialog.m_hDialogWnd))
            ::SendMessageA(parent, WM_COMMAND, IDCANCEL, 0);
    }
}

void SDKDriverC::ReleaseScanObjects() {
    const auto traced = [](const char* text, void*& pointer) {
        if (!pointer) return;
        WriteDriverLogF(text, static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(pointer)));
        pointer = nullptr;
    };
    // The simulated JPEG page of a batch without a scanner is a whole data message.
    auto* simulated = static_cast<sdk::SDKMsgDataBaseC*>(pM->m_pSimulationImageData);
    traced("EndDriver.cpp(91) : delete pM->m_pSimulationImageData 0x%08x",
           pM->m_pSimulationImageData);
    delete simulated;
    pM->m_lSimulationPageSize = 0;
    FreeBatchScanSize("EndDriver.cpp(92) : delete pM->m_lpBatchScanSize 0x%08x");
}

}  // namespace model
