#include "tags/BlankSkipTags.h"

#include "common/ScopeGuard.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

constexpr std::int32_t kExtendedAreaDialog = 5;

/// A re-entry flag raised for the scope and lowered on every way out.
class Busy {
public:
    explicit Busy(bool& flag) : m_flag(flag) { m_flag = true; }
    ~Busy() { m_flag = false; }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    bool& m_flag;
};

std::int32_t Thousandths(sdk::SDKRatC ratio) {
    return static_cast<std::int32_t>(std::int64_t{ratio.Numerator()} * 1000 / ratio.Denominator());
}

}  // namespace

std::int32_t RatioToSlider(sdk::SDKRatC ratio) {
    const std::int32_t d = Thousandths(ratio);
    return d <= 50 ? d : 50 + (d - 50) / 3;
}

sdk::SDKRatC SliderToRatio(std::int32_t slider) {
    return slider <= 50 ? sdk::SDKRatC(slider, 1000) : sdk::SDKRatC(3 * slider - 100, 1000);
}

// the switch and the mode

bool TagBlankSkipC::IsEnabled() const {
    if (!Caps().m_bBlankSkipAvailable) return false;
    bool feeder = false, flatbed = false;
    Model().GetSpreadSizeMode(feeder, flatbed, true);
    if (feeder && flatbed) {
        const std::int32_t type = Tag(TagId::ScanType).GetLong(0);
        if (type == 0 || type == 2) return false;
    }
    if (Tag(TagId::TagSpreadSize).GetLong(0) != 0) return false;
    return !Model().IsDialogKindOpen(kExtendedAreaDialog);
}

sdk::SDKChoicePtrC TagBlankSkipModeC::GetChoice() const {
    if (Caps().m_bBlankSkipModeSelectable && Caps().m_bBlankSkipModeOn)
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::vector<sdk::SDKLongC>{0, 1}, 0));
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(Caps().m_bBlankSkipModeOn ? 1 : 0));
}

std::int32_t BlankSkipCompatibleC::GetLong(std::int32_t element) const {
    return ModelTags().m_TagBlankSkip.GetLong(element);
}

void BlankSkipCompatibleC::SetLong(std::int32_t element, std::int32_t value) {
    ModelTags().m_TagBlankSkip.SetLong(element, value);
}

// the ratio

sdk::SDKChoicePtrC BlankSkipSliceC::GetChoice() const {
    const model::ModelCapabilities& c = Caps();
    sdk::SDKRatC low = c.m_ratBlankSkipSliceMin, high = c.m_ratBlankSkipSliceMax,
                 def = c.m_ratBlankSkipSliceDefault;
    if (c.m_bBlankSkipModeOn) {
        low = SliderToRatio(c.m_lBlankSkipSliderMin);
        high = SliderToRatio(c.m_lBlankSkipSliderMax);
        def = SliderToRatio(c.m_lBlankSkipSliderDefault);
    }
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(low, high, sdk::SDKRatC(1, 1000), def, 1));
}

void BlankSkipSliceC::SetRational(std::int32_t element, sdk::SDKRatC value) {
    if (m_bBlankSkipSliceSetting) return;
    Busy busy(m_bBlankSkipSliceSetting);
    const sdk::SDKRatC old = GetRational(element);
    SDKTagRatC::SetRational(element, value);
    const sdk::SDKRatC now = GetRational(element);
    if (now != old) SettingChanged(Model());
    ModelTags().m_BlankSkipSliceNew.SetLongAll(RatioToSlider(now));
}

std::string BlankSkipSliceC::GetValueString(std::int32_t element, std::uint32_t mask) {
    return DotToLocaleDecimal(ModelTagC::GetValueString(element, mask));
}

void BlankSkipSliceC::SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) {
    const std::string dotted = LocaleDecimalToDot(text ? text : "");
    ModelTagC::SetValueStringAt(element, dotted.c_str(), mask);
}

void BlankSkipSliceC::RestoreValue() {
    const sdk::SDKRatC old = GetRational(0);
    SDKTagRatC::RestoreValue();
    if (GetRational(0) != old) SettingChanged(Model());
}

// the ratio in thousandths

template <TagId kId>
bool BlankSkipThousandthsC<kId>::IsEnabled() const {
    DriverTags& t = this->ModelTags();
    if (t.m_TagBlankSkip.GetLong(0) == 0) return false;
    if constexpr (kId == TagId::BlankSkipSliceEx) {
        return t.m_ScanType.GetLong(0) != 4 && t.m_ScanSide.IsEnabled();
    } else {
        return true;
    }
}

template <TagId kId>
sdk::SDKChoicePtrC BlankSkipThousandthsC<kId>::GetChoice() const {
    const model::ModelCapabilities& c = this->Caps();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(
        Thousandths(c.m_ratBlankSkipSliceMin), Thousandths(c.m_ratBlankSkipSliceMax), 1,
        Thousandths(c.m_ratBlankSkipSliceDefault), 1));
}

template <TagId kId>
std::int32_t BlankSkipThousandthsC<kId>::GetLong(std::int32_t element) const {
    return Thousandths(this->ModelTags().m_BlankSkipSlice.GetRational(element));
}

template <TagId kId>
void BlankSkipThousandthsC<kId>::SetLong(std::int32_t element, std::int32_t value) {
    this->ModelTags().m_BlankSkipSlice.SetRational(element, sdk::SDKRatC(value, 1000));
}

template <TagId kId>
std::string BlankSkipThousandthsC<kId>::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC<sdk::SDKTagLongC, kId>::GetChoiceString(item, mask);
    const double tenths = this->GetChoice()->GetLong(item) / 10.0;
    return DotToLocaleDecimal(LocalFormat(*this, "%4.1f %%", tenths));
}

template <TagId kId>
std::int32_t BlankSkipThousandthsC<kId>::GetDisabledValue() const {
    if constexpr (kId == TagId::BlankSkipSliceEx) {
        return BlankSkipThousandthsC::GetLong(0);
    } else {
        return Thousandths(this->Caps().m_ratBlankSkipSliceDefault);
    }
}

template class BlankSkipThousandthsC<TagId::BlankSkipSliceEx>;
template class BlankSkipThousandthsC<TagId::BlankSkipSliceCompatible>;

// the slider

bool BlankSkipSliceNewC::IsEnabled() const {
    DriverTags& t = ModelTags();
    if (!Caps().m_bBlankSkipAvailable || t.m_TagBlankSkip.GetLong(0) == 0) return false;
    if (Model().IsMoreDialogOpen()) return true;
    return t.m_BlankSkipSliceEx.IsEnabled();
}

sdk::SDKChoicePtrC BlankSkipSliceNewC::GetChoice() const {
    const model::ModelCapabilities& c = Caps();
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceRangeC(c.m_lBlankSkipSliderMin, c.m_lBlankSkipSliderMax,
                                 c.m_lBlankSkipSliderStep, c.m_lBlankSkipSliderDefault, 1));
}

void BlankSkipSliceNewC::SetLong(std::int32_t element, std::int32_t value) {
    if (m_bBlankSkipSliceNewSetting) return;
    Busy busy(m_bBlankSkipSliceNewSetting);
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    const std::int32_t now = GetLong(element);
    if (now != old) SettingChanged(Model());
    ModelTags().m_BlankSkipSlice.SetRationalAll(SliderToRatio(now));
}

}  // namespace tags
