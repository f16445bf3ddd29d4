#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(PageType, IsOfferedForARgbFirstWindowAndThePerWindowRuleElsewhere) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 776);
    EXPECT_TRUE(t.m_DetectPageType.IsEnabled());
    t.m_Mode.SetLong(0, 264);
    EXPECT_FALSE(t.m_DetectPageType.IsEnabled());
    t.m_Window.SetLong(0, 2);
    EXPECT_TRUE(t.m_DetectPageType.IsEnabled());
    rig.Driver().m_members.m_AppInfo.record.nAutoColorBlocked = 1;
    EXPECT_FALSE(t.m_DetectPageType.IsEnabled());
    EXPECT_FALSE(t.m_TwainDetectPageType.IsEnabled());
    t.m_Window.SetLong(0, 0);
}

TEST(PageType, TheParametersAndTheirReversedViewsFollowTheSwitch) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 776);
    t.m_Window.SetLong(0, 0);
    t.m_DetectPageType.SetLong(0, 0);
    EXPECT_EQ(t.m_DetectPageTypeAmount.GetLong(0), 2);
    EXPECT_EQ(t.m_DispDetectPageTypeAmount.GetLong(0), 0);
    t.m_TwainDetectPageType.SetLong(0, 1);
    ASSERT_EQ(t.m_DetectPageType.GetLong(0), 1);
    EXPECT_EQ(t.m_TwainDetectPageType.GetLong(0), 1);
    EXPECT_FALSE(t.m_TwainDetectPageType.IsSaved());
    EXPECT_EQ(t.m_DetectPageTypeAmount.GetLong(0), 2);
    EXPECT_EQ(t.m_DispDetectPageTypeAmount.GetLong(0), 6);
    t.m_DispDetectPageTypeAmount.SetLong(0, 1);
    EXPECT_EQ(t.m_DetectPageTypeAmount.GetLong(0), 7);
    t.m_DispDetectPageTypeThreshold.SetLong(0, 7);
    EXPECT_EQ(t.m_DetectPageTypeThreshold.GetLong(0), 1);
    EXPECT_EQ(t.m_DetectPageTypeThreshold.GetChoiceString(6, 0), "7");
    EXPECT_TRUE(t.m_DetectPageTypeThreshold.IsSaved());
}
