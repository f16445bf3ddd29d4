// DEFINE SCAN MODE sends the batch page 0x32, the drop-out page 0x36 and, at batch start only, the
// add-on page 0x30; manual feed reads page 0x32 back and changes only its MF bit.

#include "Rig.h"

using rig::Bytes;

namespace {

// Byte positions in the 20-byte pages.
constexpr std::size_t kPageCode = 4, kScanSide = 6, kModes = 10, kDocuments = 13,
                      kFrontDropOut = 11, kBackFilter = 16, kAddOnSwitches = 9, kDetect3 = 12,
                      kDetect4 = 13;
// kRenewal and kMF have the same value but belong to different bytes: the first is set in the page
// code at offset 4, the second among the modes at offset 10.
constexpr std::uint8_t kRenewal = 0x80, kMF = 0x80, kBatch = 0x40, kVerifyScan = 0x02;

class ScanModes : public rig::Commands {
protected:
    void SetUp() override {
        // The base set-up comes first because it initializes the tags that the lines below set.
        Commands::SetUp();
        driver.Set("SamplesPerPixel", 1);
        driver.Set("BitsPerSample", 8);
        // This is the count that a batch page carries in its documents byte.
        driver.pM->m_lRemainingPages = 5;
        driver.pM->m_bVlm_Front = true;
    }
    /// The pages sent, after checking that each went with the 20-byte DEFINE SCAN MODE block.
    std::vector<Bytes> Define(std::int32_t batch) {
        // Earlier commands are dropped so that the result holds the pages of this call alone, in
        // the order sent; tests index them as 0 for page 0x32, 1 for 0x36 and 2 for 0x30.
        driver.sent.clear();
        driver.DefineScanMode(batch, 0, 0, 0, 0, 0);
        std::vector<Bytes> pages;
        for (const rig::Sent& s : driver.sent) {
            EXPECT_EQ(s.cdb, (Bytes{0xD6, 0x10, 0, 0, 20, 0}));
            EXPECT_EQ(s.data.size(), 20u);
            pages.push_back(s.data);
        }
        return pages;
    }
};

Bytes ScanModePage(std::uint8_t modes) {
    Bytes page(20, 0);
    page[4] = 0x32;
    // The length byte leaves out itself and the five before it: 20 - 6 = 14.
    page[5] = 14;
    page[7] = 1;
    page[kModes] = modes;
    return page;
}

}  // namespace

TEST_F(ScanModes, AQueryOfManualFeedReadsPage32AndSendsNothing) {
    driver.replies.push_back(ScanModePage(kMF | kBatch));
    // The 1 comes from the MF bit in the queued page, not from the 0 passed in, which a query does
    // not apply.
    EXPECT_EQ(driver.SetManualFeedMode(0, true), 1);
    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_EQ(driver.sent[0].cdb, (Bytes{0xD5, 0, 0x32, 0, 20, 0}));
}

TEST_F(ScanModes, ManualFeedOtherThanOneClearsMFAndSendsThePageBackAsRead) {
    driver.replies.push_back(ScanModePage(kMF | kBatch));
    EXPECT_EQ(driver.SetManualFeedMode(2, false), 2);
    ASSERT_EQ(driver.sent.size(), 2u);
    // Only MF differs from the page that was read: 0xC0 in the modes byte goes back as 0x40, and
    // the other bytes are untouched.
    EXPECT_EQ(driver.sent[1].data, ScanModePage(kBatch));
    EXPECT_TRUE(driver.pM->m_bBatchMode);
}

TEST_F(ScanModes, ABatchSendsThreePagesAndAPrescanOneSheetWithoutBatchMode) {
    const std::vector<Bytes> pages = Define(1);
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0][kPageCode], 0x32);
    EXPECT_EQ(pages[1][kPageCode], 0x36);
    EXPECT_EQ(pages[2][kPageCode], 0x30);
    EXPECT_EQ(pages[0][kModes] & kBatch, kBatch);
    EXPECT_EQ(pages[0][kDocuments], 5);
    EXPECT_EQ(pages[0][kScanSide], 0);

    // A real window handle is needed here, since the prescan depends on the panel having a window;
    // it has no size and is never shown.
    HWND panel = ::CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    driver.panelWindow = panel;
    driver.Set("TagPreScan", 1);
    const std::vector<Bytes> prescan = Define(1);
    // The handle is taken back before the window is destroyed, so that the driver is not left with
    // a dead one.
    driver.panelWindow = nullptr;
    ::DestroyWindow(panel);
    EXPECT_EQ(prescan[0][kModes] & kBatch, 0);
    // A prescan asks for one document although five pages remain.
    EXPECT_EQ(prescan[0][kDocuments], 1);
    EXPECT_FALSE(driver.pM->m_bBatchMode);
}

TEST_F(ScanModes, DuringABatchThePagesAreRenewalsAndTheAddOnPageIsNotSent) {
    driver.Scanning(true);
    driver.pM->m_bBatchMode = true;
    const std::vector<Bytes> pages = Define(0);
    ASSERT_EQ(pages.size(), 2u);
    // The renewal bit is added to the page code, so 0x32 goes out as 0xB2 and 0x36 as 0xB6.
    EXPECT_EQ(pages[0][kPageCode], kRenewal | 0x32);
    EXPECT_EQ(pages[1][kPageCode], kRenewal | 0x36);
    // Batch mode stays on in the page even though Define was called with 0, because the batch is
    // already running.
    EXPECT_EQ(pages[0][kModes] & kBatch, kBatch);
}

TEST_F(ScanModes, BothSidesOfADuplexPage) {
    driver.pM->m_bDuplexPage = true;
    // Side value 2 stands for both sides; the front alone gives 0, as the batch test shows.
    EXPECT_EQ(Define(1)[0][kScanSide], 2);
}

TEST_F(ScanModes, AColourScanCarriesNoDropOut) {
    driver.Set("SamplesPerPixel", 3);
    const Bytes page = Define(1)[1];
    // Bytes 11 to 16 of page 0x36 hold the drop-out and filter settings, and all six must be zero.
    for (std::size_t i = kFrontDropOut; i <= kBackFilter; ++i) EXPECT_EQ(page[i], 0) << i;
}

TEST_F(ScanModes, OnlyTheLowestBitOfAVerifyCountCounts) {
    driver.pM->m_bVerifyCountAvailable = true;  // the page builder, not this scanner's offer
    const struct {
        std::int32_t count;
        std::uint8_t bit;
    } cases[] = {{1, kVerifyScan}, {2, 0}};
    for (const auto& c : cases) {
        driver.Set("VerifyCount", c.count);
        // A count of 2 is binary 10, so its lowest bit is 0 and the switch stays off, while 1
        // turns it on.
        EXPECT_EQ(Define(1)[2][kAddOnSwitches] & kVerifyScan, c.bit) << c.count;
    }
}

TEST_F(ScanModes, PageTypeDetectionAsksTheScannerAndClearsTheColours) {
    driver.Set("SamplesPerPixel", 3);  // page-type detection is offered for colour scans
    driver.Set("DetectPageType", 1);
    ASSERT_EQ(driver.Get("DetectPageType"), 1);
    const std::vector<Bytes> pages = Define(1);
    for (std::size_t i = kFrontDropOut; i <= kBackFilter; ++i) EXPECT_EQ(pages[1][i], 0) << i;
    EXPECT_EQ(pages[2][kDetect3], 16);
    // Offset 13 means detection here, in page 0x30; in page 0x32 the same offset is the document
    // count.
    EXPECT_EQ(pages[2][kDetect4], 2);
}

TEST_F(ScanModes, TheWindowTagIsUnchangedAndAFailedPageStopsTheRest) {
    const std::int32_t before = driver.Get("Window");
    Define(1);
    EXPECT_EQ(driver.Get("Window"), before);
    driver.sent.clear();
    // failAt counts from 0, so the second command, page 0x36, is the one that throws.
    driver.failAt = 1;
    EXPECT_THROW(driver.DefineScanMode(1, 0, 0, 0, 0, 0), int);
    // The rig records an empty entry for a failing command before it throws, so two entries mean
    // that page 0x30 was never tried.
    EXPECT_EQ(driver.sent.size(), 2u);
    // The tag must hold its old value on the path left by the exception as well.
    EXPECT_EQ(driver.Get("Window"), before);
}

TEST_F(ScanModes, DoubleFeedByLengthAndJamlessFeedingReachTheAddOnPage) {
    constexpr std::size_t kDetections = 7;
    constexpr std::uint8_t kLength = 0x01, kContinueScan = 0x10;
    // Both bits are checked as clear first, so that their later appearance can be put down to the
    // two tags.
    EXPECT_EQ(Define(1)[2][kDetections] & kLength, 0);
    EXPECT_EQ(Define(1)[2][kAddOnSwitches] & kContinueScan, 0);
    driver.Set("DetectDoubleFeedLength", 1);
    driver.Set("FeederJamless", 1);
    const Bytes addOn = Define(1)[2];
    EXPECT_EQ(addOn[kDetections] & kLength, kLength);
    EXPECT_EQ(addOn[kAddOnSwitches] & kContinueScan, kContinueScan);
}
