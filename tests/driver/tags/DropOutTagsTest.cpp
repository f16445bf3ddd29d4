#include <gtest/gtest.h>

#include <vector>

#include "TagRig.h"
#include "sdk/Errors.h"

using namespace tagtest;

namespace {

std::int32_t At(tags::DriverTags& t, sdk::SDKTagBaseC& tag, std::int32_t window) {
    const std::int32_t before = t.m_Window.GetLong(0);
    t.m_Window.SetLong(0, window);
    const std::int32_t value = tag.GetLong(0);
    t.m_Window.SetLong(0, before);
    return value;
}

}  // namespace

TEST(DropOut, WinsOverEmphasisInItsWindowOnly) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 264);
    t.m_ColorEmphasis.SetLong(0, 1);
    t.m_Window.SetLong(0, 1);
    t.m_DropOut.SetLong(0, 2);
    EXPECT_EQ(t.m_ColorEmphasis.GetLong(0), 0);
    EXPECT_EQ(t.m_ColorEffect.GetLong(0), 132482);
    EXPECT_EQ(t.m_ColorEffect.GetChoiceString(2, 0), "Drop-out color Green");
    t.m_Window.SetLong(0, -1);
    EXPECT_EQ(t.m_ColorEmphasis.GetLong(0), 1);
    EXPECT_EQ(t.m_ColorEffect.GetLong(0), 67359);
    t.m_Window.SetLong(0, 0);

    EXPECT_EQ(Items(t.m_ColorEmphasis), (List{0, 1}));
    EXPECT_EQ(Items(t.m_DropOutFront), (List{0, 1, 2, 3}));
    EXPECT_EQ(Items(t.m_DropOutBack), (List{0, 1, 2, 3}));
    EXPECT_EQ(Items(t.m_ColorEffect), (List{0, 66946, 132482, 198018, 67359}));
    EXPECT_EQ(t.m_ColorEffectFront.GetChoiceString(4, 0), "Red Enhance");
}

TEST(DropOut, SideViewsReachTheWindowsOfTheirSide) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 264);
    t.m_DropOut.SetLong(0, 0);
    t.m_DropOutFront.SetLong(0, 3);
    for (std::int32_t w : {1, 2}) EXPECT_EQ(At(t, t.m_DropOut, w), 3) << w;
    for (std::int32_t w : {-1, -2}) EXPECT_EQ(At(t, t.m_DropOut, w), 0) << w;
    t.m_Window.SetLong(0, -1);
    t.m_DropOutBack.SetLong(0, 1);
    t.m_Window.SetLong(0, 0);
    EXPECT_EQ(At(t, t.m_DropOut, -1), 1);
    EXPECT_EQ(At(t, t.m_DropOut, -2), 0);
    EXPECT_EQ(t.m_DropOutBack.GetLong(0), 1);

    t.m_ColorEffectBack.SetLong(0, 67359);
    EXPECT_EQ(At(t, t.m_ColorEmphasis, -2), 1);
    EXPECT_EQ(At(t, t.m_DropOut, -1), 0);
    EXPECT_EQ(At(t, t.m_DropOut, 1), 3);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
}

TEST(DropOut, AColourPageInTheSettingsDialogRulesItOut) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.ScanInColour();
    t.m_DropOut.SetLong(0, 1);
    rig.Driver().m_members.m_lDialogMode = 1;
    EXPECT_FALSE(t.m_DropOut.IsEnabled());
    EXPECT_FALSE(t.m_ColorEmphasis.IsEnabled());
    EXPECT_FALSE(t.m_ColorEffect.IsEnabled());
    EXPECT_EQ(t.m_DropOut.GetLong(0), 0);
    rig.Driver().m_members.m_lDialogMode = 0;
    EXPECT_EQ(t.m_DropOut.GetLong(0), 1);
    EXPECT_FALSE(t.m_TransparencyType.IsEnabled());
    rig.Driver().m_members.m_bTwainHost = true;
    EXPECT_FALSE(t.m_TransparencyType.IsEnabled());
    t.m_Mode.SetLong(0, 257);
    EXPECT_TRUE(t.m_TransparencyType.IsEnabled());
    EXPECT_FALSE(t.m_CustomDropoutDialogFrontEnabled.IsEnabled());
}

TEST(DropOut, ACustomColourFromAHostNeedsNoDialog) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_members.m_bEmphasisCustom = true;
    t.m_Mode.SetLong(0, 264);
    t.m_ColorEffect.SetLong(0, 0x4071F);
    EXPECT_EQ(t.m_ColorEmphasis.GetLong(0), 4);
    EXPECT_TRUE(t.m_CustomDropoutDialogFrontEnabled.IsEnabled());
    t.m_ColorEffect.SetLong(0, 0x30582);
    EXPECT_EQ(t.m_DropOut.GetLong(0), 3);
    EXPECT_EQ(t.m_ColorEmphasis.GetLong(0), 0);
    EXPECT_EQ(t.m_ColorEffect.GetLong(0), 0x30582);
}
