// The model driver's scan-time answers: combining window records, pages per batch, the mirrored
// automatic size, paper errors under jam-less feeding and the image sizes.

#include <cstring>

#include "Rig.h"

using Commands = rig::Commands;

using model::HEAVYIMAGEINFO;

namespace {

HEAVYIMAGEINFO Grey(std::int32_t dpi, std::int32_t x, std::int32_t y, std::int32_t size) {
    HEAVYIMAGEINFO h;
    h.lLeading = h.bAreaValid = 1;
    h.lXpos = x, h.lYpos = y, h.lWidth = h.lHeight = size;
    h.lBps = 8, h.lSpp = 1;
    h.lXResolution = h.lYResolution = dpi;
    return h;
}

}  // namespace

TEST_F(Commands, TwoWindowsCombineIntoTheLargerAreaAtTheHigherResolution) {
    HEAVYIMAGEINFO r;
    ASSERT_TRUE(driver.model::SDKDriverC::GetHeavyImageInfo(Grey(200, 100, 100, 1000),
                                                            Grey(300, 0, 0, 300), r));
    EXPECT_EQ(r.lXResolution, 300);
    EXPECT_EQ(r.lXpos, 0);
    EXPECT_EQ(r.lYpos, 0);
    EXPECT_EQ(r.lWidth, 1650);
    EXPECT_EQ(r.lHeight, 1650);
    EXPECT_EQ(r.lSpp, 1);
}

TEST_F(Commands, WindowsThatDropDifferentColoursNeedAColourScan) {
    HEAVYIMAGEINFO a = Grey(300, 0, 0, 10), b = Grey(300, 0, 0, 10), r;
    a.bDropOutFrontValid = b.bDropOutFrontValid = 1;
    a.lDropOutFront = 1;
    b.lDropOutFront = 2;
    driver.model::SDKDriverC::GetHeavyImageInfo(a, b, r);
    EXPECT_EQ(r.lSpp, 3);
    EXPECT_EQ(r.lBps, 8);
    EXPECT_EQ(r.bDropOutFrontValid, 0);

    b.lDropOutFront = 1;  // the same colour stays a grey scan that drops it
    driver.model::SDKDriverC::GetHeavyImageInfo(a, b, r);
    EXPECT_EQ(r.lSpp, 1);
    EXPECT_EQ(r.bDropOutFrontValid, 1);
    EXPECT_EQ(r.lDropOutFront, 1);
}

TEST_F(Commands, PagesForImagesCountsTheWindowsOfAPage) {
    driver.Set("WindowCountFront", 2);
    driver.Set("WindowCountBack", 1);
    EXPECT_EQ(driver.PagesForImages(5, true), 2);
    EXPECT_EQ(driver.PagesForImages(5, false), 3);
    EXPECT_EQ(driver.PagesForImages(1, true), 1);
    EXPECT_EQ(driver.PagesForImages(0, true), 0);
}

TEST_F(Commands, TheSideWithoutASizeGetsTheOtherMirroredAcrossTheScanner) {
    // 5104 pixels at 600 dpi; at 240 dpi that is 2041, which the whole quotient of the two
    // resolutions (2) would have made 2552.
    const struct { std::int32_t dpi, mirroredX; } cases[] = {{300, 2552 - 600}};
    for (const auto& c : cases) {
        driver.SetRat("XResolution", c.dpi);
        model::SideResult front, back;
        front.bResult = true;
        front.lX = 100, front.lWidth = 500, front.lLength = 700;
        driver.MirrorAutoSizeResult(front, back);
        EXPECT_TRUE(back.bResult);
        EXPECT_EQ(back.lX, c.mirroredX) << c.dpi;
        EXPECT_EQ(back.lLength, 700);
    }
}

TEST_F(Commands, UnderJamlessFeedingPaperErrorsMeanNoPage) {
    EXPECT_EQ(driver.CheckFeederJamless(-4619), -4619);
    driver.Set("FeederJamless", 1);
    for (std::int32_t code : {-4426, -4429, -4619, -4709, -4710})
        EXPECT_EQ(driver.CheckFeederJamless(code), -4401) << code;
    EXPECT_EQ(driver.CheckFeederJamless(-4708), -4708);
}

TEST_F(Commands, TheSideShiftFollowsTheOffsetsSignAndTheSide) {
    driver.SetRat("XResolution", 300);
    const struct {
        std::int32_t offset;  // micrometres
        bool front;
        std::int32_t first, second;
    } cases[] = {
        {-2540, true, 30, 0}, {-2540, false, 0, 30}, {2540, true, 0, 30}, {2540, false, 30, 0}};
    for (const auto& c : cases) {
        driver.pM->m_lSideXOffset = c.offset;
        driver.SetSideXShift(true, c.front);
        EXPECT_EQ(driver.pM->m_lSideXShift[0], c.first) << c.offset << " " << c.front;
        EXPECT_EQ(driver.pM->m_lSideXShift[1], c.second) << c.offset << " " << c.front;
    }
}

TEST_F(Commands, SizesAndSidesOfTheScan) {
    EXPECT_EQ(driver.GetImageBytes(100, 10, 3), 1000);  // PlanarConfiguration 1: chunky
    EXPECT_FALSE(driver.WillBeMemoryNotEnough(0));
    EXPECT_EQ(driver.GetDuplexReadMode(), 4);
    // This model never holds the scan lock: asking lets go of a stale one.
    driver.pM->m_bScanLocked = true;
    EXPECT_FALSE(driver.IsScanLocked(0));
    EXPECT_EQ(driver.GetScanLockState(true), 3);
    EXPECT_TRUE(driver.IsFirstReadSide());
    driver.pM->m_bDuplexPage = true;
    driver.pM->m_bVlm_Front = false;
    EXPECT_FALSE(driver.IsFirstReadSide());
}

TEST_F(Commands, TextEnhanceLevelsMapToPlusMinusFiftyInModeOne) {
    driver.Set("Mode", 257);  // the levels are offered with text enhancement on a bitonal page
    driver.Set("FilterTextEnhancedEx", 1);
    driver.Set("FilterTextEnhancedMode", 1);
    const struct {
        std::int32_t level, mapped;
    } cases[] = {{1, 50}, {64, 26}, {128, 0}, {255, -50}};
    for (const auto& c : cases) {
        driver.Set("TextEnhanceBrightness", c.level);
        EXPECT_EQ(driver.GetTextEnhanceLevel("TextEnhanceBrightness"), c.mapped) << c.level;
    }
}

// Whether a page is handled from its one reading, or read again: colour pages that are fine and
// sized, or that the library could not hold (a letter page at 600 dpi is some 100 MB), text
// enhancement, and JPEG pages with blank skipping.
TEST_F(Commands, APageIsReadAgainOnlyWhereOneReadingCannotServeIt) {
    constexpr const char* kLetter = "Letter - 8.5 x 11 in";
    constexpr const char* kA5 = "A5 - 148 x 210 mm";
    const struct {
        const char* what;
        const char* page;
        std::int32_t mode, dpi, autoSize, textEnhanced, compression, readPage;
        bool canSkip;
    } cases[] = {
        {"colour letter page", kLetter, 0x308, 300, 1, 0, 1, 0, true},
        {"colour page above 32 MB", kLetter, 0x308, 600, 0, 0, 1, 0, false},
        {"fine colour, sized", kA5, 0x308, 400, 1, 0, 1, 0, false},
        {"fine colour, not sized", kA5, 0x308, 400, 0, 0, 1, 0, true},
        {"grey JPEG, blank skipping", kLetter, 0x108, 300, 1, 0, 6, 4, false},
        {"grey JPEG", kLetter, 0x108, 300, 1, 0, 6, 0, true},
        {"grey, blank skipping", kLetter, 0x108, 300, 1, 0, 1, 4, true},
        {"bitonal", kLetter, 0x101, 300, 1, 0, 1, 0, true},
        {"bitonal, text enhanced", kLetter, 0x101, 300, 1, 1, 1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        driver.Set("TagAutoSize", c.autoSize);
        driver.Set("Mode", c.mode);
        driver.SetRat("XResolution", sdk::SDKRatC(c.dpi));
        driver.SetRat("YResolution", sdk::SDKRatC(c.dpi));
        driver.GetTagByName("PageSize").SetAscii(c.page);
        driver.Set("FilterTextEnhancedEx", c.textEnhanced);
        driver.Set("TagReadPage", c.readPage);
        driver.pM->m_lCompression = c.compression;
        EXPECT_EQ(driver.CanSkipReSampling(), c.canSkip)
            << driver.Get("ImageWidth") << " x " << driver.Get("ImageLength");
    }
    driver.Set("FilterTextEnhanced", 1);
    EXPECT_FALSE(driver.CanSkipReSampling());
}

TEST_F(Commands, TheModelScansTwoDifferentWindowsOnceAtEightBits) {
    HEAVYIMAGEINFO grey = Grey(300, 0, 0, 100), colour = Grey(300, 0, 0, 100), r;
    colour.lSpp = 3;
    grey.bDitherValid = colour.bDitherValid = 1;
    grey.lDither = 1;
    ASSERT_TRUE(driver.GetHeavyImageInfo(grey, colour, r));
    EXPECT_EQ(r.lBps, 8);
    EXPECT_EQ(r.lSpp, 3);
    EXPECT_EQ(r.bDitherValid, 0);

    HEAVYIMAGEINFO same;
    ASSERT_TRUE(driver.GetHeavyImageInfo(grey, grey, r));
    driver.model::SDKDriverC::GetHeavyImageInfo(grey, grey, same);
    EXPECT_EQ(std::memcmp(&r, &same, sizeof r), 0);
}

TEST_F(Commands, AWholePageIsPartialInNoDataOrientation) {
    // Blank skipping is switched on for an image smaller than its page; a whole page turned a
    // quarter is still whole.
    driver.SetRat("XResolution", sdk::SDKRatC(300));
    driver.SetRat("YResolution", sdk::SDKRatC(300));
    for (const std::int32_t orientation : {1, 2, 3, 4}) {
        driver.Set("DataOrientation", orientation);
        EXPECT_FALSE(driver.IsPartialWindow(true)) << orientation;
    }
    driver.Set("DataOrientation", 1);
    driver.SetRat("ImageWidthInch", sdk::SDKRatC(4));
    EXPECT_TRUE(driver.IsPartialWindow(true));
}

TEST_F(Commands, APatchCodeSeparationOnAnyFrontWindowRunsTheBatchsSeparationMode) {
    // The batch separates with a stop: each window that separates hands the sheet to that
    // mode, not only the sheet's last front window.
    constexpr int kBatchSep = -4464, kStopNoEject = 3;
    driver.Set("WindowCountFront", 2);
    for (const std::int32_t window : {1, 2}) {
        SCOPED_TRACE(window);
        driver.m_iWindow = window;
        driver.m_iDetectJobSep = kStopNoEject;
        driver.m_bSimulateNopage = false;
        driver.pM->m_bBatchSepRequested = true;
        try {
            driver.PatchCodeBatchPartitionProc();
            ADD_FAILURE() << "the page went on";
        } catch (int code) {
            EXPECT_EQ(code, kBatchSep);
        }
        EXPECT_TRUE(driver.m_bSimulateNopage) << "the separation mode did not act";
        EXPECT_TRUE(driver.pM->m_bPatchBatchPartition);
    }
}
