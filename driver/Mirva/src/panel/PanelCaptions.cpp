// The QX-410's additions to the scan panel: the captions of its three job buttons, from the jobs
// registered for the scanner's buttons, and its status line.

#include "Mirva/MirvaDriverC.h"

namespace mirva {
namespace {

// Indexed by button - 1; the control numbers run downwards, so button 1 is 1025.
constexpr int kJobButtonControls[] = {1025, 1024, 1023};  // job buttons 1, 2 and 3
constexpr int kStatusLine = 1026;
constexpr std::int32_t kScannerStart = 5;
constexpr std::int32_t kScannerStop = 6;
constexpr std::uint32_t kShowWithStatus = 0x80;
constexpr std::int32_t kWaiting = 0x1;
constexpr std::int32_t kScanning = 0x2;

std::string Translated(MirvaDriverC& driver, const char* key) {
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    return driver.Localize(key);
}

}  // namespace

// The base class must create the panel first. A panel without a window still counts as success,
// only without captions.
bool MirvaDriverC::CreateScanPanel(std::int32_t type) {
    if (!model::SDKDriverC::CreateScanPanel(type)) return false;
    HWND panel = GetPanelWindowHandle();
    if (!panel) return true;
    for (int button = 1; button <= 3; ++button) {
        const std::int32_t function = GetButtonFunction(button);
        const char* key = function == kScannerStart  ? "Start~button"
                          : function == kScannerStop ? "Stop~button"
                                                     : "";
        // A button with any other job gets an empty caption, which clears its old text, and no
        // empty key is looked up.
        const std::string caption = *key ? Translated(*this, key) : std::string();
        if (HWND control = ::GetDlgItem(panel, kJobButtonControls[button - 1]))
            ::SetWindowTextA(control, caption.c_str());
    }
    // The type doubles as the state flags here, so its low two bits choose the first status text.
    SetPanelState(type, false);
    return true;
}

std::int32_t MirvaDriverC::SetPanelState(std::int32_t flags, bool refresh) {
    if (HWND panel = GetPanelWindowHandle()) {
        const char* status = "Waiting for user operation...";
        const bool showWithStatus = (pM->m_dwPanelFlags & kShowWithStatus) != 0;
        // Waiting is tested first: flags 0x3 show the waiting text. With neither bit set that text
        // appears as well, but ShowScanPanel is not called.
        if (flags & kWaiting) {
            if (showWithStatus) ShowScanPanel(0, 0);
        } else if (flags & kScanning) {
            status = "Scanning...";
            if (showWithStatus) ShowScanPanel(5, 0);
        }
        if (HWND line = ::GetDlgItem(panel, kStatusLine))
            ::SetWindowTextA(line, Translated(*this, status).c_str());
    }
    // Runs even without a panel window, so the base class still gets the new state.
    return model::SDKDriverC::SetPanelState(flags, refresh);
}

}  // namespace mirva
