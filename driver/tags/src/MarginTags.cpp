#include "tags/MarginTags.h"

#include "common/Format.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

/// The host program's image-size switch at this value takes the margin away.
constexpr std::int32_t kImageSizeWithoutMargin = 2;

}  // namespace

std::string MillimetreText(const sdk::SDKTagBaseC& tag, ModelTagDriverI& driver,
                           std::int32_t millimetres) {
    DriverTags& t = driver.ModelTags();
    std::string text;
    switch (t.m_Units.GetLong(0)) {
    case 0:
        text =
            qx::Format("%d ", MarginToPixels(millimetres, t.m_XResolution.GetRational(0).ToLong()));
        break;
    case 1:
        text = LocalFormat(tag, "%4.2f\"", millimetres * 10.0 / 254.0);
        break;
    case 2:
        text = LocalFormat(tag, "%3.1fcm", millimetres / 10.0);
        break;
    case 3:
        text = LocalFormat(tag, "%5.3fpt", millimetres * 10.0 * 72.0 / 254.0);
        break;
    default:
        text = LocalFormat(tag, "%dmm", millimetres);
        break;
    }
    return DotToLocaleDecimal(text);
}

// Margin

bool MarginC::IsEnabled() const {
    if (Members().m_AppInfo.record.ImageSizeMode == kImageSizeWithoutMargin) return false;
    return Caps().m_bMarginAvailable && Tag(TagId::VlmDeskew).GetLong(0) == 0;
}

sdk::SDKChoicePtrC MarginC::GetChoice() const {
    static const sdk::SDKLongC values[] = {0, 1};
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(values, Caps().m_lMarginDefault));
}

std::int32_t MarginLengthExBaseC::GetLong(std::int32_t element) const {
    if (Tag(TagId::Margin).GetLong(element) == 0) return 0;
    return Tag(TagId::Marginmm).GetLong(element);
}

void MarginLengthExBaseC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    if (value == 0) {
        t.m_Margin.SetLongAll(0);
        return;
    }
    t.m_Margin.SetLongAll(1);
    t.m_Marginmm.SetLongAll(value);
}

// custom page size

template <TagId kId, TagId kResolution>
std::string CustomPageInchTagC<kId, kResolution>::GetValueString(std::int32_t element,
                                                                 std::uint32_t) {
    const std::int32_t units = this->Tag(TagId::Units).GetLong(0);
    const sdk::SDKRatC value = sdk::SDKTagRatC::GetRational(element);
    if (units == 0)
        return qx::Format("%d", (value * this->Tag(kResolution).GetRational(0)).ToLong());
    return DotToLocaleDecimal(sdk::SDKTagBaseC::FormatMeasure(value, units));
}

template <TagId kId, TagId kResolution>
void CustomPageInchTagC<kId, kResolution>::SetValueStringAt(std::int32_t, const char* text,
                                                            std::uint32_t) {
    const std::string dotted = LocaleDecimalToDot(text ? text : "");
    const std::int32_t units = this->Tag(TagId::Units).GetLong(0);
    const sdk::SDKRatC resolution = this->Tag(kResolution).GetRational(0);
    this->SetRationalAll(sdk::SDKTagBaseC::ParseMeasure(dotted.c_str(), units, resolution));
}

template class CustomPageInchTagC<TagId::CustomPageWidthInch, TagId::XResolution>;
template class CustomPageInchTagC<TagId::CustomPageLengthInch, TagId::YResolution>;

bool AddPageSizeEnabledC::IsEnabled() const {
    const PageSizeC& sizes = ModelTags().m_PageSize;
    return sizes.GetChoice()->GetCount() < sizes.GetCustomPageSizeMaxCount();
}

bool DeletePageSizeEnabledC::IsEnabled() const {
    DriverTags& t = ModelTags();
    if (t.m_TagAutoSize.GetLong(0) == 1) return false;
    const std::string current = t.m_PageSize.GetAscii();
    if (current == "Scanner's Maximum") return false;
    const std::int32_t item = t.m_PageSize.FindPageSize(current.c_str());
    return item >= 0 && t.m_PageSize.IsCustomItem(item);
}

}  // namespace tags
