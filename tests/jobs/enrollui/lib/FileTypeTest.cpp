// The JPEG, TIFF and PDF options of a job, opened on their own over a job of the rig.

#include <gtest/gtest.h>

#include <commctrl.h>
#include <commdlg.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Dialogs.h"
#include "FileDialogs.h"
#include "FileTypeDialogs.h"
#include "GuiRig.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

// The value goes into the editor's open job object without a write(), which is enough because
// editor.Job() returns that same object to the dialog. A failed ASSERT leaves only this helper;
// the calling test runs on.
void PutNumber(EditorOf& editor, const wchar_t* name, long value) {
    Bstr key(name);
    ASSERT_EQ(editor.Job().put_data(key, *Variant::I4(value)), S_OK);
}

// Reads the editor's own job object, so it sees what a dialog put there whether or not the job was
// written. The value is converted in place to VT_I4, so the callers compare plain numbers whatever
// type the store returned.
long Stored(EditorOf& editor, const wchar_t* name) {
    Bstr key(name);
    Variant value;
    EXPECT_EQ(editor.Job().get_data(key, &value), S_OK);
    ::VariantChangeType(&value.Raw(), &value.Raw(), 0, VT_I4);
    return value.Raw().lVal;
}

// FindControl finds visible controls only. For a missing or hidden button the message goes to a
// null window and returns 0, so the answer is false, not an error.
bool Checked(HWND dialog, int id) {
    return ::SendMessageW(FindControl(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

// The preset buttons 204 to 206 lie directly before kUserSettings, which lets the JPEG test loop
// over all four ids. kShown is the text that shows the quality as a number.
constexpr int kUserSettings = 207, kSlider = 208, kShown = 213;

}  // namespace

// Qualities 75, 90 and 10 each open on their own preset. 80 matches none and 150 lies far above
// them, so both open on the user's setting, and 150 is still shown as "150", not cut to a limit.
// After the scroll each case ends with 75 stored.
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
        // The hand has to exist before RunFileTypeDialog, because the modal call blocks this
        // thread until the hand has clicked a button. It fills the locals above by reference, so
        // they are declared before it and outlive its thread.
        DialogHand hand(L"JPEG File Setting", [&](HWND dialog) {
            // Runs through all four without stopping, so the highest checked id wins; 0 remains
            // when none is checked.
            for (int id = 204; id <= kUserSettings; ++id)
                if (Checked(dialog, id)) checked = id;
            shown = WindowText(FindControl(dialog, kShown));
            // Onto a preset's value by the keyboard: still the user's setting.
            HWND slider = FindControl(dialog, kSlider);
            ::SendMessageW(slider, TBM_SETPOS, TRUE, 75);
            ::SendMessageW(dialog, WM_HSCROLL, TB_THUMBPOSITION, reinterpret_cast<LPARAM>(slider));
            // The scroll is sent by hand because TBM_SETPOS moves the thumb without notifying the
            // dialog. SendMessage returns after the dialog has handled it, so the buttons and the
            // text can be read at once. 75 is the value of preset 205, which must stay unchecked
            // all the same.
            userAfterScroll = Checked(dialog, kUserSettings) && !Checked(dialog, 205);
            afterScroll = WindowText(FindControl(dialog, kShown));
            Click(dialog, IDOK);
        });
        enrollui::RunFileTypeDialog(editor, JPEG);
        // The hand stored its findings before it posted OK, and the modal call returned only after
        // that, so they are complete here.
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
        // With 2 and 7 stored, the 1 that OK writes can be told from an untouched job; a stored 1
        // would look the same after OK and after Cancel.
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

// Which PDF dialog opens, what it shows of the job and what its OK writes back: the single and
// the tabbed dialog know two compressions, only the dialogs with a page mode touch it, and only
// the tabbed one the security values. Cancel leaves the job as it was.
TEST(PdfDialogs, EachShowsTheStoredValuesAndWritesBackWhatItKeeps) {
    constexpr int kNormal = 1069, kHigh = 1071, kCharacter = 1074, kSingle = 1075, kMulti = 1076;
    const wchar_t* const kLanguages[] = {L"Japanese and English",
                                         L"Japanese",
                                         L"English",
                                         L"Spanish",
                                         L"French",
                                         L"German",
                                         L"Italian",
                                         L"Dutch",
                                         L"Simplified Chinese",
                                         L"Traditional Chinese"};
    // Runs parallel to kLanguages: the position in both arrays is the entry's index in the list,
    // and the id is that entry's item data. A new language needs a place in both, and the
    // entryShown of the rows after it moves.
    const long kLanguageIds[] = {
        JAPAESE_ENGLISH,    JAPANESE,           ENGLISH, SPANISH, FRENCH, GERMAN, ITALY, DUTCH,
        CHINESE_SIMPLIFIED, CHINESE_TRADITIONAL};
    // In the "single" row rate 2 shows as kHigh and OK writes 1, the page mode 7 survives because
    // no button shows it, and OCR 3 shows as on and is written as 1. The "multi" row keeps rate 2,
    // since it has a button for it (kCharacter), and turns page mode 5 into 1. The "tabbed" row is
    // the one whose OK changes pdf_Flag, from 3 to 0.
    const struct {
        const char* dialog;
        long singlePdf, pdfDialogFlag;
        long rate, multiPage, addOcr, language;  // stored
        int rateShown, modeShown;                // the radio button checked; 0: none there
        bool ocrShown;
        LRESULT entryShown;
        long rateWritten, multiPageWritten, ocrWritten, flagWritten;
    } rows[] = {
        {"single", 0, 1, 2, 7, 3, JAPANESE, kHigh, 0, true, 1, 1, 7, 1, 3},
        {"single, Single_PDF 2", 2, 0, 0, 1, 0, CHINESE_SIMPLIFIED, kNormal, 0, false, 8, 0, 1, 0,
         3},
        {"multi", 1, 1, 2, 5, 0, JAPAESE_ENGLISH, kCharacter, kMulti, false, 0, 2, 1, 0, 3},
        {"tabbed", 1, 0, 2, 0, 1, CHINESE_TRADITIONAL, kHigh, kSingle, true, 9, 1, 0, 1, 0},
    };
    for (const auto& row : rows) {
        // Each button gets a rig of its own, because OK changes the job and the next pass must
        // start from the stored values of the row again.
        for (const int button : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(testing::Message()
                         << row.dialog << (button == IDOK ? ", OK" : ", Cancel"));
            GuiRig rig;
            Bstr single(L"Single_PDF");
            ASSERT_EQ(rig.jobs->put_data(single, *Variant::I4(row.singlePdf)), S_OK);
            ASSERT_EQ(rig.jobs->write(), S_OK);
            rig.PutJob(2, SCAN_TO_PC, L"Pdf");
            EditorOf editor(rig, 2);
            // Together with Single_PDF this flag selects the dialog: Single_PDF 1 gives the one
            // with the page mode when the flag is 1 and the tabbed one when it is 0. The rows with
            // Single_PDF 0 and 2 both open the single dialog.
            editor.Settings().modelFlags.SetPdfDialog(row.pdfDialogFlag);
            PutNumber(editor, L"pdf_CompRate", row.rate);
            PutNumber(editor, L"pdf_MultiPage", row.multiPage);
            PutNumber(editor, L"pdf_AddOCR", row.addOcr);
            PutNumber(editor, L"pdf_OCRLangID", row.language);
            PutNumber(editor, L"pdf_Flag", 3);  // without an owner password, as the page shows it
            int rateShown = 0, modeShown = 0;
            bool ocrShown = false, tabbed = false;
            // CB_ERR is also what a list without a selection returns, so a list that was never
            // read cannot pass for entry 0.
            LRESULT entryShown = CB_ERR;
            std::vector<std::wstring> texts;
            std::vector<LRESULT> ids;
            DialogHand hand(L"PDF setting", [&](HWND dialog) {
                // Control 214 tells the tabbed dialog from the other two, which share its caption.
                tabbed = FindControl(dialog, 214) != nullptr;
                // A button that the dialog lacks or hides is passed over, so modeShown stays 0 in
                // the single dialogs, as their rows expect.
                for (int id : {kNormal, kHigh, kCharacter})
                    if (FindControl(dialog, id) && Checked(dialog, id)) rateShown = id;
                for (int id : {kSingle, kMulti})
                    if (FindControl(dialog, id) && Checked(dialog, id)) modeShown = id;
                ocrShown = Checked(dialog, 1073);
                HWND list = FindControl(dialog, 1028);
                entryShown = ::SendMessageW(list, CB_GETCURSEL, 0, 0);
                const LRESULT count = ::SendMessageW(list, CB_GETCOUNT, 0, 0);
                for (LRESULT i = 0; i < count; ++i) {
                    // CB_GETLBTEXT takes no buffer size, so every entry has to fit here with its
                    // terminator; "Japanese and English" needs 21 characters.
                    wchar_t text[64] = {};
                    ::SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i),
                                   reinterpret_cast<LPARAM>(text));
                    texts.emplace_back(text);
                    ids.push_back(::SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
                }
                // A change that only OK keeps.
                ::SendMessageW(list, CB_SETCURSEL, 2, 0);
                // CB_SETCURSEL sends no CBN_SELCHANGE, so the language that OK stores comes from
                // the list's selection itself. Index 2 is ENGLISH in kLanguageIds, the value
                // expected after OK.
                Click(dialog, button);
                WaitFor([&] { return !::IsWindow(dialog); });
            });
            enrollui::RunFileTypeDialog(editor, PDF);
            // Without a dialog the values below would still be the initial ones, and their
            // failures would hide the real cause.
            ASSERT_TRUE(hand.Found());
            // The row's label is used as data here: only the exact text "tabbed" expects control
            // 214.
            EXPECT_EQ(tabbed, std::string(row.dialog) == "tabbed");
            EXPECT_EQ(rateShown, row.rateShown);
            EXPECT_EQ(modeShown, row.modeShown);
            EXPECT_EQ(ocrShown, row.ocrShown);
            EXPECT_EQ(entryShown, row.entryShown);
            EXPECT_EQ(texts,
                      std::vector<std::wstring>(std::begin(kLanguages), std::end(kLanguages)));
            EXPECT_EQ(ids, std::vector<LRESULT>(std::begin(kLanguageIds), std::end(kLanguageIds)));
            const bool ok = button == IDOK;
            EXPECT_EQ(Stored(editor, L"pdf_CompRate"), ok ? row.rateWritten : row.rate);
            EXPECT_EQ(Stored(editor, L"pdf_MultiPage"), ok ? row.multiPageWritten : row.multiPage);
            EXPECT_EQ(Stored(editor, L"pdf_AddOCR"), ok ? row.ocrWritten : row.addOcr);
            EXPECT_EQ(Stored(editor, L"pdf_OCRLangID"), ok ? long{ENGLISH} : row.language);
            EXPECT_EQ(Stored(editor, L"pdf_Flag"), ok ? row.flagWritten : 3);
        }
    }
}

// A file type's options dialog is modal over the editor that opened it: while it is open the
// editor takes no input, so the editor's OK cannot write the job while options are still being
// chosen (they would then go into a job that had already been written).
TEST(SavePage, AFileTypesOptionsDialogIsOwnedByTheEditorAndHoldsItBack) {
    // entry is the index in the file type list 1078. The PDF rows choose their dialog by singlePdf
    // and pdfDialogFlag, as in the PDF test.
    const struct {
        const char* dialog;
        int entry;
        long singlePdf, pdfDialogFlag;
        const wchar_t* caption;
    } rows[] = {
        {"PDF", 0, 0, 1, L"PDF setting"},
        {"PDF with the page mode", 0, 1, 1, L"PDF setting"},
        {"tabbed PDF", 0, 1, 0, L"PDF setting"},
        {"TIFF", 2, 0, 1, L"TIFF setting"},
        {"JPEG", 3, 0, 1, L"JPEG File Setting"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.dialog);
        GuiRig rig;
        Bstr single(L"Single_PDF"), jpegDialog(L"jpeg_CmpDlg");
        ASSERT_EQ(rig.jobs->put_data(single, *Variant::I4(row.singlePdf)), S_OK);
        ASSERT_EQ(rig.jobs->put_data(jpegDialog, *Variant::I4(1)), S_OK);
        ASSERT_EQ(rig.jobs->write(), S_OK);
        rig.PutJob(3, SCAN_TO_PC, L"Owned");
        enrollui::CGuiSettings settings;
        settings.SetJobs(rig.jobs.Get());
        settings.modelFlags.SetPdfDialog(row.pdfDialogFlag);
        HWND owner = nullptr, editorWindow = nullptr;
        // Both start at the value that fails the test, so a hand that never ran cannot pass for a
        // disabled editor.
        bool editorEnabled = true, found = false;
        DialogHand editorHand(L"New/Editing", [&](HWND editor) {
            editorWindow = editor;
            SelectCombo(editor, 1078, row.entry);
            // The second hand is started before the click, so it is already looking when the
            // options dialog opens. It searches by the row's caption and therefore does not pick
            // up the editor, which is open at the same time.
            auto options = std::make_unique<DialogHand>(row.caption, [&](HWND dialog) {
                found = true;
                owner = ::GetWindow(dialog, GW_OWNER);
                editorEnabled = ::IsWindowEnabled(editor) != FALSE;
                Click(dialog, IDCANCEL);
                WaitFor([&] { return !::IsWindow(dialog); });
            });
            Click(editor, 1067);
            // Joins the options hand, which itself waits for its dialog to go away. Only then is
            // Cancel posted to the editor, so the editor is not told to close while the options
            // are still being handled.
            options.reset();
            Click(editor, IDCANCEL);
        });
        try {
            enrollui::RunJobEditor(settings, 3, enrollui::EditorForm::Full);
        } catch (...) {
            ADD_FAILURE() << "the editor raised";
        }
        // Checked before the owner: had no hand run, owner and editorWindow would both be null and
        // compare equal.
        ASSERT_TRUE(found);
        EXPECT_EQ(owner, editorWindow);
        EXPECT_FALSE(editorEnabled);
    }
}

TEST(ApplicationPage, TakesTheChosenProgramAndClearEmptiesIt) {
    GuiRig rig;
    rig.PutJob(4, SCAN_TO_PC_RUNAPP, L"App");
    enrollui::FileDialogRequest asked;
    // Stands in for the system's file dialog: it records the request, hands back a fixed path and
    // returns true as for a chosen file. The lambda refers to the local `asked`, so it must be
    // taken out again before the test ends.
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
        // A text that is neither empty nor the chosen path, so that the wait below can tell when
        // the button has replaced it.
        SetText(editor, 1079, L"typed by hand");
        Click(editor, 1041);
        // Click only posts, so the field may still hold the old text when it returns. An empty
        // field is not accepted either, as it could be a state in between.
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
    // Catching here lets the test go on to SetChooseFileFn(nullptr) below even when the editor
    // raised.
    try {
        enrollui::RunJobEditor(settings, 4, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    enrollui::SetChooseFileFn(nullptr);
    EXPECT_EQ(chosen, L"C:\\Programs\\viewer.exe");
    EXPECT_EQ(cleared, L"");
    // Fetches the job through the rig, so this checks what OK left in the job and not just the
    // emptied field.
    EXPECT_EQ(rig.Text(4, L"app path"), L"");
    EXPECT_FALSE(asked.save);
    EXPECT_EQ(asked.filter, "Program|*.exe|All Files|*.*||");
    EXPECT_EQ(asked.title, "Please select the application to use.");
    EXPECT_EQ(asked.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
}
