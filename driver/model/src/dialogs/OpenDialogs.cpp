// The driver's table of open settings dialogs, and what every dialog start and exit does with it.

#include <cstdio>

#include "DialogFinish.h"
#include "model/DriverLog.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "tags/GammaTags.h"

namespace model {
namespace {

constexpr int kSquareControl = 1234;

// IsWindowVisible stays true for a minimised window, so the IsIconic test is what makes a
// minimised panel count as not shown.
bool IsShown(HWND window) { return window && ::IsWindowVisible(window) && !::IsIconic(window); }

/// The panel sees the present settings whenever a dialog opens; its errors do not stop the dialog.
void TellPanel(SDKDriverC& driver) {
    if (!driver.pM->m_pVlmPanel) return;
    try {
        // The read comes before the send, and is made only once the driver is started and while
        // the panel window is not on screen. An int thrown by it skips the send too.
        if (driver.m_bStarted && !IsShown(driver.GetPanelWindowHandle())) driver.ScanReadPanel();
        driver.SendSettingsToPanel(0, 7);
    } catch (int) {
    }
}

// The first entry with a null hWnd is taken, so entries emptied by OnDialogExit are used again and
// table order need not be opening order.
void Register(OpenDialogTable& table, HWND window, std::int32_t kind) {
    for (auto& entry : table.entries) {
        if (entry.hWnd) continue;
        entry.hWnd = window;
        entry.kind = kind;
        return;
    }
    // A full table leaves the dialog unregistered.
}

/// The curve control square, on a side that is a multiple of four plus two.
void MakeSquare(HWND window) {
    HWND control = ::GetDlgItem(window, kSquareControl);
    if (!control) return;
    RECT client{};
    ::GetClientRect(control, &client);
    const int s = std::min(client.right + 1, client.bottom + 1);
    // Integer division steps the side by four. A client area of 100 by 120 gives s = 101, then 96
    // / 4 * 4 + 6 = 102, which is 4 * 25 + 2; any s from 101 to 104 gives the same side.
    const int side = ((s - 5) / 4) * 4 + 6;
    ::SetWindowPos(control, nullptr, 0, 0, side, side, SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
}

void RemoveCloseCommand(HWND window) {
    // FALSE gives the window's own copy of the system menu, so other windows keep their close
    // command.
    HMENU menu = ::GetSystemMenu(window, FALSE);
    if (!menu) return;
    ::DeleteMenu(menu, SC_CLOSE, MF_BYCOMMAND);
    ::DeleteMenu(menu, 0, MF_BYCOMMAND);
    ::DrawMenuBar(window);
}

void InstallDriverProcedure(HWND window) {
    if (PixProfileC::GetPixProfileInt("Options", "SetWndProc", 1) == 0) return;
    // Once per window: a second start would chain the procedure to itself.
    if (::GetPropA(window, "VlmPrevWndProc")) return;
    const auto previous = ::SetWindowLongPtrA(
        window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&tags::DriverDialogSubclassProc));
    ::SetPropA(window, "VlmPrevWndProc", reinterpret_cast<HANDLE>(previous));
    WriteDriverLogF("hwnd=0x%08x, PrevWndProc=0x%08x",
                    static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(window)),
                    static_cast<unsigned>(previous));
}

}  // namespace

void SDKDriverC::OnDialogStart(HWND window, std::int32_t kind) {
    if (window && ::IsWindow(window)) {
        BringDialogToTop(window);
        ClampToDesktop(window);
        FixDialogControls(window);
    }
    TellPanel(*this);
    // A dialog of kind 0 gets the other steps but no entry; 0 is also what GetOpenDialogKind
    // answers for a window it does not find.
    if (kind != 0) Register(m_OpenDialogs, window, kind);
    if (window) MakeSquare(window);
    tags::SetDialogProcDriver(this);
    if (window && pM->m_AppInfo.record.lGammaWindowSwitch != 0) RemoveCloseCommand(window);
    if (window && ::IsWindow(window)) InstallDriverProcedure(window);
    AttachPictograms(*this, window);
}

// With a window, the entry of that window and kind is emptied, and so is every entry whose window
// no longer exists, whatever its kind. With a null window, all entries of the kind are emptied and
// dead ones of other kinds stay.
void SDKDriverC::OnDialogExit(HWND window, std::int32_t kind) {
    if (kind == 0) return;
    for (auto& entry : m_OpenDialogs.entries) {
        const bool gone = entry.hWnd && !::IsWindow(entry.hWnd);
        const bool match = entry.kind == kind && (!window || entry.hWnd == window);
        if (match || (window && gone)) entry = {};
    }
}

std::int32_t SDKDriverC::GetOpenDialogKind(HWND window) const {
    // Free entries hold a null hWnd, so a null window must be turned away before the search.
    if (!window) return 0;
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.hWnd == window) return entry.kind;
    }
    return 0;
}

bool SDKDriverC::IsAnyDialogOpen() const {
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.hWnd) return true;
    }
    return false;
}

HWND SDKDriverC::FindDialogOfKind(std::int32_t kind) const {
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.hWnd && entry.kind == kind) return entry.hWnd;
    }
    return nullptr;
}

void SDKDriverC::SendToAllDialogs(UINT message, WPARAM wParam, LPARAM lParam) {
    // SendMessageA returns once the dialog has handled the message. OnDialogExit empties entries
    // in place, so a dialog that exits meanwhile does not disturb the loop.
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.hWnd && ::IsWindow(entry.hWnd))
            ::SendMessageA(entry.hWnd, message, wParam, lParam);
    }
}

void SDKDriverC::SendToDialogsOfKind(std::int32_t kind, UINT message, WPARAM wParam,
                                     LPARAM lParam) {
    for (const auto& entry : m_OpenDialogs.entries) {
        if (entry.kind == kind && entry.hWnd && ::IsWindow(entry.hWnd))
            ::SendMessageA(entry.hWnd, message, wParam, lParam);
    }
}

bool SDKDriverC::IsMainDialogOpen() {
    constexpr std::int32_t kSetDialogMode = 1;
    if (pM->m_lDialogMode == kSetDialogMode) return true;
    for (std::int32_t kind : {10, 4, 30, 35}) {
        if (FindDialogOfKind(kind)) return true;
    }
    return false;
}

}  // namespace model
