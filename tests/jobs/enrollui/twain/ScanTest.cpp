// Scanning through the client classes and the source manager, with the scripted source.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "ClientRig.h"
#include "enrollui/twain/ScanLog.h"
#include "testsupport/Watcher.h"

namespace {

using rig::Delivered;
using rig::MakePage;
using rig::Rig;

constexpr const char* kName = "Velmo QX-410 TWAIN";

// Bytes of a row padded to 32 bits: 50 RGB pixels are 1200 bits, or 150 bytes, and give 152; 61
// gray pixels give 64.
std::uint32_t Row(int bitsPerPixel, int width) { return (bitsPerPixel * width + 31) / 32 * 4; }

/// The scripted source's byte at `index` of `row`, as the client stores it: RGB reversed to BGR.
std::uint8_t ExpectedByte(int page, int row, std::uint32_t index, bool rgb) {
    if (!rgb) return ScriptedPixel(page, row, index);
    // Finds the start of the pixel and mirrors the place within it: index 3 reads source byte 5,
    // index 4 stays at 4, and index 5 reads 3.
    const std::uint32_t pixel = index / 3 * 3;
    return ScriptedPixel(page, row, pixel + 2 - index % 3);
}

/// A feeder of 216 by 356 mm: room for pages that grow.
void AddFeederLimits(ScriptedScript& script) {
    // Without these two capabilities, rows beyond the announced length are lost and the page
    // fails, as the last case of PagesOfOtherSizesThanAnnouncedKeepTheRowsThatCame shows.
    ScriptedCap width{};
    width.cap = vlmcap::kFeederMaxWidth;
    width.conType = TWON_ONEVALUE;
    width.itemType = TWTY_INT32;
    width.current = 216;
    ScriptedCap length = width;
    length.cap = vlmcap::kFeederMaxLength;
    length.current = 356;
    rig::AddCap(script, width);
    rig::AddCap(script, length);
}

// Checks a sample: each fifth row and each seventh byte. As 7 is no multiple of 3, the sample
// moves through the three colour bytes. The width is in pixels, so the padding at the row's end is
// not compared.
void ExpectPixels(const Delivered& page, int pageNo, bool rgb, int width) {
    const int sync = page.record.image.sync;
    for (int row = 0; row < page.record.image.height; row += 5)
        for (int i = 0; i < width * (rgb ? 3 : 1); i += 7)
            ASSERT_EQ(page.pixels[row * sync + i], ExpectedByte(pageNo, row, i, rgb))
                << "page " << pageNo << " row " << row << " byte " << i;
}

TEST(Sources, TheLastSourceWhoseNameMatchesIsOpened) {
    ScriptedScript other = rig::EmptyScript();
    // The names differ only in case. Probing with the capitals must open this one, which shows
    // both that case is ignored and that the later match wins.
    std::strcpy(other.productName, "velmo qx-410 twain");
    HMODULE second = rig::InstallSource("ZzSecond.ds", other);
    ASSERT_TRUE(second);
    {
        // The rig lives in an inner scope so that its front end has let go of the second source
        // before the library is freed and its file deleted; Windows refuses to delete a loaded
        // module.
        Rig rig(rig::EmptyScript());
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        EXPECT_EQ(rig.Scan().GetSourceName(), "velmo qx-410 twain");
    }
    ::FreeLibrary(second);
    // The second source is removed from the manager's folder, or later tests would open it in
    // place of their own.
    char folder[MAX_PATH] = {};
    ::GetWindowsDirectoryA(folder, MAX_PATH);
    ::DeleteFileA((std::string(folder) + "\\twain_32\\ZzSecond.ds").c_str());
}

/// Whether the source manager is closed, or unloaded by every front end: the test opens it
/// itself, and closes it again.
bool ManagerIsClosed(HWND owner) {
    // GetModuleHandle adds no reference, so asking does not keep the manager loaded; null means
    // that nobody in the process holds it.
    HMODULE manager = ::GetModuleHandleA("TWAIN_32.DLL");
    if (!manager) return true;
    auto entry = reinterpret_cast<DSMENTRYPROC>(
        reinterpret_cast<void*>(::GetProcAddress(manager, "DSM_Entry")));
    if (!entry) return false;
    TW_IDENTITY origin{};
    // The manager serves one front end at a time, so opening it here succeeds only if the front
    // ends before have closed it.
    if (entry(&origin, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &owner) != TWRC_SUCCESS)
        return false;
    // Closing again leaves the manager as it was found, and a failure to close counts as not
    // closed.
    return entry(&origin, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &owner) == TWRC_SUCCESS;
}

// Two front ends in one process: each scan window carries its requests to its own front end's
// driver, whichever front end came last or has ended.
TEST(Sources, EachFrontEndsWindowServesItsOwnDriver) {
    Rig rig(rig::EmptyScript());
    testsupport::ExpectBox(L"OPENDSM failed");  // the manager serves one front end at a time
    // Shares the first rig's owner window. Its attempt to open the manager fails with the expected
    // box, since the first front end holds it.
    auto second = std::make_unique<lmr::CScan>(rig.Window());
    EXPECT_TRUE(rig.Scan().Probe(kName, FALSE)) << "while a later front end exists";
    second.reset();
    // The release must still reach the first front end's driver after the second has gone;
    // otherwise the manager would stay open and the next check fail.
    rig.Scan().ReleaseDriver();
    EXPECT_TRUE(ManagerIsClosed(rig.Window())) << "released after the later front end ended";
}

// Each front end's scan thread ends with its window, and its end closes what it opened, also
// once another front end of the process has ended before it.
TEST(Sources, EachFrontEndsScanThreadEndsWithItsWindow) {
    HWND owner =
        ::CreateWindowExA(0, "STATIC", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    testsupport::ExpectBox(L"OPENDSM failed");
    auto first = std::make_unique<lmr::CScan>(owner);
    // Created and destroyed in one statement, so the later front end has already ended when the
    // first one is ended below.
    std::make_unique<lmr::CScan>(owner).reset();
    const DWORD start = ::GetTickCount();
    first.reset();
    // The limit is half the longest wait, so passing means that the thread ended by itself and the
    // wait did not run out. The unsigned difference also holds when the tick counter wraps.
    EXPECT_LT(::GetTickCount() - start, 10000u);  // the end waits up to 20 s for the thread
    EXPECT_TRUE(ManagerIsClosed(owner));
    ::DestroyWindow(owner);
}

TEST(Sources, AMissingSourceIsReportedAndNothingOpens) {
    Rig rig(rig::EmptyScript());
    testsupport::ExpectBox(L"isn't installed yet");
    EXPECT_FALSE(rig.Scan().Probe("Velmo QX-999 TWAIN", TRUE));
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
}

// A source that is open already is kept as it is; one asked for after the manager was closed is
// refused with the engine's own box.
TEST(Sources, AnOpenSourceIsKeptAndNoneOpensWithoutTheManager) {
    Rig rig(rig::EmptyScript());
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    // The second request succeeds without a box because the source is open already.
    EXPECT_TRUE(rig.Scan().Probe(kName, TRUE)) << "open already";
    EXPECT_TRUE(testsupport::BoxesSeen().empty());
    // This closes the manager along with the source, so the next request finds no manager to open
    // a source with.
    rig.Scan().ReleaseDriver();
    testsupport::ExpectBox(L"state is under SOURCE_MANAGER_OPEN");
    EXPECT_FALSE(rig.Scan().Probe(kName, TRUE));
    const std::vector<testsupport::SeenBox> boxes = testsupport::BoxesSeen();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"error");
}

TEST(MemoryTransfer, ABatchDeliversEveryPageThenOneBatchEnd) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 3;
    // Two RGB pages and a gray one of another size show that format and row size are taken anew
    // for each page. Widths 50 and 61 both need padding.
    script.pages[0] = MakePage(50, 30, TWPT_RGB);
    script.pages[1] = MakePage(50, 30, TWPT_RGB);
    script.pages[2] = MakePage(61, 20, TWPT_GRAY);
    script.pages[1].side = 1;
    ScriptedCap side{};
    side.cap = vlmcap::kLastPageSide;
    side.conType = TWON_ONEVALUE;
    side.itemType = TWTY_INT32;
    rig::AddCap(script, side);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    // The end message carries 0 for a batch that went well and 1 for a failed one; -1 means that
    // none came in time.
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    ASSERT_EQ(rig.Pages().size(), 3u);
    EXPECT_EQ(rig.PageMessages(), 3);
    EXPECT_EQ(rig.PageDoneMessages(), 3);
    EXPECT_EQ(rig.BatchEnds(), 1);
    for (int p = 0; p < 3; ++p) {
        const auto& image = rig.Pages()[p].record.image;
        const bool rgb = p < 2;
        EXPECT_EQ(image.width, rgb ? 50 : 61);
        EXPECT_EQ(image.height, rgb ? 30 : 20);
        EXPECT_EQ(image.sync, static_cast<int>(Row(rgb ? 24 : 8, image.width)));
        EXPECT_EQ(image.samplesPerPixel, rgb ? 3 : 1);
        EXPECT_EQ(image.bitsPerSample, 8);
        EXPECT_EQ(image.xResolution, 200);
        // The rig fills this in from the page-done message, so it is known only after the page
        // itself was delivered.
        EXPECT_EQ(rig.Pages()[p].record.failed, 0);
        ExpectPixels(rig.Pages()[p], p, rgb, image.width);
    }
    (void)side;
}

// A source that enables with a changed setting answers TWRC_CHECKSTATUS: it is enabled all the
// same, and the batch scans.
TEST(MemoryTransfer, ASourceEnabledWithCheckStatusScans) {
    ScriptedScript script = rig::EmptyScript();
    script.enableCheckStatus = 1;
    script.pageCount = 1;
    script.pages[0] = MakePage(16, 8, TWPT_GRAY);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    ASSERT_EQ(rig.Pages().size(), 1u);
    EXPECT_EQ(rig.Pages()[0].record.failed, 0);
}

TEST(MemoryTransfer, PagesOfOtherSizesThanAnnouncedKeepTheRowsThatCame) {
    struct Case {
        const char* what;
        // How the source departs from the announced 40 by 20 page; 0 leaves that part as
        // announced. The fields after these are the size and the outcome the client must report.
        int rowsSent, columnsSent, emptyLast;
        int height, width;
        bool limits;
        int failed;
    } cases[] = {
        {"more rows than announced grow the page", 45, 0, 0, 45, 40, true, 0},
        {"fewer rows end the page early", 12, 0, 0, 12, 40, true, 0},
        {"an empty last chunk ends the page with the rows that came", 20, 0, 1, 20, 40, true, 0},
        {"wider chunks change the width", 0, 48, 0, 20, 48, true, 0},
        // The announced rows all come, into the page's own rows; the rest are lost.
        {"rows beyond the reservation are lost and the page fails", 45, 0, 0, 20, 40, false, 1},
    };
    for (const Case& c : cases) {
        ScriptedScript script = rig::EmptyScript();
        // 356 mm at 200 dots per inch are about 2800 rows, far more than the 45 sent, so the page
        // can grow. The last case leaves the limits out and keeps its 20 rows.
        if (c.limits) AddFeederLimits(script);
        script.pageCount = 1;
        script.pages[0] = MakePage(40, 20, TWPT_GRAY);
        script.pages[0].rowsSent = c.rowsSent;
        script.pages[0].columnsSent = c.columnsSent;
        script.pages[0].emptyLastChunk = c.emptyLast;
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
        rig.Scan().ScanStart(nullptr);
        // The batch ends with 0 even in the case whose page fails: a failed page does not by
        // itself make a failed batch.
        EXPECT_EQ(rig.WaitForBatchEnd(), 0) << c.what;
        ASSERT_EQ(rig.Pages().size(), 1u) << c.what;
        const Delivered& page = rig.Pages()[0];
        EXPECT_EQ(page.record.image.height, c.height) << c.what;
        EXPECT_EQ(page.record.image.width, c.width) << c.what;
        EXPECT_EQ(page.record.failed, c.failed) << c.what;
        if (!c.failed || c.rowsSent < 20) ExpectPixels(page, 0, false, page.record.image.width);
    }
}

TEST(MemoryTransfer, TheSourcesRowSizeIsNeverTrustedBlindly) {
    // Rows shorter than the page's are copied only as far as they go; rows without a size fail
    // the page rather than divide by zero.
    const struct {
        const char* what;
        // MakePage leaves this at 0, the page's natural row size, so -1 is what asks the source
        // for rows of no size.
        int bytesPerRow;
        int failed;
    } cases[] = {{"short rows", 24, 0}, {"rows of no size", -1, 1}};
    for (const auto& c : cases) {
        ScriptedScript script = rig::EmptyScript();
        AddFeederLimits(script);
        script.pageCount = 1;
        script.pages[0] = MakePage(40, 20, TWPT_GRAY);
        script.pages[0].bytesPerRow = c.bytesPerRow;
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
        rig.Scan().ScanStart(nullptr);
        // Either result is accepted; what must not happen is that no end arrives and the wait
        // gives -1.
        EXPECT_GE(rig.WaitForBatchEnd(), 0) << c.what;
        ASSERT_EQ(rig.Pages().size(), 1u) << c.what;
        const Delivered& page = rig.Pages()[0];
        EXPECT_EQ(page.record.failed, c.failed) << c.what;
        if (c.failed) continue;
        const int sync = page.record.image.sync;
        ASSERT_EQ(sync, 40);
        for (int row = 0; row < page.record.image.height; ++row) {
            // The source's rows have 24 bytes: 23 is the last that may be copied, and 24 must
            // still be the zero of the page's own buffer.
            EXPECT_EQ(page.pixels[row * sync + 23], ScriptedPixel(0, row, 23)) << row;
            EXPECT_EQ(page.pixels[row * sync + 24], 0) << "read past the source's row " << row;
        }
    }
}

TEST(MemoryTransfer, AJpegPageArrivesWholeWithoutSizes) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 1;
    script.pages[0] = MakePage(100, 100, TWPT_RGB);
    script.pages[0].compression = TWCP_JPEG;
    script.pages[0].jpegBytes = 100 * 100 * 3 + 5000;  // larger than the raw page: the buffer grows
    AddFeederLimits(script);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    // Asking for two columns and still getting one page shows that the division is skipped.
    rig.Scan().SetDivision(2, 1, 0);  // a JPEG page is never divided
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    ASSERT_EQ(rig.Pages().size(), 1u);
    const Delivered& page = rig.Pages()[0];
    // The size is unknown to the client, and -1 is also the value at which CBunkatsu declines to
    // divide.
    EXPECT_EQ(page.record.image.width, -1);
    EXPECT_EQ(page.record.image.height, -1);
    ASSERT_EQ(page.record.image.bufferSize, script.pages[0].jpegBytes);
    // The compressed bytes are one run without rows, so the index counts on from row 0 through the
    // whole buffer.
    for (std::uint32_t i = 0; i < page.pixels.size(); i += 997)
        ASSERT_EQ(page.pixels[i], ScriptedPixel(0, 0, i));
}

TEST(NativeTransfer, GivesTheSamePixelsAsMemoryTransfer) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 1;
    script.pages[0] = MakePage(33, 9, TWPT_RGB);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().ScanStart(nullptr);  // native is the default
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    ASSERT_EQ(rig.Pages().size(), 1u);
    const auto& dib = rig.Pages()[0].dib;
    ASSERT_GE(dib.size(), sizeof(BITMAPINFOHEADER));
    const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    EXPECT_EQ(header->biWidth, 33);
    EXPECT_EQ(header->biHeight, 9);
    // 99 bytes of pixels are padded to 100.
    const std::uint32_t row = Row(24, 33);
    for (int r = 0; r < 9; ++r) {
        // The bitmap is stored bottom up, so page row 0 lies 8 * 100 = 800 bytes after the header.
        // With 24 bits per pixel no colour table stands between header and pixels.
        const std::uint8_t* line = dib.data() + sizeof(BITMAPINFOHEADER) + (8 - r) * row;
        for (std::uint32_t i = 0; i < 99; ++i)
            ASSERT_EQ(line[i], ExpectedByte(0, r, i, true)) << r << "," << i;
    }
}

// A scan whose source does not open ends at once, and as failed: the owner must not take an
// empty batch for a scanned one.
TEST(BatchEnd, ASourceThatDoesNotOpenEndsTheBatchAsFailed) {
    Rig rig(rig::EmptyScript());
    // The source is named but not probed, so the scan itself has to open it and meets the failure.
    rig.Scan().SetSourceName("Velmo QX-999 TWAIN");
    testsupport::ExpectBox(L"isn't installed yet");
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 1);
    EXPECT_EQ(rig.BatchEnds(), 1);
    EXPECT_TRUE(rig.Pages().empty());
    EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0);
}

TEST(BatchEnd, FailuresEndTheBatchAsFailedAndTheNextBatchWorks) {
    struct Case {
        const char* what;
        int pages;
        int infoError;
        int chunkFailure;
        // The driver's own error code, which must still be readable after the batch has ended.
        int expectedCode;
    } cases[] = {
        {"an empty feeder", 0, 0, 0, -4401},
        {"a jam before the page leaves the source", 1, -4426, 0, -4426},
        {"a jam in the middle of the page", 1, 0, 2, -4426},
    };
    for (const Case& c : cases) {
        ScriptedScript script = rig::EmptyScript();
        script.pageCount = static_cast<std::uint32_t>(c.pages);
        script.pages[0] = MakePage(40, 40, TWPT_GRAY);
        script.pages[0].failInfoCode = c.infoError;
        script.pages[0].failAtChunk = c.chunkFailure;
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
        rig.Scan().ScanStart(nullptr);
        EXPECT_EQ(rig.WaitForBatchEnd(), 1) << c.what;
        std::string text;
        int code = 0;
        rig.Scan().Driver()->GetCustomError(text, code);
        EXPECT_EQ(code, c.expectedCode) << c.what;
        EXPECT_NE(text.find("Scripted driver error"), std::string::npos) << text;
        EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0) << c.what;
        if (c.chunkFailure) {
            ASSERT_EQ(rig.Pages().size(), 1u);
            // Chunks have 7 rows and the second one fails, so exactly the first is kept. The page
            // is still handed to the owner, cut to that height.
            EXPECT_EQ(rig.Pages()[0].record.image.height, 7) << "the rows before the jam are kept";
        }
    }
}

// A transfer the driver cancels fails with a plain condition: only the runner's build asks the
// driver for its error then.
TEST(BatchEnd, ACancelledTransferFetchesTheDriversErrorOnlyInTheRunner) {
    for (const bool runner : {true, false}) {
        ScriptedScript script = rig::EmptyScript();
        script.pageCount = 1;
        script.pages[0] = MakePage(40, 40, TWPT_GRAY);
        script.pages[0].cancelAtChunk = 2;
        lmr::ClientVariant variant;
        // The variant is set before the rig is built, because the scan object takes it in its
        // constructor.
        variant.fetchErrorOnCancel = runner;
        Rig rig(script, variant);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
        rig.Scan().ScanStart(nullptr);
        EXPECT_GE(rig.WaitForBatchEnd(), 0) << runner;
        std::string text;
        int code = 0;
        rig.Scan().Driver()->GetCustomError(text, code);
        // Code 0 with no driver text shows that the error was not asked for; the batch still ends
        // and the scanner is free in both variants.
        EXPECT_EQ(code, runner ? -4526 : 0) << runner;
        EXPECT_EQ(text.find("Scripted driver error") != std::string::npos, runner) << text;
        EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0) << runner;
    }
}

TEST(BatchEnd, StopAndCancelEndTheBatchBetweenPages) {
    struct Case {
        bool cancel;
        // Pages expected after a request made during page 1: a stop lets the sheet's second page
        // through, a cancel does not.
        std::size_t pages;
    } cases[] = {{false, 2}, {true, 1}};
    for (const Case& c : cases) {
        ScriptedScript script = rig::EmptyScript();
        script.pageCount = 6;
        for (int i = 0; i < 6; ++i) script.pages[i] = MakePage(16, 8, TWPT_GRAY);
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
        rig.StopAfterPage(1, c.cancel);
        rig.Scan().ScanStart(nullptr);
        EXPECT_EQ(rig.WaitForBatchEnd(), 0);
        // A stop finishes the sheet (both sides); a cancel ends at once.
        EXPECT_EQ(rig.Pages().size(), c.pages) << (c.cancel ? "cancel" : "stop");
        // Clears the request. The rig's page count runs on from the first batch, and the new batch
        // delivers the script's six pages from the start.
        rig.StopAfterPage(0, false);
        rig.Scan().ScanStart(nullptr);
        EXPECT_EQ(rig.WaitForBatchEnd(), 0);
        EXPECT_EQ(rig.Pages().size(), c.pages + 6) << "the next batch is whole";
    }
}

TEST(BatchEnd, ACloseRequestDuringAScanEndsTheBatch) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 4;
    for (int i = 0; i < 4; ++i) script.pages[i] = MakePage(16, 8, TWPT_GRAY);
    // The source asks to be closed after two of its four pages, so the other two must not arrive.
    script.closeRequestAfter = 2;
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_GE(rig.WaitForBatchEnd(), 0);
    EXPECT_EQ(rig.Pages().size(), 2u);
    EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0);
}

TEST(BatchEnd, AScanWhileBusyAnswersAtOnceWithABatchEnd) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 1;
    script.pages[0] = MakePage(16, 8, TWPT_GRAY);
    // With this value the settings window stays open, which keeps the driver busy for the rest of
    // the test.
    script.uiClose = 2;
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    // The source's settings window is open: busy value 2, and no second window opens.
    EXPECT_EQ(rig.Scan().ScannerSetting(nullptr, 0), 0);
    EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 2);
    // The refused second request answers with the busy value itself, while 0 means that the
    // request was accepted.
    EXPECT_EQ(rig.Scan().ScannerSetting(nullptr, 0), 2);
    rig.Scan().ScanStart(nullptr);
    // The owner waits for an end message whatever happens, so a scan refused as busy must send one
    // too; it carries 0 and no pages.
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    EXPECT_TRUE(rig.Pages().empty());
}

TEST(SettingsWindow, ARefusedWindowIsReportedAndLeavesTheScannerFree) {
    ScriptedScript script = rig::EmptyScript();
    script.refuseUIOnly = 1;
    script.pageCount = 1;
    script.pages[0] = MakePage(16, 8, TWPT_GRAY);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    // The answer is 0 although the source refuses the window, so a caller learns of the refusal
    // from SettingOpened.
    EXPECT_EQ(rig.Scan().ScannerSetting(rig.Window(), 0), 0);
    EXPECT_FALSE(rig.Scan().Driver()->SettingOpened());
    EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0);
    // Gives a WM_CLOSE that was posted by mistake the time to arrive; -1 afterwards means that
    // none did.
    rig.Pump(100);
    EXPECT_EQ(rig.CloseWParam(), -1);
    // Nothing waits for the window: the next batch scans.
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    EXPECT_EQ(rig.Pages().size(), 1u);
}

TEST(SettingsWindow, ItsParentLearnsWhetherItClosedWithOk) {
    const struct {
        int close;
        int wParam;
    } cases[] = {{1, 1}, {0, 0}};
    for (const auto& c : cases) {
        ScriptedScript script = rig::EmptyScript();
        script.uiClose = c.close;
        Rig rig(script);
        ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
        // The value 9 is set before the window opens and must be found in the settings file at the
        // end.
        rig.Scan().SetTagLong(300, 0, 9);
        EXPECT_EQ(rig.Scan().ScannerSetting(rig.Window(), 0), 0);
        // Waits up to 100 * 20 ms, about two seconds, and stops as soon as a WM_CLOSE has been
        // recorded.
        for (int i = 0; i < 100 && rig.CloseWParam() < 0; ++i) rig.Pump(20);
        EXPECT_EQ(rig.CloseWParam(), c.wParam);
        EXPECT_EQ(rig.Scan().Driver()->IsBusy(), 0);
        // The driver settings were left in the default settings file before the source closed.
        char text[32] = {};
        ::GetPrivateProfileStringA("CustomDsData", "Tag300", "", text, sizeof text,
                                   lmr::DefaultSettingsFile());
        EXPECT_STREQ(text, "9");
    }
}

TEST(Division, PagesArriveInPiecesUnlessTheySeparateAJob) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 2;
    script.pages[0] = MakePage(64, 10, TWPT_GRAY);
    script.pages[1] = MakePage(64, 10, TWPT_GRAY);
    // A page that separates jobs must stay whole, so the batch gives two pieces and one full page,
    // three deliveries in all.
    script.pages[1].endOfJob = 1;
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().SetDivision(2, 1, 0);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    ASSERT_EQ(rig.Pages().size(), 3u);
    EXPECT_EQ(rig.Pages()[0].record.image.width, 32);
    EXPECT_EQ(rig.Pages()[1].record.image.width, 32);
    // Half of the 64-byte row is 32, raised to the next whole 3-byte group, so the second piece
    // starts at byte 33 though it is 32 pixels wide.
    EXPECT_EQ(rig.Pages()[1].pixels[0], ScriptedPixel(0, 0, 33));
    EXPECT_EQ(rig.Pages()[2].record.image.width, 64);
    EXPECT_EQ(rig.Pages()[2].record.jobSeparation, 1);
}

TEST(Pages, TheOwnersQuestionIsAskedAndItsAnswerReturned) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 1;
    script.pages[0] = MakePage(16, 8, TWPT_GRAY);
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.AskAfterEachPage("Keep this page?");
    // The box is answered with Cancel, and the batch must nevertheless end normally with 0.
    testsupport::ExpectBox(L"Keep this page?", IDCANCEL);
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    // One page gives one question.
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
}

TEST(Pages, BarcodesComeWithThePageWhenTheDriverAsks) {
    ScriptedScript script = rig::EmptyScript();
    script.pageCount = 1;
    script.pages[0] = MakePage(16, 8, TWPT_GRAY);
    // With this set the source offers extended image information, from which the three barcodes
    // come.
    script.extImageInfoTag = 1;
    script.barcodeCount = 3;
    Rig rig(script);
    ASSERT_TRUE(rig.Scan().Probe(kName, FALSE));
    rig.Scan().SetScanOptions(FALSE, TWSX_MEMORY);
    rig.Scan().ScanStart(nullptr);
    EXPECT_EQ(rig.WaitForBatchEnd(), 0);
    ASSERT_EQ(rig.Pages().size(), 1u);
    // Types and texts are kept in parallel lists, so both must arrive in the order of the source's
    // records.
    EXPECT_EQ(rig.Pages()[0].barcodeTypes, (std::vector<std::uint32_t>{100, 101, 102}));
    EXPECT_EQ(rig.Pages()[0].barcodeTexts, (std::vector<std::string>{"CODE1", "CODE2", "CODE3"}));
}

}  // namespace
