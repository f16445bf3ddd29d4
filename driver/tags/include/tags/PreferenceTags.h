#pragma once
// Units and user preference tags. A user preference is a named snapshot of the saved settings in
// the current user's registry, one subkey a preference and one value a tag (and window); the
// UserPreference tag names the selected one, and any real change of a setting empties it.

#include <windows.h>

#include <string>
#include <vector>

#include "sdk/AreaTags.h"
#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kUnits[] = {{0, "Pixels"}, {1, "Inches"}, {2, "Centimeters"}};
inline constexpr LongItem kUnitTexts[] = {
    {0, "Pixels"}, {1, "Inches"}, {2, "Centimeters"}, {3, "Points"}};

/// Units: the unit in which lengths are shown and typed, one for all windows (the framework's
/// units tag is never locked by the chosen window); its default follows the default page size.
class UnitsC : public ListTagC<TagId::Units, kUnits, 1, 0, sdk::SDKTagUnitsC> {
public:
    using ListTagC::ListTagC;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void SetDefaultOne() override;
    void RestoreValue() override { RestoreWithNotice(); }
};

/// OptionUnit: the option flags of the device's capability record as four bits; read only.
class OptionUnitC : public ModelTagC<sdk::SDKTagLongC, TagId::OptionUnit> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t, std::int32_t) override {}
    void SetDefaultOne() override {}
    bool IsOptionUnit0() const { return (GetLong(0) & 0x1) != 0; }
    bool IsOptionUnit1() const { return (GetLong(0) & 0x2) != 0; }
    bool IsOptionUnit3() const { return (GetLong(0) & 0x8) != 0; }
};

/// UserPreference: the name of the selected stored preference, "" while the settings match none.
/// Setting a name loads that preference into the tags.
class UserPreferenceC : public ModelTagC<sdk::SDKTagAsciiC, TagId::UserPreference> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetAscii(const char* text) override;
    void SetDefaultOne() override { OnSettingChanged(); }
    std::string GetDisabledValue() const override { return ""; }

    /// Builds the key of the store and switches loading and clearing on; the driver's start.
    void InitKey();
    /// Reads the names of the stored preferences.
    void LoadList() const;
    /// Whether setting a name loads it (off while a settings file is restored).
    void EnableLoad(bool on) { m_bLoadOn = on; }
    /// How many preferences may be stored ("UserPreferenceMaxCount", default 100).
    std::int32_t GetMaxCount() const;
    /// The registry's error code, 0 on success.
    std::int32_t SavePreference(const char* name);
    std::int32_t ApplyPreference(const char* name);
    std::int32_t DeletePreference(const char* name);
    /// The settings no longer match the selected preference: the selection becomes "". Off while
    /// a preference is being loaded.
    void OnSettingChanged();
    /// Writes the tags' values under `subkey`; the first system error, else 0.
    std::int32_t SaveTags(HKEY root, const std::string& subkey, bool onlySaved, bool onlyWithId);
    /// Stores the values found under `subkey` directly in the tags (of `ids` when given).
    std::int32_t LoadTags(HKEY root, const std::string& subkey, bool onlySaved, bool onlyWithId,
                          const std::uint16_t* ids, std::int32_t count);
    const std::string& KeyPath() const { return m_szKeyPath; }
    /// The number of stored preferences.
    std::int32_t StoredCount() const;

    /// Holds OnSettingChanged off for its scope, and puts it back on every way out.
    class LoadScope {
    public:
        explicit LoadScope(UserPreferenceC& tag) : m_tag(tag), m_old(tag.m_bClearOn) {
            tag.m_bClearOn = false;
        }
        ~LoadScope() { m_tag.m_bClearOn = m_old; }
        LoadScope(const LoadScope&) = delete;
        LoadScope& operator=(const LoadScope&) = delete;

    private:
        UserPreferenceC& m_tag;
        bool m_old;
    };

private:
    std::string SubkeyOf(const char* name) const { return m_szKeyPath + "\\" + name; }
    void ApplyLoadedValues();

    bool m_bLoadOn = false;
    bool m_bClearOn = true;
    bool m_bLoading = false;  // a load's own sets come back here
    std::string m_szKeyPath;
    mutable std::vector<sdk::SDKAsciiChoiceItemC> m_Items;
};

/// Whether the last dialog was opened with the flag that withholds the user preferences.
bool PreferencesWithheld(ModelTagDriverI& driver);

/// AddUserPreferenceEnabled: available while another preference may be stored.
class AddUserPreferenceEnabledC : public ListTagC<TagId::AddUserPreferenceEnabled, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
};

/// UserPreferenceEnabled: available while a preference is selected.
class UserPreferenceEnabledC : public ListTagC<TagId::UserPreferenceEnabled, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
};

}  // namespace tags
