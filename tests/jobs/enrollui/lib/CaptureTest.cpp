// The driver-settings capture of the editor's "Setting..." over the scripted TWAIN source, which
// loads and saves its tags as the scanner's source does.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "ClientRig.h"
#include "Dialogs.h"
#include "GuiRig.h"
#include "enrollui/base/Services.h"
#include "enrollui/twain/ScanDriver.h"
#include "testsupport/Watcher.h"

using namespace guitest;

// Drives the full job editor with a hand that presses the settings button, while a scripted source
// stands in for the scanner's. A test stores driver bytes in job 2, lets the capture pass them
// through a temporary file to the source, closes the editor with OK and reads the job's "driver"
// value again. Two lines in those bytes tell the outcomes apart: "Tag300=7" survives the source's
// rewriting, "Other=1" does not. The source must be installed and the job written before the
// editor opens, because the capture starts from both.
TEST(SettingsCapture, HandsTheJobsSettingsToTheSourceAndStoresWhatItSavedAtClose) {
    ScriptedScript script = rig::EmptyScript();  // the settings window closes by itself with OK
    rig::InstallSource("ScriptedSource.ds", script);
    GuiRig gui;
    gui.PutJob(2, SCAN_TO_PC, L"Capture");
    {
        const char text[] = "[CustomDsData]\r\nTag300=7\r\nOther=1\r\n";
        Variant bytes;
        bytes.Raw().vt = VT_ARRAY | VT_I1;
        // sizeof counts the closing zero of the literal, so one is taken off: 36 - 1 = 35 bytes of
        // text reach the job.
        bytes.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, sizeof(text) - 1);
        void* data = nullptr;
        ::SafeArrayAccessData(bytes.Raw().parray, &data);
        std::memcpy(data, text, sizeof(text) - 1);
        ::SafeArrayUnaccessData(bytes.Raw().parray);
        ComPtr<IJob> job = gui.Job(2);
        Bstr key(L"driver");
        ASSERT_EQ(job->put_data(key, *bytes), S_OK);
        ASSERT_EQ(job->write(), S_OK);
    }
    // A file left by an earlier run would disturb the wait for its disappearance below, so it is
    // deleted first.
    const std::string captureFile = enrollui::TempFolderPath("job_enroll_common_gui.dat");
    ::DeleteFileA(captureFile.c_str());
    enrollui::CGuiSettings settings;
    settings.SetJobs(gui.jobs.Get());
    settings.twainSourceName = "Velmo QX-410 TWAIN";
    std::string pathDuringEditor;
    bool fileGone = false;
    // The hand has to exist before RunJobEditor, which comes back only after the hand has closed
    // the editor.
    DialogHand hand(L"New/Editing", [&](HWND editor) {
        Click(editor, 1020);
        ::Sleep(500);
        // The pause before this gives the capture time to begin. Without it both conditions could
        // hold at once: no file yet, and an editor not yet disabled.
        fileGone = WaitFor([&] {
            return ::GetFileAttributesA(captureFile.c_str()) == INVALID_FILE_ATTRIBUTES &&
                   ::IsWindowEnabled(editor);
        });
        // Read while the editor is still open, because the file of that name is expected to be
        // gone once it has closed.
        pathDuringEditor = lmr::DefaultSettingsFile();
        Click(editor, 1);
    });
    try {
        // Catching here turns an exception into one failure and lets the checks below still run.
        enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
    } catch (...) {
        ADD_FAILURE() << "the editor raised";
    }
    EXPECT_TRUE(fileGone);
    EXPECT_NE(pathDuringEditor.find("KoC"), std::string::npos) << pathDuringEditor;
    EXPECT_EQ(::GetFileAttributesA(pathDuringEditor.c_str()), INVALID_FILE_ATTRIBUTES)
        << "the driver object's own file goes with the editor";
    Bstr key(L"driver");
    Variant stored;
    ASSERT_EQ(gui.Job(2)->get_data(key, &stored), S_OK);
    // The type is asserted first because the next lines follow the array pointer, which means
    // nothing for another type.
    ASSERT_EQ(stored.Raw().vt, VT_ARRAY | VT_I1);
    const auto* bytes = static_cast<const char*>(stored.Raw().parray->pvData);
    // The bytes carry no closing zero, so the length comes from the array's bound.
    const std::string text(bytes, stored.Raw().parray->rgsabound[0].cElements);
    // This line proves that the job's bytes reached the source; the next proves that the stored
    // value is the source's output and not the old bytes left alone.
    EXPECT_NE(text.find("Tag300=7"), std::string::npos) << text;
    EXPECT_EQ(text.find("Other=1"), std::string::npos) << "the source rewrote the section";
    EXPECT_TRUE(testsupport::BoxesSeen().empty());
}

namespace {

// Returns the job's driver bytes as text, or a marker in brackets. Neither marker contains a tag,
// so a search for "Tag300=7" fails and prints which of the two went wrong.
std::string DriverText(GuiRig& gui, long number) {
    Bstr key(L"driver");
    Variant stored;
    if (gui.Job(number)->get_data(key, &stored) != S_OK) return "(failed)";
    if (stored.Raw().vt != (VT_ARRAY | VT_I1)) return "(none)";
    const auto* bytes = static_cast<const char*>(stored.Raw().parray->pvData);
    return std::string(bytes, stored.Raw().parray->rgsabound[0].cElements);
}

}  // namespace

// The ends of a capture other than a window confirmed with OK: the job's value, the boxes and the
// default settings file the capture leaves behind.
TEST(SettingsCapture, EndsAsTheSourcesWindowEndsAndAlwaysGivesTheDefaultFileBack) {
    const struct {
        const char* what;
        bool refuseWindow;
        const wchar_t* box;  // the box the capture shows, or nullptr
        bool replaced;       // the job's value is what the source saved
    } cases[] = {
        // Cancel in the source's window still stores what the source left in the file.
        {"closed by cancel", false, nullptr, true},
        // No window, no close to wait for: the job keeps its value, the editor comes back.
        {"window refused", true, L"settings window could not be opened", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedScript script = rig::EmptyScript();
        // Zero makes the source's window end with cancel, where the untouched script ends it with
        // OK.
        script.uiClose = 0;
        script.refuseUIOnly = c.refuseWindow ? 1 : 0;
        rig::InstallSource("ScriptedSource.ds", script);
        GuiRig gui;
        gui.PutJob(2, SCAN_TO_PC, L"Capture");
        {
            const char text[] = "[CustomDsData]\r\nTag300=7\r\nOther=1\r\n";
            Variant bytes;
            bytes.Raw().vt = VT_ARRAY | VT_I1;
            bytes.Raw().parray = ::SafeArrayCreateVector(VT_I1, 0, sizeof(text) - 1);
            std::memcpy(bytes.Raw().parray->pvData, text, sizeof(text) - 1);
            ComPtr<IJob> job = gui.Job(2);
            Bstr key(L"driver");
            ASSERT_EQ(job->put_data(key, *bytes), S_OK);
            ASSERT_EQ(job->write(), S_OK);
        }
        enrollui::CGuiSettings settings;
        settings.SetJobs(gui.jobs.Get());
        settings.twainSourceName = "Velmo QX-410 TWAIN";
        if (c.box) testsupport::ExpectBox(c.box);
        // Boxes are judged by the difference to this count, so a case answers only for its own.
        const size_t boxesBefore = testsupport::BoxesSeen().size();
        std::string pathAfter;
        bool back = false;
        DialogHand hand(L"New/Editing", [&](HWND editor) {
            Click(editor, 1020);
            ::Sleep(500);
            // Only the editor's return is awaited, since a refused window has no close after which
            // a file could vanish.
            back = WaitFor([&] { return ::IsWindowEnabled(editor) != FALSE; });
            pathAfter = lmr::DefaultSettingsFile();
            Click(editor, 1);
        });
        try {
            enrollui::RunJobEditor(settings, 2, enrollui::EditorForm::Full);
        } catch (...) {
            ADD_FAILURE() << "the editor raised";
        }
        EXPECT_TRUE(back);
        EXPECT_NE(pathAfter.find("KoC"), std::string::npos) << pathAfter;
        const std::string value = DriverText(gui, 2);
        EXPECT_NE(value.find("Tag300=7"), std::string::npos) << value;
        // Compares two truths. After cancel "Other=1" is gone and replaced is true; after a
        // refused window it is still there and replaced is false. Either mismatch fails.
        EXPECT_EQ(value.find("Other=1") == std::string::npos, c.replaced) << value;
        const auto boxes = testsupport::BoxesSeen();
        // Must stop the test on a wrong count, because back() below needs at least one box.
        ASSERT_EQ(boxes.size(), boxesBefore + (c.box ? 1 : 0));
        if (c.box) {
            EXPECT_NE(boxes.back().text.find(c.box), std::wstring::npos);
        }
    }
    ::DeleteFileA(enrollui::TempFolderPath("job_enroll_common_gui.dat").c_str());
}
