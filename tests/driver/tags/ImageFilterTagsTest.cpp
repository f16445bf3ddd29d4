#include <gtest/gtest.h>

#include <vector>

#include "TagRig.h"

using namespace tagtest;

namespace {

/// Black and white with text enhancement in `mode`; the model is given the hi-speed mode.
void TextEnhancement(Rig& rig, std::int32_t mode) {
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_members.m_bHiSpeedTextEnhance = true;
    t.m_Mode.SetLong(0, 257);
    t.m_FilterTextEnhancedMode.SetLong(0, mode);
    t.m_FilterTextEnhancedEx.SetLong(0, 1);
}

constexpr std::int32_t kMoreDialogMode = 2;

}  // namespace

TEST(ImageFilters, HiSpeedTextEnhancementTakesDeskewAndCropAwayOutsideTheMoreDialog) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_VlmDeskew.SetLong(0, 1);
    t.m_CropDetect.SetLong(0, 0);
    TextEnhancement(rig, 2);
    ASSERT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), 2);
    EXPECT_FALSE(t.m_VlmDeskew.IsEnabled());
    EXPECT_EQ(t.m_VlmDeskew.GetLong(0), 0);
    EXPECT_FALSE(t.m_CropDetect.IsEnabled());
    EXPECT_EQ(t.m_CropDetect.GetLong(0), 2);
    EXPECT_TRUE(t.m_EdgeEmphasis.IsEnabled() == false);

    rig.Driver().m_members.m_lDialogMode = kMoreDialogMode;
    EXPECT_EQ(t.m_VlmDeskew.GetLong(0), 1);
    EXPECT_EQ(t.m_CropDetect.GetLong(0), 0);
    EXPECT_TRUE(t.m_EdgeEmphasis.IsEnabled());
    rig.Driver().m_members.m_lDialogMode = 0;

    // The advanced II mode keeps deskew and crop but still takes edge emphasis away.
    t.m_FilterTextEnhancedMode.SetLong(0, 3);
    EXPECT_TRUE(t.m_VlmDeskew.IsEnabled());
    EXPECT_TRUE(t.m_CropDetect.IsEnabled());
    EXPECT_FALSE(t.m_EdgeEmphasis.IsEnabled());
    EXPECT_EQ(t.m_EdgeEmphasisEx.GetLong(0), 3);
}

TEST(ImageFilters, TheViewsFollowTheirTags) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_DeskewCompatible.SetLong(0, 1);
    EXPECT_EQ(t.m_VlmDeskew.GetLong(0), 1);
    EXPECT_FALSE(t.m_DeskewCompatible.IsSaved());

    t.m_EdgeEmphasis.SetLong(0, 0);
    EXPECT_FALSE(t.m_EdgeEmphasisIntensity.IsEnabled());
    EXPECT_EQ(t.m_EdgeEmphasisIntensity.GetLong(0), 3);
    EXPECT_EQ(t.m_EdgeEmphasisEx.GetLong(0), 3);
    t.m_EdgeEmphasisEx.SetLong(0, 4);
    EXPECT_EQ(t.m_EdgeEmphasis.GetLong(0), 1);
    EXPECT_EQ(t.m_EdgeEmphasisIntensity.GetLong(0), 4);
    EXPECT_EQ(t.m_EdgeEmphasisEx.GetLong(0), 4);
    EXPECT_EQ(Items(t.m_EdgeEmphasisEx), (List{1, 2, 3, 4, 5}));
}

TEST(ImageFilters, ThisModelsChoicesAndTheFiltersItLacks) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_CropDetect.SetLong(0, 1);  // not an item: reads as the default
    EXPECT_EQ(t.m_CropDetect.GetLong(0), 0);
    EXPECT_EQ(Items(t.m_CropMethod), List{0});
    EXPECT_EQ(t.m_EdgeEmphasis.GetChoice()->GetLongDefault(0), 1);
    for (std::int32_t mode : {257, 264, 776}) {
        t.m_Mode.SetLong(0, mode);
        t.m_TagGomiErase.SetLong(0, 1);
        t.m_TagNotchErase.SetLong(0, 1);
        EXPECT_FALSE(t.m_TagGomiErase.IsEnabled());
        EXPECT_EQ(t.m_TagGomiErase.GetLong(0), 0);
        EXPECT_EQ(t.m_TagNotchErase.GetLong(0), 0);
    }
    rig.Driver().m_members.m_bGomiEraseAvailable = true;
    EXPECT_TRUE(t.m_TagGomiErase.IsEnabled());
    rig.Driver().m_members.m_lDialogMode = 1;  // a grey page in the settings dialog
    t.m_Mode.SetLong(0, 264);
    EXPECT_FALSE(t.m_TagGomiErase.IsEnabled());
}

TEST(ImageQuality, MoireReductionFollowsTheResolution) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.ScanInColour();
    struct Case {
        std::int32_t x, y;
        bool enabled;
        List items;
    };
    const Case cases[] = {
        {300, 300, true, {1, 3}},
        {200, 200, true, {1, 2, 3}},
        {400, 400, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x * 1000 + c.y);
        t.m_XResolution.SetRational(0, sdk::SDKRatC(c.x));
        t.m_YResolution.SetRational(0, sdk::SDKRatC(c.y));
        t.m_TagMoireRemove.SetLong(0, 3);
        EXPECT_EQ(t.m_TagMoireRemove.IsEnabled(), c.enabled);
        EXPECT_EQ(Items(t.m_TagMoireRemove), c.items);
        EXPECT_EQ(t.m_TagMoireRemove.GetLong(0), c.enabled ? 3 : 1);
    }
    t.m_XResolution.SetRational(0, sdk::SDKRatC(200));
    EXPECT_EQ(t.m_TagMoireRemove.GetChoiceString(1, 0), "High Speed Moire Reduction");

    // The hi-speed text enhancement of a black-and-white page leaves no moire reduction, but for
    // the dialog of more settings.
    t.m_YResolution.SetRational(0, sdk::SDKRatC(200));
    TextEnhancement(rig, 2);
    EXPECT_FALSE(t.m_TagMoireRemove.IsEnabled());
    rig.Driver().m_members.m_lDialogMode = kMoreDialogMode;
    EXPECT_TRUE(t.m_TagMoireRemove.IsEnabled());
    rig.Driver().m_members.m_lDialogMode = 0;
    t.m_FilterTextEnhancedMode.SetLong(0, 3);
    EXPECT_TRUE(t.m_TagMoireRemove.IsEnabled());
    rig.ScanInColour();

    // Not offered by this model: speed or quality reads 0.
    EXPECT_FALSE(t.m_TagImageQuality.IsEnabled());
    EXPECT_EQ(t.m_TagImageQuality.GetLong(0), 0);
    rig.Driver().m_members.m_bImageQuality = true;
    t.m_TagMoireRemove.SetLong(0, 3);
    EXPECT_EQ(t.m_TagImageQuality.GetDisabledValue(), 1);
}

// For a model that offers speed or quality: from 400 dpi on, sides of differing settings leave
// only quality; with one setting for both sides the current resolution decides availability.
TEST(ImageQuality, SpeedOrQualityFollowsTheResolutionOfTheSides) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_members.m_bImageQuality = true;
    rig.ScanInColour();
    t.m_ScanType.SetLong(0, 4);
    ASSERT_EQ(t.m_ScanType.GetLong(0), 4);
    const auto resolution = [&](std::int32_t window, std::int32_t dpi) {
        t.m_Window.SetLong(0, window);
        t.m_XResolution.SetRational(0, sdk::SDKRatC(dpi));
        t.m_YResolution.SetRational(0, sdk::SDKRatC(dpi));
        t.m_Window.SetLong(0, 0);
    };
    struct Case {
        std::int32_t front, back;
        bool enabled;
        List items;
        std::int32_t value;  // what a stored 0 reads
    };
    const Case cases[] = {
        {300, 300, false, {0, 1}, 0},
        {400, 400, true, {0, 1}, 0},
        {300, 400, true, {1}, 1},
        {200, 300, false, {0, 1}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.front * 1000 + c.back);
        resolution(0, c.front);
        resolution(-1, c.back);
        resolution(-2, c.back);
        EXPECT_EQ(t.m_TagImageQuality.IsEnabled(), c.enabled);
        // The dialog of more settings offers the tag at every resolution, with the same choice.
        d.m_members.m_lDialogMode = kMoreDialogMode;
        t.m_TagImageQuality.SetLong(0, 0);
        EXPECT_EQ(Items(t.m_TagImageQuality), c.items);
        EXPECT_EQ(t.m_TagImageQuality.GetLong(0), c.value);
        d.m_members.m_lDialogMode = 0;
    }
    resolution(-1, 400);
    EXPECT_EQ(t.m_TagImageQuality.GetChoiceString(0, 0), "Image quality priority");
    resolution(0, 300);
    d.m_members.m_lDialogMode = kMoreDialogMode;
    EXPECT_EQ(t.m_TagImageQuality.GetChoiceString(0, 0), "Speed priority");
    d.m_members.m_lDialogMode = 0;
}

TEST(ImageQuality, TransparencyRemovalAndTheWarningText) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.ScanInColour();
    t.m_TransparentAndGroundColorRemoveEnable.SetLong(0, 0);
    t.m_TransparentAndGroundColorRemoveManual.SetLong(0, 6);
    EXPECT_EQ(t.m_TransparentAndGroundColorRemoveManual.GetLong(0), 4);
    t.m_TransparentAndGroundColorRemoveEnable.SetLong(0, 1);
    t.m_TransparentAndGroundColorRemoveManual.SetLong(0, 6);
    EXPECT_EQ(t.m_TransparentAndGroundColorRemoveManual.GetLong(0), 6);
    EXPECT_EQ(t.m_TransparentAndGroundColorRemoveManual.GetChoiceString(6, 0), "7");

    t.m_Window.SetLong(0, 1);
    t.m_DetectPageType.SetLong(0, 1);
    t.m_Window.SetLong(0, 0);
    EXPECT_FALSE(t.m_TransparentAndGroundColorRemoveEnable.IsEnabled());
    EXPECT_EQ(t.m_TransparentAndGroundColorRemoveManual.GetLong(0), 4);
    t.m_DetectPageType.SetLong(0, 0);

    // A scan whose sides do not share one setting takes the removal away, on the host's thread
    // as on the scan thread; with one setting for both sides it stays.
    TagTestDriverC& d = rig.Driver();
    d.m_members.m_bDuplexSameSetting = false;
    d.SetScanCopyActive(true);
    EXPECT_FALSE(t.m_TransparentAndGroundColorRemoveEnable.IsEnabled());
    d.m_members.m_bDuplexSameSetting = true;
    EXPECT_TRUE(t.m_TransparentAndGroundColorRemoveEnable.IsEnabled());
    d.SetScanCopyActive(false);

    t.m_ScannerMemoryCheckComment.SetAscii("anything");
    EXPECT_EQ(t.m_ScannerMemoryCheckComment.GetAscii(), "");
    EXPECT_FALSE(t.m_FilterEnhancedColor.IsEnabled());
    EXPECT_EQ(t.m_FilterEnhancedColorInternal.GetLong(0), 0);
}
