// The JPEG and TIFF options of a job, opened on their own over a job of the rig.

#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>

#include "Dialogs.h"
#include "FileDialogs.h"
#include "FileTypeDialogs.h"
#include "GuiRig.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

void PutNumber(EditorOf& editor, const wchar_t* name, long value) {
    Bstr key(name);
    ASSERT_EQ(editor.Job().put_data(key, *Variant::I4(value)), S_OK);
}

long Stored(EditorOf& editor, const wchar_t* name) {
    Bstr key(name);
    Variant value;
    EXPECT_EQ(editor.Job().get_data(key, &value), S_OK);
    ::VariantChangeType(&value.Raw(), &value.Raw(), 0, VT_I4);
    return value.Raw().lVal;
}

bool Checked(HWND dialog, int id) {
    return ::SendMessageW(FindControl(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

constexpr int kUserSettings = 207, kSlider = 208, kShown = 213;

}  // namespace

TEST(JpegDialog, OpensOnThePresetOfTheStoredQualityAndAnyScrollIsTheUsersOwn) {
    const struct {
        long quality;
        int preset;
    } cases[] = {{75, 205}, {90, 204}, {10, 206}, {80, kUserSettings}, {150, kUserSettings}};
    for (const auto& c : cases) {
        GuiRig rig;
        rig.PutJob(2, SCAN_TO_PC, L"Jpeg");
        EditorOf editor(rig, 2);
        PutNumber(editor, L"jpeg_Comp", c.quality);
        int checked = 0;
        std::wstring shown, afterScroll;
        bool userAfterScroll = false;
        DialogHand hand(L"JPEG File Setting", [&](HWND dialog) {
            for (int id = 204; id <= kUserSettings; ++id)
                if (Checked(dialog, id)) checked = id;
            shown = WindowText(FindControl(dialog, kShown));
            // Onto a preset's value by the keyboard: still the user's setting.
            HWND slider = FindControl(dialog, kSlider);
            ::SendMessageW(slider, TBM_SETPOS, TRUE, 75);
            ::SendMessageW(dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(slider));
            userAfterScroll = Checked(dialog, kUserSettings) && !Checked(dialog, 205);
            afterScroll = WindowText(FindControl(dialog, kShown));
            Click(dialog, IDOK);
        });
        enrollui::RunFileTypeDialog(editor, JPEG);
        EXPECT_EQ(checked, c.preset) << c.quality;
        EXPECT_EQ(shown, std::to_wstring(c.quality));
        EXPECT_TRUE(userAfterScroll) << c.quality;
        EXPECT_EQ(afterScroll, L"75");
        EXPECT_EQ(Stored(editor, L"jpeg_Comp"), 75);
    }
}

TEST(TiffDialog, AnyStoredNonZeroIsOnAndOkWritesOneCancelNothing) {
    for (const int button : {IDOK, IDCANCEL}) {
        GuiRig rig;
        rig.PutJob(2, SCAN_TO_PC, L"Tiff");
        EditorOf editor(rig, 2);
        PutNumber(editor, L"tiff_MultiPage", 2);
        PutNumber(editor, L"tiff_Comp", 7);
        bool multiPage = false, compressed = false;
        DialogHand hand(L"TIFF setting", [&](HWND dialog) {
            multiPage = Checked(dialog, 1076) && !Checked(dialog, 1075);
            compressed = Checked(dialog, 1077);
            Click(dialog, button);
        });
        enrollui::RunFileTypeDialog(editor, TIFF);
        EXPECT_TRUE(multiPage);
        EXPECT_TRUE(compressed);
        EXPECT_EQ(Stored(editor, L"tiff_MultiPage"), button == IDOK ? 1 : 2);
        EXPECT_EQ(Stored(editor, L"tiff_Comp"), button == IDOK ? 1 : 7);
    }
}

TEST(ApplicationPage, TakesTheChosenProgramAndClearEmptiesIt) {
    GuiRig rig;
    rig.PutJob(4, SCAN_TO_PC_RUNAPP, L"App");
    enrollui::FileDialogRequest asked;
    enrollui::SetChooseFileFn(
        [&](HWND, const enrollui::FileDialogRequest& request, std::string& path) {
            asked = request;
            path = "C:\\Programs\\viewer.exe";
            return true;
        });
    enrollui::CGuiSettings settings;
    settings.SetJobs(rig.jobs.Get());
    testsupport::ExpectBox(L"Scanner Setting is not registered. Are You Sure?", IDYES);
    std::wstring chosen, cleared;
    DialogHand hand(L"New/Editing", [&](HWND editor) {
        SetText(editor, 1079, L"typed by hand");
        Click(editor, 1041);
        WaitFor([&] {
            return !WindowText(FindControl(editor, 1079)).empty() &&
                   WindowText(FindControl(editor, 1079)) != L"typed by hand";
        });
        chosen = WindowText(FindControl(editor, 1079));
        Click(editor, 1043);
        WaitFor([&] { return WindowText(FindControl(editor, 1079)).empty(); });
        cleared = WindowText(FindControl(editor, 1079));
        Click(editor, IDOK);
    });
    try {
        enrollui::RunJobEditor(settings, 4, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    enrollui::SetChooseFileFn(nullptr);
    EXPECT_EQ(chosen, L"C:\\Programs\\viewer.exe");
    EXPECT_EQ(cleared, L"");
    EXPECT_EQ(rig.Text(4, L"app path"), L"");
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.filter, "Program|*.exe|All Files|*.*||");
    EXPECT_EQ(asked.title, "Please select the application to use.");
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
}
