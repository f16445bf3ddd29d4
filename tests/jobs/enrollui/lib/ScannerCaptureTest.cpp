// The editor's "Setting..." over the scanner's own TWAIN source and driver: the driver's settings
// sheet opens, and what it holds at OK becomes the job's driver settings.

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <string>

#include "Dialogs.h"
#include "GuiRig.h"
#include "ScannerRig.h"
#include "enrollui/base/Services.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

BOOL CALLBACK FindSheet(HWND window, LPARAM context) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window) ||
        !::FindWindowExA(window, nullptr, WC_TABCONTROLA, nullptr))
        return TRUE;
    *reinterpret_cast<HWND*>(context) = window;
    return FALSE;
}

/// The driver's settings sheet: a visible window of this process with tabs. It opens once the
/// driver has started over the simulated scanner, which on a loaded machine takes many seconds.
HWND WaitForSheet() {
    HWND sheet = nullptr;
    WaitFor(
        [&] {
            ::EnumWindows(FindSheet, reinterpret_cast<LPARAM>(&sheet));
            return sheet != nullptr;
        },
        60000);
    return sheet;
}

}  // namespace

TEST(ScannerSettingsCapture, TheEditorsSettingOpensTheDriversSheetAndKeepsWhatItHoldsAtOk) {
    if (!scannerrig::ProbeDriver().started)
        GTEST_SKIP() << "the driver does not start yet: " << scannerrig::ProbeDriver().said;
    GuiRig gui;
    gui.PutJob(2, SCAN_TO_PC, L"Capture");
    enrollui::CGuiSettings settings;
    settings.SetJobs(gui.jobs.Get());
    settings.twainSourceName = "Velmo QX-410 TWAIN";
    bool sheetSeen = false, editorBack = false;
    DialogHand hand(L"New/Editing", [&](HWND editor) {
        Click(editor, 1020);
        HWND sheet = WaitForSheet();
        sheetSeen = sheet != nullptr;
        if (sheet) {
            testsupport::SavePicture(sheet, L"editor-scanner-settings");
            ::SendMessageA(sheet, PSM_PRESSBUTTON, PSBTN_OK, 0);
        }
        editorBack =
            WaitFor([&] { return ::IsWindowEnabled(editor) && !::IsWindow(sheet); }, 30000);
        // Without the driver's settings the editor's OK would ask whether to go on without them.
        Click(editor, sheetSeen && editorBack ? IDOK : IDCANCEL);
    });
    try {
        enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    EXPECT_TRUE(sheetSeen);
    EXPECT_TRUE(editorBack);
    Bstr key(L"driver");
    Variant stored;
    ASSERT_EQ(gui.Job(2)->get_data(key, &stored), S_OK);
    ASSERT_EQ(stored.Raw().vt, VT_ARRAY | VT_I1);
    const auto* bytes = static_cast<const char*>(stored.Raw().parray->pvData);
    const std::string text(bytes, stored.Raw().parray->rgsabound[0].cElements);
    EXPECT_NE(text.find("[CustomDsData]"), std::string::npos) << text;
    EXPECT_NE(text.find("XResolution"), std::string::npos) << text;
    EXPECT_TRUE(testsupport::BoxesSeen().empty());
}
