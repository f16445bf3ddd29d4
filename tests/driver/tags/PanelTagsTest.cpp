#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

namespace {

constexpr std::uint16_t kScannerButton = 1818;

std::vector<std::int32_t> Values(const sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    std::vector<std::int32_t> values;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) values.push_back(choice->GetLong(i));
    return values;
}

/// A window standing in for the scan panel's.
struct PanelWindow {
    PanelWindow()
        : handle(::CreateWindowA("STATIC", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr)) {
    }
    ~PanelWindow() { ::DestroyWindow(handle); }
    HWND handle;
};

}  // namespace

TEST(PanelTags, OfferWhatTheModelsPanelHas) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    EXPECT_EQ(Values(t.m_PanelType), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(t.m_PanelType.GetChoice()->GetLongDefault(0), 2);
    EXPECT_EQ(Values(t.m_PanelMode), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(t.m_PanelMode.GetChoice()->GetLongDefault(0), 1);
    EXPECT_EQ(t.m_PanelMode.GetChoiceString(0, 0), "Never show");
}

TEST(PanelTags, PanelModeHidesThePanelOnAChangeAndAlwaysTellsIt) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_PanelMode.SetLong(0, 1);
    d.m_panelShows.clear();
    d.m_panelNotifications.clear();
    t.m_PanelMode.SetLong(0, 1);
    EXPECT_TRUE(d.m_panelShows.empty());
    t.m_PanelMode.SetLong(0, 0);
    EXPECT_EQ(d.m_panelShows, (std::vector<std::int32_t>{0}));
    // The panel hears the mode itself on every set, as code 23 with the value.
    using Notice = std::pair<std::int32_t, std::int32_t>;
    EXPECT_EQ(d.m_panelNotifications, (std::vector<Notice>{{23, 1}, {23, 0}}));
}

TEST(PreScan, FollowsThePrescanModeAndNeedsThePanelsWindow) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_TagPreScan.SetLong(0, 1);
    EXPECT_FALSE(t.m_TagPreScan.IsEnabled());
    EXPECT_EQ(t.m_TagPreScan.GetLong(0), 0);

    PanelWindow panel;
    d.m_hPanelWindow = panel.handle;
    const struct {
        std::int32_t mode, set, stored, read;
    } cases[] = {{0, 1, 0, 0}, {3, 0, 1, 1}, {1, 1, 1, 1}, {2, 0, 0, 0}};
    for (const auto& c : cases) {
        t.m_PrescanMode.SetLong(0, c.mode);
        t.m_TagPreScan.SetLong(0, c.set);
        EXPECT_EQ(t.m_TagPreScan.SDKTagLongC::GetLong(0), c.stored) << c.mode;
        EXPECT_EQ(t.m_TagPreScan.GetLong(0), c.read) << c.mode;
    }
    // PrescanMode tells the panel of TagPreScan, also without a change.
    d.m_panelNotices.clear();
    t.m_PrescanMode.SetLong(0, 2);
    ASSERT_EQ(d.m_panelNotices.size(), 1u);
    EXPECT_EQ(d.m_panelNotices[0].first, 1807);
    // The panel shows the request only while no scan or adjustment runs.
    d.m_panelState = 2;
    EXPECT_FALSE(t.m_TagPreScan.IsAvailableOnPanel());
    d.m_panelState = 4;
    EXPECT_TRUE(t.m_TagPreScan.IsAvailableOnPanel());
    d.m_hPanelWindow = nullptr;
}

TEST(PreScan, ASetOnTheScanThreadReachesTheScanCopyAndTheCurrentValues) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    PanelWindow panel;
    d.m_hPanelWindow = panel.handle;
    t.m_PrescanMode.SetLong(0, 1);
    t.m_TagPreScan.SetLong(0, 1);
    d.CopyTagsForScan();
    d.SetScanCopyActive(true);
    const std::uint32_t oldThread = d.ExchangeScanThreadId(::GetCurrentThreadId());
    t.m_TagPreScan.SetLong(0, 0);  // the prescan ran: the scan thread takes the request back
    const std::int32_t inScanCopy = t.m_TagPreScan.SDKTagLongC::GetLong(0);
    d.ExchangeScanThreadId(oldThread);
    const std::int32_t current = t.m_TagPreScan.SDKTagLongC::GetLong(0);
    d.SetScanCopyActive(false);
    d.FreeTagsForScan();
    EXPECT_EQ(inScanCopy, 0);
    EXPECT_EQ(current, 0);
    EXPECT_EQ(t.m_TagPreScan.GetLong(0), 0);
    // A later save and restore of the values brings no old request back.
    t.m_TagPreScan.SaveValue();
    t.m_TagPreScan.RestoreValue();
    EXPECT_EQ(t.m_TagPreScan.GetLong(0), 0);
    d.m_hPanelWindow = nullptr;
}

TEST(ScannerButton, ReportsALatchedKeyOnceAndElseAsksTheDevice) {
    Rig rig;
    TagTestDriverC& d = rig.Driver();
    std::int32_t value = -1;
    d.m_members.m_bStartKey = true;
    d.m_members.m_bStopKey = true;
    ASSERT_EQ(rig.host.GetLong(kScannerButton, value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(d.m_keyReads, 0);
    EXPECT_FALSE(d.m_members.m_bStartKey);
    EXPECT_FALSE(d.m_members.m_bStopKey);
    EXPECT_EQ(d.m_panelSwaps, (std::vector<std::int32_t>{1}));

    d.m_dwPanelKeys = 0x10000;
    ASSERT_EQ(rig.host.GetLong(kScannerButton, value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(d.m_keyReads, 1);
    d.m_dwPanelKeys = 0;
    ASSERT_EQ(rig.host.GetLong(kScannerButton, value), 0);
    EXPECT_EQ(value, 0);
    // A device that fails answers what was found before.
    d.m_members.m_bStopKeyPending = true;
    d.m_lDeviceError = -4431;
    ASSERT_EQ(rig.host.GetLong(kScannerButton, value), 0);
    EXPECT_EQ(value, 0);
    d.m_lDeviceError = 0;
}

TEST(PanelTags, StartButtonProductTextIconsAndStatusText) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    // Without a panel mode the colour reads the list's default 1.
    t.m_PanelMode.SetLong(0, 0);
    EXPECT_EQ(t.m_StartButtonColor.GetLong(0), 1);
    d.m_panelState = 1;
    t.m_PanelMode.SetLong(0, 1);
    t.m_StartButtonColor.SetLong(0, 2);
    EXPECT_EQ(d.m_panelState, 4u);
    EXPECT_EQ(t.m_StartButtonColor.GetLong(0), 2);
    t.m_StartButtonColor.SetLong(0, 1);
    EXPECT_EQ(t.m_StartButtonColor.GetLong(0), 1);

    EXPECT_EQ(t.m_ScannerProductInfo.GetAscii(), "VELMO QX-TEST");
    EXPECT_EQ(t.m_DriverIcon16.GetLong(0), 0);  // the module carries no icon of its own
    EXPECT_EQ(t.m_DriverIcon32.GetLong(0), 0);
    t.m_PanelStatusText.SetAscii("busy");
    EXPECT_EQ(t.m_PanelStatusText.GetAscii(), "");
}
