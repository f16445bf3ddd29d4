#include <gtest/gtest.h>

#include "TagRig.h"
#include "tags/BlankSkipTags.h"
#include "tags/TagText.h"

using namespace tagtest;

TEST(BlankSkip, SliderAndRatioConvertBothWays) {
    struct Case {
        std::int32_t slider;
        sdk::SDKRatC ratio;
    };
    const Case cases[] = {{0, {0, 1000}},   {10, {10, 1000}}, {50, {50, 1000}},
                          {51, {53, 1000}}, {66, {98, 1000}}, {100, {200, 1000}}};
    for (const Case& c : cases) {
        EXPECT_EQ(tags::SliderToRatio(c.slider), c.ratio) << c.slider;
        EXPECT_EQ(tags::RatioToSlider(c.ratio), c.slider) << c.slider;
    }
    EXPECT_EQ(tags::RatioToSlider(sdk::SDKRatC(1, 10)), 66);
    EXPECT_EQ(tags::RatioToSlider(sdk::SDKRatC(52, 1000)), 50);
}

TEST(BlankSkip, TheSliderAndTheRatioFollowEachOther) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_TagBlankSkip.SetLong(0, 1);
    ASSERT_EQ(t.m_TagBlankSkip.GetLong(0), 1);
    t.m_BlankSkipSliceNew.SetLong(0, 100);
    EXPECT_EQ(t.m_BlankSkipSlice.GetRational(0), sdk::SDKRatC(200, 1000));
    EXPECT_EQ(t.m_BlankSkipSliceEx.GetLong(0), 200);
    t.m_BlankSkipSlice.SetRational(0, sdk::SDKRatC(52, 1000));
    EXPECT_EQ(t.m_BlankSkipSliceNew.GetLong(0), 50);
    // The slider's set back of 50/1000 is dropped while the ratio's set runs.
    EXPECT_EQ(t.m_BlankSkipSlice.GetRational(0), sdk::SDKRatC(52, 1000));
    t.m_BlankSkipSliceEx.SetLong(0, 2);
    EXPECT_EQ(t.m_BlankSkipSlice.GetRational(0), sdk::SDKRatC(2, 1000));
    EXPECT_EQ(t.m_BlankSkipSliceNew.GetLong(0), 2);
    // A restore moves only the tag restored.
    t.m_BlankSkipSlice.SaveValue();
    t.m_BlankSkipSliceNew.SetLong(0, 60);
    t.m_BlankSkipSlice.RestoreValue();
    EXPECT_EQ(t.m_BlankSkipSlice.GetRational(0), sdk::SDKRatC(2, 1000));
    EXPECT_EQ(t.m_BlankSkipSliceNew.GetLong(0), 60);
    // Both setters take sets again afterwards.
    t.m_BlankSkipSliceNew.SetLong(0, 51);
    EXPECT_EQ(t.m_BlankSkipSlice.GetRational(0), sdk::SDKRatC(53, 1000));
}

TEST(BlankSkip, TheThousandthsViewsAreShownInPercentAndFollowTheSwitch) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_TagBlankSkip.SetLong(0, 0);
    EXPECT_FALSE(t.m_BlankSkipSliceEx.IsEnabled());
    EXPECT_FALSE(t.m_BlankSkipSliceNew.IsEnabled());
    EXPECT_EQ(t.m_BlankSkipSliceCompatible.GetLong(0), 2);
    EXPECT_EQ(t.m_BlankSkipSliceEx.GetLong(0), t.m_BlankSkipSlice.GetRational(0).ToDouble() * 1000);
    // The ratio defaults to the slider's default.
    EXPECT_EQ(t.m_BlankSkipSlice.GetChoice()->GetRationalDefault(0), sdk::SDKRatC(10, 1000));
    t.m_TagBlankSkip.SetLong(0, 1);
    sdk::SDKChoicePtrC choice = t.m_BlankSkipSliceCompatible.GetChoice();
    EXPECT_EQ(choice->GetLong(2), 2);
    EXPECT_EQ(t.m_BlankSkipSliceCompatible.GetChoiceString(2, 0),
              tags::DotToLocaleDecimal(" 0.2 %"));
    EXPECT_EQ(t.m_BlankSkipSliceCompatible.GetChoiceString(200, 0),
              tags::DotToLocaleDecimal("20.0 %"));
}

TEST(BlankSkip, TheSwitchIsGreyedInTheAreaDialogAndTheModeIsFixed) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_TagBlankSkip.SetLong(0, 1);
    d.m_panelNotices.clear();
    t.m_TagBlankSkip.SetLong(0, 0);
    EXPECT_EQ(d.m_panelNotices.size(), 1u);
    EXPECT_EQ(d.m_panelNotices.front().first, 2122);
    d.m_openDialogKinds = {5};
    t.m_TagBlankSkip.SetLong(0, 1);
    EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), 0);
    d.m_openDialogKinds.clear();
    EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), 0);
    t.m_TagBlankSkipMode.SetLong(0, 0);
    EXPECT_EQ(t.m_TagBlankSkipMode.GetLong(0), 1);
    t.m_BlankSkipCompatible.SetLong(0, 1);
    EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), 1);
}
