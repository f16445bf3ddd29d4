// The driver module's own dialogs run under the driver's dialog procedure, and the gamma button
// of the brightness page opens the dialog library's gamma dialog over them, as a host sees it.

#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <prsht.h>

#include "Rig.h"
#include "testsupport/DialogScript.h"
#include "testsupport/Picture.h"
#include "vlmdlg/Controls.h"

namespace {

using testsupport::FindDialog;

constexpr std::uint32_t kSetDialog = 288;
constexpr int kBrightnessPage = 1;
constexpr int kGammaButton = 1160;

HWND CurrentPage(HWND sheet) {
    return reinterpret_cast<HWND>(::SendMessageA(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
}

TEST(ModuleGamma, TheBrightnessPageRunsUnderTheDriverProcedureAndOpensTheGammaDialog) {
    systemtest::Scanner scanner;
    ASSERT_TRUE(scanner.Host().Loaded());

    bool pageSubclassed = false, buttonEnabled = false;
    int gammaCurves = 0;
    testsupport::DialogScript steps({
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
    scanner.Host().Send(kSetDialog, 0, 0);
    testsupport::PumpUntil(
        [&] { return steps.Done() && !FindDialog("Properties for Velmo QX-410 on "); });
    EXPECT_TRUE(steps.Done()) << "no window " << steps.Waiting();
    EXPECT_TRUE(pageSubclassed);
    EXPECT_TRUE(buttonEnabled);
    EXPECT_EQ(gammaCurves, 8);
}

}  // namespace
