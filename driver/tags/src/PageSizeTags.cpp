#include "tags/PageSizeTags.h"

#include <algorithm>

#include "common/ScopeGuard.h"
#include "VlmClassLib/VlmPanel.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr const char* kAutoDetectionText = "Auto-detection";

/// An extra entry's index: bit 31 with its high part in bits 16 to 30 and its low part below.
constexpr std::int32_t ExtraIndex(std::uint32_t high, std::uint32_t low) {
    return static_cast<std::int32_t>(0x80000000u | (high & 0x7FFF) << 16 | (low & 0xFFFF));
}

}  // namespace

void ReapplyPageSize(ModelTagDriverI& driver) {
    PageSizeC& size = driver.ModelTags().m_PageSize;
    const std::string text = size.GetAscii().substr(0, 255);
    size.SetAscii(text.c_str());
}

bool AutoDetectionForbidden(ModelTagDriverI& driver) {
    return driver.Members().m_AppInfo.record.lAutoDetectionSwitch != 0;
}

template <TagId kId, bool kLength>
sdk::SDKRatC PageInchTagC<kId, kLength>::GetRational(std::int32_t) const {
    if (this->Tag(TagId::TagAutoSize).GetLong(0) != 0) {
        // The page that automatic detection reports at most: the limits the page size applied.
        const sdk::SDKPageGeometry& limits = this->Driver().m_Caps.m_Geometry;
        return kLength ? limits.m_MaxLength : limits.m_MaxWidth;
    }
    sdk::SDKRatC width, length;
    this->ModelTags().m_PageSize.GetPageDimensions(&width, &length);
    return kLength ? length : width;
}

template class PageInchTagC<TagId::PageWidthInch, false>;
template class PageInchTagC<TagId::PageLengthInch, true>;

// TagAutoSize

void TagAutoSizeC::SetLong(std::int32_t element, std::int32_t value) {
    SetWithNotice(element, value, kPanelPageSize);
    // The page size is validated and applied again under the new detection state; before the
    // start there is no list to hold it against, and the start applies it.
    if (Driver().m_bStarted) ReapplyPageSize(Model());
}

// TagAutoSizeMedthodEx

sdk::SDKChoicePtrC TagAutoSizeMedthodExC::GetChoice() const {
    const model::ModelCapabilities& caps = Caps();
    std::vector<sdk::SDKLongC> items{0};
    if (caps.m_bAutoSizeMethodAvailable) {
        items.insert(items.end(), {1, 2});
    } else {
        items.emplace_back(caps.m_lAutoSizeMethodDisabled == 1 ? 1 : 2);
    }
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), 0));
}

std::string TagAutoSizeMedthodExC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kAutoSizeMethodTexts, GetChoice()->GetLong(item));
}

std::int32_t TagAutoSizeMedthodExC::GetLong(std::int32_t element) const {
    if (Tag(TagId::TagAutoSize).GetLong(element) != 1) return 0;
    return Tag(TagId::TagAutoSizeMedthod).GetLong(element);
}

void TagAutoSizeMedthodExC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    if (value == 0) {
        t.m_TagAutoSize.SetLongAll(0);
        return;
    }
    t.m_TagAutoSize.SetLongAll(1);
    t.m_TagAutoSizeMedthod.SetLongAll(value);
}

// PageSizeEx

const char* PageSizeExC::ExtraText(std::int32_t entry) {
    return entry == 0 ? kAutoDetectionText : "";
}

void PageSizeExC::RebuildPageSizeExList() const {
    // The panel is sent nothing while the list is half made, whatever way the rebuild ends.
    vlm::VlmPanelC* panel = Members().m_pVlmPanel;
    const bool wasBusy = panel && panel->ExchangeBusy(true);
    auto idle = qx::ScopeExit([panel, wasBusy] {
        if (panel) panel->ExchangeBusy(wasBusy);
    });
    m_Items.clear();
    DriverTags& t = ModelTags();
    // Building the PageSize list may move its value: keep it.
    t.m_PageSize.SaveValue();
    auto restore = qx::ScopeExit([&t] { t.m_PageSize.RestoreValue(); });
    const sdk::SDKChoicePtrC sizes = t.m_PageSize.GetChoice();
    for (std::int32_t i = 0; i < sizes->GetCount(); ++i)
        m_Items.push_back({sizes->GetAscii(i), i, t.m_PageSize.IsCustomItem(i)});
    if (t.m_TagAutoSize.IsEnabled() && !AutoDetectionForbidden(Model()))
        m_Items.push_back({kAutoDetectionText, ExtraIndex(0, 1), false});
}

sdk::SDKChoicePtrC PageSizeExC::GetChoice() const {
    const bool autoSize = Tag(TagId::TagAutoSize).IsEnabled();
    if (autoSize != m_bAutoSizeSeen) {
        m_bAutoSizeSeen = autoSize;
        m_Items.clear();
    }
    if (m_Items.empty()) RebuildPageSizeExList();
    std::vector<sdk::SDKAsciiChoiceItemC> items;
    items.reserve(m_Items.size());
    for (const Item& item : m_Items) items.emplace_back(item.text.c_str());
    if (items.empty()) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneAsciiC(""));
    sdk::SDKAsciiChoiceItemC first = items.front();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListAsciiC(std::move(items), first));
}

std::string PageSizeExC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask == 0 && item >= 0 && item < static_cast<std::int32_t>(m_Items.size()) &&
        m_Items[static_cast<std::size_t>(item)].custom)
        return m_Items[static_cast<std::size_t>(item)].text;
    return ModelTagC::GetChoiceString(item, mask);
}

std::int32_t PageSizeExC::Position(const std::string& text, std::string* stored) const {
    // A display text may rebuild the list: work on a copy.
    auto& self = const_cast<PageSizeExC&>(*this);
    const std::vector<Item> items = m_Items;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i].text == text ||
            self.GetChoiceString(static_cast<std::int32_t>(i), 0) == text) {
            if (stored) *stored = items[i].text;
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::string PageSizeExC::Find(const std::string& value) const {
    if (m_Items.empty()) return value;
    std::string stored;
    if (Position(value, &stored) >= 0) return stored;
    return m_Items.front().text;
}

std::string PageSizeExC::GetAscii() const {
    if (Tag(TagId::TagAutoSize).GetLong(0) == 1) return kAutoDetectionText;
    return Find(Tag(TagId::PageSize).GetAscii());
}

std::string PageSizeExC::GetAsciiCheck(bool driverRead) {
    if (Tag(TagId::TagAutoSize).GetLong(0) == 1) return kAutoDetectionText;
    return Find(Tag(TagId::PageSize).GetAsciiCheck(driverRead));
}

void PageSizeExC::SetAscii(const char* text) {
    (void)GetChoice();  // the list as TagAutoSize's availability now says
    std::string value = text ? text : "";
    std::int32_t position = Position(value, &value);
    if (position < 0) position = 0;
    SDKTagAsciiC::SetAscii(value.c_str());
    if (!m_Items.empty()) {
        DriverTags& t = ModelTags();
        const Item item = m_Items[static_cast<std::size_t>(
            std::min<std::size_t>(static_cast<std::size_t>(position), m_Items.size() - 1))];
        if (item.index < 0) {
            t.m_TagAutoSize.SetLongAll(1);
        } else {
            t.m_TagAutoSize.SetLongAll(0);
            const sdk::SDKChoicePtrC sizes = t.m_PageSize.GetChoice();
            if (item.index < sizes->GetCount())
                t.m_PageSize.SetAscii(sizes->GetAscii(item.index).c_str());
        }
        Model().SendSettingsToPanel(kPanelPageSize, kPanelSettingChanged);
    }
    Model().RecomputeScanLock();
}

}  // namespace tags
