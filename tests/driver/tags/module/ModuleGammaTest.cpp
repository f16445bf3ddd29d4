// The driver module's own dialogs run under the driver's dialog procedure, and the gamma button
// of the brightness page opens the dialog library's gamma dialog over them, as a host sees it.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include <deque>
#include <functional>
#include <string>

#include "host/IsisHost.h"
#include "testsupport/Picture.h"
#include "vlmdlg/Controls.h"

namespace {

constexpr std::uint32_t kSetDialog = 288;
constexpr int kBrightnessPage = 1;
constexpr int kGammaButton = 1160;

void ConfigureWithoutScanner() {
    char folder[MAX_PATH] = {};
    ASSERT_TRUE(
        SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)));
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    ASSERT_TRUE(::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringA("QX410", "Connection", "None", file.c_str()));
}

struct FoundWindow {
    std::string caption;
    HWND window = nullptr;
};

BOOL CALLBACK FindCaptioned(HWND window, LPARAM l) {
    auto* found = reinterpret_cast<FoundWindow*>(l);
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    if (!::IsWindowVisible(window) || std::string(text).rfind(found->caption, 0) != 0) return TRUE;
    found->window = window;
    return FALSE;
}

/// The visible top-level window of this thread whose caption begins with `caption`, or null.
HWND FindDialog(const std::string& caption) {
    FoundWindow found{caption};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindCaptioned, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

/// Steps run from a thread timer inside the modal loops of the dialogs: each waits for the window
/// of its caption and acts on it.
class Steps {
public:
    struct Step {
        std::string caption;
        std::function<void(HWND)> action;
    };
    explicit Steps(std::deque<Step> steps) : m_steps(std::move(steps)) {
        s_running = this;
        m_start = ::GetTickCount();
        m_timer = ::SetTimer(nullptr, 0, 50, Tick);
    }
    ~Steps() {
        ::KillTimer(nullptr, m_timer);
        s_running = nullptr;
    }
    bool Done() const { return m_steps.empty(); }
    std::string Waiting() const { return m_steps.empty() ? "" : m_steps.front().caption; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Steps* self = s_running;
        if (!self || self->m_steps.empty() || self->m_busy) return;
        HWND window = FindDialog(self->m_steps.front().caption);
        if (!window) {
            // A step that waits too long closes what is open, so that the test ends and fails.
            if (::GetTickCount() - self->m_start > 20000)
                if (HWND active = ::GetActiveWindow())
                    ::PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
            return;
        }
        Step step = std::move(self->m_steps.front());
        self->m_steps.pop_front();
        self->m_busy = true;
        step.action(window);
        self->m_busy = false;
        self->m_start = ::GetTickCount();
    }
    static inline Steps* s_running = nullptr;
    std::deque<Step> m_steps;
    UINT_PTR m_timer = 0;
    DWORD m_start = 0;
    bool m_busy = false;
};

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

TEST(ModuleGamma, TheBrightnessPageRunsUnderTheDriverProcedureAndOpensTheGammaDialog) {
    ConfigureWithoutScanner();
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);

    bool pageSubclassed = false, buttonEnabled = false;
    int gammaCurves = 0;
    Steps steps({
        {"Properties for Velmo QX-410 on ",
         [&](HWND sheet) {
             ::SendMessageA(sheet, PSM_SETCURSEL, kBrightnessPage, 0);
             HWND page = CurrentPage(sheet);
             pageSubclassed = ::GetPropA(page, "VlmPrevWndProc") != nullptr;
             HWND button = ::GetDlgItem(page, kGammaButton);
             if (HWND child = button ? ::GetWindow(button, GW_CHILD) : nullptr) button = child;
             buttonEnabled = button && ::IsWindowEnabled(button);
             if (button) ::PostMessageA(button, BM_CLICK, 0, 0);
         }},
        {"Gamma Settings",
         [&](HWND dialog) {
             ::RedrawWindow(dialog, nullptr, nullptr,
                            RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
             EXPECT_TRUE(testsupport::SavePicture(dialog, L"module-gamma"));
             gammaCurves =
                 static_cast<int>(::SendDlgItemMessageA(dialog, IDC_CURVE_LIST, CB_GETCOUNT, 0, 0));
             ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
         }},
        {"Properties for Velmo QX-410 on ",
         [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); }},
    });
    host.Send(kSetDialog, 0, 0);
    const DWORD start = ::GetTickCount();
    while ((!steps.Done() || FindDialog("Properties for Velmo QX-410 on ")) &&
           ::GetTickCount() - start < 30000) {
        MSG message;
        if (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    EXPECT_TRUE(steps.Done()) << "no window " << steps.Waiting();
    EXPECT_TRUE(pageSubclassed);
    EXPECT_TRUE(buttonEnabled);
    EXPECT_EQ(gammaCurves, 8);
}

}  // namespace
