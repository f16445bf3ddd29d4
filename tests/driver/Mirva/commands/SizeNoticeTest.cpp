// The size notice's guards, and its area rescaled to the resolution tags before it is applied.

#include <cstring>
#include <vector>

#include "Rig.h"
#include "model/PageImageBuffer.h"

namespace {

using SizeNotice = rig::Commands;

rig::Bytes FourValues(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
    rig::Bytes out;
    for (const std::int32_t v : {a, b, c, d})
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
    return out;
}

TEST_F(SizeNotice, NothingIsReadWithoutAutomaticSizeOrWhenTheSideHasItsSize) {
    driver.Set("TagAutoSize", 0);
    driver.SizeNotice(nullptr, 0, nullptr);
    EXPECT_TRUE(driver.sent.empty());
    driver.Set("TagAutoSize", 1);
    driver.CurrentSideArea().bSizeNotice = true;
    driver.SizeNotice(nullptr, 0, nullptr);
    EXPECT_TRUE(driver.sent.empty());
}

TEST_F(SizeNotice, TheAreaFollowsTheResolutionTagsBeforeItIsApplied) {
    model::SideScanArea& side = driver.CurrentSideArea();
    side = {300, 600, 2550, 3300, 300, 300, false, false};
    EXPECT_EQ(driver.ApplySizeNoticeArea(1, nullptr), 0);  // no size notice: nothing applied
    EXPECT_EQ(side.width, 2550);
    side.bSizeNotice = true;
    EXPECT_EQ(driver.ApplySizeNoticeArea(0, nullptr), 1);
    driver.SetRat("XResolution", sdk::SDKRatC(200));
    driver.SetRat("YResolution", sdk::SDKRatC(150));
    const std::int32_t rx = driver.GetTagByName("XResolution").GetRational(0).ToLong();
    const std::int32_t ry = driver.GetTagByName("YResolution").GetRational(0).ToLong();
    ASSERT_GT(rx, 0);
    try {
        driver.ApplySizeNoticeArea(1, nullptr);
    } catch (int) {
        // Without the batch's kept sizes the area is not written back; it is rescaled before.
    }
    EXPECT_EQ(side.x, rx * 300 / 300);
    EXPECT_EQ(side.width, rx * 2550 / 300);
    EXPECT_EQ(side.y, ry * 600 / 300);
    EXPECT_EQ(side.length, ry * 3300 / 300);
    EXPECT_EQ(side.xResolution, rx);
    EXPECT_EQ(side.yResolution, ry);
}

/// Dark pixels along the first and last row and the first and last column of a grey image.
struct EdgeCounts {
    int firstRow = 0, lastRow = 0, firstColumn = 0, lastColumn = 0;
};

EdgeCounts DarkEdges(const vlm::CImageInfo& image) {
    const auto dark = [&](int x, int y) { return image.Buffer()[y * image.Sync() + x] < 128; };
    EdgeCounts n;
    for (int x = 0; x < image.Width(); ++x) {
        n.firstRow += dark(x, 0);
        n.lastRow += dark(x, image.Height() - 1);
    }
    for (int y = 0; y < image.Height(); ++y) {
        n.firstColumn += dark(0, y);
        n.lastColumn += dark(image.Width() - 1, y);
    }
    return n;
}

TEST_F(SizeNotice, AWhiteSheetIsCutOutWithoutTheBackgroundAroundIt) {
    // A 2 x 1 inch sheet, its left edge 4/1200 inch inside the scanner's line, read from 472/1200
    // inch above its top edge as the size detection answers after its own measurement. At 300
    // dpi both edges lie on the pixel grid; at 200 dpi they fall two thirds into a pixel, so the
    // first line and the first column that the virtual scanner delivers are mostly the dark
    // roller, and the sheet begins with the next ones.
    const struct {
        int dpi, lineWidth, sheetTop, detectedY;
    } cases[] = {{300, 2552, 118, 0}, {200, 1701, 79, 2}};
    constexpr std::uint8_t kRoller = 7, kPaper = 243;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        driver.CurrentSideArea().bSizeNotice = false;
        driver.Set("TagAutoSize", 1);
        driver.Set("BitsPerSample", 8);
        driver.SetRat("XResolution", sdk::SDKRatC(c.dpi));
        driver.SetRat("YResolution", sdk::SDKRatC(c.dpi));
        const int sheetWidth = 2 * c.dpi, sheetLength = c.dpi, height = c.sheetTop + c.dpi + 10;
        std::vector<std::uint8_t> lines(std::size_t(c.lineWidth) * height, kRoller);
        for (int y = c.sheetTop; y < c.sheetTop + sheetLength; ++y)
            std::memset(lines.data() + y * c.lineWidth + 1, kPaper, sheetWidth);
        model::PageImageBufferC& page = *driver.pM->m_pPageFrontImageBuffer;
        page.Clear();
        page.Write(lines.data(), static_cast<DWORD>(lines.size()), true);
        page.dwLineBytes = static_cast<std::uint32_t>(c.lineWidth);
        page.bPageReady = true;
        page.bAutoColorImage = true;  // an image the page-type detection brought
        driver.replies = {FourValues(4, c.detectedY, 2400, 1200),  // the sheet in the window
                          FourValues(0, -472, 10208, 1690),        // what the scanner delivered
                          FourValues(0, 472, 0, 472)};             // the margin above the sheet

        driver.SizeNotice(nullptr, 0, nullptr);

        ASSERT_NE(page.pPage, nullptr);
        ASSERT_EQ(page.pPage->Width(), sheetWidth);
        ASSERT_EQ(page.pPage->Height(), sheetLength);
        // The measured image, not the window, gives the page's forward tags from now on.
        EXPECT_TRUE(page.bImageFilterDone);
        EXPECT_FALSE(page.bAutoColorImage);
        const EdgeCounts dark = DarkEdges(*page.pPage);
        EXPECT_EQ(dark.firstRow, 0);
        EXPECT_EQ(dark.lastRow, 0);
        EXPECT_EQ(dark.firstColumn, 0);
        EXPECT_EQ(dark.lastColumn, 0);
    }
}

TEST_F(SizeNotice, TheDetectedSheetStartsOnItsFirstPixelAtEachResolution) {
    // The letter sheet lies 4/1200 inch inside the scanner's line and 2/1200 inch below the top
    // of its window: on the 300 dpi grid, but two thirds into the first column and a third into
    // the first line at 200 dpi. Its pixels, which the window of a re-read of the kept page
    // follows, start with the first whose centre lies on it.
    const struct {
        std::int32_t dpi, left, width, length;
    } cases[] = {{300, 1, 2550, 3300}, {200, 1, 1700, 2200}};
    driver.Set("TagAutoSize", 1);
    model::DetectedArea& found = driver.pM->CurrentDetectedArea;
    found.x = sdk::SDKRatC(4, 1200);
    found.y = sdk::SDKRatC(2, 1200);
    found.width = sdk::SDKRatC(10200, 1200);
    found.length = sdk::SDKRatC(13200, 1200);
    found.bValid = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        driver.CurrentSideArea() = {0, 0, c.width, c.length, c.dpi, c.dpi, true, false};
        model::PagePixelRecord area{10208 * c.dpi / 1200, 16800 * c.dpi / 1200, c.width, c.length};
        model::ImageTerritory territory;
        driver.model::SDKDriverC::ImageTerritoryPLUS_Margin(&territory, &area, 0, false, c.dpi, 0,
                                                            false);
        EXPECT_EQ(territory.TrueImageXPositionPLUS, c.left);
        EXPECT_EQ(territory.TrueImageYPositionPLUS, 0);
        EXPECT_EQ(territory.TrueImageWidthPLUS, c.width);
        EXPECT_EQ(territory.TrueImageLengthPLUS, c.length);
    }
}

}  // namespace
