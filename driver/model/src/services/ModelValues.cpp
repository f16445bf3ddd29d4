// Settings and per-model values of the driver: the text-enhancement settings, the model's page
// sizes, the driver's own page-size and name-pair tables, the model feature flags and the
// filter defaults.

#include <windows.h>
#include <mbstring.h>

#include <cstring>
#include <string>

#include "model/DriverServices.h"
#include "model/PageTags.h"
#include "model/Profile.h"
#include "model/SDKDriverC.h"
#include "model/WindowSelector.h"

namespace model {
namespace {

constexpr std::int32_t kFirstPageSizeKey = 3001;
constexpr std::int32_t kUnitPixels = 0;
constexpr std::int32_t kUnitInches = 1;

/// The flags that are on by default; all others are off.
constexpr int kFeaturesOn[] = {1, 2, 4, 15, 20, 21, 23, 24, 25, 26, 30};

/// The text up to the next comma (multibyte-aware), moving `rest` behind it; false without one.
bool SplitAtComma(std::string& rest, std::string& head) {
    const auto* text = reinterpret_cast<const unsigned char*>(rest.c_str());
    const unsigned char* comma = _mbschr(text, ',');
    if (!comma) return false;
    head.assign(rest.c_str(), static_cast<std::size_t>(comma - text));
    rest.erase(0, static_cast<std::size_t>(comma - text) + 1);
    return true;
}

}  // namespace

std::int32_t SDKDriverC::GetTextEnhancedMode() {
    pM->m_lTextEnhancedMode = PixProfileC::GetPixProfileInt(
        GetModuleBaseName().c_str(), "TextEnhancedMode", pM->m_lTextEnhancedMode);
    return pM->m_lTextEnhancedMode;
}

std::int32_t SDKDriverC::GetTextEnhancedBack() {
    WindowSelector selector(*this, -1);
    return page::LongOf(*this, "FilterTextEnhancedEx") != 0 ? 1 : 0;
}

void ParseSizePair(const char* widthText, const char* lengthText, sdk::SDKRatC* width,
                   sdk::SDKRatC* length, std::int32_t unit) {
    // Every text of the model table carries its unit; pixels have no resolution to go by.
    const sdk::SDKRatC perUnit(1);
    if (width) *width = sdk::SDKTagBaseC::ParseMeasure(widthText, unit, perUnit);
    if (length) *length = sdk::SDKTagBaseC::ParseMeasure(lengthText, unit, perUnit);
}

bool FindModelPageSize(SDKDriverC& driver, const char* name, sdk::SDKRatC* width,
                       sdk::SDKRatC* length) {
    if (!name) return false;
    for (std::int32_t key = kFirstPageSizeKey;; ++key) {
        const char* entry = driver.GetModelString(key, "");
        if (!entry || !entry[0]) return false;
        std::string rest = entry, sizeName, widthText;
        if (!SplitAtComma(rest, sizeName) || !SplitAtComma(rest, widthText)) continue;
        if (sizeName != name) continue;
        ParseSizePair(widthText.c_str(), rest.c_str(), width, length, kUnitPixels);
        return true;
    }
}

const SDKDriverC::PageSizeEntry* SDKDriverC::GetPageSizeTable() {
    static const PageSizeEntry kNone[] = {{nullptr, nullptr, nullptr}};
    return kNone;
}

const SDKDriverC::NamePairEntry* SDKDriverC::GetNamePairTable() { return nullptr; }

bool SDKDriverC::ComputePageSize(const char* name, sdk::SDKRatC* width, sdk::SDKRatC* length) {
    const PageSizeEntry* entry = GetPageSizeTable();
    if (!entry || !entry->name) return false;
    const std::string wanted = name ? name : page::TextOf(*this, "PageSize");
    while (entry && entry->name && wanted != entry->name) ++entry;
    if (!entry || !entry->name) return false;
    sdk::SDKRatC w, l;
    ParseSizePair(entry->width, entry->length, &w, &l, kUnitInches);
    const bool noWidth = w.Numerator() == 0, noLength = l.Numerator() == 0;
    if (noWidth && noLength) return false;
    if (noWidth || noLength) {
        // The missing measure keeps the proportions of a reference page of the same name.
        sdk::SDKRatC refWidth, refLength;
        if (name) {
            if (!FindModelPageSize(*this, name, &refWidth, &refLength)) return false;
        } else {
            refWidth = page::RatOf(*this, "PageWidthInch");
            refLength = page::RatOf(*this, "PageLengthInch");
        }
        if (refWidth.Numerator() == 0 || refLength.Numerator() == 0) return false;
        if (noWidth) w = refWidth * l / refLength;
        if (noLength) l = refLength * w / refWidth;
    }
    if (width) *width = w;
    if (length) *length = l;
    return true;
}

const char* SDKDriverC::LoadNamedSetting(const char* name) {
    const NamePairEntry* entry = GetNamePairTable();
    if (!entry || !name) return nullptr;
    char wanted[261] = {};
    std::strncpy(wanted, name, 260);
    for (; entry->first; ++entry) {
        if (std::strcmp(entry->first, wanted) == 0) return entry->second;
        if (entry->second && std::strcmp(entry->second, wanted) == 0) return entry->first;
    }
    return nullptr;
}

void SDKDriverC::InitModelFeatureFlags() {
    for (bool& flag : pM->m_abModelFeature) flag = false;
    for (int on : kFeaturesOn) pM->m_abModelFeature[on] = true;
}

int SDKDriverC::GetFilterDefaults(void* record, int type) {
    if (!record || type != 1) return 0;
    // The text binarisation's parameters: depth, four switches, a reserved word, sensitivity,
    // a reserved factor, the window side, paper level, least contrast and two reserved words.
    struct FilterDefaults {
        std::int32_t words[6];
        float factors[3];
        std::int32_t levels[4];
    };
    static_assert(sizeof(FilterDefaults) == 52);
    const FilterDefaults defaults{{8, 1, 1, 1, 1, 0}, {0.1f, 1.5f, 21.0f}, {245, 25, 64, 64}};
    std::memcpy(record, &defaults, sizeof defaults);
    return 1;
}

}  // namespace model
