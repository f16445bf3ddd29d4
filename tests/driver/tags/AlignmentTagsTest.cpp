#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(Orientation, VlmScanOrientationIsAViewOfDataOrientation) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    EXPECT_EQ(t.m_FeederAlignment.GetLong(0), 0);
    d.m_modelValues[11100] = d.GetModelValue(11100, 0) | 0x10;  // sheets centred
    EXPECT_EQ(t.m_FeederAlignment.GetLong(0), 2);
    d.m_Caps.m_bDataRotation = true;        // the driver turns the data
    rig.Driver().m_modelValues[13000] = 1;  // the model turns its images
    rig.ScanInColour();
    EXPECT_EQ(t.m_DuplexOrientation.GetLong(0), 1);
    EXPECT_EQ(t.m_DuplexOrientation.GetChoice()->GetCount(), 1);
    ASSERT_EQ(t.m_RecognizeDirection.GetLong(0), 0);
    t.m_VlmScanOrientation.SetLong(0, 2);
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 4);
    EXPECT_EQ(t.m_VlmScanOrientation.GetLong(0), 2);
    EXPECT_EQ(t.m_VlmScanOrientation.GetChoiceString(1, 0), "90 degrees");
    t.m_DataOrientation.SetLong(0, 2);
    EXPECT_EQ(t.m_VlmScanOrientation.GetLong(0), 4);
    // A code outside the four turns sets no turn.
    t.m_VlmScanOrientation.SetLong(0, 7);
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 1);
    EXPECT_EQ(t.m_VlmScanOrientation.GetLong(0), 1);
    // With the direction recognised, the turn is the model's own.
    t.m_RecognizeDirection.SetLong(0, 1);
    if (t.m_RecognizeDirection.GetLong(0) == 1) {
        EXPECT_EQ(t.m_VlmScanOrientation.GetLong(0), 1);
        t.m_VlmScanOrientation.SetLong(0, 3);
        EXPECT_EQ(t.m_DataOrientation.GetLong(0), 1);
    }
}

TEST(Orientation, TheBackOfASheetTurnsTheOtherWayInScansAndThePanelsPrescan) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_Caps.m_bDataRotation = true;
    d.m_modelValues[13000] = 1;
    ASSERT_EQ(t.m_DuplexOrientation.GetLong(0), 1);
    t.m_DataOrientation.SetLong(0, 2);
    d.Members().m_bVlm_Front = false;
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 2);  // outside a scan the host's own value
    d.m_bPanelPrescan = true;
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 4);
    d.Members().m_bVlm_Front = true;
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 2);
}

TEST(Orientation, OnlyTheBackOfASheetExchangesItsQuarterTurns) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    TagTestDriverC& d = rig.Driver();
    ASSERT_EQ(rig.Tags().m_DuplexOrientation.GetLong(0), 1);
    const std::int32_t back[] = {0, 1, 4, 3, 2, 5};
    for (std::int32_t code = 0; code <= 5; ++code) {
        d.Members().m_bVlm_Front = true;
        EXPECT_EQ(d.GetDuplexOrientation(code), code) << code;
        d.Members().m_bVlm_Front = false;
        EXPECT_EQ(d.GetDuplexOrientation(code), back[code]) << code;
    }
}

TEST(Orientation, ATurnOfTheScanSetsThePageOrientationAndTheSameTurnLeavesIt) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_Caps.m_bDataRotation = true;
    d.m_modelValues[13000] = 1;
    ASSERT_EQ(Items(t.m_ScanOrientation), List{1});
    // PageOrientation is a view of DataOrientation: what the turn sets shows there.
    t.m_DataOrientation.SetLong(0, 3);
    t.m_ScanOrientation.SetLong(0, 1);
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 3);
    t.m_ScanOrientation.SetLong(0, 4);
    EXPECT_EQ(t.m_PageOrientation.GetLong(0), 2);
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 2);
    t.m_ScanOrientation.SetLong(0, 3);
    EXPECT_EQ(t.m_PageOrientation.GetLong(0), 1);
    EXPECT_EQ(t.m_DataOrientation.GetLong(0), 1);
    // Data turned by 270 degrees lies as landscape.
    t.m_DataOrientation.SetLong(0, 4);
    EXPECT_EQ(t.m_PageOrientation.GetLong(0), 2);
}
