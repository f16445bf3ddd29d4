// The size notice's guards, and its area rescaled to the resolution tags before it is applied.

#include "Rig.h"

namespace {

using SizeNotice = rig::Commands;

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

}  // namespace
