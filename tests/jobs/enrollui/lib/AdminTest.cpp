// The administrator dialogs, run from the library's code over a registered job store.

#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <string>

#include "FileDialogs.h"
#include "Dialogs.h"
#include "GuiRig.h"
#include "enrollui/base/Services.h"
#include "testsupport/Picture.h"
#include "testsupport/TestFiles.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

constexpr int kMailSize = 1087, kFolderList = 1111, kDisplay = 1115, kFolder = 1008, kSize = 1064;
constexpr int kMailServer = 1012, kMonitor = 1116, kBackUp = 1097, kRestore = 1098;

// Sends the notification an edit field gives when the focus leaves it, without moving the real
// focus. The dialog corrects a typed value at this point, so tests call it after SetText and
// before reading the field back. It goes to the control's direct parent, which need not be the
// root.
void LoseFocus(HWND root, int id) {
    HWND control = FindControl(root, id);
    ASSERT_TRUE(control) << id;
    ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS),
                   reinterpret_cast<LPARAM>(control));
}

// Calls read() before get_data, the counterpart of PutCommon, which ends with write(). The value
// is converted in place to a 32-bit integer, so callers can compare numbers whatever numeric type
// the store returned.
long Common(GuiRig& rig, const wchar_t* name) {
    rig.jobs->read();
    Bstr key(name);
    Variant value;
    EXPECT_EQ(rig.jobs->get_data(key, &value), S_OK);
    ::VariantChangeType(&value, &value, 0, VT_I4);
    return value.Raw().lVal;
}

// A value that is not a string comes back as an empty text instead of having its union read as a
// pointer.
std::wstring CommonText(GuiRig& rig, const wchar_t* name) {
    rig.jobs->read();
    Bstr key(name);
    Variant value;
    EXPECT_EQ(rig.jobs->get_data(key, &value), S_OK);
    return value.Raw().vt == VT_BSTR ? value.Raw().bstrVal : L"";
}

// Puts the value and writes it at once, so it has to be called before the dialog that should find
// it is run.
void PutCommon(GuiRig& rig, const wchar_t* name, VARIANT value) {
    Bstr key(name);
    ASSERT_EQ(rig.jobs->put_data(key, value), S_OK);
    ASSERT_EQ(rig.jobs->write(), S_OK);
}

// Gives the dialog the rig's own jobs object, so that a test can check through the same rig what
// the dialog stored. Create it after the rig.
struct Settings {
    explicit Settings(GuiRig& rig) { settings.SetJobs(rig.jobs.Get()); }
    // Returns once the dialog has closed. The DialogHand that works the dialog must therefore
    // exist before this call, and whatever it collected is checked afterwards.
    void Run(int variant) {
        try {
            enrollui::RunControlDialog(settings, variant);
        } catch (...) {
            // An escaping exception becomes a failure of the test, so the remaining cases and the
            // clean-up after the call still run.
            ADD_FAILURE() << "the dialog raised";
        }
    }
    enrollui::CGuiSettings settings;
};

}  // namespace

TEST(AdminDialog, ClampsTheSizesAndKeepsEachSlotApart) {
    GuiRig rig;
    Settings admin(rig);
    std::wstring clamped[3], slotAgain;
    // Starts with the value the test rejects, so that a hand that never ran cannot pass the check.
    bool folderEnabledWhenOff = true;
    DialogHand hand(L"Admin", [&](HWND dialog) {
        // The limits are 1 and 100: 250 comes down to 100, while 0 and an empty field both become
        // 1.
        const wchar_t* typed[] = {L"250", L"0", L""};
        for (int i = 0; i < 3; ++i) {
            SetText(dialog, kMailSize, typed[i]);
            LoseFocus(dialog, kMailSize);
            clamped[i] = WindowText(FindControl(dialog, kMailSize));
        }
        // A value inside the limits ends the series, so the stored 20 cannot be a clamped result.
        SetText(dialog, kMailSize, L"20");
        LoseFocus(dialog, kMailSize);
        ::SendMessageW(FindControl(dialog, kDisplay), BM_SETCHECK, BST_CHECKED, 0);
        // BM_SETCHECK only changes the mark and sends the dialog no notification; the click is
        // what tells it.
        ClickNow(dialog, kDisplay);  // a posted click could reach the dialog after the slot changed
        SetText(dialog, kFolder, L"C:\\watched");
        LoseFocus(dialog, kFolder);
        // Above the default maximum, so the slot's stored size is expected to be 1000000.
        SetText(dialog, kSize, L"99999999");
        LoseFocus(dialog, kSize);
        // Slot 1 was never switched on, so its folder field must be disabled. Going back to slot 0
        // then shows that the typed path was kept for its slot and not lost when the fields were
        // refilled.
        SelectCombo(dialog, kFolderList, 1);
        folderEnabledWhenOff = ::IsWindowEnabled(::GetDlgItem(dialog, kFolder));
        SelectCombo(dialog, kFolderList, 0);
        slotAgain = WindowText(FindControl(dialog, kFolder));
        testsupport::SavePicture(dialog, L"admin-variant-2");
        Click(dialog, IDOK);
    });
    admin.Run(2);
    ASSERT_TRUE(hand.Found());
    EXPECT_EQ(clamped[0], L"100");
    EXPECT_EQ(clamped[1], L"1");
    EXPECT_EQ(clamped[2], L"1");
    EXPECT_FALSE(folderEnabledWhenOff);
    EXPECT_EQ(slotAgain, L"C:\\watched");
    EXPECT_EQ(Common(rig, L"MailSize"), 20);
    EXPECT_EQ(Common(rig, L"DisplayWarning0"), 1);
    EXPECT_EQ(CommonText(rig, L"MonitorPath0"), L"C:\\watched");
    EXPECT_EQ(Common(rig, L"WarningSize0"), 1000000);
}

TEST(AdminDialog, EachVariantStoresItsOwnValues) {
    // For each variant: whether it stores a typed mail server, and what MonitorOpen holds after
    // OK. Variant 2, for example, leaves old.example in place but stores 0 for the monitor, while
    // variant 1 does the reverse.
    const struct {
        int variant;
        bool server;
        long monitor;
    } cases[] = {{1, true, 1}, {2, false, 0}, {3, false, 0}, {4, true, 0}};
    for (const auto& c : cases) {
        GuiRig rig;
        // Both seeds differ from what the hand enters below, so a value the variant left alone can
        // be told from one it wrote.
        PutCommon(rig, L"SMTPServerName", *Variant::Text(L"old.example"));
        PutCommon(rig, L"MonitorOpen", *Variant::I4(1));
        Settings admin(rig);
        DialogHand hand(L"Admin", [&](HWND dialog) {
            // Not every variant has to offer these controls, so each is looked up first and
            // skipped when absent.
            if (FindControl(dialog, kMailServer)) {
                SetText(dialog, kMailServer, L"smtp.example");
                LoseFocus(dialog, kMailServer);
            }
            if (HWND monitor = FindControl(dialog, kMonitor))
                ::SendMessageW(monitor, BM_SETCHECK, BST_UNCHECKED, 0);
            testsupport::SavePicture(dialog, L"admin-variant-" + std::to_wstring(c.variant));
            Click(dialog, IDOK);
        });
        admin.Run(c.variant);
        EXPECT_EQ(CommonText(rig, L"SMTPServerName"), c.server ? L"smtp.example" : L"old.example")
            << c.variant;
        EXPECT_EQ(Common(rig, L"MonitorOpen"), c.monitor) << c.variant;
    }
}

TEST(AdminDialog, BacksUpAndRestoresAndAFailedRestoreKeepsTheJobs) {
    GuiRig rig;
    rig.PutJob(3, SCAN_TO_PC, L"Kept");
    Settings admin(rig);
    const std::string backup = enrollui::TempFolderPath("admin-backup.reg");
    const std::string broken = enrollui::TempFolderPath("admin-broken.reg");
    HANDLE file =
        ::CreateFileA(broken.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, "not a registry file", 19, &written, nullptr);
    ::CloseHandle(file);
    std::string next = backup;
    enrollui::SetChooseFileFn([&](HWND, const enrollui::FileDialogRequest&, std::string& path) {
        path = next;
        return true;
    });
    testsupport::ExpectBox(L"Are you sure you want to save all settings.", IDYES);
    testsupport::ExpectBox(L"Success To Back Up");
    testsupport::ExpectBox(L"Success To Restore");
    DialogHand hand(L"Admin", [&](HWND dialog) {
        Click(dialog, kBackUp);
        // Two boxes belong to the backup, the question and the success message. Only after both is
        // the file complete, and the job may be changed.
        testsupport::WaitForBoxes(2, 5000);
        // The title changes after the backup, so finding "Kept" again can only come from the
        // restored file.
        rig.PutJob(3, SCAN_TO_PC, L"Changed");
        Click(dialog, kRestore);
        testsupport::WaitForBoxes(3, 5000);
        // Cancel does not undo a restore: the store has already been replaced when the success box
        // appears.
        Click(dialog, IDCANCEL);
    });
    admin.Run(1);
    EXPECT_EQ(rig.Text(3, L"title"), L"Kept");

    // Variant 1 takes any existing file: the import fails, and the jobs are put back.
    next = broken;
    // WaitForBoxes takes a running total, not a number of new boxes, so later waits are counted
    // from here.
    size_t before = testsupport::BoxesSeen().size();
    DialogHand failing(L"Admin", [&](HWND dialog) {
        Click(dialog, kRestore);
        testsupport::WaitForBoxes(before + 1, 5000);
        Click(dialog, IDCANCEL);
    });
    testsupport::ExpectBox(L"");  // the store's error for the unreadable file
    admin.Run(1);
    EXPECT_EQ(rig.Text(3, L"title"), L"Kept");
    EXPECT_EQ(rig.Number(3, L"function id"), SCAN_TO_PC);
    // The copy that put the jobs back holds their passwords: it must not stay behind.
    const std::string copy = enrollui::TempFolderPath(
        "JobKitRestore" + std::to_string(::GetCurrentProcessId()) + ".reg");
    // The dialog runs inside the test's process, so this process id is the one in the name of the
    // copy.
    EXPECT_EQ(::GetFileAttributesA(copy.c_str()), INVALID_FILE_ATTRIBUTES);

    next = enrollui::TempFolderPath("absent.reg");
    DialogHand absent(L"Admin", [&](HWND dialog) {
        Click(dialog, kRestore);
        // The second new box since the count was taken: the broken file gave the first, the absent
        // one gives this.
        testsupport::WaitForBoxes(before + 2, 5000);
        Click(dialog, IDCANCEL);
    });
    admin.Run(2);
    EXPECT_EQ(rig.Text(3, L"title"), L"Kept");
    enrollui::SetChooseFileFn(nullptr);
    ::DeleteFileA(backup.c_str());
    ::DeleteFileA(broken.c_str());
}

TEST(AdminDialog, ARestoreOfACutOrSpoiltBackupGivesBackTheWholeStore) {
    GuiRig rig;
    for (long n = 1; n <= 3; ++n) rig.PutJob(n, SCAN_TO_PC, (L"job " + std::to_wstring(n)).c_str());
    PutCommon(rig, L"SMTPServerName", *Variant::Text(L"kept.example"));
    // Compares stores by the bytes of their backups, which covers every job and common value the
    // backup holds without naming them one by one.
    const auto backupOfStore = [&](const std::string& path) {
        Bstr file(std::wstring(path.begin(), path.end()).c_str());
        EXPECT_EQ(rig.jobs->backup(file), S_OK);
        return testsupport::ReadFileBytes(path);
    };
    const std::string before = backupOfStore(enrollui::TempFolderPath("admin-before.reg"));
    // The damage sits at the second job or later. Whole entries come before it, so an import that
    // stops there may already have changed the store and has something to undo.
    const std::size_t job2 = before.find("Job02]");
    const std::size_t job3 = before.find("Job03]");
    ASSERT_NE(job3, std::string::npos);
    std::string nul = before, bracket = before;
    // Overwrites the first character of the line that follows the key line of job 2.
    nul[before.find("\r\n", job2) + 2] = '\0';
    // The bracket is the sixth character of "Job03]", at index 5.
    bracket[job3 + 5] = '}';
    // In the first case "=dword:" takes 7 characters, so cutting 10 after its start leaves three
    // of the number's eight hex digits.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut inside a number", before.substr(0, before.find("=dword:", job2) + 10)},
        {"a NUL inside", nul},
        {"a key line without its bracket", bracket},
    };
    Settings admin(rig);
    const std::string spoilt = enrollui::TempFolderPath("admin-spoilt.reg");
    enrollui::SetChooseFileFn([&](HWND, const enrollui::FileDialogRequest&, std::string& path) {
        path = spoilt;
        return true;
    });
    // The store is not set up again between cases. Each starts from what the previous failed
    // restore left, and all are compared with the same first backup.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFileBytes(spoilt, c.bytes);
        // Boxes from earlier cases and tests stay in the list, so each case counts from its own
        // start.
        const size_t seen = testsupport::BoxesSeen().size();
        testsupport::ExpectBox(L"");  // the store's error for the spoilt file
        DialogHand hand(L"Admin", [&](HWND dialog) {
            Click(dialog, kRestore);
            testsupport::WaitForBoxes(seen + 1, 5000);
            Click(dialog, IDCANCEL);
        });
        admin.Run(1);
        ASSERT_TRUE(hand.Found());
        const auto boxes = testsupport::BoxesSeen();
        // Exactly one new box: the error must not be followed by a message of success.
        ASSERT_EQ(boxes.size(), seen + 1);
        EXPECT_EQ(boxes.back().text.find(L"Success"), std::wstring::npos);
        // The comparison stands inside EXPECT_TRUE, so a failure prints the short message and not
        // two whole backups.
        EXPECT_TRUE(backupOfStore(enrollui::TempFolderPath("admin-after.reg")) == before)
            << "the store did not come back whole";
    }
    enrollui::SetChooseFileFn(nullptr);
    ::DeleteFileA(spoilt.c_str());
}

// The variants read a pasted sign apart, and the warning maximum of the GUI object bounds the
// slot's size, its spin and its range label.
TEST(AdminDialog, ReadsTheSizesByTheVariantsSignAndTheGivenMaximum) {
    // Variants 1 and 4 end at the upper limit, as a huge unsigned number would; variant 2 ends at
    // the lower limit, as a negative number would.
    const struct {
        int variant;
        const wchar_t* mailSize;  // after "-5" lost the focus
    } cases[] = {{1, L"100"}, {2, L"1"}, {4, L"100"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        GuiRig rig;
        Settings admin(rig);
        // Has to be set before Run. The one maximum must then show in three places: 600 is cut to
        // 500, the label names 500 and the spin control stops there.
        admin.settings.warningSize = 500;
        std::wstring mailSize, size, label;
        // Filled by the up-down control through the pointer in the message, which works because
        // the dialog lives in this process. The lower limit is not asked for.
        int spinMost = 0;
        DialogHand hand(L"Admin", [&](HWND dialog) {
            SetText(dialog, kMailSize, L"-5");
            LoseFocus(dialog, kMailSize);
            mailSize = WindowText(FindControl(dialog, kMailSize));
            SetText(dialog, kSize, L"600");
            LoseFocus(dialog, kSize);
            size = WindowText(FindControl(dialog, kSize));
            label = WindowText(::GetDlgItem(dialog, 1113));
            ::SendMessageW(::GetDlgItem(dialog, 1082), UDM_GETRANGE32, 0,
                           reinterpret_cast<LPARAM>(&spinMost));
            Click(dialog, IDCANCEL);
        });
        admin.Run(c.variant);
        ASSERT_TRUE(hand.Found());
        EXPECT_EQ(mailSize, c.mailSize);
        EXPECT_EQ(size, L"500");
        EXPECT_EQ(label, L"MB (0 - 500)");
        EXPECT_EQ(spinMost, 500);
    }
}

// Variants 2 and 3 take for restore only a backup of this scanner's store: another model's file is
// refused with the invalid-data text before anything is deleted.
TEST(AdminDialog, TheCheckingVariantsRefuseAnotherScannersBackup) {
    const std::string file = enrollui::TempFolderPath("admin-other-model.reg");
    // Well formed apart from the model name in its key, so a refusal can only be due to that key.
    testsupport::WriteFileBytes(
        file,
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX-510-JobKit\\Job01]\r\n"
        "\"function id\"=dword:00000000\r\n\"title\"=\"other\"\r\n");
    enrollui::SetChooseFileFn([&](HWND, const enrollui::FileDialogRequest&, std::string& path) {
        path = file;
        return true;
    });
    for (int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        GuiRig rig;
        rig.PutJob(3, SCAN_TO_PC, L"Kept");
        Settings admin(rig);
        const size_t seen = testsupport::BoxesSeen().size();
        testsupport::ExpectBox(L"");  // the system's text for invalid data
        DialogHand hand(L"Admin", [&](HWND dialog) {
            Click(dialog, kRestore);
            testsupport::WaitForBoxes(seen + 1, 5000);
            Click(dialog, IDCANCEL);
        });
        admin.Run(variant);
        ASSERT_TRUE(hand.Found());
        const auto boxes = testsupport::BoxesSeen();
        ASSERT_EQ(boxes.size(), seen + 1);
        // Compares with the system's own text for the error code, so the test holds in any display
        // language and another kind of failure does not pass.
        EXPECT_EQ(testsupport::Narrow(boxes.back().text),
                  enrollui::GetSystemMessageText(ERROR_INVALID_DATA));
        EXPECT_EQ(rig.Text(3, L"title"), L"Kept");
    }
    enrollui::SetChooseFileFn(nullptr);
    ::DeleteFileA(file.c_str());
}

// A backup without the common values: the restored store holds their defaults, as a store without
// them does, and the dialog's OK writes those and not the values from before the restore.
TEST(AdminDialog, ARestoreGivesTheCommonValuesTheFileLacksTheirDefaults) {
    GuiRig rig;
    rig.PutJob(1, SCAN_TO_PC, L"Old");
    // All three seeds differ from the defaults expected below (0, empty and 5), so a value that
    // survived the restore would be noticed.
    PutCommon(rig, L"SMTP_ID", *Variant::I4(2));
    PutCommon(rig, L"username", *Variant::Text(L"bob"));
    PutCommon(rig, L"MailSize", *Variant::I4(20));
    const std::string file = enrollui::TempFolderPath("admin-jobs-only.reg");
    testsupport::WriteFileBytes(
        file,
        "REGEDIT4\r\n\r\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit\\Job01]\r\n"
        "\"function id\"=dword:00000000\r\n\"title\"=\"only\"\r\n");
    enrollui::SetChooseFileFn([&](HWND, const enrollui::FileDialogRequest&, std::string& path) {
        path = file;
        return true;
    });
    const size_t seen = testsupport::BoxesSeen().size();
    testsupport::ExpectBox(L"Success To Restore");
    std::wstring shown;
    DialogHand hand(L"Admin", [&](HWND dialog) {
        Click(dialog, kRestore);
        testsupport::WaitForBoxes(seen + 1, 5000);
        // Read after the restore but before OK: the open dialog must already show the default 5
        // and not the 20 it was opened with.
        shown = WindowText(FindControl(dialog, kMailSize));
        // OK and not Cancel, since OK writes the dialog's fields to the store. A field still
        // holding 20 would bring the old value back here.
        Click(dialog, IDOK);
    });
    Settings admin(rig);
    admin.Run(1);
    enrollui::SetChooseFileFn(nullptr);
    ::DeleteFileA(file.c_str());
    ASSERT_TRUE(hand.Found());
    EXPECT_EQ(rig.Text(1, L"title"), L"only");
    EXPECT_EQ(shown, L"5");
    EXPECT_EQ(Common(rig, L"MailSize"), 5);
    EXPECT_EQ(Common(rig, L"SMTP_ID"), 0);
    EXPECT_EQ(CommonText(rig, L"username"), L"");
}
