// The driver's side of the on-screen scan panel: the panel object, creating, showing and
// destroying its window, its state, and the wait at the panel for Start or Stop. Everything is
// skipped while the driver has no panel object (the panel library is absent).

#include <memory>

#include "ModelPanel.h"
#include "VlmHelp.h"
#include "common/SharedFiles.h"
#include "model/DriverLog.h"
#include "model/PageTags.h"
#include "model/SDKDriverC.h"
#include "tags/ModelTags.h"
#include "../dialogs/DialogFinish.h"

namespace model {
using page::LongOf;
namespace {

constexpr int kPanelWindow = 1;
constexpr int kNotifyReady = 18;
constexpr int kNotifyIdle = 16;
constexpr int kNotifyNoDialog = 24;
constexpr int kCursorMargin = 64;
constexpr std::uint32_t kStart = 0x10000;
constexpr std::uint32_t kStop = 0x20000;
constexpr std::uint32_t kSeparationKey = 0x40000;
constexpr std::uint32_t kHideAfterWait = 0x20;
constexpr std::uint32_t kWindowless = 0x4;

bool NearCursorMode(SDKDriverC& driver, std::int32_t mode) {
    const bool host = driver.IsTwainHost() || driver.pM->m_AppInfo.record.ScanPanelApp != 0;
    return host && (mode == 1 || mode == 5 || mode == 8);
}

/// The panel moved up or down, off the cursor, when the cursor is on or near it.
void MoveOffCursor(HWND window) {
    WINDOWPLACEMENT place{};
    place.length = sizeof place;
    POINT cursor{};
    if (!::GetWindowPlacement(window, &place) || !::GetCursorPos(&cursor)) return;
    RECT& r = place.rcNormalPosition;
    if (DriverLogOn())
        WriteDriverLogF("ShowScanPanel: cursor=(%d, %d), panel=(%d, %d)-(%d, %d)",
                        static_cast<int>(cursor.x), static_cast<int>(cursor.y),
                        static_cast<int>(r.left), static_cast<int>(r.top),
                        static_cast<int>(r.right), static_cast<int>(r.bottom));
    RECT around = r;
    ::InflateRect(&around, kCursorMargin, kCursorMargin);
    if (!::PtInRect(&around, cursor)) return;
    RECT desk{};
    ::GetWindowRect(::GetDesktopWindow(), &desk);
    const LONG height = r.bottom - r.top;
    if (cursor.y < (desk.bottom - desk.top) / 2) {
        r.top = cursor.y + kCursorMargin;
        r.bottom = r.top + height;
    } else {
        r.bottom = cursor.y - kCursorMargin;
        r.top = r.bottom - height;
    }
    const BOOL moved = ::SetWindowPlacement(window, &place);
    if (DriverLogOn())
        WriteDriverLogF("ShowScanPanel: movepanel=(%d, %d) return %d", static_cast<int>(r.left),
                        static_cast<int>(r.top), moved);
}

}  // namespace

void SDKDriverC::CreatePanelObject() {
    if (pM->m_pVlmPanel) return;
    HMODULE library = vlm::LoadSharedLibrary(vlm::kPanelLibrary, nullptr, 0);
    if (!library) return;  // without the library the driver has no panel
    ::FreeLibrary(library);
    auto panel = std::make_unique<ModelPanelC>(*this);
    panel->SetPanelEnabled(true);
    pM->m_pVlmPanel = panel.release();
}

void SDKDriverC::LockPanelNotifications() {
    if (pM->m_pVlmPanel) pM->m_pVlmPanel->LockNotifications();
}

void SDKDriverC::QuitPanelHelp() {
    // A help window that the panel opened must not outlive the driver.
    vlm::VlmPanelC* panel = pM->m_pVlmPanel;
    if (panel && panel->GetHelpPath()[0])
        VlmHelpC::Instance().Help(nullptr, panel->GetHelpPath(), HELP_QUIT, 0);
}

void SDKDriverC::ReleasePanelObject() {
    vlm::VlmPanelC* panel = pM->m_pVlmPanel;
    if (!panel) return;
    DestroyScanPanel();
    WriteDriverLogF("EndDriver.cpp(95) : delete pM->m_pVlmPanel 0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(panel)));
    pM->m_pVlmPanel = nullptr;
    delete panel;
}

bool SDKDriverC::CreateScanPanel(std::int32_t state) {
    vlm::VlmPanelC* panel = pM->m_pVlmPanel;
    if (!panel) {
        WriteDriverLog("CreateScanPanel skipped");
        return false;
    }
    if (pM->m_bDeviceIdSelection || panel->GetWindowHandle(kPanelWindow)) return false;
    panel->SetPanelName((GetModuleBaseName() + ".DLG").c_str());
    panel->SetScannerInfo();
    WriteDriverLog("CreateScanPanel");
    panel->SetFlags(pM->m_dwPanelFlags);
    panel->Create((GetModuleBaseName() + ".DLG").c_str(), state);
    if (!(pM->m_dwPanelFlags & kWindowless) && !panel->GetWindowHandle(kPanelWindow))
        WriteDriverLog("CreateScanPanel: check failed: GetPanelWindowHandle()");
    SendSettingsToPanel(0, 23);
    if (pM->m_dwPanelVisibleAtDestroy != 0) ShowScanPanel(8, 1);
    NotifyPanelReady(0);
    return true;
}

std::int32_t SDKDriverC::ShowScanPanel(std::int32_t mode, std::int32_t move) {
    vlm::VlmPanelC* panel = pM->m_pVlmPanel;
    if (!panel) return 0;
    WriteDriverLog("ShowScanPanel");
    HWND window = panel->GetWindowHandle(kPanelWindow);
    if (move && window && NearCursorMode(*this, mode)) MoveOffCursor(window);
    return panel->Show(mode);
}

bool SDKDriverC::DestroyScanPanel() {
    vlm::VlmPanelC* panel = pM->m_pVlmPanel;
    if (!panel) {
        WriteDriverLog("DestroyScanPanel skipped");
        return false;
    }
    WriteDriverLog("DestroyScanPanel");
    panel->NotifyPanel(nullptr, kNotifyNoDialog, 0, nullptr);
    HWND window = panel->GetWindowHandle(kPanelWindow);
    pM->m_dwPanelVisibleAtDestroy = window && ::IsWindowVisible(window) ? ::GetTickCount() | 1 : 0;
    panel->Destroy();
    return true;
}

std::int32_t SDKDriverC::GetScanPanelState(std::int32_t query) {
    return pM->m_pVlmPanel ? pM->m_pVlmPanel->GetPanelState(query) : 0;
}

std::int32_t SDKDriverC::SetPanelState(std::int32_t state, bool refresh) {
    if (!pM->m_pVlmPanel) return 0;
    WriteDriverLogF("SetPanelState(0x%08x)", static_cast<unsigned>(state));
    return pM->m_pVlmPanel->SetPanelState(state, refresh);
}

void SDKDriverC::NotifyPanelReady(std::int32_t value) {
    if (pM->m_pVlmPanel) pM->m_pVlmPanel->NotifyPanel(nullptr, kNotifyReady, value, nullptr);
}

void SDKDriverC::NotifyPanelIdle(std::int32_t value) {
    if (pM->m_pVlmPanel) pM->m_pVlmPanel->NotifyPanel(nullptr, kNotifyIdle, value, nullptr);
}

HWND SDKDriverC::GetPanelWindowHandle() {
    return pM->m_pVlmPanel ? pM->m_pVlmPanel->GetWindowHandle(kPanelWindow) : nullptr;
}

std::uint32_t SDKDriverC::GetPanelOptionFlags() { return pM->m_dwPanelFlags; }

std::uint32_t SDKDriverC::PanelWaitForPaper(std::int32_t stateAfterStart, std::uint32_t sleepMs) {
    return UpdatePanelMode(&SDKDriverC::PanelWaitStep, stateAfterStart, sleepMs);
}

std::uint32_t SDKDriverC::UpdatePanelMode(PanelStepFn step, std::int32_t stateAfterStart,
                                          std::uint32_t sleepMs) {
    vlm::VlmPanelC* panel = pM->m_pVlmPanel;
    if (!panel) return kStop;
    if (m_bCancel || m_bStop) {
        m_bCancel = m_bStop = false;
        return kStop;
    }
    if (pM->m_dwPanelOptionFlag == 0 && LongOf(*this, "PanelMode") != 0) {
        ShowScanPanel(8, 0);
        if (HWND window = GetPanelWindowHandle()) BringDialogToTop(window);
    }
    SetPanelState(4, false);
    // A separation asked for at the panel waits for the next page start, which issues it.
    pM->m_bPanelBatchSep = false;
    pM->m_bPanelModeUpdate = true;
    struct Context {
        PanelStepFn step;
        vlm::VlmPanelC* panel;
        SDKDriverC* driver;
    } context{step, panel, this};
    const auto poll = [](void* c) -> int {
        auto* context = static_cast<Context*>(c);
        return static_cast<int>(context->step(context->panel, context->driver));
    };
    const int answer =
        panel->WaitForButton(step ? +poll : nullptr, stateAfterStart, sleepMs, &context);
    std::uint32_t flags = answer < 0 ? kStop : static_cast<std::uint32_t>(answer);
    pM->m_bPanelModeUpdate = false;
    if (pM->m_dwPanelFlags & kHideAfterWait) ShowScanPanel(0, 0);
    if (flags & kStart) {
        SetPanelState(stateAfterStart, false);
        if (LongOf(*this, "TagBatchPartition") != 0 && LongOf(*this, "DetectJobSep") != 0) {
            if (CheckBatchSeparation(&flags)) pM->m_bPanelBatchSep = true;
        } else if (flags & kSeparationKey) {
            pM->m_ScannerSeparation = kSeparationThisPage;
            WriteDriverLog("m_ScannerSeparation.SetThisPage");
        }
    } else {
        pM->m_ScannerSeparation = kSeparationNone;
        WriteDriverLog("m_ScannerSeparation.SetNone");
    }
    if (flags & kStop) m_bCancel = m_bStop = false;
    return flags;
}

std::uint32_t SDKDriverC::PanelWaitStep(vlm::VlmPanelC*, SDKDriverC* driver) {
    if (!driver) return kStop;
    if (driver->pM->m_bEndingDriver || driver->pM->m_bFilterThreadError) return kStop;
    if (!driver->pM->m_bPanelModeUpdate && driver->ModelTags().m_TwainYieldProc.YieldSaysStop())
        return kStop;
    return driver->WaitForStart();
}

std::int32_t SDKDriverC::ScanReadPanelStep() {
    if (IsNotInDialog()) ScanReadPanel();
    return 0;
}

}  // namespace model
