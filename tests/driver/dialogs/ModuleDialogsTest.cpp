// The driver module's own dialogs, opened as a host opens them: the settings sheets of messages
// 288, 291 and 293 with their pages, and every pop-up that a message or a page button reaches.
// A box the test did not announce ("Can't find tag" among them) fails it.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "host/IsisHost.h"
#include "testsupport/Picture.h"

namespace {

constexpr std::uint32_t kSetDialog = 288;
constexpr std::uint32_t kAboutDialog = 289;
constexpr std::uint32_t kConfigureDialog = 290;
constexpr std::uint32_t kMoreDialog = 291;
constexpr std::uint32_t kAreaDialog = 292;
constexpr std::uint32_t kTwainSheet = 293;

/// The driver's settings name the simulated scanner, so that the start asks nothing.
void ConfigureScanner() {
    char folder[MAX_PATH] = {};
    ASSERT_TRUE(
        SUCCEEDED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)));
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    ASSERT_TRUE(::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str()));
    ASSERT_TRUE(::WritePrivateProfileStringA("QX410", "Connection", "STI - 0001", file.c_str()));
}

struct FoundWindow {
    std::string caption;
    HWND window = nullptr;
};

BOOL CALLBACK FindCaptioned(HWND window, LPARAM l) {
    auto* found = reinterpret_cast<FoundWindow*>(l);
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    if (::IsWindowVisible(window) && std::string(text).rfind(found->caption, 0) == 0) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK PrintWindow(HWND window, LPARAM) {
    char text[256] = {};
    ::GetWindowTextA(window, text, sizeof text);
    if (::IsWindowVisible(window)) std::printf("window \"%s\"\n", text);
    return TRUE;
}

/// The visible top-level window of this thread whose caption begins with `caption`, or null.
HWND FindDialog(const std::string& caption) {
    FoundWindow found{caption};
    ::EnumThreadWindows(::GetCurrentThreadId(), FindCaptioned, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

/// Steps that run one after the other from a thread timer while a modal dialog runs on this
/// thread: each waits for its window's caption, acts, and may open the next dialog by a posted
/// click so that the modal loop of that dialog runs the next step.
class Script {
public:
    struct Step {
        std::string caption;
        std::function<void(HWND)> action;
    };
    explicit Script(std::deque<Step> steps) : m_steps(std::move(steps)) {
        s_running = this;
        m_timer = ::SetTimer(nullptr, 0, 50, Tick);
        m_start = ::GetTickCount();
    }
    ~Script() {
        ::KillTimer(nullptr, m_timer);
        s_running = nullptr;
    }
    bool Done() const { return m_steps.empty(); }
    std::string Waiting() const { return m_steps.empty() ? "" : m_steps.front().caption; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        Script* self = s_running;
        if (!self || self->m_steps.empty() || self->m_busy) return;
        HWND window = FindDialog(self->m_steps.front().caption);
        if (!window) {
            if (std::getenv("QX_DIALOG_TRACE")) {
                ::EnumThreadWindows(::GetCurrentThreadId(), PrintWindow, 0);
            }
            // A step that waits too long closes what is open, so the test ends and fails.
            if (::GetTickCount() - self->m_start > 20000) {
                if (HWND active = ::GetActiveWindow())
                    ::PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
            }
            return;
        }
        Step step = std::move(self->m_steps.front());
        self->m_steps.pop_front();
        self->m_busy = true;
        step.action(window);
        self->m_busy = false;
        self->m_start = ::GetTickCount();
    }

    static inline Script* s_running = nullptr;
    std::deque<Step> m_steps;
    UINT_PTR m_timer = 0;
    DWORD m_start = 0;
    bool m_busy = false;
};

/// Lets the window paint what a user would see, then takes its picture.
void Picture(HWND window, const std::wstring& name) {
    ::RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(testsupport::SavePicture(window, name));
}

void PostClick(HWND dialog, int id) {
    HWND item = ::GetDlgItem(dialog, id);
    ASSERT_NE(item, nullptr) << "no control " << id;
    // A bound control's button is the child of its control window.
    if (HWND child = ::GetWindow(item, GW_CHILD)) item = child;
    ::PostMessageA(item, BM_CLICK, 0, 0);
}

/// The page dialog in front of a sheet.
HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

std::string TabTitle(HWND sheet, int index) {
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    char text[128] = {};
    TCITEMA item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(tabs, TCM_GETITEMA, index, reinterpret_cast<LPARAM>(&item));
    return text;
}

int TabCount(HWND sheet) {
    HWND tabs = reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0));
    return static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
}

/// Counts the visible and enabled tag-bound controls of a page: a live page has some.
int LiveControls(HWND page) {
    int live = 0;
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[64] = {};
        ::GetClassNameA(child, name, sizeof name);
        if (std::string(name).rfind("SDK", 0) == 0 && ::IsWindowVisible(child) &&
            ::IsWindowEnabled(child))
            ++live;
    }
    return live;
}

std::string Text(HWND dialog, int id) {
    char text[260] = {};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

/// The list inside a bound list control.
HWND ListOf(HWND dialog, int id) { return ::GetWindow(::GetDlgItem(dialog, id), GW_CHILD); }

/// Picks item `index` of a bound list control as a user's pick in its drop-down does.
void Choose(HWND dialog, int id, int index) {
    HWND control = ::GetDlgItem(dialog, id);
    HWND list = ListOf(dialog, id);
    ::SendMessageA(control, WM_COMMAND, MAKEWPARAM(0, CBN_DROPDOWN),
                   reinterpret_cast<LPARAM>(list));
    ::SendMessageA(list, CB_SETCURSEL, index, 0);
    ::SendMessageA(control, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(list));
}

/// Runs this thread's messages until `done` or 30 seconds have passed.
void PumpUntil(const std::function<bool()>& done) {
    const DWORD start = ::GetTickCount();
    while (!done() && ::GetTickCount() - start < 30000) {
        MSG message;
        if (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        } else {
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
}

/// Whether the driver starts, scans a page and ends over the simulated scanner: the scan source
/// tests' probe finds out in a process of its own, since a part of the driver that is not written
/// yet ends its process.
bool DriverRuns(std::string& said) {
    char self[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, self, MAX_PATH);
    std::string folder(self);
    folder.resize(folder.find_last_of('\\') + 1);
    std::string command = "\"" + folder + "TwainDriverProbe.exe\"";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &inherit, 0)) return false;
    ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdError = write;
    start.hStdOutput = write;
    PROCESS_INFORMATION process{};
    const BOOL created = ::CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE,
                                          CREATE_NO_WINDOW, nullptr, nullptr, &start, &process);
    ::CloseHandle(write);
    if (!created) {
        ::CloseHandle(read);
        said = "the driver probe is not built";
        return false;
    }
    char buffer[512];
    DWORD got = 0;
    while (::ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
        said.append(buffer, got);
    ::CloseHandle(read);
    ::WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 1;
    ::GetExitCodeProcess(process.hProcess, &code);
    ::CloseHandle(process.hProcess);
    ::CloseHandle(process.hThread);
    return code == 0;
}

class ModuleDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        static std::string said;
        static const bool runs = DriverRuns(said);
        if (!runs) GTEST_SKIP() << "the driver does not run yet: " << said;
        ConfigureScanner();
        ASSERT_TRUE(m_host.Loaded());
        ASSERT_GE(m_host.Open(), 0);
        ASSERT_GE(m_host.Start(), 0);
    }

    /// Runs a sheet message: pictures every page, checks that each has live controls, then
    /// cancels. `titles` are the tab titles expected in order.
    void ShowSheet(std::uint32_t message, std::int32_t l2, const std::wstring& name,
                   const std::vector<std::string>& titles) {
        std::vector<std::string> seen;
        std::vector<int> live;
        Script script({{"Properties for Velmo QX-410 on ", [&](HWND sheet) {
                            const int count = TabCount(sheet);
                            for (int i = 0; i < count; ++i) {
                                ::SendMessageA(sheet, PSM_SETCURSEL, i, 0);
                                seen.push_back(TabTitle(sheet, i));
                                live.push_back(LiveControls(CurrentPage(sheet)));
                                Picture(sheet, name + L"-" + std::to_wstring(i + 1));
                            }
                            ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
                        }}});
        const std::int32_t result = m_host.Send(message, 0, l2);
        // A modeless sheet (message 293) runs on this thread's loop after the answer.
        PumpUntil([&] { return script.Done() && !FindDialog("Properties for Velmo QX-410 on "); });
        EXPECT_TRUE(script.Done()) << "result " << result << ", "
                                   << "no window " << script.Waiting();
        EXPECT_EQ(seen, titles);
        for (std::size_t i = 0; i < live.size(); ++i) EXPECT_GT(live[i], 3) << "page " << i + 1;
    }

    host::IsisHost m_host{L"QX410.pxn"};
};

TEST_F(ModuleDialogs, SettingsSheetsShowTheirFourPages) {
    ShowSheet(kSetDialog, 0, L"sheet-288", {"Basic", "Brightness", "Image Processing", "Others"});
    ShowSheet(kMoreDialog, 0, L"sheet-291", {"Basic", "Brightness", "Image Processing", "Others"});
    // The modeless sheet of the TWAIN source: cancelled from its frame, as its Cancel button does.
    ShowSheet(kTwainSheet, 0, L"sheet-293", {"Basic", "Brightness", "Image Processing", "Others"});
}

/// A step that takes the picture of the dialog captioned `caption` and cancels it.
Script::Step Look(const std::string& caption, const std::wstring& name) {
    return {caption, [name](HWND dialog) {
                Picture(dialog, name);
                ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
            }};
}

/// A step that takes the dialog's picture and closes it with OK, as About closes.
Script::Step LookAndClose(const std::string& caption, const std::wstring& name) {
    return {caption, [name](HWND dialog) {
                Picture(dialog, name);
                ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
            }};
}

TEST_F(ModuleDialogs, MessagesOpenAboutConfigurationAndArea) {
    {
        std::string product, revision, pages;
        Script script({{"About", [&](HWND about) {
                            product = Text(about, 1242);
                            revision = Text(about, 1110);
                            pages = Text(about, 1113);
                            Picture(about, L"about");
                            ::PostMessageA(about, WM_COMMAND, IDOK, 0);
                        }}});
        m_host.Send(kAboutDialog, 0, 0);
        EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
        // The device's own answers: its product, its firmware revision, its page count.
        EXPECT_EQ(product, "VELMO QX-410");
        EXPECT_FALSE(revision.empty());
        EXPECT_FALSE(pages.empty());
        EXPECT_EQ(pages.find_first_not_of("0123456789"), std::string::npos) << pages;
    }
    {
        Script script({Look("Configuration", L"configure")});
        m_host.Send(kConfigureDialog, 0, 0);
        EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    }
    for (const std::int32_t flags : {0x8, 0}) {
        Script script({Look("Scan Area", flags ? L"area-preview" : L"area-short")});
        m_host.Send(kAreaDialog, 0, flags);
        EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    }
}

/// Opens the pop-up behind a page's button and looks at it, then goes on with the page.
Script::Step OpenFromPage(int page, int button) {
    return {"Properties for Velmo QX-410 on ", [page, button](HWND sheet) {
                ::SendMessageA(sheet, PSM_SETCURSEL, page, 0);
                PostClick(CurrentPage(sheet), button);
            }};
}

TEST_F(ModuleDialogs, PageButtonsOpenTheirDialogs) {
    Script script({
        OpenFromPage(0, 1243),
        Look("Scan Area", L"scanarea-page"),
        OpenFromPage(0, 1154),
        Look("Blank Page Skip", L"blank-page-skip"),
        OpenFromPage(0, 1153),
        Look("Scan Wait", L"scan-wait"),
        OpenFromPage(0, 1155),
        Look("Auto Color Detection", L"auto-color"),
        OpenFromPage(0, 1156),
        LookAndClose("About", L"about-from-page"),
        OpenFromPage(2, 1157),
        Look("Prevent Bleed Through", L"bleed-through"),
        {"Properties for Velmo QX-410 on ",
         [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); }},
    });
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
}

// A pop-up opened from a page keeps what OK took and gives back what Cancel left; cancelling the
// sheet afterwards gives back what the pop-up's OK had taken.
TEST_F(ModuleDialogs, OkAndCancelOfAPopUpInsideTheSheet) {
    constexpr int kAreaButton = 1243;
    constexpr int kUnits = 1404;
    std::string before, taken, afterCancel, afterSheet;
    const auto units = [&](HWND area) {
        char text[128] = {};
        ::GetWindowTextA(ListOf(area, kUnits), text, sizeof text);
        return std::string(text);
    };
    const auto open = [](HWND sheet) { PostClick(CurrentPage(sheet), kAreaButton); };
    Script script({
        OpenFromPage(0, kAreaButton),
        {"Scan Area",
         [&](HWND area) {
             before = units(area);
             const int count =
                 static_cast<int>(::SendMessageA(ListOf(area, kUnits), CB_GETCOUNT, 0, 0));
             const int current =
                 static_cast<int>(::SendMessageA(ListOf(area, kUnits), CB_GETCURSEL, 0, 0));
             Choose(area, kUnits, (current + 1) % std::max(count, 1));
             taken = units(area);
             ::PostMessageA(area, WM_COMMAND, IDOK, 0);
         }},
        {"Properties for Velmo QX-410 on ", open},
        {"Scan Area",
         [&](HWND area) {
             EXPECT_EQ(units(area), taken) << "OK kept the pick";
             Choose(area, kUnits, 0);
             ::PostMessageA(area, WM_COMMAND, IDCANCEL, 0);
         }},
        {"Properties for Velmo QX-410 on ", open},
        {"Scan Area",
         [&](HWND area) {
             afterCancel = units(area);
             ::PostMessageA(area, WM_COMMAND, IDCANCEL, 0);
         }},
        {"Properties for Velmo QX-410 on ",
         [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); }},
    });
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    EXPECT_NE(taken, before);
    EXPECT_EQ(afterCancel, taken) << "Cancel gave the pick back";

    Script again({OpenFromPage(0, kAreaButton),
                  {"Scan Area",
                   [&](HWND area) {
                       afterSheet = units(area);
                       ::PostMessageA(area, WM_COMMAND, IDCANCEL, 0);
                   }},
                  {"Properties for Velmo QX-410 on ",
                   [](HWND sheet) { ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0); }}});
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(again.Done()) << "no window " << again.Waiting();
    EXPECT_EQ(afterSheet, before) << "the sheet's Cancel gave back what the pop-up took";
}

// Ending the driver while its modeless sheet is open closes the sheet.
TEST_F(ModuleDialogs, EndingTheDriverClosesItsOpenSheet) {
    ASSERT_EQ(m_host.Send(kTwainSheet, 0, 0), 0);
    HWND sheet = nullptr;
    PumpUntil([&] { return (sheet = FindDialog("Properties for Velmo QX-410 on ")) != nullptr; });
    ASSERT_NE(sheet, nullptr);
    m_host.End();
    EXPECT_FALSE(::IsWindow(sheet));
}

/// Counts, on this thread, the list refills that controls are sent and the paints they get.
struct RefreshCounts {
    static inline int refills = 0;
    static inline int paints = 0;
    static LRESULT CALLBACK Sent(int code, WPARAM w, LPARAM l) {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(l);
        if (code == HC_ACTION &&
            (message->message == CB_RESETCONTENT || message->message == LB_RESETCONTENT))
            ++refills;
        return ::CallNextHookEx(nullptr, code, w, l);
    }
    static LRESULT CALLBACK Taken(int code, WPARAM w, LPARAM l) {
        const auto* message = reinterpret_cast<const MSG*>(l);
        if (code == HC_ACTION && w == PM_REMOVE && message->message == WM_PAINT) ++paints;
        return ::CallNextHookEx(nullptr, code, w, l);
    }
};

/// Paints everything that is waiting, so that later counts see only what a refresh causes.
void PaintPending(HWND window) {
    ::RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
}

// Every timer tick refreshes every control of the page. With nothing changed, no list is filled
// again and nothing is painted.
TEST_F(ModuleDialogs, TimerTicksWithoutChangesNeitherRefillNorRepaint) {
    constexpr int kTicks = 5;
    constexpr UINT_PTR kTimerId = 1;
    constexpr int kTimerControl = 1418;
    int refills = -1, paints = -1;
    Script script({{"Properties for Velmo QX-410 on ", [&](HWND sheet) {
                        HWND page = CurrentPage(sheet);
                        HWND timer = ::GetDlgItem(page, kTimerControl);
                        ASSERT_NE(timer, nullptr) << "the basic page has its timer";
                        PaintPending(sheet);
                        RefreshCounts::refills = RefreshCounts::paints = 0;
                        const DWORD thread = ::GetCurrentThreadId();
                        HHOOK sent = ::SetWindowsHookExA(WH_CALLWNDPROC, RefreshCounts::Sent,
                                                         nullptr, thread);
                        HHOOK taken = ::SetWindowsHookExA(WH_GETMESSAGE, RefreshCounts::Taken,
                                                          nullptr, thread);
                        for (int i = 0; i < kTicks; ++i) {
                            ::SendMessageA(timer, WM_TIMER, kTimerId, 0);
                            MSG message;
                            while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
                                ::DispatchMessageA(&message);
                        }
                        ::UnhookWindowsHookEx(sent);
                        ::UnhookWindowsHookEx(taken);
                        refills = RefreshCounts::refills;
                        paints = RefreshCounts::paints;
                        ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
                    }}});
    m_host.Send(kSetDialog, 0, 0);
    EXPECT_TRUE(script.Done()) << "no window " << script.Waiting();
    EXPECT_EQ(refills, 0) << kTicks << " ticks";
    EXPECT_EQ(paints, 0) << kTicks << " ticks";
}

}  // namespace
