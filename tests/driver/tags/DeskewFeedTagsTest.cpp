#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(FeederTags, ThisModelsChoices) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(t.m_AutoDeskew.GetLong(0), 0);
    EXPECT_EQ(t.m_ScanMixture.GetLong(0), 1);
    EXPECT_FALSE(t.m_ScanMixture.IsSaved());
    EXPECT_EQ(t.m_TransferMode.GetLong(0), 0);
    EXPECT_FALSE(t.m_TransferMode.IsSaved());
    EXPECT_EQ(Items(t.m_BackgroundColor), List{0});
    EXPECT_EQ(t.m_BackgroundColor.GetChoiceString(0, 0), "White");
    EXPECT_EQ(Items(t.m_FeederJamless), (List{0, 1, 2}));
    EXPECT_TRUE(t.m_FeederJamless.IsSaved());
    t.m_FeederPauseType.SetLong(0, 7);
    EXPECT_EQ(t.m_FeederPauseType.GetLong(0), 1);
}

TEST(DeskewEx, CombinesTheRollerAndTheImageDeskew) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    if (!t.m_VlmDeskew.IsEnabled()) GTEST_SKIP() << "image deskew is not offered here";
    EXPECT_EQ(Items(t.m_DeskewEx), (List{0, 2}));
    t.m_DeskewEx.SetLong(0, 3);
    EXPECT_EQ(t.m_VlmDeskew.GetLong(0), 1);
    EXPECT_EQ(t.m_AutoDeskew.GetLong(0), 0);
    EXPECT_EQ(t.m_DeskewEx.GetLong(0), 2);
    EXPECT_EQ(t.m_DeskewEx.GetChoiceString(1, 0), "by Image");
    t.m_DeskewEx.SetLong(0, 0);
    EXPECT_EQ(t.m_VlmDeskew.GetLong(0), 0);
}

TEST(FeederLimits, AreTheLargestPageInMillimetresAndTurnWithTheImage) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_Caps.m_bDataRotation = true;
    rig.Driver().m_modelValues[13000] = 1;  // the model turns its images
    rig.ScanInColour();
    sdk::SDKPageGeometry& g = rig.Driver().m_Caps.m_Geometry;
    g.m_MaxWidth = sdk::SDKRatC(12);
    g.m_MaxLength = sdk::SDKRatC(14);
    EXPECT_EQ(t.m_FeederMaxWidth.GetLong(0), 305);
    EXPECT_EQ(t.m_FeederMaxLength.GetLong(0), 356);
    t.m_VlmScanOrientation.SetLong(0, 2);
    ASSERT_EQ(t.m_VlmScanOrientation.GetLong(0), 2);
    g.m_MaxWidth = sdk::SDKRatC(12);  // the turn applied the page size again
    g.m_MaxLength = sdk::SDKRatC(14);
    EXPECT_EQ(t.m_FeederMaxWidth.GetLong(0), 356);
    EXPECT_EQ(t.m_FeederMaxLength.GetLong(0), 305);
}

TEST(TransferMode, TheScanDropsCompressedTransferWhereTheOutputCannotTakeIt) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_members.m_bTransferModeAvailable = true;
    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 264);
    t.m_Window.SetLong(0, 0);
    ASSERT_TRUE(t.m_TransferMode.IsEnabled());
    t.m_TransferMode.SetLong(0, 1);
    EXPECT_EQ(t.m_TransferMode.GetLong(0), 1);
    d.m_openDialogKinds = {7};
    t.m_Window.SetLong(0, 1);
    t.m_Mode.SetLong(0, 257);
    t.m_Window.SetLong(0, 0);
    EXPECT_TRUE(t.m_TransferMode.IsEnabled());
    d.m_openDialogKinds.clear();
    EXPECT_FALSE(t.m_TransferMode.IsEnabled());
}

TEST(NonSeparationFeed, AChangeSendsTheFeedModeOnceAndTheSameValueNothing) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    // This model never feeds without separation: only a bulk set reaches the tag.
    EXPECT_FALSE(t.m_NonSeparationFeed.IsEnabled());
    t.m_NonSeparationFeed.SetLong(0, 1);
    EXPECT_TRUE(d.m_feedModesSent.empty());
    sdk::SDKTagModelC::AllTagsScope bulk(d);
    t.m_NonSeparationFeed.SetLong(0, 1);
    t.m_NonSeparationFeed.SetLong(0, 1);
    EXPECT_EQ(d.m_feedModesSent, List{t.m_ManualFeedEx.GetLong(0)});
    t.m_NonSeparationFeed.SetLong(0, 0);
    EXPECT_EQ(d.m_feedModesSent.size(), 2u);
}
