#include <gtest/gtest.h>

#include "DialogRig.h"
#include "common/Interaction.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "sdk/Errors.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace dialogtest;

namespace {

std::int32_t g_checkExit = 0;
std::int32_t g_checkOnCancel = 0;
int g_checkExits = 0;

}  // namespace

extern "C" std::int32_t __stdcall CheckDlgExit(sdk::SDKDriverBaseC*, HWND) {
    ++g_checkExits;
    return g_checkExit;
}
extern "C" std::int32_t __stdcall CheckDlgOnCancel(sdk::SDKDriverBaseC*, HWND) {
    return g_checkOnCancel;
}

namespace dialogtest {

namespace {
std::deque<Step>* g_steps = nullptr;
}  // namespace

Script::Script(const char* caption, std::deque<std::function<void()>> actions) {
    std::deque<Step> steps;
    for (auto& action : actions) steps.push_back({caption, std::move(action)});
    g_steps = new std::deque<Step>(std::move(steps));
    m_timer = ::SetTimer(nullptr, 0, 50, Tick);
}

Script::Script(std::deque<Step> steps) {
    g_steps = new std::deque<Step>(std::move(steps));
    m_timer = ::SetTimer(nullptr, 0, 50, Tick);
}

Script::~Script() {
    ::KillTimer(nullptr, m_timer);
    delete g_steps;
    g_steps = nullptr;
}

void CALLBACK Script::Tick(HWND, UINT, UINT_PTR, DWORD) {
    static bool running = false;
    // A modal loop may tick before it first runs dry and shows its dialog: a step waits for the
    // dialog on the screen, as a person would, and FindDialog sees only such windows.
    if (running || !g_steps || g_steps->empty() || !FindDialog(g_steps->front().caption)) return;
    running = true;
    auto action = std::move(g_steps->front().action);
    g_steps->pop_front();
    action();
    running = false;
}

void Click(HWND dialog, int id) { ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
void PostClick(HWND dialog, int id) { ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

std::string ItemText(HWND dialog, int id) {
    char text[256] = {};
    ::GetWindowTextA(::GetDlgItem(dialog, id), text, sizeof text);
    return text;
}

bool IsChecked(HWND dialog, int id) {
    return ::SendMessageA(::GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

}  // namespace dialogtest

namespace {

/// Runs the plain dialog `name` with the engine's procedure while `steps` act on it.
INT_PTR RunDialog(DialogDriver& driver, const char* name, std::deque<std::function<void()>> steps) {
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = name;
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    Script script(name == std::string("CHECKDLG") ? "Checks" : "Missing", std::move(steps));
    const INT_PTR result = ::DialogBoxParamA(sdk::SDKDialogModule(), name, nullptr,
                                             sdk::SDKDialogFunc, reinterpret_cast<LPARAM>(&record));
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    return result;
}

}  // namespace

TEST(ValueButtons, FollowTheirTagsAndWriteTheirValues) {
    DialogDriver driver;
    g_checkExit = 0;
    struct Seen {
        bool checkOn = false, checkOffAgain = false, twoChecked = false, threeAfterPush = false;
        bool bitChecked = false;
        std::string caption;
    } seen;
    const INT_PTR result =
        RunDialog(driver, "CHECKDLG", {[&] {
                      HWND dialog = FindDialog("Checks");
                      ASSERT_NE(dialog, nullptr);
                      testsupport::SavePicture(dialog, L"value-buttons");
                      seen.twoChecked = !IsChecked(dialog, 102) && !IsChecked(dialog, 103);
                      char text[64] = {};
                      ::GetWindowTextA(::GetDlgItem(dialog, 101), text, sizeof text);
                      seen.caption = text;
                      Click(dialog, 101);
                      seen.checkOn = driver.check.GetLong(0) == 1 && IsChecked(dialog, 101);
                      Click(dialog, 101);
                      seen.checkOffAgain = driver.check.GetLong(0) == 0 && !IsChecked(dialog, 101);
                      Click(dialog, 104);
                      // The push button wrote 3; every control followed at once, the radio among
                      // them.
                      seen.threeAfterPush = driver.mode.GetLong(0) == 3 && IsChecked(dialog, 103);
                      driver.bits.SetLong(0, 9);
                      Click(dialog, 105);
                      seen.bitChecked = driver.bits.GetLong(0) == 13 && IsChecked(dialog, 105);
                      Click(dialog, IDOK);
                  }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(seen.caption, "&Check it");
    EXPECT_TRUE(seen.twoChecked);
    EXPECT_TRUE(seen.checkOn);
    EXPECT_TRUE(seen.checkOffAgain);
    EXPECT_TRUE(seen.threeAfterPush);
    EXPECT_TRUE(seen.bitChecked);
    EXPECT_EQ(driver.m_pControls, nullptr);  // every control left the list with its window
}

// In the tag-information display a value button shows its tag's number, or its tag's name in
// brackets where the tag has none, and the value it stands for as written, on both its windows.
TEST(ValueButtons, TheTagInformationNamesTheTagAndTheValueOnBothWindows) {
    WindowDriver driver;
    driver.m_Dialog.m_bShowTagInfo = true;
    const struct {
        const char* name;
        const char* caption;
        int id;
        const char* shown;
    } cases[] = {
        {"CHECKDLG", "Checks", 101, "Tag#2001  Val=1"},
        {"CHECKDLG", "Checks", 103, "Tag#2002  Val=3"},
        {"PLAINDLG", "Mode", 506, "[Named]  Val=1"},
    };
    for (const auto& c : cases) {
        std::string outer, inner;
        sdk::SDKDlgParamsC record;
        record.m_pDriver = &driver;
        record.m_szTemplate = c.name;
        sdk::SDKSetCurrentDialogDriver(&driver);
        driver.AcquireDialogClasses();
        {
            // A caption that names a tag shows its value: PLAINDLG is captioned "1".
            const char* caption = c.name == std::string("PLAINDLG") ? "1" : c.caption;
            Script script(caption, {[&] {
                              HWND dialog = FindDialog(caption);
                              outer = ItemText(dialog, c.id);
                              char text[128] = {};
                              ::GetWindowTextA(::GetWindow(::GetDlgItem(dialog, c.id), GW_CHILD),
                                               text, sizeof text);
                              inner = text;
                              Click(dialog, IDCANCEL);
                          }});
            ::DialogBoxParamA(sdk::SDKDialogModule(), c.name, nullptr, sdk::SDKDialogFunc,
                              reinterpret_cast<LPARAM>(&record));
        }
        driver.ReleaseDialogClasses();
        sdk::SDKSetCurrentDialogDriver(nullptr);
        SCOPED_TRACE(c.id);
        EXPECT_EQ(outer, c.shown);
        EXPECT_EQ(inner, c.shown);
    }
}

// While a scan runs every bound control is disabled, both its windows; after it they follow the
// enabling rule again.
TEST(ValueButtons, AScanDisablesEveryBoundControl) {
    DialogDriver driver;
    const int ids[] = {101, 102, 103, 104, 105};
    std::vector<bool> during, after;
    RunDialog(driver, "CHECKDLG", {[&] {
                  HWND dialog = FindDialog("Checks");
                  driver.SetScanActive(true);
                  driver.UpdateControls(0);
                  for (int id : ids) {
                      HWND control = ::GetDlgItem(dialog, id);
                      during.push_back(::IsWindowEnabled(control) ||
                                       ::IsWindowEnabled(::GetWindow(control, GW_CHILD)));
                  }
                  driver.SetScanActive(false);
                  driver.UpdateControls(0);
                  for (int id : ids) {
                      HWND control = ::GetDlgItem(dialog, id);
                      after.push_back(::IsWindowEnabled(control) &&
                                      ::IsWindowEnabled(::GetWindow(control, GW_CHILD)));
                  }
                  Click(dialog, IDOK);
              }});
    EXPECT_EQ(during, std::vector<bool>(std::size(ids), false));
    EXPECT_EQ(after, std::vector<bool>(std::size(ids), true));
}

TEST(PlainDialog, ExitAndCancelCallbacksDecideWhetherItCloses) {
    DialogDriver driver;
    g_checkExits = 0;
    g_checkExit = sdk::PIX_ERR_CANCEL;
    g_checkOnCancel = 1;
    bool stayed = false;
    const INT_PTR result = RunDialog(driver, "CHECKDLG", {[&] {
                                         HWND dialog = FindDialog("Checks");
                                         ASSERT_NE(dialog, nullptr);
                                         Click(dialog, IDOK);      // refused by the exit callback
                                         Click(dialog, IDCANCEL);  // refused by OnCancel
                                         stayed = ::IsWindowVisible(dialog) != 0;
                                         g_checkOnCancel = 0;
                                         Click(dialog, IDCANCEL);
                                     }});
    EXPECT_TRUE(stayed);
    EXPECT_EQ(g_checkExits, 1);
    EXPECT_EQ(result, sdk::PIX_ERR_CANCEL);
    g_checkExit = 0;
}

TEST(PlainDialog, AControlOnAMissingTagIsToldAndNotCreated) {
    DialogDriver driver;
    testsupport::ExpectBox(L"Can't find tag (NoSuchTag)");
    const INT_PTR result = RunDialog(driver, "MISSINGDLG", {});
    // A template whose control cannot be created does not open at all.
    EXPECT_EQ(result, -1);
    ASSERT_TRUE(testsupport::WaitForBoxes(1, 2000));
    EXPECT_EQ(testsupport::BoxesSeen().at(0).caption, L"RIRAZ Create Control");
}

// The test program carries no driver module of its own: nothing loads it through VidOdez.
sdk::SDKDriverBaseC* sdk::CreateDriver() { return new DialogDriver; }
