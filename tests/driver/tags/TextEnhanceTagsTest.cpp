#include <gtest/gtest.h>

#include <vector>

#include "TagRig.h"

using namespace tagtest;

TEST(TextEnhancement, TheSwitchIsAutomaticBrightnessInThisModel) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 257);
    EXPECT_FALSE(t.m_FilterTextEnhancedEx.IsSaved());
    rig.Driver().m_panelNotices.clear();
    t.m_FilterTextEnhancedEx.SetLong(0, 1);
    EXPECT_EQ(t.m_BrightnessAuto.GetLong(0), 1);
    t.m_BrightnessAuto.SetLong(0, 0);
    EXPECT_EQ(t.m_FilterTextEnhancedEx.GetLong(0), 0);
    const auto& notices = rig.Driver().m_panelNotices;
    EXPECT_NE(std::find(notices.begin(), notices.end(),
                        std::make_pair<std::uint16_t, std::int32_t>(1281, 23)),
              notices.end());
    EXPECT_FALSE(t.m_AEAdjustment.IsEnabled());
    EXPECT_EQ(Items(t.m_AEAdjustment), List{0});
}

TEST(TextEnhancement, ModesAndTheirForms) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 257);
    EXPECT_EQ(Items(t.m_FilterTextEnhancedMode), (List{1, 3}));
    EXPECT_EQ(t.m_FilterTextEnhancedMode.GetChoiceString(1, 0), "Advanced Text Enhancement II");
    EXPECT_EQ(tags::TextEnhancedModeText(t.m_FilterTextEnhancedMode, 7), "unknown");
    EXPECT_EQ(Items(t.m_FilterTextEnhancedModeDlg), (List{-1, 1, 3}));
    EXPECT_EQ(t.m_FilterTextEnhancedModeDlg.GetChoiceString(0, 0), "None");

    t.m_FilterTextEnhancedEx.SetLong(0, 0);
    EXPECT_EQ(t.m_FilterTextEnhancedModeDlg.GetLong(0), -1);
    t.m_FilterTextEnhancedModeDlg.SetLong(0, 3);
    EXPECT_EQ(t.m_FilterTextEnhancedEx.GetLong(0), 1);
    EXPECT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), 3);
    EXPECT_EQ(t.m_FilterTextEnhanced.GetLong(0), 1);
    t.m_FilterTextEnhancedModeDlg.SetLong(0, -1);
    EXPECT_EQ(t.m_FilterTextEnhancedEx.GetLong(0), 0);
    EXPECT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), 3);

    // The older switch starts in the configured mode only when it was off.
    t.m_FilterTextEnhanced.SetLong(0, 1);
    EXPECT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), 1);
    t.m_FilterTextEnhancedMode.SetLong(0, 3);
    t.m_FilterTextEnhanced.SetLong(0, 1);
    EXPECT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), 3);

    // The hard mode is never offered: a stored 4 reads as advanced II.
    rig.Driver().m_members.m_bLowResolution = rig.Driver().m_members.m_bHardTextEnhanceFlag3 = true;
    EXPECT_EQ(Items(t.m_FilterTextEnhancedMode), (List{1, 3, 4}));
    t.m_FilterTextEnhancedMode.SetLong(0, 4);
    EXPECT_EQ(t.m_FilterTextEnhancedMode.GetLong(0), 3);

    rig.Driver().m_members.m_bHiSpeedTextEnhance = true;
    t.m_FilterTextEnhancedMode.SetLong(0, 2);
    EXPECT_EQ(t.m_FilterTextEnhancedEx.GetLong(0), 1);
    EXPECT_EQ(t.m_FilterTextEnhanced.GetLong(0), 0);
}

TEST(TextEnhancement, TheLevelsAreOfferedByModeAndGamma) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Mode.SetLong(0, 257);
    rig.Driver().m_members.m_bHiSpeedTextEnhance = true;
    t.m_FilterTextEnhancedEx.SetLong(0, 1);
    struct Case {
        std::int32_t mode, gamma;
        bool brightness, contrast;
    };
    const Case cases[] = {
        {1, 0, true, false},  {2, 0, true, true},   {3, 0, true, true},
        {1, 1, false, false}, {2, 1, false, false}, {3, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 10 + c.gamma);
        t.m_FilterTextEnhancedMode.SetLong(0, c.mode);
        t.m_Gamma.SetLong(0, c.gamma);
        EXPECT_EQ(t.m_TextEnhanceBrightness.IsEnabled(), c.brightness);
        EXPECT_EQ(t.m_TextEnhanceContrast.IsEnabled(), c.contrast);
        EXPECT_EQ(t.m_TextEnhanceContrastExtended.IsEnabled(), c.contrast);
    }
    t.m_Gamma.SetLong(0, 0);
    t.m_FilterTextEnhancedMode.SetLong(0, 3);
    rig.Driver().m_panelNotices.clear();
    t.m_TextEnhanceContrastExtended.SetLong(0, 0);  // clamped to the range
    EXPECT_EQ(t.m_TextEnhanceContrast.GetLong(0), 1);
    ASSERT_FALSE(rig.Driver().m_panelNotices.empty());
    EXPECT_EQ(rig.Driver().m_panelNotices.back().first, 1281);

    // ContrastEx is the text-enhancement contrast in the extended modes.
    t.m_ContrastEx.SetLong(0, 200);
    EXPECT_EQ(t.m_TextEnhanceContrast.GetLong(0), 200);
    EXPECT_EQ(t.m_ContrastEx.GetLong(0), 200);
    t.m_FilterTextEnhancedEx.SetLong(0, 0);
    EXPECT_FALSE(t.m_TextEnhanceContrast.IsEnabled());
    EXPECT_EQ(t.m_TextEnhanceContrast.GetLong(0), 128);
    EXPECT_FALSE(t.m_FilterAsc.IsEnabled());
}

TEST(TextEnhancement, ASyncOfTheBrightnessViewsLeavesTheEnhancementOfEachWindow) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    t.m_Mode.SetLong(0, 257);
    t.m_Window.SetLong(0, 2);
    t.m_BrightnessAuto.SetLong(0, 1);  // text enhancement for the second window alone
    t.m_Window.SetLong(0, 0);
    d.SyncBrightnessSettings();
    t.m_Window.SetLong(0, 2);
    EXPECT_EQ(t.m_BrightnessAuto.GetLong(0), 1);
    // A model whose automatic brightness is a setting of its own has it follow the views.
    d.m_members.m_bAEAdjustment = true;
    t.m_Window.SetLong(0, 0);
    d.SyncBrightnessSettings();
    t.m_Window.SetLong(0, 2);
    EXPECT_EQ(t.m_BrightnessAuto.GetLong(0), t.m_BrightnessAutoFront.GetLong(0));
    EXPECT_EQ(t.m_BrightnessAuto.GetLong(0), 0);
}

TEST(TextEnhancement, TheSwitchIsOffForTheScanAndThePanelsPrescanOfAColourImage) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    rig.ScanInColour();
    ASSERT_TRUE(t.m_FilterTextEnhancedEx.IsEnabled());
    d.SetScanCopyActive(true);
    EXPECT_TRUE(t.m_FilterTextEnhancedEx.IsEnabled());  // the host still sets it for later
    d.m_members.m_dwPrescanThreadId = ::GetCurrentThreadId();
    EXPECT_FALSE(t.m_FilterTextEnhancedEx.IsEnabled());
    d.SetScanCopyActive(false);
    EXPECT_TRUE(t.m_FilterTextEnhancedEx.IsEnabled());
    d.m_members.m_bInPageLoaded = true;
    EXPECT_FALSE(t.m_FilterTextEnhancedEx.IsEnabled());
}

// ContrastEx sets the contrast that governs: the text-enhancement contrast in the extended modes,
// the panel's contrast while its prescan runs, else the user's; the panel hears once of a change
// and not at all of a set that changes nothing.
TEST(TextEnhancement, ContrastExSetsTheGoverningContrastAndTellsThePanelOnce) {
    const struct {
        const char* what;
        bool enhanced, prescan;
        std::int32_t value;
        tags::TagId receiver;
    } cases[] = {
        {"advanced II", true, false, 200, tags::TagId::TextEnhanceContrast},
        {"advanced II during the prescan", true, true, 201, tags::TagId::TextEnhanceContrast},
        {"plain", false, false, 3, tags::TagId::ContrastManualUser},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        tags::DriverTags& t = rig.Tags();
        TagTestDriverC& d = rig.Driver();
        t.m_Mode.SetLong(0, 257);
        t.m_FilterTextEnhancedEx.SetLong(0, c.enhanced ? 1 : 0);
        t.m_FilterTextEnhancedMode.SetLong(0, 3);
        d.m_bPanelPrescan = c.prescan;
        sdk::SDKTagBaseC& receiver = tags::TagAt(d, c.receiver);
        d.m_panelNotices.clear();
        t.m_ContrastEx.SetLong(0, c.value);
        EXPECT_EQ(receiver.GetLong(0), c.value);
        EXPECT_EQ(t.m_ContrastEx.GetLong(0), c.value);
        EXPECT_EQ(d.m_panelNotices,
                  (std::vector<std::pair<std::uint16_t, std::int32_t>>{{1281, 23}}));
        d.m_panelNotices.clear();
        t.m_ContrastEx.SetLong(0, c.value);
        EXPECT_TRUE(d.m_panelNotices.empty());
    }
}

TEST(TextEnhancement, BrightnessExStandsForTheBrightnessThatGoverns) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    // Each question waits out the answer kept from the one before.
    const auto available = [&] {
        ::Sleep(250);
        return t.m_BrightnessEx.IsEnabled();
    };
    t.m_Mode.SetLong(0, 0x108);
    EXPECT_EQ(available(), t.m_BrightnessManualFront.IsEnabled());
    t.m_BrightnessEx.SetLong(0, 90);
    EXPECT_EQ(t.m_BrightnessManualFront.GetLong(0), 90);
    EXPECT_EQ(t.m_BrightnessEx.GetLong(0), 90);
    // While the panel's prescan runs, the plain level takes the set.
    d.m_bPanelPrescan = true;
    t.m_BrightnessEx.SetLong(0, 100);
    d.m_bPanelPrescan = false;
    EXPECT_EQ(t.m_Brightness.GetLong(0), 100);

    // Text enhancement in an advanced mode governs a black-and-white page.
    t.m_Mode.SetLong(0, 0x101);
    t.m_FilterTextEnhancedModeDlg.SetLong(0, 3);
    EXPECT_TRUE(available());
    d.m_panelNotices.clear();
    t.m_BrightnessEx.SetLong(0, 50);
    EXPECT_EQ(t.m_TextEnhanceBrightness.GetLong(0), 50);
    EXPECT_EQ(t.m_BrightnessEx.GetLong(0), 50);
    // The panel hears once, of brightness.
    EXPECT_EQ(d.m_panelNotices, (std::vector<std::pair<std::uint16_t, std::int32_t>>{{1282, 23}}));

    // In the first mode a custom gamma takes the level away: the value reads "Auto".
    t.m_FilterTextEnhancedMode.SetLong(0, 1);
    t.m_Gamma.SetLong(0, 1);
    ASSERT_EQ(t.m_Gamma.GetLong(0), 1);
    EXPECT_FALSE(available());
    EXPECT_EQ(t.m_BrightnessEx.GetValueString(0, 0), "Auto");
    // An answer is kept for 200 ms, whatever changes meanwhile.
    t.m_Gamma.SetLong(0, 0);
    EXPECT_FALSE(t.m_BrightnessEx.IsEnabled());
    EXPECT_TRUE(available());
}
