#include <gtest/gtest.h>

#include <vector>

#include "TagRig.h"

using namespace tagtest;

TEST(ScanSide, OffersThisModelsSidesAndSetsTheTagsBehindThem) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(Items(t.m_ScanSide), (std::vector<std::int32_t>{0, 2, 6, 8}));
    EXPECT_EQ(t.m_ScanSide.GetChoiceString(3, 0), "Folio");
    EXPECT_EQ(Items(t.m_TagReadPage), (std::vector<std::int32_t>{0, 2, 6, 3, 7, 1}));
    struct Step {
        std::int32_t set, scanType, blankSkip, spread, reads;
    };
    const Step steps[] = {
        {6, 3, 1, 0, 6}, {2, 4, 0, 0, 2},                   // duplex ends blank skipping
        {8, 3, 0, 1, 8}, {2, 4, 0, 0, 2},                   // and the spread
        {0, 3, 0, 0, 0}, {1, 3, 0, 0, 0}, {5, 3, 0, 0, 0},  // not offered: nothing changes
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        const int recomputes = rig.Driver().m_scanLockRecomputes;
        t.m_ScanSide.SetLong(0, s.set);
        EXPECT_EQ(rig.Driver().m_scanLockRecomputes, recomputes + 1);
        EXPECT_EQ(t.m_ScanType.GetLong(0), s.scanType);
        EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), s.blankSkip);
        EXPECT_EQ(t.m_TagSpreadSize.GetLong(0), s.spread);
        EXPECT_EQ(t.m_ScanSide.GetLong(0), s.reads);
    }
    // The back first is not offered in this model: 7 reads as 6.
    t.m_TagReadPage.SetLong(0, 7);
    EXPECT_EQ(t.m_ScanType.GetLong(0), 3);
    EXPECT_EQ(t.m_TagBlankSkip.GetLong(0), 1);
    EXPECT_EQ(t.m_TagReadPage.GetLong(0), 6);
}

TEST(FrontBack, WorksOutTheSideFlagsFromTheReadPage) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    model::DriverMembersC& m = rig.Driver().m_members;
    t.m_TagReadPage.SetLong(0, 0);
    EXPECT_EQ(t.m_FrontBack.GetLong(0), 1);
    EXPECT_FALSE(m.m_bDuplexPage);
    t.m_TagReadPage.SetLong(0, 2);
    EXPECT_EQ(t.m_FrontBack.GetLong(0), 1);  // the front first, as ReverseScanType reads 0
    EXPECT_TRUE(m.m_bDuplexPage);
    EXPECT_TRUE(m.m_bFrontFirst);

    // The front alone, with punch holes removed: both sides pass the scanner.
    t.m_TagReadPage.SetLong(0, 0);
    t.m_TagDeleteHole.SetLong(0, 1);
    ASSERT_EQ(t.m_TagDeleteHole.GetLong(0), 1);
    EXPECT_EQ(t.m_FrontBack.GetLong(0), 1);
    EXPECT_TRUE(m.m_bDuplexPage);
    t.m_TagDeleteHole.SetLong(0, 0);
    t.m_TagReadPage.SetLong(0, 2);

    t.m_FrontBack.SetLong(0, 0);
    EXPECT_FALSE(m.m_bVlm_Front);
    m.m_ScannerState.flags[0] = 1;  // a scan is under way: the order stays as set
    EXPECT_EQ(t.m_FrontBack.GetLong(0), 0);

    // A host's reset of every tag leaves the side flags of a running scan alone.
    rig.Driver().SetScanCopyActive(true);
    t.m_FrontBack.SetDefault();
    rig.Driver().SetScanCopyActive(false);
    EXPECT_FALSE(m.m_bFrontFirst);
    t.m_FrontBack.SetDefault();
    EXPECT_FALSE(m.m_bVlm_Front);  // its default 0
}

TEST(TwainScanModeEx, IsTheTwainSourcesViewOfScanAheadAndPageMode) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    EXPECT_FALSE(t.m_TwainScanModeEx.IsEnabled());
    rig.Driver().m_members.m_bTwainHost = true;
    t.m_TwainScanModeEx.SetLong(0, 2);
    EXPECT_EQ(t.m_ScanAhead.GetLong(0), 0);
    EXPECT_EQ(t.m_TwainScanMode.GetLong(0), 1);
    EXPECT_EQ(t.m_TwainScanModeEx.GetLong(0), 2);
    t.m_TwainScanModeEx.SetLong(0, 1);
    EXPECT_EQ(t.m_ScanAhead.GetLong(0), 1);
    EXPECT_EQ(t.m_TwainScanModeEx.GetLong(0), 1);
    EXPECT_EQ(t.m_TwainScanModeEx.GetChoiceString(2, 0), "Scan Single Page");
}

TEST(ScanSide, WhileTheTwainSourceRestrictsTheSidesItReadsTheFolioOrThePlace) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ScanSide.SetLong(0, 8);
    rig.Driver().m_members.m_bTwainHost = true;
    t.m_TwainScanMode.SetLong(0, 1);
    ASSERT_FALSE(t.m_ScanSide.IsEnabled());
    EXPECT_EQ(t.m_ScanSide.GetLong(0), 8);  // a folio scan is still one
    t.m_TwainScanMode.SetLong(0, 0);
    t.m_ScanSide.SetLong(0, 0);
    t.m_TwainScanMode.SetLong(0, 1);
    EXPECT_EQ(t.m_ScanSide.GetLong(0), 0);

    // Without a folio the document places decide.
    const struct {
        std::uint32_t places;
        std::int32_t reads;
    } cases[] = {{0x84, 0}, {0x1, 16}, {0x85, 32}};
    for (const auto& c : cases) {
        rig.Driver().m_Caps.m_dwFeederCaps = c.places;
        EXPECT_EQ(t.m_ScanSide.GetDisabledLong(), c.reads) << c.places;
    }
}

TEST(TagReadPage, NamesTheFlatbedAndTheAutomaticSource) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_Caps.m_dwFeederCaps = 0x285;  // both places, duplex and the back alone
    EXPECT_EQ(Items(t.m_TagReadPage), (std::vector<std::int32_t>{32, 33, 16, 0, 2, 6, 1}));
    EXPECT_EQ(t.m_TagReadPage.GetChoiceString(0, 0), "Auto");
    EXPECT_EQ(t.m_TagReadPage.GetChoiceString(1, 0), "unknown");
    EXPECT_EQ(t.m_TagReadPage.GetChoiceString(2, 0), "Flatbed");
}

TEST(ReverseScanType, WhereTheModelOffersItTheBackComesFirst) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    model::DriverMembersC& m = rig.Driver().m_members;
    EXPECT_FALSE(t.m_ReverseScanType.IsEnabled());  // not in this model
    m.m_bReverseScanAvailable = true;
    EXPECT_EQ(Items(t.m_ReverseScanType), (List{0, 1}));
    t.m_ScanSide.SetLong(0, 2);
    auto& notices = rig.Driver().m_panelNotices;
    notices.clear();
    t.m_ReverseScanType.SetLong(0, 1);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, 2122);
    EXPECT_EQ(t.m_TagReadPage.GetLong(0), 3);
    EXPECT_EQ(t.m_FrontBack.GetLong(0), 0);  // the back first
    EXPECT_FALSE(m.m_bFrontFirst);
    t.m_ScanSide.SetLong(0, 8);  // no back first in a folio
    EXPECT_FALSE(t.m_ReverseScanType.IsEnabled());
}

TEST(TwainScanModeEx, OutsideTheTwainSourceReadsWhatScanAheadGives) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ScanAhead.SetLong(0, 1);
    ASSERT_EQ(t.m_ScanAhead.GetLong(0), 1);
    EXPECT_EQ(t.m_TwainScanModeEx.GetLong(0), 1);
    t.m_ScanAhead.SetLong(0, 0);
    EXPECT_EQ(t.m_TwainScanModeEx.GetLong(0), 0);
}

TEST(TwainScanModeEx, ASetOfItsOwnValueTellsThePanelButKeepsThePreference) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    d.m_members.m_bTwainHost = true;
    t.m_TwainScanModeEx.SetLong(0, 1);
    t.m_UserPreference.sdk::SDKTagAsciiC::SetAscii("Office");
    d.m_panelNotices.clear();
    t.m_TwainScanModeEx.SetLong(0, 1);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    ASSERT_EQ(d.m_panelNotices.size(), 1u);
    EXPECT_EQ(d.m_panelNotices.front(), (std::pair<std::uint16_t, std::int32_t>{2122, 23}));
    t.m_TwainScanModeEx.SetLong(0, 2);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
}

TEST(FrontBack, OneSideIsReadAsASheetOfTwoForAFolioOrPunchHolesWithoutBlankSkip) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    model::DriverMembersC& m = rig.Driver().m_members;
    struct Case {
        std::int32_t side, deleteHole;
        bool twoSides;
    };
    const Case cases[] = {{0, 0, false}, {8, 0, true}, {0, 1, true}, {6, 1, true}, {2, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side * 10 + c.deleteHole);
        t.m_ScanSide.SetLong(0, c.side);
        t.m_TagDeleteHole.SetLong(0, c.deleteHole);
        ASSERT_EQ(t.m_TagDeleteHole.GetLong(0), c.deleteHole);
        EXPECT_EQ(t.m_FrontBack.GetLong(0), 1);
        EXPECT_EQ(m.m_bDuplexPage, c.twoSides);
    }
}
