#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(TwainPlaces, AFeederOnlyModelTellsTheTwainSourceItsOnePlace) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(Items(t.m_DocumentPlace), (List{0, 2}));
    t.m_DocumentPlace.SetLong(0, 0);
    EXPECT_EQ(Items(t.m_TwainDocumentPlace), List{2});
    EXPECT_EQ(t.m_TwainDocumentPlace.GetLong(0), 2);
    EXPECT_EQ(Items(t.m_TwainScanTypeAuto), List{0});
    EXPECT_EQ(t.m_TwainScanTypeAuto.GetLong(0), 0);
}

TEST(TwainPlaces, WithBothPlacesTheAutomaticSwitchSetsThePlace) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_Caps.m_dwFeederCaps |= 0x1;
    EXPECT_EQ(Items(t.m_TwainScanTypeAuto), (List{0, 1}));
    t.m_TwainScanTypeAuto.SetLong(0, 1);
    EXPECT_EQ(t.m_DocumentPlace.GetLong(0), 0);
    EXPECT_EQ(t.m_TwainScanTypeAuto.GetLong(0), 1);
    EXPECT_EQ(t.m_TwainDocumentPlace.GetLong(0), 0);
    t.m_TwainScanTypeAuto.SetLong(0, 0);
    EXPECT_EQ(t.m_DocumentPlace.GetLong(0), 2);
    t.m_TwainDocumentPlace.SetLong(0, 1);
    EXPECT_EQ(t.m_DocumentPlace.GetLong(0), 1);
    // Automatic feeding is not offered on the flatbed, and a stored 3 reads panel feeding.
    EXPECT_EQ(Items(t.m_FeedOption), (List{0, 2}));
    t.m_DocumentPlace.SetLong(0, 2);
    t.m_FeedOption.SetLong(0, 3);
    t.m_DocumentPlace.SetLong(0, 1);
    t.m_DocumentPlace.SetLong(0, 2);
    EXPECT_EQ(t.m_FeedOption.GetLong(0), 3);
    rig.Driver().m_members.m_ManualFeedPanelWait.Start();
    EXPECT_EQ(t.m_FeedOption.GetLong(0), 2);
}

TEST(DocumentPlace, EveryRestoreSetsTheDocumentSourceFromTheScanType) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_DocumentPlace.SetLong(0, 2);
    ASSERT_EQ(t.m_ScanType.GetLong(0), 3);
    t.m_DocumentPlace.SaveValue();
    rig.Driver().m_members.m_lDocumentSource = 0;  // as a direct store of ScanType leaves it
    t.m_DocumentPlace.RestoreValue();
    EXPECT_EQ(rig.Driver().m_members.m_lDocumentSource, 2);
}

TEST(ManualFeed, ShowsTheFeedingMethodAndTheSeparationSwitchAsOneList) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(Items(t.m_ManualFeedEx), (List{0, 2, 3}));
    EXPECT_EQ(t.m_ManualFeedEx.GetChoiceString(1, 0), "Panel-Feeding");
    t.m_ManualFeedEx.SetLong(0, 2);
    EXPECT_EQ(t.m_FeedOption.GetLong(0), 2);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 2);
    EXPECT_EQ(t.m_ManualFeedDlg.GetLong(0), 2);
    // Without the switch a set of 1 changes nothing.
    t.m_ManualFeedEx.SetLong(0, 1);
    EXPECT_EQ(t.m_NotSeparateButton.GetLong(0), 0);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 2);
    EXPECT_TRUE(rig.Driver().m_notSeparateSent.empty());

    rig.Driver().m_Caps.m_dwFeederCaps |= 0x2000;
    EXPECT_EQ(Items(t.m_ManualFeedEx), (List{0, 1, 2, 3}));
    t.m_ManualFeedDlg.SetLong(0, 1);
    EXPECT_EQ(t.m_NotSeparateButton.GetLong(0), 1);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 1);
    EXPECT_EQ(rig.Driver().m_notSeparateSent, List{1});
    t.m_ManualFeedEx.SetLong(0, 3);
    EXPECT_EQ(t.m_NotSeparateButton.GetLong(0), 0);
    EXPECT_EQ(t.m_FeedOption.GetLong(0), 3);
    EXPECT_EQ(rig.Driver().m_notSeparateSent, (List{1, 0}));
}

TEST(ScanAheadEx, ReadsScanAheadWhateverIsSet) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ScanAhead.SetLong(0, 0);
    t.m_ScanAheadEx.SetLong(0, 1);
    EXPECT_EQ(t.m_ScanAheadEx.GetLong(0), 0);
    EXPECT_EQ(t.m_ScanAhead.GetLong(0), 0);
}

TEST(ScanningSide, OffersDuplexOnlyOnTheFeeder) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_DocumentPlace.SetLong(0, 2);
    EXPECT_EQ(Items(t.m_ScanningSide), (List{0, 1}));
    EXPECT_EQ(t.m_ScanningSide.GetChoiceString(1, 0), "Duplex");
    t.m_ScanningSide.SetLong(0, 1);
    EXPECT_EQ(t.m_ScanType.GetLong(0), 4);
    EXPECT_EQ(rig.Driver().m_members.m_lDocumentSource, 2);
    t.m_DocumentPlace.SetLong(0, 0);
    EXPECT_EQ(Items(t.m_ScanningSide), List{0});
    EXPECT_EQ(t.m_ScanningSide.GetLong(0), 0);  // the stored 1 is not offered
    EXPECT_EQ(t.m_DocumentPlace.GetChoiceString(0, 0), "Auto");
    EXPECT_EQ(t.m_DocumentPlace.GetChoiceString(1, 0), "Feeder");
}

TEST(ManualFeed, ARestoreOfTheSeparationSwitchTellsTheScanner) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_Caps.m_dwFeederCaps |= 0x2000;
    t.m_NotSeparateButton.SetLong(0, 1);
    t.m_NotSeparateButton.SaveValue();
    t.m_NotSeparateButton.SetLong(0, 0);
    rig.Driver().m_notSeparateSent.clear();
    t.m_NotSeparateButton.RestoreValue();
    EXPECT_EQ(t.m_NotSeparateButton.GetLong(0), 1);
    EXPECT_EQ(rig.Driver().m_notSeparateSent, List{1});
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 1);
}

TEST(FeedOption, AutomaticFeedingReadsAsPanelFeedingOnTheFlatbedOfAModelWithBothPlaces) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ManualFeedEx.SetLong(0, 3);
    ASSERT_EQ(t.m_FeedOption.GetLong(0), 3);
    rig.Driver().m_Caps.m_dwFeederCaps |= 0x1;  // a flatbed beside the feeder
    t.m_DocumentPlace.SetLong(0, 2);
    EXPECT_EQ(t.m_FeedOption.GetLong(0), 3);
    t.m_DocumentPlace.SetLong(0, 1);
    EXPECT_EQ(Items(t.m_FeedOption), (List{0, 2}));
    EXPECT_EQ(t.m_FeedOption.GetLong(0), 2);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 2);
    t.m_DocumentPlace.SetLong(0, 2);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 3);  // the stored choice was kept
}
