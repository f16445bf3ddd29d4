// The scanner's TWAIN source over the scanner's own driver module and the simulated scanner,
// through the client classes: the settings sheet alone, the driver's choices, the pages.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ClientRig.h"
#include "ScannerRig.h"
#include "sim/Control.h"
#include "testsupport/Picture.h"

namespace {

constexpr const char* kName = "Velmo QX-410 TWAIN";

// Names the rig's scripted source differently from kName, so that probing for kName cannot pick it
// by its name.
ScriptedScript OtherScript() {
    ScriptedScript script = rig::EmptyScript();
    std::strcpy(script.productName, "Scripted, not used");
    return script;
}

// Carries the wanted thread into the window enumeration and the sheet found out of it; the sheet
// stays null when nothing matches.
struct SheetSearch {
    DWORD thread;
    HWND sheet = nullptr;
};

// Takes the first visible top-level dialog (window class #32770) of the wanted thread and returns
// FALSE to end the enumeration. A longer class name is cut to 15 characters and a failed query
// leaves the name empty, so neither can match.
BOOL CALLBACK FindSheet(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<SheetSearch*>(context);
    char name[16] = {};
    ::GetClassNameA(window, name, sizeof name);
    if (std::strcmp(name, "#32770") != 0 || !::IsWindowVisible(window) ||
        ::GetWindowThreadProcessId(window, nullptr) != search.thread)
        return TRUE;
    search.sheet = window;
    return FALSE;
}

/// The settings sheet that the driver shows on the scan thread, once it is there.
HWND WaitForSheet(rig::Rig& rig) {
    // The sheet comes up on the thread of the scan window, so its arrival has to be polled for,
    // with messages pumped between the tries. After 500 tries the caller gets null and must check
    // for it before sending anything to the sheet.
    for (int i = 0; i < 500; ++i) {
        SheetSearch search{::GetWindowThreadProcessId(rig.Scan().ScanWindow(), nullptr)};
        ::EnumWindows(FindSheet, reinterpret_cast<LPARAM>(&search));
        if (search.sheet) return search.sheet;
        rig.Pump(20);
    }
    return nullptr;
}

class ScannerSource : public ::testing::Test {
protected:
    /// Tests that need the driver started, or scanning, say so while it does not yet.
    static bool Started() { return scannerrig::ProbeDriver().started; }
    // A stronger condition than Started: the tests that run batches need it, while those for
    // probing and the settings sheet ask only that the driver starts.
    static bool Scans() { return scannerrig::ProbeDriver().scans; }
    static std::string Said() { return scannerrig::ProbeDriver().said; }
};

TEST_F(ScannerSource, ProbingListsTheDriversChoicesAndChangesNothing) {
    if (!Started()) GTEST_SKIP() << "the driver does not start yet: " << Said();
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    int type = 0, resolution = 0, feeder = 0;
    ASSERT_TRUE(rig.Scan().GetImageType(&type));
    ASSERT_TRUE(rig.Scan().GetResolution(&resolution));
    rig.Scan().GetFeeder(&feeder);
    std::vector<int> types, resolutions, feeders;
    rig.Scan().CopyList(lmr::CScan::List::ImageTypes, types);
    rig.Scan().CopyList(lmr::CScan::List::Resolutions, resolutions);
    rig.Scan().CopyList(lmr::CScan::List::Feeders, feeders);
    // As the batches further down check, 1800 delivers one 8-bit sample a pixel and 3800 delivers
    // three samples.
    EXPECT_NE(std::find(types.begin(), types.end(), 1800), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), 3800), types.end());
    EXPECT_GT(resolutions.size(), 2u);
    EXPECT_NE(std::find(feeders.begin(), feeders.end(), 1), feeders.end()) << "two-sided";
    // The choices were first read before the lists were copied, so the same values now show that
    // listing what is on offer leaves the current choice alone.
    int after = 0;
    rig.Scan().GetImageType(&after);
    EXPECT_EQ(after, type);
    rig.Scan().GetResolution(&after);
    EXPECT_EQ(after, resolution);
    rig.Scan().GetFeeder(&after);
    EXPECT_EQ(after, feeder);
}

// Each button gets a rig of its own, so the close message seen can only belong to the sheet opened
// in that pass.
TEST_F(ScannerSource, TheSettingsSheetAloneTellsItsParentHowItClosed) {
    const struct {
        int button;
        int wParam;
    } cases[] = {{PSBTN_OK, 1}, {PSBTN_CANCEL, 0}};
    if (!Started()) GTEST_SKIP() << "the driver does not start yet: " << Said();
    for (const auto& c : cases) {
        rig::Rig rig(OtherScript());
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        ::DeleteFileA(lmr::DefaultSettingsFile());
        // The call returns while the sheet is still to come or still open, which is why the test
        // then waits for the window and later for the close message.
        EXPECT_EQ(rig.Scan().ScannerSetting(rig.Window(), 0), 0);
        HWND sheet = WaitForSheet(rig);
        ASSERT_TRUE(sheet) << c.button;
        // The picture has to be taken before the button is pressed, since the window is gone
        // afterwards.
        if (c.button == PSBTN_OK) testsupport::SavePicture(sheet, L"scanner-settings-sheet");
        ::SendMessageA(sheet, PSM_PRESSBUTTON, c.button, 0);
        // CloseWParam stays negative until the parent has been told of the close; then it holds 1
        // for OK or 0 for Cancel.
        for (int i = 0; i < 250 && rig.CloseWParam() < 0; ++i) rig.Pump(20);
        EXPECT_EQ(rig.CloseWParam(), c.wParam) << c.button;
        EXPECT_FALSE(::IsWindow(sheet)) << c.button;
        EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0) << c.button;
        // The driver's settings went into the default settings file before the source closed.
        char keys[256] = {};
        // With a null key name the call lists the section's keys, and returns 0 when there are
        // none. The file was deleted before the sheet opened, so a key found here was written in
        // this pass, after Cancel as well as after OK.
        EXPECT_GT(::GetPrivateProfileStringA("CustomDsData", nullptr, "", keys, sizeof keys,
                                             lmr::DefaultSettingsFile()),
                  0u)
            << c.button;
    }
}

// Clears the feeder before loading, so sheets left by a stopped or jammed batch do not add to the
// count.
bool LoadLetters(int count) {
    sim::SheetSpec letter;
    if (!sim::ParseSheet("sample letter", letter)) return false;
    sim::Control::ClearFeeder();
    return sim::Control::LoadSheets(std::vector<sim::SheetSpec>(count, letter));
}

TEST_F(ScannerSource, ADuplexBatchGivesEverySideThenOneBatchEndAndNativeGivesTheSamePixels) {
    if (!Scans()) GTEST_SKIP() << "the driver does not scan yet: " << Said();
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    std::vector<rig::Delivered> memory;
    // Memory transfer has to run first: its pages are the reference that the native pass is
    // compared with.
    for (const int mechanism : {TWSX_MEMORY, TWSX_NATIVE}) {
        ASSERT_TRUE(LoadLetters(2));
        rig.Pages().clear();
        rig.Scan().SetFeeder(1);
        rig.Scan().SetImageType(3800);
        rig.Scan().SetResolution(100);
        rig.Scan().SetScanOptions(FALSE, mechanism);
        // The count of batch ends runs on over both passes, so the test compares it with the value
        // from before this batch.
        const int ends = rig.BatchEnds();
        rig.Scan().ScanStart(nullptr);
        ASSERT_EQ(rig.WaitForBatchEnd(60000), 0) << mechanism;
        EXPECT_EQ(rig.BatchEnds(), ends + 1);
        // Two sheets with two sides each give four pages, which must arrive as sides 0, 1, 0, 1.
        ASSERT_EQ(rig.Pages().size(), 4u) << mechanism;
        EXPECT_EQ(rig.PageMessages(), rig.PageDoneMessages());
        for (std::size_t i = 0; i < rig.Pages().size(); ++i) {
            const rig::Delivered& page = rig.Pages()[i];
            EXPECT_EQ(page.record.side, static_cast<int>(i % 2)) << mechanism << " " << i;
            EXPECT_EQ(page.record.failed, 0);
            if (mechanism == TWSX_MEMORY) {
                EXPECT_EQ(page.record.image.samplesPerPixel, 3);
                // A letter sheet is 11 inches long, so about 1100 rows are expected at 100 dpi.
                EXPECT_GT(page.record.image.height, 1000) << "a letter at 100 dpi";
                continue;
            }
            // The bitmap holds the memory transfer's rows, bottom row first, in the same order
            // of bytes.
            const lmr::IMGINFO& rows = memory[i].record.image;
            // The pixels follow the header directly, as there is no colour table at three bytes a
            // pixel. The size checks come before the comparison because the memory page's height
            // and sync are used to find rows in the bitmap too.
            const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(page.dib.data());
            ASSERT_EQ(info->biHeight, rows.height);
            ASSERT_EQ(info->biWidth, rows.width);
            const std::uint8_t* bits = page.dib.data() + info->biSize;
            // A sample of the rows is enough: with 1100 rows, r runs 0, 97 ... 1067, twelve rows
            // in all, and r = 0 is compared with bitmap row 1099. The padding after width * 3
            // bytes is left out.
            for (int r = 0; r < rows.height; r += 97)
                ASSERT_EQ(
                    std::memcmp(bits + static_cast<std::size_t>(rows.height - 1 - r) * rows.sync,
                                memory[i].pixels.data() + static_cast<std::size_t>(r) * rows.sync,
                                static_cast<std::size_t>(rows.width) * 3),
                    0)
                    << i << " " << r;
        }
        // A copy is kept because the next pass clears the rig's pages.
        if (mechanism == TWSX_MEMORY) memory = rig.Pages();
    }
}

/// The sides of a batch of `sheets` letters, in the order they came; empty when it failed.
std::vector<int> BatchSides(rig::Rig& rig, int sheets) {
    // The pages stay in the rig, so a caller can go on to check their records. Callers compare the
    // result with a list that is not empty, so a failed batch shows as a difference.
    std::vector<int> sides;
    if (!LoadLetters(sheets)) return sides;
    rig.Pages().clear();
    rig.Scan().ScanStart(nullptr);
    if (rig.WaitForBatchEnd(60000) != 0) return sides;
    for (const rig::Delivered& page : rig.Pages()) sides.push_back(page.record.side);
    return sides;
}

TEST_F(ScannerSource, SettingsOutliveTheBatchEndAndAPageScan) {
    if (!Scans()) GTEST_SKIP() << "the driver does not scan yet: " << Said();
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetFeeder(1);
    rig.Scan().SetImageType(1800);
    rig.Scan().SetResolution(150);
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    const std::vector<int> twoSided{0, 1, 0, 1};
    // The batch end closes the source and opens it again: the second batch is set by the first's
    // settings alone.
    EXPECT_EQ(BatchSides(rig, 2), twoSided) << "the first batch";
    EXPECT_EQ(BatchSides(rig, 2), twoSided) << "the second batch";
    // The rig was cleared before the second batch, so these records show what that batch was
    // scanned with, after the source had been opened again.
    ASSERT_EQ(rig.Pages().size(), 4u);
    EXPECT_EQ(rig.Pages()[0].record.image.samplesPerPixel, 1);
    EXPECT_EQ(rig.Pages()[0].record.image.bitsPerSample, 8);
    EXPECT_EQ(rig.Pages()[0].record.image.xResolution, 150);
    // Starts at a value that is no feeder setting, so a getter that writes nothing is noticed.
    int feeder = -1;
    rig.Scan().GetFeeder(&feeder);
    EXPECT_EQ(feeder, 1);

    // A page scan takes one side, then puts the two-sided batch back.
    ASSERT_TRUE(LoadLetters(2));
    rig.Pages().clear();
    rig.Scan().ScanPageStart(nullptr);
    ASSERT_EQ(rig.WaitForBatchEnd(60000), 0);
    EXPECT_EQ(rig.Pages().size(), 1u);
    rig.Scan().GetFeeder(&feeder);
    EXPECT_EQ(feeder, 1) << "after a page scan";
    // One sheet must give both sides again, which a feeder setting left at one side by the page
    // scan would not do.
    EXPECT_EQ(BatchSides(rig, 1), (std::vector<int>{0, 1})) << "after a page scan";
    ASSERT_FALSE(rig.Pages().empty());
    EXPECT_EQ(rig.Pages()[0].record.image.xResolution, 150) << "after a page scan";
}

TEST_F(ScannerSource, AJobsSettingsTextDecidesTheDeliveredModeResolutionAndSides) {
    if (!Scans()) GTEST_SKIP() << "the driver does not scan yet: " << Said();
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetFeeder(1);
    rig.Scan().SetImageType(1800);
    rig.Scan().SetResolution(150);
    char folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    ::GetTempFileNameA(folder, "job", 0, file);
    rig.Scan().StoreSetting(file);
    // All three settings are moved away from the stored ones, so two-sided grey pages at 150 dpi
    // can come only from the restored file.
    rig.Scan().SetFeeder(0);
    rig.Scan().SetImageType(3800);
    rig.Scan().SetResolution(300);
    rig.Scan().RestoreSetting(file);
    ::DeleteFileA(file);
    // The transfer mechanism is set after the restore, so the test does not depend on what the
    // file says about it.
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    EXPECT_EQ(BatchSides(rig, 1), (std::vector<int>{0, 1}));
    ASSERT_FALSE(rig.Pages().empty());
    EXPECT_EQ(rig.Pages()[0].record.image.samplesPerPixel, 1);
    EXPECT_EQ(rig.Pages()[0].record.image.bitsPerSample, 8);
    EXPECT_EQ(rig.Pages()[0].record.image.xResolution, 150);
}

TEST_F(ScannerSource, AnEmptyFeederOrAJamEndsTheBatchAsFailedWithTheDriversTextAndTheNextWorks) {
    if (!Scans()) GTEST_SKIP() << "the driver does not scan yet: " << Said();
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetFeeder(0);
    rig.Scan().SetImageType(1800);
    rig.Scan().SetResolution(100);
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    // Here pages counts the sides delivered whole. Scanning is one-sided, so a jam in sheet 2 of 3
    // leaves one: the first sheet.
    struct Case {
        const char* what;
        int sheets;
        int jammedSheet;  // 0: none
        std::size_t pages;
    } cases[] = {{"an empty feeder", 0, 0, 0}, {"a jam in the second sheet", 3, 2, 1}};
    for (const Case& c : cases) {
        sim::Control::ClearFeeder();
        if (c.sheets) {
            ASSERT_TRUE(LoadLetters(c.sheets));
        }
        if (c.jammedSheet) {
            ASSERT_TRUE(sim::Control::FaultInSheet(
                c.jammedSheet, {simcore::FaultKind::Sense, simcore::sense::kJam}, 500));
        }
        rig.Pages().clear();
        rig.Scan().ScanStart(nullptr);
        // The wait returns 1 for a batch that ended as failed and 0 for one that ended normally.
        EXPECT_EQ(rig.WaitForBatchEnd(60000), 1) << c.what;
        std::string text;
        int code = 0;
        rig.Scan().Driver()->GetCustomError(text, code);
        EXPECT_LT(code, 0) << c.what;
        // The code, then the driver's own words for it.
        EXPECT_GT(text.size(), 12u) << c.what << ": " << text;
        // Searching backwards from position 0 can match only at the very start, so this is a test
        // for the prefix.
        EXPECT_EQ(text.rfind("0x", 0), 0u) << text;
        std::size_t whole = 0;
        // A page cut short may still be delivered, marked as failed, so the number of pages alone
        // would not do.
        for (const rig::Delivered& page : rig.Pages()) whole += page.record.failed ? 0 : 1;
        EXPECT_EQ(whole, c.pages) << c.what;
        EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0) << c.what;
        sim::Control::ClearFaults();

        // The same rig goes on with its settings unchanged; LoadLetters also takes out the sheets
        // that the jam left behind.
        ASSERT_TRUE(LoadLetters(1));
        rig.Pages().clear();
        rig.Scan().ScanStart(nullptr);
        EXPECT_EQ(rig.WaitForBatchEnd(60000), 0) << "after " << c.what;
        EXPECT_EQ(rig.Pages().size(), 1u) << "after " << c.what;
    }
}

TEST_F(ScannerSource, StopAndCancelEndTheBatchBetweenPages) {
    if (!Scans()) GTEST_SKIP() << "the driver does not scan yet: " << Said();
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetImageType(1800);
    rig.Scan().SetResolution(100);
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    // Both cases ask for the end after page 1, the front of the first sheet. A stop still delivers
    // its back, making 2 pages; a cancel leaves it at 1.
    struct Case {
        bool cancel;
        std::size_t pages;
    } cases[] = {{false, 2}, {true, 1}};
    for (const Case& c : cases) {
        // Two-sided: a stop finishes the sheet it is on, a cancel ends at once.
        rig.Scan().SetFeeder(1);
        ASSERT_TRUE(LoadLetters(4));
        rig.Pages().clear();
        rig.StopAfterPage(1, c.cancel);
        // SheetsFed is read before and after, and the difference must stay below the four sheets
        // loaded: the batch ended early instead of running the feeder empty.
        const int fedBefore = sim::Control::SheetsFed();
        rig.Scan().ScanStart(nullptr);
        // Ending a batch on request is not a failure, so the result is 0 for both.
        EXPECT_EQ(rig.WaitForBatchEnd(60000), 0) << (c.cancel ? "cancel" : "stop");
        EXPECT_EQ(rig.Pages().size(), c.pages) << (c.cancel ? "cancel" : "stop");
        EXPECT_LT(sim::Control::SheetsFed() - fedBefore, 4) << (c.cancel ? "cancel" : "stop");
        EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0);

        // Takes the request back, or it could end the next batch too; that one must deliver both
        // sides of its sheet.
        rig.StopAfterPage(0, false);
        rig.Scan().SetFeeder(1);
        ASSERT_TRUE(LoadLetters(1));
        rig.Pages().clear();
        rig.Scan().ScanStart(nullptr);
        EXPECT_EQ(rig.WaitForBatchEnd(60000), 0) << "the next batch";
        EXPECT_EQ(rig.Pages().size(), 2u) << "the next batch";
    }
}

TEST_F(ScannerSource, ScanPageTakesOneSideOfATwoSidedSheet) {
    if (!Scans()) GTEST_SKIP() << "the driver does not scan yet: " << Said();
    rig::Rig rig(OtherScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetFeeder(1);
    rig.Scan().SetImageType(1800);
    rig.Scan().SetResolution(100);
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    // A normal batch would make four pages of these two sheets; the page scan must deliver the
    // first side alone.
    ASSERT_TRUE(LoadLetters(2));
    rig.Scan().ScanPageStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(60000), 0);
    ASSERT_EQ(rig.Pages().size(), 1u);
    EXPECT_EQ(rig.Pages()[0].record.side, 0);
    EXPECT_EQ(rig.Pages()[0].record.failed, 0);
}

}  // namespace
