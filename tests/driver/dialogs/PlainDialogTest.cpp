#include <gtest/gtest.h>

#include "DialogRig.h"
#include "common/CodePage.h"
#include "common/Interaction.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "sdk/Errors.h"
#include "testsupport/Watcher.h"

using namespace dialogtest;

namespace {

/// What PLAINDLG's exit callback saw.
struct ExitSeen {
    int calls = 0;
    std::int32_t resolution = 0, window = 0;
};
ExitSeen g_plainExit;

INT_PTR RunPlain(DialogDriver& driver, const char* name, std::deque<Step> steps) {
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = name;
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    Script script(std::move(steps));
    const INT_PTR result = ::DialogBoxParamA(sdk::SDKDialogModule(), name, nullptr,
                                             sdk::SDKDialogFunc, reinterpret_cast<LPARAM>(&record));
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    return result;
}

std::string Caption(HWND window) {
    char text[128] = {};
    ::GetWindowTextA(window, text, sizeof text);
    return text;
}

/// Puts the focus on the window inside control `id` and presses Enter there, as the user would.
void PressEnterIn(HWND dialog, int id) {
    HWND inner = ::GetWindow(::GetDlgItem(dialog, id), GW_CHILD);
    ::SetFocus(inner);
    ::PostMessageA(inner, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageA(inner, WM_KEYUP, VK_RETURN, 0xC0000001);
}

}  // namespace

extern "C" std::int32_t __stdcall PlainDlgExit(sdk::SDKDriverBaseC* driver, HWND) {
    ++g_plainExit.calls;
    g_plainExit.resolution = driver->GetTagByName("Resolution").GetLong(0);
    if (sdk::SDKTagBaseC* window = driver->FindTagByName("Window"))
        g_plainExit.window = window->GetLong(0);
    return 0;
}

// A caption that ends in ",1" or carries no suffix makes the dialog work on window 0 and puts the
// host's window back when it closes; ",0" leaves the window alone. The suffix is not shown, and a
// caption that names a tag shows the tag's value.
TEST(PlainDialog, TheCaptionsSuffixDecidesWhetherItWorksOnWindowZero) {
    const struct {
        const char* name;
        const char* shown;
        std::int32_t windowInside;
        int closeWith;
    } cases[] = {
        {"CHECKDLG", "Checks", 0, IDOK},    {"CHECKDLG", "Checks", 0, IDCANCEL},
        {"BUTTONSDLG", "Buttons", 2, IDOK}, {"PLAINDLG", "3", 0, IDOK},
        {"PLAINDLG", "3", 0, IDCANCEL},
    };
    for (const auto& c : cases) {
        WindowDriver driver;
        driver.mode.SetLong(0, 3);
        driver.window.SetLong(0, 2);
        driver.subWindow.SetLong(0, 1);
        std::string shown;
        std::int32_t inside = -9;
        const INT_PTR result = RunPlain(driver, c.name, {{c.shown, [&] {
                                                              HWND dialog = FindDialog(c.shown);
                                                              shown = Caption(dialog);
                                                              inside = driver.window.GetLong(0);
                                                              Click(dialog, c.closeWith);
                                                          }}});
        SCOPED_TRACE(std::string(c.name) + (c.closeWith == IDOK ? " OK" : " Cancel"));
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(inside, c.windowInside);
        EXPECT_EQ(result, c.closeWith == IDOK ? 0 : sdk::PIX_ERR_CANCEL);
        EXPECT_EQ(driver.window.GetLong(0), 2);
        EXPECT_EQ(driver.subWindow.GetLong(0), 1);
    }
}

// Enter on a push-dialog button opens its sub-dialog and keeps the dialog open; Enter in an edit
// hands the typed value to its tag before the exit callback decides, and closes the dialog.
TEST(PlainDialog, EnterRunsTheFocusedButtonOrAppliesTheEditBeforeTheExit) {
    WindowDriver driver;
    driver.mode.SetLong(0, 3);
    bool subDialogOpened = false, stayedOpen = false;
    INT_PTR result = RunPlain(driver, "PLAINDLG",
                              {{"3", [&] { PressEnterIn(FindDialog("3"), 501); }},
                               {"Checks",
                                [&] {
                                    subDialogOpened = true;
                                    Click(FindDialog("Checks"), IDCANCEL);
                                }},
                               {"3", [&] {
                                    stayedOpen = true;
                                    Click(FindDialog("3"), IDCANCEL);
                                }}});
    EXPECT_TRUE(subDialogOpened);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, sdk::PIX_ERR_CANCEL);

    g_plainExit = {};
    result = RunPlain(driver, "PLAINDLG", {{"3", [&] {
                                                HWND dialog = FindDialog("3");
                                                HWND edit = ::GetWindow(::GetDlgItem(dialog, 504),
                                                                        GW_CHILD);
                                                ::SetWindowTextA(edit, "150");
                                                PressEnterIn(dialog, 504);
                                            }}});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(g_plainExit.calls, 1);
    EXPECT_EQ(g_plainExit.resolution, 150);
}

// A push-dialog button with the flag field "1" shows only while the dialog flags hold 0x2, and
// one hidden at its creation stays hidden through later refreshes.
TEST(PushDialog, TheModeTwoButtonShowsOnlyUnderFlagTwo) {
    for (const std::uint32_t flags : {0u, 0x2u}) {
        WindowDriver driver;
        driver.mode.SetLong(0, 3);
        driver.m_Dialog.m_dwDialogFlags = flags;
        bool visible = false, enabled = false, visibleAfterRefresh = false;
        RunPlain(driver, "PLAINDLG", {{"3", [&] {
                                           HWND dialog = FindDialog("3");
                                           HWND button = ::GetDlgItem(dialog, 502);
                                           visible = ::IsWindowVisible(button) != 0;
                                           enabled = ::IsWindowEnabled(button) != 0;
                                           driver.m_Dialog.m_dwDialogFlags = 0x2;
                                           driver.UpdateControls(1);
                                           visibleAfterRefresh = ::IsWindowVisible(button) != 0;
                                           Click(dialog, IDCANCEL);
                                       }}});
        SCOPED_TRACE(flags);
        EXPECT_EQ(visible, flags == 0x2);
        EXPECT_EQ(enabled, flags == 0x2);
        EXPECT_EQ(visibleAfterRefresh, flags == 0x2);
    }
}

// Opening the About dialog with Shift and Ctrl held switches the tag information on: a bound
// button created afterwards shows its tag's number, an unbound one its caption.
TEST(PushDialog, AboutWithShiftAndCtrlShowsTheTagsOfLaterButtons) {
    for (const bool held : {false, true}) {
        WindowDriver driver;
        driver.mode.SetLong(0, 3);
        qx::SetKeyStateFn([held](int key) -> SHORT {
            return held && (key == VK_SHIFT || key == VK_CONTROL) ? SHORT(0x8000) : SHORT(0);
        });
        std::string bound, unbound;
        RunPlain(driver, "PLAINDLG",
                 {{"3", [&] { PostClick(FindDialog("3"), 503); }},
                  {"About",
                   [&] {
                       HWND about = FindDialog("About");
                       bound = ItemText(about, 601);
                       unbound = ItemText(about, 602);
                       Click(about, IDOK);
                   }},
                  {"3", [&] { Click(FindDialog("3"), IDCANCEL); }}});
        qx::SetKeyStateFn(nullptr);
        SCOPED_TRACE(held);
        EXPECT_EQ(bound, held ? "Tag#2002" : "&Checks...");
        EXPECT_EQ(unbound, "&Plain...");
        EXPECT_EQ(driver.m_Dialog.m_bShowTagInfo, held);
    }
}

// A sub-dialog whose template is missing under both names tells the system's reason for it.
TEST(PushDialog, ASubDialogThatCannotOpenTellsWhy) {
    WindowDriver driver;
    driver.mode.SetLong(0, 3);
    char reason[256] = {};
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                     ERROR_RESOURCE_NAME_NOT_FOUND, 0, reason, sizeof reason, nullptr);
    testsupport::ExpectBox(qx::Widen(reason));
    RunPlain(driver, "PLAINDLG", {{"3", [&] {
                                       HWND dialog = FindDialog("3");
                                       Click(dialog, 505);
                                       Click(dialog, IDCANCEL);
                                   }}});
    ASSERT_TRUE(testsupport::WaitForBoxes(1, 2000));
    EXPECT_EQ(testsupport::BoxesSeen().at(0).caption, L"Dialog Error");
    EXPECT_EQ(testsupport::BoxesSeen().at(0).text, qx::Widen(reason));
}
