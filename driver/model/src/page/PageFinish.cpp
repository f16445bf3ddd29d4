// The small events around a page: page finish, the hand-over to the application, the stop event
// with the stop request behind it, and the panel read.

#include <windows.h>

#include "VlmClassLib/VlmPanel.h"
#include "model/DriverLog.h"
#include "model/SDKDriverC.h"
#include "model/PageTags.h"

namespace model {
namespace {

using page::LongOf;
using page::SetEvery;

constexpr std::uint32_t kBusyPageFinish = 0x20;
constexpr std::uint32_t kBusyStop = 0x80;
constexpr std::uint32_t kBusyPanelRead = 0x200;

/// Runs an event's implementation under its busy bit, tracing a throw before passing it on.
template <typename Event>
void RunEvent(DriverMembersC& members, std::uint32_t bit, Event&& event) {
    page::BusyBit busy(members.EventBusyBits, bit);
    try {
        event();
    } catch (int code) {
        TraceThrow(__FILE_NAME__, __LINE__, code);
        throw;
    }
}

}  // namespace

void SDKDriverC::ScanPageFinish(std::uint32_t flags) {
    RunEvent(*pM, kBusyPageFinish, [&] { _ScanPageFinish(flags); });
}

void SDKDriverC::_ScanPageFinish(std::uint32_t flags) {
    WriteDriverLog("ScanPageFinish Start");
    TraceImageArea("ScanPageFinish START");
    const std::int32_t frontCount = LongOf(*this, "WindowCountFront");
    const bool boundary = m_iWindow == 0 || m_iWindow == frontCount;
    if (boundary && pM->m_ScannerSeparation == kSeparationNextPage)
        pM->m_ScannerSeparation = kSeparationThisPage;
    if (pM->m_lJobSepSource == 1 || pM->m_bBatchSepRequested) {
        if (boundary || LongOf(*this, "DetectPageType") != 0) {
            pM->m_lJobSepSource = 2;
            if (!IsTwainHost()) SetEvery(*this, "Window", 1);
        } else if (!IsTwainHost()) {
            SetEvery(*this, "Window", m_iWindow + 1);
        }
        sdk::SDKDriverBaseC::ScanPageFinish(flags);
        WriteDriverLog("ScanPageFinish End (m_NewFile is newfile_nextpage)");
        return;
    }
    if (!pM->m_bScanAheadOn) {
        try {
            CheckPanelStopKey(5);
        } catch (int) {
            // A failed key poll between pages does not fail the page.
        }
    }
    if (pM->m_lScanAheadMaxPages != 0) --pM->m_lScanAheadMaxPages;
    pM->m_dwBatchStartTick = 0;
    if (pM->m_lScanEventError == 0) {
        if (pM->m_ScannerState.flags[0]) PageProcessingFinish();
        ++pM->m_lPagesFinished;
    }
    sdk::SDKDriverBaseC::ScanPageFinish(flags);
    TraceImageArea("ScanPageFinish End");
    WriteDriverLog("ScanPageFinish End");
}

void SDKDriverC::ScanPageToAppFinish(std::int32_t) {
    WriteDriverLog("ScanPageToAppFinish");
    pM->m_dwLastPageTick = ::GetTickCount();
}

void SDKDriverC::ScanStop(std::uint32_t flags) {
    RunEvent(*pM, kBusyStop, [&] { _ScanStop(flags); });
}

void SDKDriverC::_ScanStop(std::uint32_t flags) {
    WriteDriverLog("ScanStop Start");
    sdk::SDKDriverBaseC::ScanStop(flags);
    SetScanStop();
    if (pM->m_bScanAheadOn) {
        StopBatch();
        pM->m_bStopBatchSent = true;
        m_bStop = true;
        pM->m_bStopKey = false;
    }
    WriteDriverLog("ScanStop End");
}

void SDKDriverC::SetScanStop() {
    WriteDriverLog("Set SetScanStop Start");
    if (pM->m_bScanBatchFinish) {
        WriteDriverLog("Set SetScanStop is skipped because m_bScanBatchFinish");
        return;
    }
    qx::CriticalSectionLock guard(pM->BatchEndLock.Native());
    sdk::SDKDriverBaseC::SetScanStop();
    if (IsScanActive()) {
        WriteDriverLog("m_bScanning = true");
        if (pM->m_bScanAheadOn) StopBatch();
        pM->m_bStopKey = true;
    } else {
        WriteDriverLog("m_bScanning = false");
    }
    WriteDriverLog("Set SetScanStop End");
}

void SDKDriverC::ScanReadPanel() {
    RunEvent(*pM, kBusyPanelRead, [&] { _ScanReadPanel(); });
}

void SDKDriverC::_ScanReadPanel() {
    WriteDriverLog("ScanReadPanel Start");
    if (pM->m_bPanelSettingsPending) {
        if (pM->m_pVlmPanel) pM->m_pVlmPanel->ReceiveSettings();
        pM->m_bPanelSettingsPending = false;
    }
    WriteDriverLog("ScanReadPanel End");
}

}  // namespace model
