#include "tags/PageTypeTags.h"

#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {

bool DetectPageTypeC::IsEnabled() const {
    if (!Caps().m_bDetectPageTypeAvailable) return false;
    if (Members().m_AppInfo.record.nAutoColorBlocked != 0) return false;
    if (Model().IsMoreDialogOpen()) return true;
    sdk::SDKTagBaseC* window = Driver().WindowTag();
    const std::int32_t w = window ? window->GetLong(0) : 0;
    if (w >= -1 && w <= 1) return ModelTags().m_SamplesPerPixel.GetLong(0) != 1;
    return true;
}

template <TagId kId, model::TagRangeInfo model::ModelCapabilities::*kRange>
sdk::SDKChoicePtrC PageTypeParameterC<kId, kRange>::GetChoice() const {
    const model::TagRangeInfo& r = this->Caps().*kRange;
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceRangeC(r.lMin, r.lMax, r.lStep, r.lDefault, r.lLength));
}

template <TagId kId, model::TagRangeInfo model::ModelCapabilities::*kRange>
std::string PageTypeParameterC<kId, kRange>::GetChoiceString(std::int32_t item,
                                                             std::uint32_t mask) {
    if (mask != 0) return SetNoticeC<ModelTagC<sdk::SDKTagLongC, kId>>::GetChoiceString(item, mask);
    return DotToLocaleDecimal(
        LocalFormat(*this, "%d", this->GetChoice()->GetLong(item).operator std::int32_t()));
}

template class PageTypeParameterC<TagId::DetectPageTypeAmount,
                                  &model::ModelCapabilities::m_PageTypeAmountRange>;
template class PageTypeParameterC<TagId::DetectPageTypeThreshold,
                                  &model::ModelCapabilities::m_PageTypeThresholdRange>;

}  // namespace tags
