#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(SideLevels, TheBackFollowsTheFrontUntilItsSwitchIsOn) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 0x108);
    t.m_BrightnessManualFront.SetLong(0, 70);
    EXPECT_EQ(t.m_BrightnessManualBack.GetLong(0), 70);
    EXPECT_EQ(t.m_BrightnessBack.GetValueString(0, 0), t.m_BrightnessFront.GetValueString(0, 0));
    t.m_BrightnessManualBack.SetLong(0, 20);  // unavailable: ignored
    EXPECT_TRUE(t.m_BrightnessBackEnabled.IsEnabled());
    t.m_BrightnessBackEnabled.SetLong(0, 1);
    t.m_BrightnessManualBack.SetLong(0, 20);
    EXPECT_EQ(t.m_BrightnessManualBack.GetLong(0), 20);
    EXPECT_EQ(t.m_BrightnessBack.GetLong(0), 20);
    // On a back window the plain level reads the back side's.
    t.m_Window.SetLong(0, -1);
    EXPECT_EQ(t.m_BrightnessManual.GetLong(0), 20);
    t.m_Window.SetLong(0, 0);

    t.m_Gamma.SetLong(0, 1);
    EXPECT_FALSE(t.m_BrightnessBackEnabled.IsEnabled());
    EXPECT_EQ(t.m_BrightnessBackEnabled.GetLong(0), 0);
    // The back reads the front, which with a custom gamma reads the plain level's 128.
    EXPECT_EQ(t.m_BrightnessManualBack.GetLong(0), 128);
}

TEST(SideLevels, TheViewsPackTheirSwitchAndLevel) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 0x101);
    t.m_BrightnessFront.SetLong(0, -1);
    EXPECT_EQ(t.m_BrightnessAutoFront.GetLong(0), 0);
    EXPECT_EQ(t.m_BrightnessManualFront.GetLong(0), 128);
    t.m_BrightnessFront.SetLong(0, -2);
    EXPECT_EQ(t.m_BrightnessManualFront.GetLong(0), 160);
    t.m_BrightnessFront.SetLong(0, -3);
    EXPECT_EQ(t.m_BrightnessAutoFront.GetLong(0), 1);
    EXPECT_EQ(t.m_BrightnessManualFront.GetLong(0), 160);
    EXPECT_EQ(t.m_BrightnessFront.GetLong(0), -3);

    // Automatic contrast is not offered beside the level: the switch reads 0 again.
    t.m_ContrastFront.SetLong(0, 0);
    EXPECT_EQ(t.m_ContrastAutoFront.GetLong(0), 0);
    t.m_ContrastFront.SetLong(0, 6);
    EXPECT_EQ(t.m_ContrastFront.GetLong(0), 6);

    t.m_ContrastUser.SetLong(0, 5);
    EXPECT_EQ(t.m_ContrastManualUser.GetLong(0), 5);
    EXPECT_EQ(t.m_ContrastAutoUser.GetLong(0), 0);
    t.m_ContrastUser.SetLong(0, 0);
    EXPECT_EQ(t.m_ContrastUser.GetLong(0), 5);  // this model has no automatic contrast
    EXPECT_EQ(t.m_ContrastBack.GetValueString(0, 0), "5");
}

TEST(SideLevels, OnlyTheFrontAndUserTagsTellThePanel) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 0x108);
    auto& notices = rig.Driver().m_panelNotices;
    notices.clear();
    t.m_BrightnessManualFront.SetLong(0, 99);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, 1282);
    t.m_BrightnessBackEnabled.SetLong(0, 1);
    t.m_BrightnessManualBack.SetLong(0, 98);
    EXPECT_EQ(notices.size(), 1u);
    t.m_ContrastManualUser.SetLong(0, 2);
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].first, 1281);
}

TEST(SideLevels, EachBackSwitchIsOfferedOnlyWhileItsSideCanHaveALevelOfItsOwn) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    model::DriverMembersC& m = rig.Driver().m_members;
    t.m_Mode.SetLong(0, 0x101);
    ASSERT_TRUE(t.m_BrightnessBackEnabled.IsEnabled());
    ASSERT_TRUE(t.m_ContrastBackEnabled.IsEnabled());
    t.m_BrightnessBackEnabled.SetLong(0, 1);
    t.m_ContrastBackEnabled.SetLong(0, 1);

    t.m_BrightnessAuto.SetLong(0, 1);  // automatic brightness leaves no level to the back
    EXPECT_FALSE(t.m_BrightnessBackEnabled.IsEnabled());
    EXPECT_EQ(t.m_BrightnessBackEnabled.GetLong(0), 0);
    EXPECT_FALSE(t.m_BrightnessManualBack.IsEnabled());
    t.m_BrightnessAuto.SetLong(0, 0);

    t.m_Gamma.SetLong(0, 1);  // nor does a custom gamma, for either level
    EXPECT_FALSE(t.m_BrightnessBackEnabled.IsEnabled());
    EXPECT_FALSE(t.m_ContrastBackEnabled.IsEnabled());
    EXPECT_EQ(t.m_ContrastBackEnabled.GetLong(0), 0);
    t.m_Gamma.SetLong(0, 0);
    EXPECT_EQ(t.m_ContrastBackEnabled.GetLong(0), 1);

    m.m_bContrastPerSide = false;
    EXPECT_FALSE(t.m_ContrastBackEnabled.IsEnabled());
    m.m_bBrightnessPerSide = false;
    EXPECT_FALSE(t.m_BrightnessBackEnabled.IsEnabled());
}

TEST(SideLevels, WithoutItsSwitchTheBackLevelReadsTheTextEnhancementBrightness) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 0x101);
    t.m_BrightnessManualFront.SetLong(0, 70);
    t.m_FilterTextEnhanced.SetLong(0, 1);
    ASSERT_EQ(t.m_FilterTextEnhanced.GetLong(0), 1);
    t.m_TextEnhanceBrightness.SetLong(0, 200);
    ASSERT_EQ(t.m_TextEnhanceBrightness.GetLong(0), 200);
    EXPECT_EQ(t.m_BrightnessManualBack.GetLong(0), 200);
    t.m_FilterTextEnhanced.SetLong(0, 0);
    EXPECT_EQ(t.m_BrightnessManualBack.GetLong(0), 70);
}

TEST(SideLevels, ASyncGivesEachWindowTheLevelOfItsSideAndAPullTakesWindowOnesBack) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 0x108);
    t.m_BrightnessManualFront.SetLong(0, 70);
    t.m_BrightnessBackEnabled.SetLong(0, 1);
    t.m_BrightnessManualBack.SetLong(0, 20);
    t.m_ContrastUser.SetLong(0, 5);
    // What a window holds, read from the storage.
    const auto stored = [&](sdk::SDKTagBaseC& tag, std::int32_t window) {
        t.m_Window.SetLong(0, window);
        const std::int32_t value = static_cast<sdk::SDKTagLongC&>(tag).SDKTagLongC::GetLong(0);
        t.m_Window.SetLong(0, 0);
        return value;
    };
    for (const bool backOwn : {true, false}) {
        t.m_BrightnessBackEnabled.SetLong(0, backOwn ? 1 : 0);
        t.m_Window.SetLong(0, 0);
        rig.Driver().SyncBrightnessSettings();
        EXPECT_EQ(t.m_Window.GetLong(0), 0);
        for (const std::int32_t window : {-2, -1, 0, 1, 2}) {
            const std::int32_t brightness = window < 0 && backOwn ? 20 : 70;
            EXPECT_EQ(stored(t.m_BrightnessManual, window), brightness)
                << "window " << window << (backOwn ? ", back of its own" : "");
            EXPECT_EQ(stored(t.m_ContrastManual, window), 5) << "window " << window;
        }
    }
    // The front level and the user's contrast are taken back from window 1.
    t.m_Window.SetLong(0, 1);
    static_cast<sdk::SDKTagLongC&>(t.m_BrightnessManual).SDKTagLongC::SetLong(0, 90);
    static_cast<sdk::SDKTagLongC&>(t.m_ContrastManual).SDKTagLongC::SetLong(0, 7);
    t.m_Window.SetLong(0, -1);
    rig.Driver().PullFrontBrightnessContrast();
    EXPECT_EQ(t.m_Window.GetLong(0), -1);
    t.m_Window.SetLong(0, 0);
    EXPECT_EQ(t.m_BrightnessManualFront.GetLong(0), 90);
    EXPECT_EQ(t.m_ContrastManualUser.GetLong(0), 7);
}
