// The copy-job and version dialogs, driven through their windows.

#include <gtest/gtest.h>

#include "GuiRig.h"
#include "testsupport/Picture.h"
#include "testsupport/Watcher.h"

using namespace guitest;

namespace {

// Control ids through which the tests fill in and read the copy dialog. The dialogs run inside a
// blocking COM call, so a test first registers the message boxes it expects, then sets up a hand
// that works the window, and only then makes the call. The hand leaves its findings in local
// variables, which are checked after the call has returned.
constexpr int kDestination = 1065, kTitle = 1085;

}  // namespace

// One session makes three attempts: 7 lies above the limit of 5, 4 is taken and the overwrite
// question is answered with No, and 5 is accepted.
TEST(CopyJob, ProposesTheFirstFreeNumberAndKeepsToTheHostsRange) {
    GuiRig rig;
    rig.PutJob(3, SCAN_TO_PC, L"Source");
    rig.PutJob(4, SCAN_TO_PR, L"Taken");
    ComPtr<IJobEnrollGUI2> gui2;
    ASSERT_EQ(rig.gui.As(&gui2), S_OK);
    const std::wstring refusal =
        L"The copy destination entered is incorrect. Reenter the values for 1 and 5.";
    testsupport::ExpectBox(refusal);
    testsupport::ExpectBox(L"Job already exists. Would you want to overwrite?", IDNO);
    std::wstring proposed, title, source, kept;
    bool open = false, refocused = false;
    DialogHand hand(L"Copy", [&](HWND dialog) {
        proposed = WindowText(FindControl(dialog, kDestination));
        title = WindowText(FindControl(dialog, kTitle));
        source = WindowText(FindControl(dialog, 1061));
        testsupport::SavePicture(dialog, L"copy-job");
        SetText(dialog, kDestination, L"7");
        Click(dialog, IDOK);
        // The number is the total of boxes seen so far, not of new ones, which is why the second
        // wait asks for 2.
        testsupport::WaitForBoxes(1, 5000);
        // The refused number stays, with the focus on it.
        refocused = WaitFor([&] { return FocusOf(dialog) == FindControl(dialog, kDestination); });
        kept = WindowText(FindControl(dialog, kDestination));
        SetText(dialog, kDestination, L"4");
        Click(dialog, IDOK);
        testsupport::WaitForBoxes(2, 5000);
        // The dialog stays disabled while its box is up, so the next entry has to wait until it is
        // enabled again.
        WaitFor([&] { return ::IsWindowEnabled(dialog) != FALSE; });
        open = ::IsWindow(dialog);
        SetText(dialog, kDestination, L"5");
        SetText(dialog, kTitle, L"Copied");
        Click(dialog, IDOK);
    });
    EXPECT_EQ(gui2->CopyDialog2(3, 0, 5), S_OK);
    EXPECT_EQ(proposed, L"5");  // 3 and 4 have functions
    EXPECT_EQ(title, L"Source");
    EXPECT_EQ(source, L"No.03");
    EXPECT_TRUE(open);
    EXPECT_TRUE(refocused);
    EXPECT_EQ(kept, L"7");
    const auto boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, refusal);
    // Job 5 takes its function from job 3 but its title from the dialog, while job 4 is untouched
    // because of the No.
    EXPECT_EQ(rig.Text(5, L"title"), L"Copied");
    EXPECT_EQ(rig.Number(5, L"function id"), SCAN_TO_PC);
    EXPECT_EQ(rig.Text(4, L"title"), L"Taken");
}

// No hand is set up, as no copy window may appear. The refusal is told by the box alone; the call
// itself still returns S_OK.
TEST(CopyJob, AnUnregisteredSourceOpensNothing) {
    GuiRig rig;
    testsupport::ExpectBox(L"The Job No. is not registered.");
    EXPECT_EQ(rig.gui->CopyDialog(9), S_OK);
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
}

// The dates count days from 30 December 1899: 38718 is 1 January 2006, 39448 the same day in 2008
// and 39814 in 2009. An earlier first year gives a range, equal years give one year, and a first
// year later than the second is shown alone.
TEST(VersionDialog, ShowsTheScannerTheHostsVersionAndTheNoticeYears) {
    const struct {
        DATE first, second;
        const wchar_t* notice;
    } cases[] = {{38718.0, 39448.0, L"Copyright Velmo Electronics Inc. 2006-2008"},
                 {39448.0, 39448.0, L"Copyright Velmo Electronics Inc. 2008"},
                 {39814.0, 39448.0, L"Copyright Velmo Electronics Inc. 2009"}};
    for (const auto& c : cases) {
        GuiRig rig;
        rig.gui->put_CopyRight(0, c.first);
        rig.gui->put_CopyRight(1, c.second);
        std::wstring first, notice;
        // Starts as the opposite of what is expected, so a hand that never ran cannot pass the
        // check.
        bool runnerShown = true;
        DialogHand hand(L"Version Information", [&](HWND dialog) {
            first = WindowText(FindControl(dialog, 1100));
            notice = WindowText(FindControl(dialog, 1101));
            runnerShown = FindControl(dialog, 1102) != nullptr;
            testsupport::SavePicture(dialog, L"version");
            Click(dialog, IDOK);
        });
        EXPECT_EQ(rig.gui->AboutDialog(), S_OK);
        EXPECT_EQ(first, L"QX-410 Job Kit Version : unknown");
        EXPECT_EQ(notice, c.notice);
        EXPECT_FALSE(runnerShown);
    }
}

// Before the registration program hands over its job store the scanner's name cannot be read: the
// dialog ends before it is shown, with no box, and the call still succeeds.
TEST(VersionDialog, WithoutAJobStoreItEndsUnseen) {
    GuiRig rig;
    ComPtr<IJobEnrollGUI> fresh;
    // This second object is created directly and gets no job store, unlike the rig's own.
    ASSERT_EQ(::CoCreateInstance(CLSID_JobEnrollGUI, nullptr, CLSCTX_INPROC_SERVER,
                                 IID_IJobEnrollGUI, &fresh),
              S_OK);
    bool shown = false;
    {
        // The hand lives only in this block, so it is finished before the flag is read. Its click
        // would close a dialog that did appear, letting the test fail instead of hang.
        DialogHand hand(L"Version Information", [&](HWND dialog) {
            shown = true;
            Click(dialog, IDOK);
        });
        EXPECT_EQ(fresh->AboutDialog(), S_OK);
    }
    EXPECT_FALSE(shown);
    EXPECT_TRUE(testsupport::BoxesSeen().empty());
}
