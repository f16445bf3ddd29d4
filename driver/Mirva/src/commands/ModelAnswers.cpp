// The settings sheet's tabs and buttons of this model, and its small answers to the common
// driver: page limits and the feed state.

#include <cstring>

#include "Mirva/MirvaDriverC.h"
#include "TagValues.h"

namespace mirva {
namespace {

constexpr std::int32_t kTwainKind = 2;

}  // namespace

void MirvaDriverC::GetPropertyPages(std::int32_t kind, std::string& pages, bool& sheet) {
    SDKLocaleScopeC scope(*this);
    pages.clear();
    model::PropertyTabList& tabs = pM->m_PropertyTabs;
    tabs.Clear();
    if (kind == kTwainKind) {
        for (const char* name : {"TAB_TWAIN_BASIC_SETTING", "TAB_BRIGHTNESS_SETTING",
                                 "TAB_TWAIN_IMAGEPROCESSING_SETTING", "TAB_TWAIN_OTHERS_SETTING"})
            tabs.Add(name);
    } else {
        if (kind == 0) tabs.Add("TAB_BASIC_SETTING");
        if (kind == 1) tabs.Add("TAB_OPENDIRECT_BASIC_SETTING");
        for (const char* name :
             {"TAB_BRIGHTNESS_SETTING", "TAB_IMAGEPROCESSING_SETTING", "TAB_OTHERS_SETTING"})
            tabs.Add(name);
    }
    tabs.Join(pages);
    pages += ",";
    pages += Localize("Properties for %1");
    // Every kind opens a property sheet, the TWAIN one included: without the flag the page list
    // would be taken for a dialog template's name.
    sheet = true;
}

void MirvaDriverC::GetDialogName(std::int32_t kind, std::string& name, bool& sheet,
                                 std::uint32_t&) {
    GetPropertyPages(kind, name, sheet);
}

const std::uint32_t* MirvaDriverC::GetSheetButtons() {
    static const std::uint32_t buttons[] = {8466, IDOK, IDCANCEL, 6, 9, 0};
    return buttons;
}

void MirvaDriverC::GetMaxPageLength(sdk::SDKRatC* length) {
    model::SDKDriverC::GetMaxPageLength(length);
    const sdk::SDKRatC margin(10 * pM->m_lOverScanMarginMM, 254);
    *length = *length + margin + margin;
}

void MirvaDriverC::SetAutoSizeLimits(model::AutoSizeLimit& width, model::AutoSizeLimit& length) {
    const sdk::SDKPageGeometry& g = m_Caps.m_Geometry;
    width.minimum = sdk::SDKRatC(500, 254);
    width.maximum = g.m_MaxWidth;
    length.minimum = sdk::SDKRatC(539, 254);
    length.maximum = g.m_MaxLength;
}

void MirvaDriverC::GetFeedState(bool& manualFeed) {
    if (TagLong(*this, "ManualFeedEx") == 1) manualFeed = true;
}

}  // namespace mirva

namespace model {

void PropertyTabList::Clear() {
    m_lCount = 0;
    std::memset(m_szNames, 0, sizeof m_szNames);
}

std::int32_t PropertyTabList::Add(const char* name) {
    if (m_lCount >= kMaxTabs) return -1;
    std::strncpy(m_szNames[m_lCount], name ? name : "", kMaxName - 1);
    return m_lCount++;
}

void PropertyTabList::Join(std::string& out) const {
    for (std::int32_t i = 0; i < m_lCount; ++i) {
        if (i > 0) out += "|";
        out += m_szNames[i];
    }
}

}  // namespace model
