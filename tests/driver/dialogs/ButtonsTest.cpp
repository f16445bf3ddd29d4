#include <gtest/gtest.h>
#include <commctrl.h>

#include "DialogRig.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "dialogs/ToolTips.h"
#include "sdk/Errors.h"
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

namespace {

BOOL CALLBACK CountNonStatic(HWND child, LPARAM count) {
    char name[32] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (::lstrcmpiA(name, "Static") != 0) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

/// Moves the mouse over control `id` (over the button inside a bound control) and waits until
/// the dialog's tooltip shows another text than `before`; answers the text the tip shows.
std::string HoverAndReadTip(HWND dialog, int id, const std::string& before = "") {
    HWND tip = sdk::SDKToolTips().TopWindow();
    HWND button = ::GetDlgItem(dialog, id);
    if (HWND inner = ::GetWindow(button, GW_CHILD)) button = inner;
    RECT rect = {};
    ::GetWindowRect(button, &rect);
    char text[128] = {};
    const DWORD start = ::GetTickCount();
    DWORD lastMove = start - 2000;
    while ((!text[0] || text == before) && ::GetTickCount() - start < 15000) {
        // Tests running beside this one share the display's pointer: put it back on the button
        // at intervals longer than the tip's delay, so that a pointer moved away by another
        // test only delays the tip.
        if (::GetTickCount() - lastMove >= 2000) {
            lastMove = ::GetTickCount();
            ::SetCursorPos(rect.left + 5, rect.top + 5);
            ::PostMessageA(button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        }
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::GetWindowTextA(tip, text, sizeof text);
        // The tip shows from its own timer: wake for that message, or to move the pointer back.
        if (!text[0] || text == before)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    }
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
