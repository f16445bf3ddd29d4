#include "tags/AlignmentTags.h"

#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::int32_t kModelFlags = 11100;
constexpr std::int32_t kModelFlagCentred = 0x10;

constexpr LongItem kTurns[] = {
    {1, "0 degrees"}, {2, "90 degrees"}, {3, "180 degrees"}, {4, "270 degrees"}};

}  // namespace

sdk::SDKChoicePtrC FeederAlignmentC::GetChoice() const {
    std::int32_t value = Caps().m_lFeederAlignment;
    if (value == 0 && (Model().GetModelValue(kModelFlags, 0) & kModelFlagCentred)) value = 2;
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(value));
}

bool DuplexOrientationC::IsEnabled() const {
    return Caps().m_bDuplexOrientationAvailable && ModelTags().m_RecognizeDirection.GetLong(0) == 0;
}

sdk::SDKChoicePtrC DuplexOrientationC::GetChoice() const {
    static const sdk::SDKLongC kValues[] = {1, 2};
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListLongC(kValues, Caps().m_lDuplexOrientationDefault));
}

bool VlmScanOrientationC::IsEnabled() const {
    return ModelTags().m_RecognizeDirection.GetLong(0) == 0;
}

sdk::SDKChoicePtrC VlmScanOrientationC::GetChoice() const {
    static const sdk::SDKLongC kValues[] = {1, 2, 3, 4};
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListLongC(kValues, Caps().m_lVlmScanOrientationDefault));
}

std::int32_t VlmScanOrientationC::GetLong(std::int32_t) const {
    return Model().GetDataOrientationCode();
}

void VlmScanOrientationC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    Model().SetDataOrientationCode(value);
    SDKTagLongC::SetLong(element, value);
    sdk::SDKTagBaseC& pageSize = ModelTags().m_PageSize;
    const std::string size = pageSize.GetAscii().substr(0, 127);
    pageSize.SetAscii(size.c_str());
    if (GetLong(element) != old) SettingChanged(Model());
}

std::string VlmScanOrientationC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kTurns, GetChoice()->GetLong(item));
}

}  // namespace tags
