// The page sizes that PageSize offers, kept in the current user's registry: the model's standard
// sizes and the user's custom ones, one subkey a size.

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "common/Format.h"
#include "common/ScopeGuard.h"
#include "isis/Qd1.h"
#include "model/Profile.h"
#include "sdk/Choices.h"
#include "tags/GeometryTags.h"
#include "tags/ModelTags.h"
#include "RegistryKey.h"

namespace tags {
namespace {

constexpr std::size_t kNameChars = 256;
constexpr const char* kScannerMaximum = "Scanner's Maximum";
constexpr const char* kAutoDetection = "Auto-detection";
constexpr const char* kLetter = "Letter - 8.5 x 11 in";

/// The page size that the ISIS run time's language stands for: Letter in the United States and
/// Canada, A4 elsewhere.
std::string LanguagePageSize() {
    const std::uint32_t language = static_cast<std::uint32_t>(QdGetLanguage()) & 0xFFFF;
    return (language == 0x409 || language == 0x1009) ? kLetter : "A4 - 210 x 297 mm";
}

/// One entry as the store holds it.
struct PageSizeEntry {
    std::string name;
    std::int32_t width = 0, length = 0;
    PageSizeC::InfoEx info;
    std::int32_t index = 0;
};

std::int32_t CountSubkeys(const std::string& path) {
    RegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, path, KEY_READ) != ERROR_SUCCESS) return 0;
    DWORD count = 0;
    if (::RegQueryInfoKeyA(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return 0;
    return static_cast<std::int32_t>(count);
}

DWORD QueryDword(HKEY key, const char* name, bool* present = nullptr) {
    DWORD value = 0, size = sizeof value, type = 0;
    const LONG result =
        ::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (present) *present = result == ERROR_SUCCESS;
    return result == ERROR_SUCCESS ? value : 0;
}

bool QueryByte(HKEY key, const char* name) {
    BYTE value = 0;
    DWORD size = sizeof value;
    if (::RegQueryValueExA(key, name, nullptr, nullptr, &value, &size) != ERROR_SUCCESS)
        return false;
    return value != 0;
}

/// A text value, ended by the size the registry answers: the stored counterpart has no terminator.
std::string QueryText(HKEY key, const char* name) {
    char buffer[kNameChars] = {};
    DWORD size = sizeof buffer;
    if (::RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), &size) !=
        ERROR_SUCCESS)
        return {};
    std::size_t length = std::min<std::size_t>(size, sizeof buffer);
    return std::string(buffer, strnlen(buffer, length));
}

/// The stored order: the standard sizes, then the custom ones, each by their Index.
bool ComparePageSizeEntries(const PageSizeEntry& a, const PageSizeEntry& b) {
    if (a.info.custom != b.info.custom) return !a.info.custom;
    return a.index < b.index;
}

std::vector<PageSizeEntry> ReadPageSizeEntries(const std::string& path) {
    std::vector<PageSizeEntry> entries;
    const std::int32_t count = CountSubkeys(path);
    if (count <= 0) return entries;
    RegistryKey root;
    if (root.Open(HKEY_CURRENT_USER, path, KEY_READ) != ERROR_SUCCESS) return entries;
    bool sorted = true;
    // The array is sized by the count: a key added meanwhile is not read.
    for (DWORD i = 0; static_cast<std::int32_t>(i) < count; ++i) {
        char name[kNameChars] = {};
        DWORD size = sizeof name;
        const LONG result =
            ::RegEnumKeyExA(root.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (result == ERROR_MORE_DATA) continue;  // a name longer than a size's name may be
        if (result != ERROR_SUCCESS) break;
        RegistryKey entry;
        if (entry.Open(root.get(), name, KEY_READ) != ERROR_SUCCESS) continue;
        PageSizeEntry e;
        e.name = name;
        e.width = static_cast<std::int32_t>(QueryDword(entry.get(), "Width"));
        e.length = static_cast<std::int32_t>(QueryDword(entry.get(), "Length"));
        e.info.units = static_cast<std::int32_t>(QueryDword(entry.get(), "Units"));
        e.info.custom = QueryByte(entry.get(), "Custom");
        e.info.rotation = QueryByte(entry.get(), "Rotation");
        e.info.lpszVsName = QueryText(entry.get(), "VsPageSize");
        bool hasIndex = false;
        e.index = static_cast<std::int32_t>(QueryDword(entry.get(), "Index", &hasIndex));
        if (!hasIndex) sorted = false;
        if (e.width != 0 && e.length != 0) entries.push_back(std::move(e));
    }
    if (sorted) std::sort(entries.begin(), entries.end(), ComparePageSizeEntries);
    return entries;
}

LONG DeleteKeyTree(HKEY root, const std::string& path) {
    RegistryKey key;
    LONG result = key.Open(root, path, KEY_ALL_ACCESS);
    if (result != ERROR_SUCCESS) return result;
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
        char name[kNameChars] = {};
        DWORD size = sizeof name;
        const LONG r =
            ::RegEnumKeyExA(key.get(), i, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (r == ERROR_NO_MORE_ITEMS) break;
        if (r != ERROR_SUCCESS) {
            result = r;
            break;
        }
        names.emplace_back(name);
    }
    for (const std::string& name : names) {
        if (result != ERROR_SUCCESS) break;
        result = DeleteKeyTree(key.get(), name);
    }
    if (result != ERROR_SUCCESS) return result;
    return ::RegDeleteKeyA(root, path.c_str());
}

/// A standard size named as the metric series are, "A4 ...", "B5 ...": shown in metric units.
std::int32_t UnitsOfName(const std::string& name) {
    if (name.size() >= 2 && (name[0] == 'A' || name[0] == 'B' || name[0] == 'C') &&
        std::isdigit(static_cast<unsigned char>(name[1])))
        return 2;
    return 1;
}

LONG WriteDword(HKEY key, const char* name, std::int32_t value) {
    const DWORD v = static_cast<DWORD>(value);
    return ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
}

LONG WriteByte(HKEY key, const char* name, bool value) {
    const BYTE v = value ? 1 : 0;
    return ::RegSetValueExA(key, name, 0, REG_BINARY, &v, 1);
}

/// The position of the first item named `name` exactly; the first item when none is.
std::size_t ItemNamed(const std::vector<sdk::SDKAsciiChoiceItemC>& items, const std::string& name) {
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (name == items[i].text.ToString()) return i;
    }
    return 0;
}

}  // namespace

void PageSizeC::MakeRegistryKey() const {
    if (!m_szKeyPath.empty()) return;
    m_szKeyPath =
        "Software\\Velmo Electronics Inc.\\" + Driver().GetSettingsSection() + "\\PageSize";
}

const std::vector<sdk::SDKAsciiChoiceItemC>& PageSizeC::Items() const {
    static const std::vector<sdk::SDKAsciiChoiceItemC> none;
    return m_pItems ? *m_pItems : none;
}

bool PageSizeC::LoadPageSizeList() const {
    m_pItems.reset();
    m_Info.clear();
    MakeRegistryKey();
    std::vector<PageSizeEntry> entries = ReadPageSizeEntries(m_szKeyPath);
    if (entries.empty()) return false;
    std::vector<sdk::SDKAsciiChoiceItemC> items;
    if (Members().m_AppInfo.record.lPageSizeSwitch2 & 1) {
        items.emplace_back("Business Card - 51 x 89 mm", 16646654, 16647034);
        m_Info.push_back({2, false, false, {}});
    }
    for (PageSizeEntry& e : entries) {
        if (e.info.rotation) continue;  // this model offers no rotated page sizes
        items.emplace_back(e.name.c_str(), e.width, e.length);
        m_Info.push_back(std::move(e.info));
    }
    if (!items.empty())
        m_pItems = std::make_shared<const std::vector<sdk::SDKAsciiChoiceItemC>>(std::move(items));
    return true;
}

void PageSizeC::RegisterStandardSizes() const {
    sdk::SDKChoicePtrC standard = SDKTagPageSizeC::GetChoice();
    sdk::SDKDriverBaseC& driver = Driver();
    const sdk::SDKPageGeometry& g = driver.m_Caps.m_Geometry;
    auto highest = [](sdk::SDKTagBaseC& tag) {
        sdk::SDKChoicePtrC choice = tag.GetChoice();
        sdk::SDKRatC most = 0;
        for (std::int32_t i = 0; i < choice->GetCount() && i < 0x10000; ++i)
            most = std::max(most, choice->GetRational(i));
        return most;
    };
    const sdk::SDKRatC xMax = highest(ModelTags().m_XResolution);
    const sdk::SDKRatC yMax = highest(ModelTags().m_YResolution);
    // A limit of 0 is no limit.
    auto smaller = [](sdk::SDKRatC a, sdk::SDKRatC b) {
        if (a.Numerator() <= 0) return b;
        if (b.Numerator() <= 0) return a;
        return std::min(a, b);
    };
    sdk::SDKRatC maxWidth = g.m_MaxWidth, maxLength = g.m_MaxLength;
    if (xMax.Numerator() > 0 && g.m_lMaxWidthPixels > 0)
        maxWidth = smaller(maxWidth, sdk::SDKRatC(g.m_lMaxWidthPixels) / xMax);
    if (yMax.Numerator() > 0 && g.m_lMaxLengthPixels > 0)
        maxLength = smaller(maxLength, sdk::SDKRatC(g.m_lMaxLengthPixels) / yMax);

    m_bSeeding = true;
    auto reload = qx::ScopeExit([this] {
        m_bSeeding = false;
        LoadPageSizeList();
    });
    for (std::int32_t i = 0; i < standard->GetCount(); ++i) {
        const std::string name = standard->GetAscii(i);
        std::int32_t extra = 0;
        std::int32_t width = standard->FindAscii(name.c_str(), &extra);
        std::int32_t length = extra;
        if (name == kScannerMaximum) {
            if (maxWidth.Numerator() > 0) width = sdk::PackInches(maxWidth);
            if (maxLength.Numerator() > 0) length = sdk::PackInches(maxLength);
        }
        InfoEx info;
        info.units = UnitsOfName(name);
        info.rotation = maxWidth.Numerator() > 0 && maxWidth < sdk::UnpackInches(width);
        WritePageSize(name.c_str(), nullptr, width, length, info, i);
    }
}

sdk::SDKChoicePtrC PageSizeC::GetChoice() const {
    if (Items().empty()) {
        MakeRegistryKey();
        RegisterStandardSizes();
    }
    if (Items().empty()) return SDKTagPageSizeC::GetChoice();
    std::string def;
    if (Members().m_bTwainHost) {
        def = LanguagePageSize();
    } else {
        // A driver whose configuration is not read yet has no default size.
        if (sdk::SDKTagBaseC& configured = Tag(TagId::DefaultPageSize); configured.HasValues())
            def = configured.GetAscii();
    }
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListAsciiC(m_pItems, ItemNamed(Items(), def)));
}

std::int32_t PageSizeC::WritePageSize(const char* name, const char* counterpart, std::int32_t width,
                                      std::int32_t length, const InfoEx& info,
                                      std::int32_t index) const {
    if (!name || !*name) return ERROR_INVALID_PARAMETER;
    MakeRegistryKey();
    if (index == -1) index = CountSubkeys(m_szKeyPath);
    LONG first = ERROR_SUCCESS;
    {
        RegistryKey key;
        if (const LONG r = key.Create(HKEY_CURRENT_USER, m_szKeyPath + "\\" + name, KEY_ALL_ACCESS);
            r != ERROR_SUCCESS)
            return r;
        auto keep = [&first](LONG r) {
            if (first == ERROR_SUCCESS) first = r;
        };
        keep(WriteDword(key.get(), "Width", width));
        keep(WriteDword(key.get(), "Length", length));
        keep(WriteDword(key.get(), "Units", info.units));
        keep(WriteByte(key.get(), "Custom", info.custom));
        keep(WriteDword(key.get(), "Index", index));
        keep(WriteByte(key.get(), "Rotation", info.rotation));
        if (counterpart) {
            // Stored without a terminator, as the files of earlier versions have it.
            keep(::RegSetValueExA(key.get(), "VsPageSize", 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(counterpart),
                                  static_cast<DWORD>(std::strlen(counterpart))));
        }
    }
    if (!m_bSeeding) LoadPageSizeList();
    return first;
}

bool PageSizeC::QueryPageSize(const char* name, std::int32_t* index,
                              std::string* counterpart) const {
    if (!name) return false;
    MakeRegistryKey();
    RegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, m_szKeyPath + "\\" + name, KEY_READ) != ERROR_SUCCESS)
        return false;
    if (index) {
        bool present = false;
        const DWORD value = QueryDword(key.get(), "Index", &present);
        *index = present ? static_cast<std::int32_t>(value) : -1;
    }
    if (counterpart) *counterpart = QueryText(key.get(), "VsPageSize");
    return true;
}

std::int32_t PageSizeC::DeletePageSize(const char* name) {
    if (!name) return ERROR_INVALID_PARAMETER;
    MakeRegistryKey();
    std::int32_t index = 0;
    if (!QueryPageSize(name, &index, nullptr) || index < 0) index = 0;
    std::string counterpart;
    const auto& items = Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (sdk::EqualNoCase(items[i].text.ToString(), name)) counterpart = m_Info[i].lpszVsName;
    const std::string deleted = name;  // the name may be the tag's own text
    if (const LONG r = DeleteKeyTree(HKEY_CURRENT_USER, m_szKeyPath + "\\" + deleted);
        r != ERROR_SUCCESS)
        return r;
    {
        RegistryKey root;
        if (root.Open(HKEY_CURRENT_USER, m_szKeyPath, KEY_READ) == ERROR_SUCCESS) {
            for (DWORD i = 0;; ++i) {
                char sub[kNameChars] = {};
                DWORD size = sizeof sub;
                if (::RegEnumKeyExA(root.get(), i, sub, &size, nullptr, nullptr, nullptr,
                                    nullptr) != ERROR_SUCCESS)
                    break;
                RegistryKey entry;
                if (entry.Open(root.get(), sub, KEY_READ | KEY_WRITE) != ERROR_SUCCESS) continue;
                bool present = false;
                const auto value =
                    static_cast<std::int32_t>(QueryDword(entry.get(), "Index", &present));
                if (present && value > index) WriteDword(entry.get(), "Index", value - 1);
                if (!counterpart.empty() && sdk::EqualNoCase(sub, counterpart.c_str()))
                    ::RegDeleteValueA(entry.get(), "VsPageSize");
            }
        }
    }
    const std::string current = GetAscii();
    LoadPageSizeList();
    if (const auto& items = Items(); current == deleted && !items.empty()) {
        const std::size_t at =
            std::min<std::size_t>(static_cast<std::size_t>(index), items.size() - 1);
        const std::string next = items[at].text.ToString();
        ModelTags().m_PageSize.SetAscii(next.c_str());
    }
    return 0;
}

std::int32_t PageSizeC::ResetPageSizes() {
    MakeRegistryKey();
    if (const LONG r = DeleteKeyTree(HKEY_CURRENT_USER, m_szKeyPath); r != ERROR_SUCCESS) return r;
    LoadPageSizeList();
    SetDefaultOne();
    return 0;
}

std::int32_t PageSizeC::GetItemUnits(std::int32_t item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_Info.size()) return 0;
    return m_Info[static_cast<std::size_t>(item)].units;
}

bool PageSizeC::IsCustomItem(std::int32_t item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_Info.size()) return false;
    return m_Info[static_cast<std::size_t>(item)].custom;
}

bool PageSizeC::IsRotatedItem(std::int32_t item) const {
    if (item < 0 || static_cast<std::size_t>(item) >= m_Info.size()) return false;
    return m_Info[static_cast<std::size_t>(item)].rotation;
}

std::int32_t PageSizeC::GetCustomPageSizeMaxCount() const {
    static std::int32_t s_lMax = 0;
    if (s_lMax == 0) {
        s_lMax = model::PixProfileC::GetPixProfileInt(
            sdk::SDKDriverBaseC::GetModuleBaseName().c_str(), "CustomPageSizeMaxCount", 100);
    }
    return s_lMax;
}

bool PageSizeC::IsReservedName(const char* name) const {
    if (!name) return false;
    sdk::SDKDriverBaseC& driver = Driver();
    const auto& items = Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (m_Info[i].custom) continue;
        const char* text = items[i].text.ToString();
        if (sdk::EqualNoCase(name, text) || sdk::EqualNoCase(name, driver.Localize(text).c_str()))
            return true;
    }
    return sdk::EqualNoCase(name, kAutoDetection) ||
           sdk::EqualNoCase(name, driver.Localize(kAutoDetection).c_str());
}

std::string PageSizeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask == 0 && IsCustomItem(item)) return GetChoice()->GetAscii(item);
    return ModelTagC::GetChoiceString(item, mask);
}

std::int32_t PageSizeC::FindScannerMaximum() const {
    sdk::SDKChoicePtrC choice = GetChoice();
    for (std::int32_t i = 0; i < choice->GetCount(); ++i)
        if (choice->GetAscii(i) == kScannerMaximum) return i;
    return choice->GetCount() - 1;
}

std::string PageSizeC::GetCounterpartName(const char* name) const {
    if (!name) return {};
    const auto& items = Items();
    for (std::size_t i = 0; i < items.size(); ++i)
        if (sdk::EqualNoCase(items[i].text.ToString(), name)) return m_Info[i].lpszVsName;
    return {};
}

std::int32_t PageSizeC::SetCounterpartName(const char* name, const char* counterpart) const {
    if (!name) return ERROR_INVALID_PARAMETER;
    MakeRegistryKey();
    RegistryKey key;
    if (const LONG r = key.Open(HKEY_CURRENT_USER, m_szKeyPath + "\\" + name, KEY_WRITE);
        r != ERROR_SUCCESS)
        return r;
    if (!counterpart) return ::RegDeleteValueA(key.get(), "VsPageSize");
    return ::RegSetValueExA(key.get(), "VsPageSize", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(counterpart),
                            static_cast<DWORD>(std::strlen(counterpart)));
}

std::int32_t PageSizeC::AddPageSizePair(const char* name, std::int32_t width, std::int32_t length,
                                        const InfoEx& info) const {
    const std::string rotated = MakeRotatedName(name);
    InfoEx upright = info;
    upright.rotation = false;
    const std::int32_t error = WritePageSize(name, rotated.c_str(), width, length, upright, -1);
    if (error != 0) return error;
    InfoEx turned = info;
    turned.rotation = true;
    return WritePageSize(rotated.c_str(), name, length, width, turned, -1);
}

std::string PageSizeC::MakeRotatedName(const char* name) const {
    return std::string(name ? name : "") + " " + Driver().Localize("(Rotated)");
}

bool PageSizeC::SelectRotation(bool wanted) {
    const std::int32_t current = GetCurrentIndex();
    if (IsRotatedItem(current) == wanted) return false;
    std::string target;
    if (current >= 0) target = m_Info[static_cast<std::size_t>(current)].lpszVsName;
    if (target.empty()) {
        for (std::size_t i = 0; i < m_Info.size(); ++i) {
            if (m_Info[i].rotation == wanted) {
                target = Items()[i].text.ToString();
                break;
            }
        }
    }
    if (target.empty()) return false;
    ModelTags().m_PageSize.SetAscii(target.c_str());
    return true;
}

// the default page size

namespace {

constexpr std::int32_t kFirstModelSize = 3001, kModelMaxWidth = 3102, kModelMaxLength = 3106;
/// A bare number in a model-table length is inches; the resolution only matters for pixels.
const sdk::SDKRatC kModelTableResolution(200);

sdk::SDKRatC ModelLength(const char* text) {
    return sdk::SDKTagBaseC::ParseMeasure(text ? text : "0", 1, kModelTableResolution);
}

}  // namespace

bool DefaultPageSizeC::IsEnabled() const {
    return Members().m_AppInfo.record.lPageSizeSwitch1 == 0;
}

std::string DefaultPageSizeC::GetDisabledValue() const { return LanguagePageSize(); }

void DefaultPageSizeC::BuildItems() const {
    m_Custom.clear();
    std::vector<sdk::SDKAsciiChoiceItemC> items = ReadItems();
    m_pItems.reset();
    if (!items.empty())
        m_pItems = std::make_shared<const std::vector<sdk::SDKAsciiChoiceItemC>>(std::move(items));
}

std::vector<sdk::SDKAsciiChoiceItemC> DefaultPageSizeC::ReadItems() const {
    std::vector<sdk::SDKAsciiChoiceItemC> items;
    PageSizeC& sizes = ModelTags().m_PageSize;
    sizes.MakeRegistryKey();
    const std::vector<PageSizeEntry> entries = ReadPageSizeEntries(sizes.KeyPath());
    if (!entries.empty()) {
        for (const PageSizeEntry& e : entries) {
            if (e.info.rotation) continue;  // this model offers no rotated page sizes
            items.emplace_back(e.name.c_str(), e.width, e.length);
            m_Custom.push_back(e.info.custom);
        }
        return items;
    }
    // No store yet: the model's own sizes that fit the scanner.
    ModelTagDriverI& model = Model();
    const sdk::SDKRatC maxWidth = ModelLength(model.GetModelText(kModelMaxWidth));
    const sdk::SDKRatC maxLength = ModelLength(model.GetModelText(kModelMaxLength));
    for (std::int32_t key = kFirstModelSize;; ++key) {
        const char* text = model.GetModelText(key);
        if (!text || !*text) break;
        const std::string entry = text;
        const std::size_t first = entry.find(',');
        const std::size_t second = first == std::string::npos ? first : entry.find(',', first + 1);
        if (second == std::string::npos) continue;
        const std::string name = entry.substr(0, first);
        const sdk::SDKRatC width = ModelLength(entry.substr(first + 1, second - first - 1).c_str());
        const sdk::SDKRatC length = ModelLength(entry.c_str() + second + 1);
        if (width > maxWidth || length > maxLength) continue;
        items.emplace_back(name.c_str(), sdk::PackInches(width), sdk::PackInches(length));
        m_Custom.push_back(false);
    }
    if (items.empty()) return items;
    items.emplace_back(kScannerMaximum, sdk::PackInches(maxWidth), sdk::PackInches(maxLength));
    m_Custom.push_back(false);
    return items;
}

sdk::SDKChoicePtrC DefaultPageSizeC::GetChoice() const {
    if (!Driver().m_bStarted) return SDKTagDefaultPageSizeC::GetChoice();
    if (!m_pItems) BuildItems();
    if (!m_pItems) {
        if (Driver().m_iModel != 0) return SDKTagDefaultPageSizeC::GetChoice();
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneAsciiC(kLetter));
    }
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListAsciiC(m_pItems, ItemNamed(*m_pItems, m_szDefault)));
}

void DefaultPageSizeC::SetAscii(const char* text) {
    const std::string value = text && *text ? text : kLetter;
    model::PixProfileC::WritePixProfileString(sdk::SDKDriverBaseC::GetModuleBaseName().c_str(),
                                              "DefaultPageSize", value.c_str());
    SDKTagDefaultPageSizeC::SetAscii(value.c_str());
    m_szDefault = value;
}

std::string DefaultPageSizeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask == 0 && IsCustomItem(item)) return GetChoice()->GetAscii(item);
    return ModelTagC::GetChoiceString(item, mask);
}

bool DefaultPageSizeC::IsCustomItem(std::int32_t item) const {
    return item >= 0 && static_cast<std::size_t>(item) < m_Custom.size() &&
           m_Custom[static_cast<std::size_t>(item)];
}

}  // namespace tags
