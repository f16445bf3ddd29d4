#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(OfferedTags, FollowTheModelsCapabilityBytes) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    rig.ScanInColour();  // page-type detection needs a colour first window
    struct Case {
        sdk::SDKTagBaseC& tag;
        bool offered, saved;
        std::int32_t reads;
    };
    // This model detects double feeds by length only; it has the jam-less feeder but neither
    // mixed sizes nor compressed transfer.
    const Case cases[] = {
        {t.m_DetectDoubleFeedLength, true, true, 0},
        {t.m_DetectDoubleFeedThickness, false, true, 0},
        {t.m_VerifyCount, false, true, 0},
        {t.m_FeederJamless, true, true, 0},
        {t.m_ScanMixture, false, false, 1},
        {t.m_TransferMode, false, false, 0},
        {t.m_DetectPageType, true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag.GetName());
        EXPECT_EQ(c.tag.IsEnabled(), c.offered);
        EXPECT_EQ(c.tag.IsSaved(), c.saved);
        c.tag.SetLong(0, 1);
        EXPECT_EQ(c.tag.GetLong(0), c.offered ? 1 : c.reads);
        EXPECT_EQ(c.tag.GetChoice()->GetCount(), c.offered ? c.tag.GetChoice()->GetCount() : 1);
    }
}

TEST(TwainScanMode, OffersPageByPageOnlyToTheTwainSourceAndEndsBlankSkipping) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(t.m_TwainScanMode.GetChoice()->GetCount(), 1);
    rig.Driver().m_members.m_bTwainHost = true;
    EXPECT_EQ(t.m_TwainScanMode.GetChoice()->GetCount(), 2);
    EXPECT_EQ(t.m_TwainScanMode.GetChoiceString(1, 0), "Page");
    t.m_TagBlankSkip.SetLong(0, 1);
    t.m_TwainScanMode.SetLong(0, 1);
    EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), 0);
    EXPECT_EQ(t.m_TwainScanMode.GetLong(0), 1);
    // Page by page leaves the TWAIN source no choice of ScanType: it reads feeder.
    EXPECT_EQ(t.m_ScanType.GetChoice()->GetCount(), 1);
    EXPECT_EQ(t.m_ScanType.GetLong(0), 3);
}

TEST(ScanAhead, ReadsOffWhileMemoryIsShortAndItsSetLeavesNoStopBehind) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ScanAhead.SetLong(0, 1);
    rig.Driver().m_bMemoryShort = true;
    EXPECT_EQ(t.m_ScanAhead.GetLong(0), 1);  // asked only on the scan's way
    rig.Driver().m_members.m_bNewPageSeen = true;
    EXPECT_EQ(t.m_ScanAhead.GetLong(0), 0);
    rig.Driver().m_members.m_bNewPageSeen = false;
    rig.Driver().m_bStop = false;
    t.m_ScanAhead.SetLong(0, 0);
    EXPECT_FALSE(rig.Driver().m_bStop);
}

TEST(WindowCounts, AreFixedAtOneWindowInThisModel) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(t.m_WindowCountFront.GetChoice()->GetLong(0xFFFE), 2);
    t.m_WindowCountFront.SetCount(2);
    EXPECT_EQ(t.m_WindowCountFront.GetEffectiveCount(), 1);
    rig.ScanInColour();
    t.m_DetectPageType.SetLong(0, 1);
    EXPECT_EQ(t.m_WindowCountFront.GetLong(0), 2);

    rig.Driver().m_members.m_bFixedWindowCount = false;
    t.m_DetectPageType.SetLong(0, 0);
    t.m_WindowCountBack.SetCount(2);
    t.m_Window.SetLong(0, 1);
    EXPECT_EQ(t.m_WindowCountBack.GetEffectiveCount(), 2);
    EXPECT_EQ(t.m_Window.GetLong(0), 1);  // put back as found
}

TEST(TagTable, CountsTheIdentifiersAndSavedSettingsOfItsModel) {
    Rig rig;
    int saved = 0, ids = 0;
    for (const auto& entry : rig.Driver().Tags()) {
        if (entry.tag->IsSaved()) ++saved;
        if (entry.tag->GetTagID() != 0) ++ids;
    }
    EXPECT_EQ(ids, 169);
    EXPECT_EQ(saved, 139);  // the scanning side too, which the scan type is read from
}
