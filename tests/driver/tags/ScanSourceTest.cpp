#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

TEST(ScanType, IsAViewOfDocumentPlaceAndScanningSideBothWays) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    // This model has a duplex feeder and no flatbed.
    auto choice = t.m_ScanType.GetChoice();
    ASSERT_EQ(choice->GetCount(), 3);
    EXPECT_EQ(choice->GetLong(1), 3);
    EXPECT_EQ(choice->GetLong(2), 4);
    EXPECT_EQ(t.m_ScanType.GetChoiceString(2, 0), "Duplex");
    EXPECT_EQ(t.m_DocumentPlace.GetChoice()->GetLong(1), 2);
    EXPECT_EQ(t.m_DocumentPlace.GetChoiceString(1, 0), "Feeder");

    struct Step {
        std::int32_t set;
        std::int32_t place, side, reads, source;
    };
    const Step steps[] = {
        {4, 2, 1, 4, 2}, {3, 2, 0, 3, 2},
        {0, 0, 0, 0, 0}, {1, 0, 0, 0, 0},  // not offered: nothing changes
        {4, 2, 1, 4, 2}, {2, 0, 0, 0, 0},  // no flatbed: the place reads automatic
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        rig.Driver().m_panelNotices.clear();
        const std::int32_t before = t.m_ScanType.GetLong(0);
        EXPECT_EQ(rig.host.SetLong(1300, s.set), 0);
        EXPECT_EQ(t.m_DocumentPlace.GetLong(0), s.place);
        EXPECT_EQ(t.m_ScanningSide.GetLong(0), s.side);
        std::int32_t read = -1;
        EXPECT_EQ(rig.host.GetLong(1300, read), 0);
        EXPECT_EQ(read, s.reads);
        EXPECT_EQ(rig.Driver().m_members.m_lDocumentSource, s.source);
        if (read != before) {
            ASSERT_FALSE(rig.Driver().m_panelNotices.empty());
            EXPECT_EQ(rig.Driver().m_panelNotices.back().first, 2122);
        }
    }
}

TEST(ScanType, ASideStoredWhileTheFeederIsNotChosenReadsSimplex) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ScanType.SetLong(0, 0);
    EXPECT_EQ(t.m_ScanningSide.GetChoice()->GetCount(), 1);
    t.m_DocumentPlace.SetLong(0, 2);
    t.m_ScanningSide.SetLong(0, 1);
    EXPECT_EQ(t.m_ScanType.GetLong(0), 4);
    t.m_DocumentPlace.SetLong(0, 0);
    EXPECT_EQ(t.m_ScanningSide.GetLong(0), 0);  // 1 is still stored, but not offered
    EXPECT_EQ(t.m_ScanType.GetLong(0), 0);
}

TEST(ScanType, AChangeClearsTheSelectedPreferenceAndARestoreToTheSameValueDoesNot) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_ScanType.SetLong(0, 3);
    t.m_UserPreference.sdk::SDKTagAsciiC::SetAscii("Office");
    t.m_ScanType.SaveValue();
    t.m_ScanType.RestoreValue();
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    t.m_ScanType.SetLong(0, 4);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
    {
        tags::UserPreferenceC::LoadScope loading(t.m_UserPreference);
        t.m_UserPreference.sdk::SDKTagAsciiC::SetAscii("Office");
        t.m_ScanType.SetLong(0, 3);
        EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    }
}

TEST(ScanType, DuplexComesBackFromASettingsFile) {
    Rig rig;
    char folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    ASSERT_NE(::GetTempFileNameA(folder, "set", 0, file), 0u);
    auto text = [](const char* p) {
        return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
    };
    for (const std::int32_t saved : {4, 3}) {
        SCOPED_TRACE(saved);
        ASSERT_EQ(rig.host.SetLong(1300, saved), 0);
        ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_SAVE_FILE, text("Settings"), text(file)), 0);
        rig.host.Send(sdk::PIX_DRV_SET_DEFAULT, 0, 0);
        rig.host.SetLong(1300, saved == 4 ? 3 : 4);
        ASSERT_EQ(rig.host.Send(sdk::PIX_DRV_RESTORE_FILE, text("Settings"), text(file)), 0);
        std::int32_t read = -1;
        EXPECT_EQ(rig.host.GetLong(1300, read), 0);
        EXPECT_EQ(read, saved);
    }
    ::DeleteFileA(file);
}

TEST(ScanType, BetweenTheEventsOfAScanWithAFeedingMethodTheAutomaticPlaceIsTheFeeder) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_ManualFeedEx.SetLong(0, 2);
    t.m_DocumentPlace.SetLong(0, 0);
    ASSERT_EQ(t.m_ScanType.GetLong(0), 0);
    d.m_members.m_bInScanPages = true;
    const std::uint32_t oldThread = d.ExchangeScanThreadId(::GetCurrentThreadId());
    const std::int32_t between = t.m_ScanType.GetLong(0);
    t.m_ScanType.SetLong(0, 3);  // the feeder it already reads: the place stays
    const std::int32_t place = t.m_DocumentPlace.GetLong(0);
    d.m_members.EventBusyBits = 0x4;  // inside the page start
    const std::int32_t inEvent = t.m_ScanType.GetLong(0);
    d.m_members.EventBusyBits = 0;
    d.ExchangeScanThreadId(oldThread);
    const std::int32_t onHost = t.m_ScanType.GetLong(0);
    d.m_members.m_bInScanPages = false;
    EXPECT_EQ(between, 3);
    EXPECT_EQ(place, 0);
    EXPECT_EQ(inEvent, 0);
    EXPECT_EQ(onHost, 0);
}

TEST(ScanType, AHostsScanTypeWithManualFeedingOnTheFlatbedReadsAndSetsTheFeeder) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    rig.Driver().m_Caps.m_dwFeederCaps |= 0x2001;  // a flatbed and the separation switch
    t.m_DocumentPlace.SetLong(0, 1);
    t.m_ManualFeedEx.SetLong(0, 1);
    ASSERT_EQ(t.m_ManualFeedEx.GetLong(0), 1);
    ASSERT_EQ(t.m_ScanType.GetLong(0), 2);
    EXPECT_EQ(t.m_ScanType.GetEffectiveScanType(0), 3);
    t.m_ScanType.SetEffectiveScanType(0, 3);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 1);
    EXPECT_EQ(t.m_DocumentPlace.GetLong(0), 1);
    t.m_ScanType.SetEffectiveScanType(0, 2);
    EXPECT_EQ(t.m_ManualFeedEx.GetLong(0), 0);
    EXPECT_EQ(t.m_DocumentPlace.GetLong(0), 1);
    EXPECT_EQ(t.m_ScanType.GetEffectiveScanType(0), 2);
}
