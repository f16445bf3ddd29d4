#include <gtest/gtest.h>

#include "TagRig.h"

using namespace tagtest;

namespace {

/// Selects the image type through Mode: black and white, 8-bit gray, 24-bit colour.
void SetMode(tags::DriverTags& t, std::int32_t mode) { t.m_Mode.SetLong(0, mode); }

std::int32_t AtWindow(tags::DriverTags& t, sdk::SDKTagBaseC& tag, std::int32_t window) {
    t.m_Window.SetLong(0, window);
    const std::int32_t value = tag.GetLong(0);
    t.m_Window.SetLong(0, 0);
    return value;
}

}  // namespace

TEST(Brightness, AutomaticOnlyForBlackAndWhite) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    SetMode(t, 0x101);
    EXPECT_EQ(rig.host.SetLong(1282, -3), 0);
    EXPECT_EQ(t.m_BrightnessAuto.GetLong(0), 1);
    EXPECT_FALSE(t.m_BrightnessManual.IsEnabled());
    EXPECT_EQ(t.m_BrightnessManual.GetLong(0), 128);  // its disabled value
    EXPECT_EQ(t.m_Brightness.GetLong(0), -3);
    EXPECT_EQ(t.m_Brightness.GetValueString(0, 0), "Auto");
    auto bitonal = t.m_Brightness.GetChoice();
    EXPECT_EQ(bitonal->GetLong(0xFFFF), -3);

    SetMode(t, 0x108);
    EXPECT_FALSE(t.m_BrightnessAuto.IsEnabled());
    EXPECT_EQ(t.m_BrightnessAuto.GetLong(0), 0);
    auto gray = t.m_Brightness.GetChoice();
    EXPECT_EQ(gray->GetLong(0xFFFF), -2);
    EXPECT_EQ(gray->GetLong(0xFFFE), 255);
    EXPECT_EQ(gray->GetLongDefault(0), 128);
}

TEST(Brightness, PresetsAreStoredAsLevels) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    SetMode(t, 0x108);
    struct Case {
        std::int32_t set, level;
    };
    for (const Case& c : {Case{-1, 128}, Case{-2, 160}, Case{0, 96}, Case{200, 200}}) {
        EXPECT_EQ(rig.host.SetLong(1282, c.set), 0);
        EXPECT_EQ(t.m_BrightnessManual.GetLong(0), c.level) << c.set;
        EXPECT_EQ(t.m_Brightness.GetLong(0), c.level) << c.set;
    }
}

TEST(Brightness, ASetReachesTheSideTagsOfTheFirstWindows) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    SetMode(t, 0x108);
    t.m_BrightnessManual.SetLong(0, 77);  // window 0: the fan-out visits -1 and 1 too
    EXPECT_EQ(t.m_BrightnessManualFront.GetLong(0), 77);
    for (std::int32_t w : {-2, -1, 1, 2}) EXPECT_EQ(AtWindow(t, t.m_BrightnessManual, w), 77) << w;

    t.m_Window.SetLong(0, 1);
    t.m_BrightnessManual.SetLong(0, 90);
    t.m_Window.SetLong(0, 0);
    EXPECT_EQ(t.m_BrightnessManualFront.GetLong(0), 90);
    EXPECT_EQ(AtWindow(t, t.m_BrightnessManual, -1), 77);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);

    // With a level of its own the back side answers for the back windows, and a set there keeps
    // it: the back tag is set to what the plain tag then reads.
    t.m_BrightnessBackEnabled.SetLong(0, 1);
    t.m_BrightnessManualBack.SetLong(0, 40);
    t.m_BrightnessManual.SetLong(0, 60);
    EXPECT_EQ(AtWindow(t, t.m_BrightnessManual, -1), 40);
    EXPECT_EQ(AtWindow(t, t.m_BrightnessManual, 1), 60);
    EXPECT_EQ(t.m_BrightnessManualBack.GetLong(0), 40);
}

TEST(Contrast, OffersOneToSevenAndFollowsGamma) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    SetMode(t, 0x108);
    auto choice = t.m_Contrast.GetChoice();
    EXPECT_EQ(choice->GetLong(0xFFFF), 1);
    EXPECT_EQ(choice->GetLong(0xFFFE), 7);
    EXPECT_EQ(choice->GetLongDefault(0), 4);
    EXPECT_EQ(rig.host.SetLong(1281, 0), 0);  // automatic is not offered beside the level
    EXPECT_EQ(t.m_ContrastAuto.GetLong(0), 0);
    EXPECT_EQ(rig.host.SetLong(1281, 6), 0);
    EXPECT_EQ(t.m_Contrast.GetLong(0), 6);
    EXPECT_EQ(t.m_ContrastManualUser.GetLong(0), 6);

    // A set on a back window leaves the user's contrast as it was.
    t.m_Window.SetLong(0, -1);
    t.m_ContrastManual.SetLong(0, 2);
    t.m_Window.SetLong(0, 0);
    EXPECT_EQ(AtWindow(t, t.m_ContrastManual, -1), 2);
    EXPECT_EQ(t.m_ContrastManualUser.GetLong(0), 6);

    t.m_Gamma.SetLong(0, 1);
    EXPECT_FALSE(t.m_ContrastManual.IsEnabled());
    EXPECT_FALSE(t.m_BrightnessManual.IsEnabled());
    EXPECT_EQ(t.m_Contrast.GetChoice()->GetCount(), 1);
    EXPECT_EQ(t.m_Contrast.GetLong(0), 0);
    EXPECT_EQ(t.m_Contrast.GetValueString(0, 0), "Auto");
    EXPECT_EQ(t.m_Brightness.GetValueString(0, 0), "Auto");
    EXPECT_EQ(t.m_BrightnessFront.GetValueString(0, 0), "Auto");
    EXPECT_EQ(t.m_ContrastFront.GetValueString(0, 0), "Auto");
}

TEST(Contrast, TheLevelOfABlackAndWhiteImageFollowsItsDitherAndFilters) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    model::DriverMembersC& m = d.m_members;
    // The rule goes by the item's value: the first item (value 1, "None" in this model's table)
    // takes the plain rule, any other the dithered one.
    const char* const kFirst = "Diffusion";
    const char* const kOther = "Bayer 8 x 8";
    struct Case {
        const char* what;
        std::int32_t mode;
        const char* dither;
        bool plain, dithered, textRule;
        bool textEnhanced, asc, forced, keyZero;
        bool available;
    };
    // clang-format off
    const Case cases[] = {
        {"first item, allowed",        0x101, kFirst, true,  false, false, false, false, false, false, true},
        {"first item, refused",        0x101, kFirst, false, true,  false, false, false, false, false, false},
        {"other item, allowed",        0x101, kOther, false, true,  false, false, false, false, false, true},
        {"other item, refused",        0x101, kOther, true,  false, false, false, false, false, false, false},
        {"text enhanced, refused",     0x101, kFirst, true,  true,  false, true,  false, false, false, false},
        {"text enhanced, allowed",     0x101, kFirst, false, false, true,  true,  false, false, false, true},
        {"automatic contrast filter",  0x101, kFirst, true,  true,  true,  false, true,  false, false, false},
        {"forced over a gamma",        0x101, kFirst, false, false, false, false, false, true,  false, true},
        {"no contrast in the model",   0x101, kFirst, true,  true,  true,  false, false, false, true,  false},
        {"gray takes no bitonal rule", 0x108, kFirst, false, false, false, false, false, false, false, true},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        t.m_Gamma.SetLong(0, 0);
        t.m_FilterAsc.SetLong(0, 0);
        t.m_FilterTextEnhancedEx.SetLong(0, 0);
        m.m_bFilterAsc = c.asc;
        m.m_bContrastBitonalPlain = c.plain;
        m.m_bContrastBitonalDither = c.dithered;
        m.m_bContrastTextEnhanced = c.textRule;
        m.m_AppInfo.record.lContrastManualForced = c.forced ? 1 : 0;
        d.m_modelValues.erase(1002);
        if (c.keyZero) d.m_modelValues[1002] = 0;
        SetMode(t, c.mode);
        t.m_Dither.SetAscii(c.dither);
        if (c.mode == 0x101) {
            ASSERT_EQ(t.m_Dither.GetAscii(), c.dither);
        }
        if (c.textEnhanced) t.m_FilterTextEnhancedEx.SetLong(0, 1);
        if (c.asc) t.m_FilterAsc.SetLong(0, 1);
        if (c.forced) t.m_Gamma.SetLong(0, 1);
        ASSERT_EQ(t.m_FilterTextEnhancedEx.GetLong(0), c.textEnhanced ? 1 : 0);
        ASSERT_EQ(t.m_FilterAsc.GetLong(0), c.asc ? 1 : 0);
        EXPECT_EQ(t.m_ContrastManual.IsEnabled(), c.available);
        EXPECT_EQ(t.m_ContrastAuto.GetLong(0), c.available ? 0 : 1);
    }
}

TEST(Brightness, ANestedSetOfTheLevelIsDropped) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    SetMode(t, 0x108);
    // The panel hears of the change while the outer set runs, and sets the level again from there.
    rig.Driver().m_onPanelNotice = [&] { t.m_BrightnessManual.SetLong(0, 10); };
    t.m_Window.SetLong(0, 1);
    t.m_BrightnessManual.SetLong(0, 50);
    t.m_Window.SetLong(0, 0);
    rig.Driver().m_onPanelNotice = nullptr;
    EXPECT_EQ(AtWindow(t, t.m_BrightnessManual, 1), 50);
    t.m_BrightnessManual.SetLong(0, 60);  // the guard was released
    EXPECT_EQ(AtWindow(t, t.m_BrightnessManual, 2), 60);
}

TEST(Brightness, ThePanelOfTheDeviceFollowsWhereItShowsTheBrightness) {
    using Sent = TagTestDriverC::PanelSetting;
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    SetMode(t, 0x108);
    // This model's panel shows neither the level nor the automatic switch.
    EXPECT_EQ(rig.host.SetLong(1282, 200), 0);
    EXPECT_TRUE(d.m_panelSettingsSent.empty());

    d.m_members.m_bPanelBrightnessScale = true;
    d.m_members.m_lPanelBrightnessMin = 0;
    d.m_members.m_lPanelBrightnessMax = 15;
    d.m_members.m_bPanelAutoBrightness = true;
    EXPECT_EQ(rig.host.SetLong(1282, 100), 0);  // 100 × 15 / 254 + 1
    ASSERT_FALSE(d.m_panelSettingsSent.empty());
    EXPECT_EQ(d.m_panelSettingsSent.back(), (Sent{1024, 6, 0}));

    // At Window 0 the setter runs once and then at every window: each run sends the pair.
    SetMode(t, 0x101);
    d.m_panelSettingsSent.clear();
    t.m_BrightnessAuto.SetLong(0, 1);
    ASSERT_EQ(d.m_panelSettingsSent.size() % 2, 0u);
    for (std::size_t i = 0; i < d.m_panelSettingsSent.size(); i += 2) {
        EXPECT_EQ(d.m_panelSettingsSent[i], (Sent{4, 1, 0}));
        EXPECT_EQ(d.m_panelSettingsSent[i + 1], (Sent{2048, 0, 0}));
    }
    d.m_panelSettingsSent.clear();
    t.m_Window.SetLong(0, 1);
    t.m_BrightnessAuto.SetLong(0, 0);
    t.m_Window.SetLong(0, 0);
    ASSERT_EQ(d.m_panelSettingsSent.size(), 2u);
    EXPECT_EQ(d.m_panelSettingsSent[0], (Sent{4, 0, 0}));
    EXPECT_EQ(d.m_panelSettingsSent[1].code, 1024u);

    // A device that fails leaves the setting made.
    d.m_lDeviceError = -4431;
    SetMode(t, 0x108);
    EXPECT_EQ(rig.host.SetLong(1282, 50), 0);
    EXPECT_EQ(t.m_BrightnessManual.GetLong(0), 50);
}

TEST(Brightness, ARestoreReachesTheSideTagsAndTellsOfTheChange) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    auto& notices = rig.Driver().m_panelNotices;
    SetMode(t, 0x101);
    t.m_BrightnessAuto.SetLong(0, 1);
    t.m_BrightnessAuto.SaveValue();
    t.m_BrightnessAuto.SetLong(0, 0);
    ASSERT_EQ(t.m_BrightnessAutoFront.GetLong(0), 0);
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    notices.clear();
    t.m_BrightnessAuto.RestoreValue();
    EXPECT_EQ(t.m_BrightnessAuto.GetLong(0), 1);
    EXPECT_EQ(t.m_BrightnessAutoFront.GetLong(0), 1);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices.back().first, 1282);

    SetMode(t, 0x108);
    t.m_BrightnessManual.SetLong(0, 50);
    t.m_BrightnessManual.SaveValue();
    t.m_BrightnessManual.SetLong(0, 90);
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    notices.clear();
    t.m_BrightnessManual.RestoreValue();
    EXPECT_EQ(t.m_BrightnessManual.GetLong(0), 50);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].first, 1282);
}

// A restore of every tag (a cancelled dialog, the page-size dialog, a measuring scan) gives each
// window the automatic switch it had: the re-set that brings the side tags along is made window
// by window with each window's own value.
TEST(Brightness, ARestoreGivesEveryWindowItsOwnAutomaticSwitchBack) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    SetMode(t, 0x101);
    const std::int32_t own[] = {0, 0, 1, 1};  // windows -2, -1, 1 and 2
    const std::int32_t windows[] = {-2, -1, 1, 2};
    for (std::size_t i = 0; i < std::size(windows); ++i) {
        t.m_Window.SetLong(0, windows[i]);
        t.m_BrightnessAuto.SetLong(0, own[i]);
    }
    t.m_Window.SetLong(0, 0);
    rig.Driver().TagSaveValue(0);
    t.m_BrightnessAuto.SetLong(0, 0);
    rig.Driver().TagRestoreValue(0);
    for (std::size_t i = 0; i < std::size(windows); ++i)
        EXPECT_EQ(AtWindow(t, t.m_BrightnessAuto, windows[i]), own[i]) << windows[i];
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
    EXPECT_EQ(t.m_BrightnessAutoFront.GetLong(0), 1);
}
