#include <gtest/gtest.h>
#include <commctrl.h>
#include <prsht.h>

#include "DialogRig.h"
#include "common/Interaction.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "dialogs/Text.h"
#include "dialogs/ToolTips.h"
#include "sdk/Errors.h"
#include "testsupport/DialogScript.h"
#include "testsupport/Picture.h"

using namespace dialogtest;

namespace {

int g_pushCalls = 0;

INT_PTR RunButtons(DialogDriver& driver, std::deque<Step> steps) {
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "BUTTONSDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    Script script(std::move(steps));
    const INT_PTR result = ::DialogBoxParamA(sdk::SDKDialogModule(), "BUTTONSDLG", nullptr,
                                             sdk::SDKDialogFunc, reinterpret_cast<LPARAM>(&record));
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    return result;
}

std::vector<std::string> ComboItems(HWND dialog, int id) {
    HWND combo = ::GetWindow(::GetDlgItem(dialog, id), GW_CHILD);
    std::vector<std::string> items;
    const int count = static_cast<int>(::SendMessageA(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[64] = {};
        ::SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

/// Picks item `index` of a combo box as the user's click in its list would.
void Pick(HWND dialog, int id, int index) {
    HWND control = ::GetDlgItem(dialog, id);
    HWND combo = ::GetWindow(control, GW_CHILD);
    ::SendMessageA(combo, CB_SETCURSEL, index, 0);
    ::SendMessageA(control, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK),
                   reinterpret_cast<LPARAM>(combo));
}

}  // namespace

extern "C" std::int32_t __stdcall TestPushFunc(sdk::SDKDriverBaseC* driver, HWND) {
    ++g_pushCalls;
    driver->GetTagByName("Mode").SetLong(0, 3);
    return 0;
}

TEST(Buttons, PushDialogSavesAroundItsSubDialog) {
    DialogDriver driver;
    int afterCancel = -1, afterOk = -1;
    RunButtons(driver, {
                           {"Buttons", [&] { PostClick(FindDialog("Buttons"), 201); }},
                           {"Checks",
                            [&] {
                                Click(FindDialog("Checks"), 101);
                                Click(FindDialog("Checks"), IDCANCEL);
                            }},
                           {"Buttons",
                            [&] {
                                afterCancel = driver.check.GetLong(0);
                                PostClick(FindDialog("Buttons"), 201);
                            }},
                           {"Checks",
                            [&] {
                                Click(FindDialog("Checks"), 101);
                                Click(FindDialog("Checks"), IDOK);
                            }},
                           {"Buttons",
                            [&] {
                                afterOk = driver.check.GetLong(0);
                                Click(FindDialog("Buttons"), IDCANCEL);
                            }},
                       });
    EXPECT_EQ(afterCancel, 0);
    EXPECT_EQ(afterOk, 1);
}

TEST(Buttons, FunctionsStaticsListsAndTheTimer) {
    DialogDriver driver;
    g_pushCalls = 0;
    struct {
        std::string label, value, version, valueAfterPush, valueAfterPick;
        std::vector<std::string> modes, resolutions;
        std::int32_t modeAfterPick = 0, afterDefaults = 0;
    } seen;
    RunButtons(driver, {{"Buttons",
                         [&] {
                             HWND dialog = FindDialog("Buttons");
                             testsupport::SavePicture(dialog, L"buttons");
                             seen.label = ItemText(dialog, 204);
                             seen.value = ItemText(dialog, 205);
                             seen.version = ItemText(dialog, 206);
                             Click(dialog, 203);  // resolves nothing: only a refresh
                             seen.modes = ComboItems(dialog, 207);
                             seen.resolutions = ComboItems(dialog, 210);
                             Click(dialog, 202);
                             seen.valueAfterPush = ItemText(dialog, 205);
                             Pick(dialog, 207, 1);
                             seen.modeAfterPick = driver.mode.GetLong(0);
                             seen.valueAfterPick = ItemText(dialog, 205);
                             Click(dialog, 208);
                             seen.afterDefaults = driver.mode.GetLong(0);
                         }},
                        {"Buttons",
                         [&] {
                             // The panel timer reads the panel within a few of its periods.
                             const DWORD start = ::GetTickCount();
                             while (driver.panelReads == 0 && ::GetTickCount() - start < 5000) {
                                 MSG message;
                                 while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
                                     ::TranslateMessage(&message);
                                     ::DispatchMessageA(&message);
                                 }
                                 ::Sleep(10);
                             }
                         }},
                        {"Buttons", [&] { Click(FindDialog("Buttons"), IDOK); }}});
    EXPECT_EQ(seen.label, "&Mode :");
    EXPECT_EQ(seen.value, "1");
    EXPECT_EQ(seen.version, "ZuvudUzidir Version DEBUG 1.0.10612.14001");
    EXPECT_EQ(seen.modes, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(seen.resolutions, (std::vector<std::string>{"50", "60", "75", "100", "120", "150",
                                                          "200", "300", "600"}));
    EXPECT_EQ(g_pushCalls, 1);
    EXPECT_EQ(seen.valueAfterPush, "3");
    EXPECT_EQ(seen.modeAfterPick, 2);
    EXPECT_EQ(seen.valueAfterPick, "2");
    EXPECT_EQ(seen.afterDefaults, 1);
    EXPECT_GT(driver.panelReads, 0);
}

// While a scan runs the panel timer reads nothing; the first tick after the scan only brings the
// timer back to its period, and the tick after it reads the panel again.
TEST(Buttons, ThePanelTimerRestsDuringAScan) {
    DialogDriver driver;
    std::vector<int> reads;
    RunButtons(driver, {{"Buttons", [&] {
                             HWND dialog = FindDialog("Buttons");
                             HWND timer = ::GetDlgItem(dialog, 209);
                             const int before = driver.panelReads;
                             driver.SetScanActive(true);
                             ::SendMessageA(timer, WM_TIMER, 1, 0);
                             ::SendMessageA(timer, WM_TIMER, 1, 0);
                             reads.push_back(driver.panelReads - before);
                             driver.SetScanActive(false);
                             ::SendMessageA(timer, WM_TIMER, 1, 0);
                             reads.push_back(driver.panelReads - before);
                             ::SendMessageA(timer, WM_TIMER, 1, 0);
                             reads.push_back(driver.panelReads - before);
                             Click(dialog, IDOK);
                         }}});
    EXPECT_EQ(reads, (std::vector<int>{0, 0, 1}));
}

namespace {

/// A driver whose panel read notes whether it runs as the scan thread and can fail once; with
/// the tag that rests the panel timer.
class TimerDriver : public DialogDriver {
public:
    TimerDriver() : disableTimer(*this, "DisableTimer", 5632, sdktest::Range(0, 1, 1, 0)) {
        for (auto& entry : m_Tags) {
            if (entry.tag != &disableTimer) continue;
            disableTimer.Initialize();
            entry.id = disableTimer.GetTagID();
            disableTimer.SetDefault();
        }
    }
    void ScanReadPanel() override {
        DialogDriver::ScanReadPanel();
        asScanThread.push_back(InScanThread());
        if (failNext) {
            failNext = false;
            throw -4501;
        }
    }
    sdktest::LongTag disableTimer;
    std::vector<bool> asScanThread;
    bool failNext = false;
};

}  // namespace

// The panel timer reads the panel as the scan thread and gives the scan thread its id back;
// "DisableTimer" rests it as a scan does; a failed read shows its error once, the ticks while
// that box is open read nothing, and the next tick reads again.
TEST(Buttons, ThePanelTimerReadsAsTheScanThreadAndShowsAFailedReadOnce) {
    TimerDriver driver;
    std::vector<int> reads;
    std::uint32_t scanThreadAfter = 0;
    int boxes = 0, readsDuringBox = -1;
    RunButtons(driver, {{"Buttons", [&] {
                             HWND dialog = FindDialog("Buttons");
                             HWND timer = ::GetDlgItem(dialog, 209);
                             const auto tick = [&] {
                                 ::SendMessageA(timer, WM_TIMER, 1, 0);
                                 reads.push_back(driver.panelReads);
                             };
                             const int start = driver.panelReads;
                             driver.ExchangeScanThreadId(4242);
                             tick();  // reads
                             scanThreadAfter = driver.ExchangeScanThreadId(0);
                             driver.disableTimer.SetLong(0, 1);
                             tick();  // rests
                             tick();
                             driver.disableTimer.SetLong(0, 0);
                             tick();  // back to its period only
                             tick();  // reads
                             qx::SetMessageBoxFn([&](HWND, const wchar_t*, const wchar_t*, UINT) {
                                 ++boxes;
                                 const int before = driver.panelReads;
                                 ::SendMessageA(timer, WM_TIMER, 1, 0);
                                 readsDuringBox = driver.panelReads - before;
                                 return IDOK;
                             });
                             driver.failNext = true;
                             tick();  // fails
                             qx::SetMessageBoxFn({});
                             tick();  // reads again
                             for (int& count : reads) count -= start;
                             Click(dialog, IDOK);
                         }}});
    EXPECT_EQ(reads, (std::vector<int>{1, 1, 1, 1, 2, 3, 4}));
    EXPECT_EQ(scanThreadAfter, 4242u) << "the scan thread's id is given back";
    ASSERT_FALSE(driver.asScanThread.empty());
    EXPECT_TRUE(driver.asScanThread.front());
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(readsDuringBox, 0);
}

namespace {

/// What the owner-drawn surface of the actions dialog was handed.
struct SurfaceCalls {
    int creates = 0, paints = 0, clicks = 0, destroys = 0;
    std::uint32_t user = 0;
    sdk::SDKDriverBaseC* driver = nullptr;
    bool objectIsTheControl = true;
};
SurfaceCalls g_surface;

constexpr UINT kSurfaceQuestion = WM_APP + 7;
constexpr LRESULT kSurfaceAnswer = 42;

int TabCount(HWND sheet) {
    return static_cast<int>(
        ::SendMessageA(reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETTABCONTROL, 0, 0)),
                       TCM_GETITEMCOUNT, 0, 0));
}

}  // namespace

// The owner-draw handler: it receives the control object the way a member function does.
extern "C" LRESULT __thiscall OwnerSurface(void* self, sdk::SDKDriverBaseC* driver,
                                           std::uint32_t user, HWND window, UINT message, WPARAM w,
                                           LPARAM l) {
    g_surface.driver = driver;
    g_surface.user = user;
    if (self != static_cast<void*>(sdk::SDKCustCtrlC::FromWindow(window)))
        g_surface.objectIsTheControl = false;
    switch (message) {
    case WM_CREATE:
        ++g_surface.creates;
        return 0;
    case WM_PAINT: {
        ++g_surface.paints;
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        HBRUSH green = ::CreateSolidBrush(RGB(0, 160, 0));
        ::FillRect(dc, &paint.rcPaint, green);
        ::DeleteObject(green);
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_LBUTTONDOWN:
        ++g_surface.clicks;
        return 0;
    case WM_DESTROY:
        ++g_surface.destroys;
        return 0;
    case kSurfaceQuestion:
        return kSurfaceAnswer;
    default:
        return ::DefWindowProcA(window, message, w, l);
    }
}

// A static text calls its push function when clicked; each properties button opens a sheet of
// its own pages under its own title; an owner-drawn surface hands its messages to the exported
// handler, which answers them and hears of the window's end once.
TEST(Buttons, StaticFunctionsPropertyButtonsAndAnOwnerDrawnSurface) {
    DialogDriver driver;
    g_pushCalls = 0;
    g_surface = {};
    struct {
        std::string staticText;
        std::int32_t modeAfterClick = 0;
        int paintsBefore = 0, paintsAfterRefresh = 0, bothTabs = 0, oneTab = 0;
        LRESULT answer = 0;
        bool surfaceFocused = false;
    } seen;
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "ACTIONSDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script({{"Actions",
                        [&] {
                            HWND dialog = FindDialog("Actions");
                            testsupport::SavePicture(dialog, L"actions");
                            seen.staticText = ItemText(dialog, 1101);
                            ::SendMessageA(::GetDlgItem(dialog, 1101), WM_LBUTTONDOWN, MK_LBUTTON,
                                           MAKELPARAM(2, 2));
                            seen.modeAfterClick = driver.mode.GetLong(0);
                            HWND surface = ::GetDlgItem(dialog, 1104);
                            ::UpdateWindow(surface);
                            seen.paintsBefore = g_surface.paints;
                            driver.UpdateControls(1);
                            ::UpdateWindow(surface);
                            seen.paintsAfterRefresh = g_surface.paints;
                            seen.answer = ::SendMessageA(surface, kSurfaceQuestion, 0, 0);
                            ::SendMessageA(surface, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
                            seen.surfaceFocused = ::GetFocus() == surface;
                            PostClick(dialog, 1102);
                        }},
                       {"Both pages",
                        [&] {
                            seen.bothTabs = TabCount(FindDialog("Both pages"));
                            Click(FindDialog("Both pages"), IDCANCEL);
                        }},
                       {"Actions", [&] { PostClick(FindDialog("Actions"), 1103); }},
                       {"Properties for ",
                        [&] {
                            seen.oneTab = TabCount(FindDialog("Properties for "));
                            Click(FindDialog("Properties for "), IDCANCEL);
                        }},
                       {"Actions", [&] { Click(FindDialog("Actions"), IDOK); }}});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "ACTIONSDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    EXPECT_EQ(seen.staticText, "Run the &function");
    EXPECT_EQ(g_pushCalls, 1);
    EXPECT_EQ(seen.modeAfterClick, 3);
    EXPECT_EQ(seen.bothTabs, 2);
    EXPECT_EQ(seen.oneTab, 1);
    EXPECT_EQ(g_surface.creates, 1);
    EXPECT_EQ(g_surface.user, 7u);
    EXPECT_EQ(g_surface.driver, &driver);
    EXPECT_TRUE(g_surface.objectIsTheControl);
    EXPECT_GT(seen.paintsAfterRefresh, seen.paintsBefore) << "a refresh repaints the surface";
    EXPECT_EQ(seen.answer, kSurfaceAnswer);
    EXPECT_EQ(g_surface.clicks, 1);
    EXPECT_TRUE(seen.surfaceFocused);
    EXPECT_EQ(g_surface.destroys, 1);
}

namespace {

BOOL CALLBACK CountNonStatic(HWND child, LPARAM count) {
    char name[32] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (::lstrcmpiA(name, "Static") != 0) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

/// How long a tip may take to show: its own delay is half a second.
constexpr DWORD kTipWait = 10000;

/// A step can run inside the dialog's modal loop before that loop first ran out of messages and
/// showed the dialog. A hidden dialog lies under no pointer, so show it as its loop would.
void ShowAsItsLoopWould(HWND dialog) {
    if (!::IsWindowVisible(dialog)) ::ShowWindow(dialog, SW_SHOWNORMAL);
}

/// Puts the pointer on control `id` (on the button inside a bound control) as the user's mouse
/// would and waits until the dialog's tooltip shows another text than `before`; answers the text
/// the tip shows.
std::string HoverAndReadTip(HWND dialog, int id, const std::string& before = "") {
    HWND tip = sdk::SDKToolTips().TopWindow();
    HWND control = ::GetDlgItem(dialog, id);
    if (HWND inner = ::GetWindow(control, GW_CHILD)) control = inner;
    RECT rect = {};
    ::GetWindowRect(control, &rect);
    ::SetCursorPos(rect.left + 5, rect.top + 5);
    // The tooltip looks for its tool in the window under the pointer once its delay is over.
    POINT at = {};
    ::GetCursorPos(&at);
    HWND under = ::WindowFromPoint(at);
    EXPECT_EQ(under, control) << "the pointer at " << at.x << "," << at.y << " is over a "
                              << sdk::GetClassNameString(under) << ", not over control " << id;
    ::PostMessageA(control, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    char text[128] = {};
    testsupport::PumpUntil(
        [&] {
            ::GetWindowTextA(tip, text, sizeof text);
            return text[0] && text != before;
        },
        kTipWait);
    return text;
}

}  // namespace

// Tooltips stay off until their facility is initialised. Then a dialog gets a tooltip window
// with every window in it but the plain statics as a tool, a control's tip is the module's string
// of its identifier, else its own text, and the window goes with the dialog.
TEST(ToolTips, OffUntilInitialisedThenEveryControlShowsItsText) {
    DialogDriver driver;
    std::size_t depthBefore = 99;
    RunButtons(driver, {{"Buttons", [&] {
                             depthBefore = sdk::SDKToolTips().Depth();
                             Click(FindDialog("Buttons"), IDCANCEL);
                         }}});
    EXPECT_EQ(depthBefore, 0u) << "no tooltips before the initialisation";

    ASSERT_TRUE(sdk::SDKToolTips().Initialise());
    struct {
        HWND tip = nullptr, owner = nullptr, dialog = nullptr;
        int tools = 0, expectedTools = 0;
        std::string fromStrings, fromText;
    } seen;
    RunButtons(driver, {{"Buttons", [&] {
                             HWND dialog = seen.dialog = FindDialog("Buttons");
                             seen.tip = sdk::SDKToolTips().TopWindow();
                             seen.owner = ::GetWindow(seen.tip, GW_OWNER);
                             seen.tools =
                                 static_cast<int>(::SendMessageA(seen.tip, TTM_GETTOOLCOUNT, 0, 0));
                             ::EnumChildWindows(dialog, CountNonStatic,
                                                reinterpret_cast<LPARAM>(&seen.expectedTools));
                             ShowAsItsLoopWould(dialog);
                             seen.fromStrings = HoverAndReadTip(dialog, 202);
                             seen.fromText = HoverAndReadTip(dialog, IDOK, seen.fromStrings);
                             Click(dialog, IDCANCEL);
                         }}});
    EXPECT_NE(seen.tip, nullptr);
    EXPECT_EQ(seen.owner, seen.dialog);
    EXPECT_EQ(seen.tools, seen.expectedTools);
    EXPECT_EQ(seen.fromStrings, "Runs the test function");
    EXPECT_EQ(seen.fromText, "OK");
    EXPECT_FALSE(::IsWindow(seen.tip)) << "the tooltip window goes with its dialog";
    EXPECT_EQ(sdk::SDKToolTips().Depth(), 0u);
    sdk::SDKToolTips().Release();
}
