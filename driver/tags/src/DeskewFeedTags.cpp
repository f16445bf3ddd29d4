/*
 * Folds the roller and image deskew settings into one two-bit value, and works out feeder limits,
 * transfer mode and the manual feed notice from other tags. The combined deskew tag reads the two
 * underlying tags on each get and writes both on each set. The feeder limits come from the driver
 * in inches and are offered in millimetres, with width and length exchanged for a turned scan.
 */
#include "tags/DeskewFeedTags.h"

#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr LongItem kDeskews[] = {
    {0, "Disable"}, {1, "by Roller"}, {2, "by Image"}, {3, "by Roller and Image"}};
constexpr LongItem kGrounds[] = {{0, "White"}, {1, "Black"}};

bool Turned(std::int32_t orientation) { return orientation == 2 || orientation == 4; }

}  // namespace

// DeskewEx

bool DeskewExC::IsEnabled() const {
    DriverTags& t = ModelTags();
    return t.m_AutoDeskew.IsEnabled() || t.m_VlmDeskew.IsEnabled();
}

sdk::SDKChoicePtrC DeskewExC::GetChoice() const {
    DriverTags& t = ModelTags();
    const bool roller = t.m_AutoDeskew.IsEnabled();
    const bool image = t.m_VlmDeskew.IsEnabled();
    // The value 0 is offered whatever is enabled, and 3 only when both methods are. The default
    // adds up the same bits but counts enabled methods only: a roller default of 1 with image
    // deskew disabled gives 1.
    std::vector<sdk::SDKLongC> values{0};
    if (roller) values.emplace_back(1);
    if (image) values.emplace_back(2);
    if (roller && image) values.emplace_back(3);
    const std::int32_t def = (roller && t.m_AutoDeskew.GetLongDefault(0) == 1 ? 1 : 0) +
                             (image && t.m_VlmDeskew.GetLongDefault(0) == 1 ? 2 : 0);
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(values), def));
}

// Bit 0 stands for the roller and bit 1 for the image, so both switched on reads as 1 + 2 = 3.
std::int32_t DeskewExC::GetLong(std::int32_t) const {
    DriverTags& t = ModelTags();
    return (t.m_AutoDeskew.GetLong(0) == 1 ? 1 : 0) + (t.m_VlmDeskew.GetLong(0) == 1 ? 2 : 0);
}

// Both tags are written each time, so choosing one method switches the other off: value 2 stores 0
// for the roller and 1 for the image.
void DeskewExC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    t.m_AutoDeskew.SetLongAll((value & 1) ? 1 : 0);
    t.m_VlmDeskew.SetLongAll((value & 2) ? 1 : 0);
}

std::string DeskewExC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kDeskews, GetChoice()->GetLong(item));
}

// the feeder's limits

template <TagId kId, bool kWidth>
sdk::SDKChoicePtrC FeederLimitC<kId, kWidth>::GetChoice() const {
    const bool turned = Turned(this->ModelTags().m_VlmScanOrientation.GetLong(0));
    ModelTagDriverI& driver = this->Model();
    sdk::SDKRatC inches;
    // The limit asked for follows the orientation: in orientation 2 or 4 the width tag takes the
    // page length and the length tag takes the page width.
    if (kWidth != turned) {
        driver.GetMaxPageWidth(&inches);
    } else {
        driver.GetMaxPageLength(&inches);
    }
    // One inch is 254/10 mm. The integer division drops the fraction before 1 is added, so 17/2
    // inches is 215.9 mm, cut to 215 and offered as 216.
    const sdk::SDKRatC mm = inches * sdk::SDKRatC(254, 10);
    const std::int32_t whole = mm.Numerator() / mm.Denominator();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(whole + 1));
}

template class FeederLimitC<TagId::FeederMaxWidth, true>;
template class FeederLimitC<TagId::FeederMaxLength, false>;

// TransferMode

bool TransferModeC::IsEnabled() const {
    if (!Caps().m_bTransferModeAvailable) return false;
    DriverTags& t = ModelTags();
    if (!Model().IsMoreDialogOpen() && Driver().IsImageType(0) &&
        t.m_DetectPageType.GetLong(0) == 0)
        return false;
    return t.m_TagSpreadSize.GetLong(0) == 0;
}

// A stored 1 is kept unless scan copy or the prescan panel is in use. In those cases it reads as 0
// for image type 0 or when compression is not 1; the stored value itself is not changed.
std::int32_t TransferModeC::GetLong(std::int32_t element) const {
    const std::int32_t stored = SDKTagLongC::GetLong(element);
    if (stored != 1) return stored;
    if (!Driver().UseScanCopy() && !Model().IsPanelPrescan()) return stored;
    if (Driver().IsImageType(0) || ModelTags().m_Compression.GetLong(0) != 1) return 0;
    return 1;
}

// NonSeparationFeed

bool NonSeparationFeedC::IsEnabled() const { return ModelTags().m_ManualFeedEx.GetLong(0) == 1; }

// The old value must be read before the store, or a change could not be noticed. The message
// carries the manual feed mode, not the value just set.
void NonSeparationFeedC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    if (value != old) Model().SendManualFeedMode(ModelTags().m_ManualFeedEx.GetLong(element));
}

std::string BackgroundColorC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ListTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kGrounds, GetChoice()->GetLong(item));
}

}  // namespace tags
