#include "tags/PreferenceTags.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "common/Format.h"
#include "common/ScopeGuard.h"
#include "model/Profile.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"
#include "RegistryKey.h"

namespace tags {
namespace {

constexpr std::size_t kNameChars = 33;     // a preference name and its terminator
constexpr std::size_t kTextBytes = 256;    // an ASCII value
constexpr std::size_t kElementBytes = 12;  // room for one element of a number list
constexpr DWORD kMaxElements = 65536;      // the most elements a stored value may claim
constexpr std::uint32_t kWithholdPreferences = 0x1000;  // dialog flag

/// A REG_SZ value as text, ended by the size the registry returns, whether or not it was stored
/// with a terminator; empty when missing, of another type or longer than `room` bytes.
std::optional<std::string> ReadText(HKEY key, const std::string& name, std::size_t room) {
    std::string buffer(room, '\0');
    DWORD type = 0;
    DWORD size = static_cast<DWORD>(room);
    if (::RegQueryValueExA(key, name.c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(buffer.data()), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return std::nullopt;
    buffer.resize(std::min<std::size_t>(size, room));
    if (const std::size_t end = buffer.find('\0'); end != std::string::npos) buffer.resize(end);
    return buffer;
}

/// The element count stored beside a value: 1 when absent or unusable, 0 when out of bounds.
DWORD ReadLength(HKEY key, const std::string& name) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (::RegQueryValueExA(key, (name + ".Length").c_str(), nullptr, &type,
                           reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof value)
        return 1;
    if (value < 1 || value > kMaxElements) return 0;
    return value;
}

/// The value text of a tag as the store keeps it.
std::string ValueText(const sdk::SDKTagBaseC& tag, std::int32_t count) {
    if (tag.GetType() == sdk::kTypeAscii) return tag.UserGetAscii().substr(0, 255);
    std::string text;
    for (std::int32_t i = 0; i < count; ++i) {
        if (i) text += ' ';
        if (tag.GetType() == sdk::kTypeLong) {
            text += qx::Format("%d", tag.UserGetLong(i));
        } else {
            const sdk::SDKRatC r = tag.UserGetRational(i);
            text += r.Denominator() == 1 ? qx::Format("%d", r.Numerator())
                                         : qx::Format("%d/%d", r.Numerator(), r.Denominator());
        }
    }
    return text;
}

/// The first stored element of a tag, as the store would write it.
std::int32_t FirstStored(const sdk::SDKTagBaseC& tag) {
    return std::atoi(tag.StoredValueText().c_str());
}

bool IsTypedTag(const sdk::SDKTagBaseC& tag) {
    const std::int32_t type = tag.GetType();
    return type == sdk::kTypeAscii || type == sdk::kTypeLong || type == sdk::kTypeRational;
}

/// The windows that a tag's values are kept for: all of them where the driver has several and
/// the tag follows Window, else only 0.
std::vector<std::int32_t> WindowsOf(const sdk::SDKTagBaseC& tag, bool severalWindows,
                                    const model::ModelCapabilities& caps) {
    if (!severalWindows || !tag.IsWindowIndexed()) return {0};
    std::vector<std::int32_t> windows;
    for (std::int32_t w = -caps.m_nWindowCountBackMax; w <= caps.m_nWindowCountFrontMax; ++w)
        windows.push_back(w);
    return windows;
}

std::string ValueName(const sdk::SDKTagBaseC& tag, bool indexed, std::int32_t window) {
    if (!indexed) return tag.GetName();
    return qx::Format("%s(%d)", tag.GetName(), window);
}

}  // namespace

// Units

std::string UnitsC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ListTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kUnitTexts, GetChoice()->GetLong(item));
}

void UnitsC::SetDefaultOne() {
    PageSizeC& sizes = ModelTags().m_PageSize;
    const sdk::SDKChoicePtrC choice = sizes.GetChoice();
    const std::string def = choice->GetAsciiDefault();
    std::int32_t unit = 1;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) {
        if (choice->GetAscii(i) == def) {
            unit = sizes.GetItemUnits(i);
            break;
        }
    }
    SetLongAll(unit);
}

// OptionUnit

std::int32_t OptionUnitC::GetLong(std::int32_t) const {
    if (!Driver().m_bStarted) return 0;
    try {
        const model::InquiryInfo* info = Model().Inquiry(nullptr, false);
        if (!info) return 0;
        std::int32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            if (info->optionFlags[i] != 0) bits |= 1 << i;
        return bits;
    } catch (int) {
        return 0;
    }
}

// UserPreference

// The flags of the last dialog, modal or modeless: a modeless sheet never sets the open flag of
// the modal settings.
bool PreferencesWithheld(ModelTagDriverI& driver) {
    return (driver.TagBase().m_Dialog.m_dwDialogFlags & kWithholdPreferences) != 0;
}

bool UserPreferenceC::IsEnabled() const { return !PreferencesWithheld(Model()); }

void UserPreferenceC::InitKey() {
    m_szKeyPath =
        "Software\\Velmo Electronics Inc.\\" + Driver().GetSettingsSection() + "\\UserPreference";
    m_bLoadOn = true;
    m_bClearOn = true;
}

void UserPreferenceC::LoadList() const {
    m_Items.clear();
    if (m_szKeyPath.empty()) return;
    RegistryKey key;
    DWORD count = 0;
    if (key.Open(HKEY_CURRENT_USER, m_szKeyPath, KEY_READ) == ERROR_SUCCESS)
        ::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr);
    m_Items.emplace_back("");
    // Subkeys added meanwhile are left for the next reading.
    for (DWORD index = 0; m_Items.size() < count + 1; ++index) {
        char name[kNameChars] = {};
        DWORD size = sizeof name;
        const LONG result =
            ::RegEnumKeyExA(key.get(), index, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) continue;
        if (result != ERROR_SUCCESS) break;
        m_Items.emplace_back(name);
    }
}

sdk::SDKChoicePtrC UserPreferenceC::GetChoice() const {
    if (m_Items.empty()) LoadList();
    if (m_Items.empty())
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyAsciiC(this, sdk::SDKAsciiC(""), 1));
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListAsciiC(m_Items, m_Items.front()));
}

std::string UserPreferenceC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const sdk::SDKChoicePtrC choice = GetChoice();
    if (item < 0 || item >= choice->GetCount()) return "";
    return choice->GetAscii(item);
}

std::int32_t UserPreferenceC::StoredCount() const {
    const std::int32_t count = GetChoice()->GetCount();
    return count > 0 ? count - 1 : 0;
}

std::int32_t UserPreferenceC::GetMaxCount() const {
    static std::int32_t s_lMaxCount = 0;
    if (s_lMaxCount == 0)
        s_lMaxCount = model::PixProfileC::GetPixProfileInt(
            sdk::SDKDriverBaseC::GetModuleBaseName().c_str(), "UserPreferenceMaxCount", 100);
    return s_lMaxCount;
}

void UserPreferenceC::OnSettingChanged() {
    if (!m_bClearOn || !HasValues()) return;
    SDKTagAsciiC::SetAscii("");
}

void UserPreferenceC::SetAscii(const char* text) {
    SDKTagAsciiC::SetAscii(text ? text : "");
    if (!m_bLoadOn || m_bLoading) return;
    m_bLoading = true;
    auto done = qx::ScopeExit([this] { m_bLoading = false; });
    if (!text || !*text) return;
    const std::int32_t result = ApplyPreference(text);
    if (result == 0) return;
    const std::string message =
        LocalFormat(*this, "Could not load the specified setting. (Code %d)", result);
    ShowBox(::GetActiveWindow(), message, nullptr, MB_ICONWARNING);
    OnSettingChanged();
}

std::int32_t UserPreferenceC::SavePreference(const char* name) {
    return SaveTags(HKEY_CURRENT_USER, SubkeyOf(name), true, false);
}

std::int32_t UserPreferenceC::DeletePreference(const char* name) {
    const LONG result = ::RegDeleteKeyA(HKEY_CURRENT_USER, SubkeyOf(name).c_str());
    if (result == ERROR_SUCCESS) LoadList();
    return result;
}

std::int32_t UserPreferenceC::SaveTags(HKEY root, const std::string& subkey, bool onlySaved,
                                       bool onlyWithId) {
    RegistryKey key;
    if (const LONG result = key.Create(root, subkey, KEY_WRITE); result != ERROR_SUCCESS)
        return result;
    Model().SyncBrightnessSettings();
    sdk::SDKTagBaseC& window = Tag(TagId::Window);
    const std::int32_t oldWindow = window.GetLong(0);
    auto back = qx::ScopeExit([&] { window.SetLong(0, oldWindow); });
    const bool severalWindows = window.GetChoice()->GetCount() > 1;
    LONG first = ERROR_SUCCESS;
    auto note = [&first](LONG result) {
        if (first == ERROR_SUCCESS) first = result;
    };
    for (const auto& entry : Driver().Tags()) {
        sdk::SDKTagBaseC& tag = *entry.tag;
        if ((onlySaved && !tag.IsSaved()) || (onlyWithId && tag.GetTagID() == 0)) continue;
        if (!IsTypedTag(tag)) continue;
        const bool indexed = severalWindows && tag.IsWindowIndexed();
        for (std::int32_t w : WindowsOf(tag, severalWindows, Caps())) {
            if (indexed) window.SetLong(0, w);
            const std::string name = ValueName(tag, indexed, w);
            const std::int32_t count = tag.GetType() == sdk::kTypeAscii ? 1 : tag.GetLength();
            if (count > 1) {
                const DWORD n = static_cast<DWORD>(count);
                note(::RegSetValueExA(key.get(), (name + ".Length").c_str(), 0, REG_DWORD,
                                      reinterpret_cast<const BYTE*>(&n), sizeof n));
            }
            const std::string text = ValueText(tag, count);
            note(::RegSetValueExA(key.get(), name.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(text.c_str()),
                                  static_cast<DWORD>(text.size() + 1)));
        }
    }
    LoadList();
    return first;
}

std::int32_t UserPreferenceC::LoadTags(HKEY root, const std::string& subkey, bool onlySaved,
                                       bool onlyWithId, const std::uint16_t* ids,
                                       std::int32_t count) {
    RegistryKey key;
    if (const LONG result = key.Open(root, subkey, KEY_READ); result != ERROR_SUCCESS)
        return result;
    LoadScope quiet(*this);
    sdk::SDKTagBaseC& window = Tag(TagId::Window);
    const std::int32_t oldWindow = window.GetLong(0);
    auto back = qx::ScopeExit([&] { window.SetLong(0, oldWindow); });
    const bool severalWindows = window.GetChoice()->GetCount() > 1;
    for (const auto& entry : Driver().Tags()) {
        sdk::SDKTagBaseC& tag = *entry.tag;
        if ((onlySaved && !tag.IsSaved()) || (onlyWithId && tag.GetTagID() == 0)) continue;
        if (sdk::EqualNoCase(tag.GetName(), GetName()) || !IsTypedTag(tag)) continue;
        if (ids && std::find(ids, ids + count, tag.GetTagID()) == ids + count) continue;
        const bool indexed = severalWindows && tag.IsWindowIndexed();
        for (std::int32_t w : WindowsOf(tag, severalWindows, Caps())) {
            if (indexed && w == 0) continue;
            if (indexed) window.SetLong(0, w);
            const std::string name = ValueName(tag, indexed, w);
            if (tag.GetType() == sdk::kTypeAscii) {
                const std::optional<std::string> text = ReadText(key.get(), name, kTextBytes);
                if (!text) continue;
                tag.StoreValueText(text->c_str(), 1);
                if (std::strcmp(tag.GetName(), "PageSize") == 0) tag.SetAscii(text->c_str());
                continue;
            }
            const DWORD n = ReadLength(key.get(), name);
            if (n == 0) continue;
            const std::optional<std::string> text = ReadText(key.get(), name, n * kElementBytes);
            if (!text) continue;
            tag.SetLength(static_cast<std::int32_t>(n));
            tag.StoreValueText(text->c_str(), static_cast<std::int32_t>(n));
        }
    }
    return 0;
}

std::int32_t UserPreferenceC::ApplyPreference(const char* name) {
    if (!name) return ERROR_INVALID_NAME;
    if (const std::int32_t result =
            LoadTags(HKEY_CURRENT_USER, SubkeyOf(name), true, false, nullptr, 0);
        result != 0)
        return result;
    ApplyLoadedValues();
    return 0;
}

void UserPreferenceC::ApplyLoadedValues() {
    DriverTags& t = ModelTags();
    SaveValue();  // the name outlives the clearing sets below
    auto restore = qx::ScopeExit([this] { RestoreValue(); });
    Model().PullFrontBrightnessContrast();
    const std::int32_t scanType = FirstStored(t.m_ScanType);
    const std::int32_t blankSkip = FirstStored(t.m_TagBlankSkip);
    const std::int32_t notSeparate = FirstStored(t.m_NotSeparateButton);
    const std::int32_t preScan = FirstStored(t.m_TagPreScan);
    t.m_ScanType.UserSetLong(0, scanType);
    t.m_TagBlankSkip.UserSetLong(0, blankSkip);
    try {
        Model().SetNotSeparateFeed(notSeparate);
    } catch (int) {
        // The panel record keeps what it had; the settings are loaded all the same.
    }
    t.m_TagPreScan.UserSetLong(0, preScan);
    restore.Dismiss();
    RestoreValue();
    if (t.m_DetectPageType.GetLong(0) == 0) {
        t.m_WindowCountFront.SetLongAll(1);
        t.m_WindowCountBack.SetLongAll(1);
    }
    if (Members().m_bTwainHost) t.m_DetectJobSep.SetLongAll(0);
}

bool AddUserPreferenceEnabledC::IsEnabled() const {
    if (PreferencesWithheld(Model())) return false;
    const UserPreferenceC& preference = ModelTags().m_UserPreference;
    return preference.StoredCount() < preference.GetMaxCount();
}

bool UserPreferenceEnabledC::IsEnabled() const {
    if (PreferencesWithheld(Model())) return false;
    return !ModelTags().m_UserPreference.GetAscii().empty();
}

}  // namespace tags
