// Texts and the dialog font through the localisation library beside the program. Its own program:
// a loaded translation holds for the whole process.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "GuiRig.h"
#include "JobEnrollGUI.h"
#include "enrollui/twain/Scan.h"
#include "enrollui/base/LocalDialog.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"
#include "Dialogs.h"
#include "enrollui/base/GuiSettings.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

/// Writes a localisation file of `entries` (key, tab, translation, line by line) into the
/// temporary folder, with the byte-order mark a saved file starts with; answers its path.
std::string WriteLocalisationFile(const char* name, std::string_view entries) {
    const std::string path = enrollui::TempFolderPath(name);
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const std::string bytes = "\xEF\xBB\xBF" + std::string(entries);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
    return path;
}

class CCaptionOnly final : public enrollui::CLocalDialog {
protected:
    BOOL OnInit() override {
        SetCaption(enrollui::LookupText("Copy"));
        SetLookupText(1060, "&Copy to");
        return TRUE;
    }
};

}  // namespace

TEST(Localisation, ChangesEveryLookedUpTextAndTheDialogFont) {
    ASSERT_TRUE(enrollui::BindLocalizer());
    EXPECT_EQ(enrollui::LookupText("Copy"), "Copy") << "no file, no translation";

    const std::string path =
        WriteLocalisationFile("JobKit.loc",
                              "Copy\tKopieren\r\n&Copy to\t&Kopieren nach\r\n"
                              "MS Sans Serif\tArial\r\nbroken line without a tab\r\n");
    ASSERT_EQ(enrollui::AddLocalizationFile(path), 1);
    EXPECT_EQ(enrollui::LookupText("Copy"), "Kopieren");
    EXPECT_EQ(enrollui::LookupText("Not in the file"), "Not in the file");

    std::wstring label, face;
    DialogHand hand(L"Kopieren", [&](HWND dialog) {
        label = WindowText(FindControl(dialog, 1060));
        LOGFONTW font{};
        ::GetObjectW(reinterpret_cast<HFONT>(::SendMessageW(dialog, WM_GETFONT, 0, 0)),
                     sizeof(font), &font);
        face = font.lfFaceName;
        ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    CCaptionOnly dialog;
    EXPECT_EQ(dialog.RunModal(116, nullptr), IDCANCEL);
    EXPECT_EQ(label, L"&Kopieren nach");
    EXPECT_EQ(face, L"Arial");
    ::DeleteFileA(path.c_str());
}

// A translation is a text, not a format of its own: one that reads other arguments than its
// English key is not used, and the key's format is.
TEST(Localisation, ATranslationThatReadsOtherArgumentsIsNotUsedAsAFormat) {
    ASSERT_TRUE(enrollui::BindLocalizer());
    const std::string path = WriteLocalisationFile("JobKitFormats.loc",
                                                   "Save &to %s folder\tIn %d &speichern\r\n"
                                                   "File na&me\tDatei&name\r\n"
                                                   "OK\tJawohl\r\nCancel\tAbbrechen\r\n");
    ASSERT_EQ(enrollui::AddLocalizationFile(path), 1);

    GuiRig rig;
    rig.PutJob(2, SCAN_TO_PC, L"Formats");
    enrollui::CGuiSettings settings;
    settings.SetJobs(rig.jobs.Get());
    std::wstring folder, name, ok, cancel;
    DialogHand hand(L"New/Editing", [&](HWND editor) {
        folder = WindowText(FindControl(editor, 1038));
        name = WindowText(FindControl(editor, 1025));
        ok = WindowText(FindControl(editor, IDOK));
        cancel = WindowText(FindControl(editor, IDCANCEL));
        ::PostMessageW(editor, WM_COMMAND, IDCANCEL, 0);
    });
    enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
    ASSERT_TRUE(hand.Found());
    EXPECT_EQ(name, L"Datei&name") << "a plain text is translated";
    EXPECT_EQ(ok, L"Jawohl") << "the bar under the pages speaks the language too";
    EXPECT_EQ(cancel, L"Abbrechen");
    EXPECT_EQ(folder.rfind(L"Save &to ", 0), 0u) << testsupport::Narrow(folder);
    EXPECT_EQ(folder.size() - folder.rfind(L" folder"), 7u) << testsupport::Narrow(folder);
    ::DeleteFileA(path.c_str());
}

// The scan client's own boxes speak the language of the GUI object that was made in the process,
// from the localisation file that the object reads.
TEST(Localisation, TheScanClientsBoxesAreTranslatedOnceTheGuiObjectIsMade) {
    auto* object = new enrollui::CJobEnrollGUI(nullptr);
    object->AddRef();
    ASSERT_EQ(object->Initialize(), S_OK);
    const std::string path = WriteLocalisationFile(
        "JobKitScan.loc",
        "Can't use device driver because it used by other application or it isn't installed "
        "yet.\tTreiber nicht nutzbar.\r\n");
    ASSERT_EQ(enrollui::AddLocalizationFile(path), 1);

    HWND owner =
        ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    testsupport::ExpectBox(L"Treiber nicht nutzbar.");
    {
        lmr::CScan scan(owner);
        EXPECT_FALSE(scan.Probe("Velmo QX-999 TWAIN", TRUE));
    }
    const auto boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"Treiber nicht nutzbar.");
    ::DestroyWindow(owner);
    object->Release();
    ::DeleteFileA(path.c_str());
}
