#include <gtest/gtest.h>

#include <windows.h>

#include "TagRig.h"

using namespace tagtest;

namespace {

/// A started driver whose preference store is empty, and empty again afterwards.
struct PreferenceRig : Rig {
    PreferenceRig() {
        Tags().m_UserPreference.InitKey();
        ::RegDeleteTreeA(HKEY_CURRENT_USER, Tags().m_UserPreference.KeyPath().c_str());
        Tags().m_UserPreference.LoadList();
    }
    ~PreferenceRig() {
        ::RegDeleteTreeA(HKEY_CURRENT_USER, Tags().m_UserPreference.KeyPath().c_str());
    }
    std::string ValueOf(const char* preference, const char* name) {
        char text[512] = {};
        DWORD size = sizeof text;
        const std::string key = Tags().m_UserPreference.KeyPath() + "\\" + preference;
        if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text,
                           &size) != ERROR_SUCCESS)
            return "<none>";
        return text;
    }
    void PutValue(const char* preference, const char* name, DWORD type, const void* data,
                  DWORD size) {
        const std::string key = Tags().m_UserPreference.KeyPath() + "\\" + preference;
        ::RegSetKeyValueA(HKEY_CURRENT_USER, key.c_str(), name, type, data, size);
    }
};

}  // namespace

TEST(Units, AChangeEmptiesThePreferenceAndTheDefaultFollowsTheDefaultPageSize) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Units.SetLong(0, 1);
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    t.m_Units.SetLong(0, 1);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "Office");
    t.m_Units.SetLong(0, 2);
    EXPECT_EQ(t.m_UserPreference.GetAscii(), "");
    // 3 is stored but reads as the list's default; its text is still "Points".
    t.m_Units.SDKTagLongC::SetLong(0, 3);
    EXPECT_EQ(t.m_Units.GetLong(0), 1);
    EXPECT_EQ(tags::ListItemText(t.m_Units, tags::kUnitTexts, 3), "Points");

    ASSERT_EQ(t.m_PageSize.ResetPageSizes(), 0);
    const sdk::SDKChoicePtrC sizes = t.m_PageSize.GetChoice();
    std::int32_t item = 0;
    while (item < sizes->GetCount() && sizes->GetAscii(item) != sizes->GetAsciiDefault()) ++item;
    t.m_Units.SetDefault();
    EXPECT_EQ(t.m_Units.GetLong(0), item < sizes->GetCount() ? t.m_PageSize.GetItemUnits(item) : 1);
}

TEST(Units, IsOneForAllWindowsAndNeverLockedByTheChosenWindow) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Units.SetLong(0, 2);
    for (const std::int32_t window : {1, -1}) {
        t.m_Window.SetLong(0, window);
        ASSERT_EQ(t.m_Window.GetLong(0), window);
        EXPECT_FALSE(t.m_Units.IsWindowLocked()) << window;
        EXPECT_EQ(t.m_Units.GetLong(0), 2) << window;
    }
    t.m_Window.SetLong(0, 0);
}

TEST(OptionUnit, ReadsTheDevicesOptionFlagsAndIgnoresSets) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    TagTestDriverC& d = rig.Driver();
    EXPECT_EQ(t.m_OptionUnit.GetLong(0), 0);
    d.m_inquiry.optionFlags[1] = 1;
    d.m_inquiry.optionFlags[3] = 1;
    EXPECT_EQ(t.m_OptionUnit.GetLong(0), 0xA);
    EXPECT_TRUE(t.m_OptionUnit.IsOptionUnit3());
    t.m_OptionUnit.SetLong(0, 0);
    EXPECT_EQ(t.m_OptionUnit.GetLong(0), 0xA);
    d.m_lDeviceError = -4431;
    EXPECT_EQ(t.m_OptionUnit.GetLong(0), 0);
    d.m_lDeviceError = 0;
}

TEST(UserPreference, ASavedPreferenceIsListedAndChoosingItRestoresItsValues) {
    PreferenceRig rig;
    tags::DriverTags& t = rig.Tags();
    tags::UserPreferenceC& preference = t.m_UserPreference;
    EXPECT_FALSE(t.m_UserPreferenceEnabled.IsEnabled());
    EXPECT_TRUE(t.m_AddUserPreferenceEnabled.IsEnabled());
    t.m_XResolution.SetRational(0, 300);
    t.m_Units.SetLong(0, 2);
    ASSERT_EQ(preference.SavePreference("Office"), 0);
    EXPECT_EQ(rig.ValueOf("Office", "Units"), "2");
    EXPECT_EQ(rig.ValueOf("Office", "XResolution(-1)"), "300");
    const sdk::SDKChoicePtrC names = preference.GetChoice();
    ASSERT_EQ(names->GetCount(), 2);
    EXPECT_EQ(names->GetAscii(0), "");
    EXPECT_EQ(names->GetAscii(1), "Office");

    t.m_XResolution.SetRational(0, 200);
    t.m_Units.SetLong(0, 1);
    preference.SetAscii("Office");
    EXPECT_EQ(preference.GetAscii(), "Office");
    EXPECT_EQ(t.m_Units.GetLong(0), 2);
    t.m_Window.SetLong(0, 1);
    EXPECT_EQ(t.m_XResolution.GetRational(0), sdk::SDKRatC(300));
    t.m_Window.SetLong(0, 0);
    EXPECT_TRUE(t.m_UserPreferenceEnabled.IsEnabled());
    // A later change empties the selection.
    t.m_Units.SetLong(0, 1);
    EXPECT_EQ(preference.GetAscii(), "");

    // While a settings file is restored the name is only stored.
    preference.EnableLoad(false);
    preference.SetAscii("Office");
    preference.EnableLoad(true);
    EXPECT_EQ(t.m_Units.GetLong(0), 1);

    ASSERT_EQ(preference.DeletePreference("Office"), 0);
    EXPECT_EQ(preference.GetChoice()->GetCount(), 1);
}

TEST(UserPreference, AStoredValueIsUsedOnlyWhenItsLengthAndTextAreSound) {
    PreferenceRig rig;
    tags::DriverTags& t = rig.Tags();
    tags::UserPreferenceC& preference = t.m_UserPreference;
    t.m_Units.SetLong(0, 1);
    ASSERT_EQ(preference.SavePreference("Odd"), 0);
    const struct {
        const char* name;
        DWORD length;  // 0: no length value
        const char* text;
        bool terminated;
        std::int32_t units;  // what Units reads after the load
    } cases[] = {
        {"ends by its size", 0, "2", false, 2},
        {"a length of 0", 1, "2", true, 1},
        {"claims too many", 70000, "2", true, 1},
        {"claims none", 0xFFFFFFFF, "2", true, 1},
    };
    for (const auto& c : cases) {
        t.m_Units.SetLong(0, 1);
        if (c.length != 0) {
            const DWORD n = c.length == 1 ? 0 : c.length;
            rig.PutValue("Odd", "Units.Length", REG_DWORD, &n, sizeof n);
        }
        const DWORD size = static_cast<DWORD>(std::strlen(c.text) + (c.terminated ? 1 : 0));
        rig.PutValue("Odd", "Units", REG_SZ, c.text, size);
        ASSERT_EQ(preference.ApplyPreference("Odd"), 0) << c.name;
        EXPECT_EQ(t.m_Units.GetLong(0), c.units) << c.name;
        EXPECT_EQ(t.m_Units.GetLength(), 1) << c.name;
    }
    // A load that fails leaves Window where it was and clearing on.
    EXPECT_NE(preference.ApplyPreference("Missing"), 0);
    EXPECT_EQ(t.m_Window.GetLong(0), 0);
    preference.SDKTagAsciiC::SetAscii("x");
    preference.OnSettingChanged();
    EXPECT_EQ(preference.GetAscii(), "");
}

TEST(UserPreference, TheDialogFlagThatWithholdsPreferencesHoldsOutsideTheModalSettingsToo) {
    PreferenceRig rig;
    tags::DriverTags& t = rig.Tags();
    sdk::SDKDialogState& dialog = rig.Driver().m_Dialog;
    ASSERT_EQ(t.m_UserPreference.SavePreference("Office"), 0);
    t.m_UserPreference.SDKTagAsciiC::SetAscii("Office");
    // A modeless sheet keeps the host's flags without the modal settings' open flag.
    for (const bool modal : {true, false}) {
        dialog.m_bDialogOpen = modal;
        dialog.m_dwDialogFlags = 0x1000;
        EXPECT_FALSE(t.m_UserPreference.IsEnabled()) << modal;
        EXPECT_FALSE(t.m_AddUserPreferenceEnabled.IsEnabled()) << modal;
        EXPECT_FALSE(t.m_UserPreferenceEnabled.IsEnabled()) << modal;
        dialog.m_dwDialogFlags = 0;
        EXPECT_TRUE(t.m_UserPreference.IsEnabled()) << modal;
        EXPECT_TRUE(t.m_AddUserPreferenceEnabled.IsEnabled()) << modal;
        EXPECT_TRUE(t.m_UserPreferenceEnabled.IsEnabled()) << modal;
    }
    dialog.m_bDialogOpen = false;
}
