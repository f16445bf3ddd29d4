#pragma once
// Page type detection tags: the switch, and its two parameters with their reversed display forms.

#include "sdk/StandardTags.h"
#include "tags/DoubleFeedTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// DetectPageType: tells colour pages from monochrome ones, where the model and host allow it.
class DetectPageTypeC
    : public SetNoticeC<OfferedListTagC<TagId::DetectPageType, kOffOn,
                                        &model::ModelCapabilities::m_bDetectPageTypeAvailable>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
};

/// TwainDetectPageType: DetectPageType for the TWAIN source.
class TwainDetectPageTypeC : public ListTagC<TagId::TwainDetectPageType, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Tag(TagId::DetectPageType).IsEnabled(); }
    std::int32_t GetLong(std::int32_t element) const override {
        return Tag(TagId::DetectPageType).GetLong(element);
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        Tag(TagId::DetectPageType).SetLong(element, value);
    }
};

/// A detection parameter: a range of the model, while detection is on.
template <TagId kId, model::TagRangeInfo model::ModelCapabilities::*kRange>
class PageTypeParameterC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, kId>> {
public:
    using SetNoticeC<ModelTagC<sdk::SDKTagLongC, kId>>::SetNoticeC;
    bool IsSaved() const override { return (this->Caps().*kRange).bAvailable; }
    bool IsEnabled() const override { return this->Tag(TagId::DetectPageType).GetLong(0) != 0; }
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override { return (this->Caps().*kRange).lDisabled; }
};

/// The same parameter shown on the reversed scale: maximum - value + 1.
template <TagId kId, TagId kParameter, model::TagRangeInfo model::ModelCapabilities::*kRange>
class PageTypeDisplayC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override { return this->Tag(kParameter).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override {
        const model::TagRangeInfo& r = this->Caps().*kRange;
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceRangeC(r.lMin, r.lMax, r.lStep, r.lMax - r.lDefault + 1, r.lLength));
    }
    std::int32_t GetLong(std::int32_t element) const override {
        return (this->Caps().*kRange).lMax - this->Tag(kParameter).GetLong(element) + 1;
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        this->Tag(kParameter).SetLong(element, (this->Caps().*kRange).lMax - value + 1);
    }
};

using DetectPageTypeAmountC = PageTypeParameterC<TagId::DetectPageTypeAmount,
                                                 &model::ModelCapabilities::m_PageTypeAmountRange>;
using DispDetectPageTypeAmountC =
    PageTypeDisplayC<TagId::DispDetectPageTypeAmount, TagId::DetectPageTypeAmount,
                     &model::ModelCapabilities::m_PageTypeAmountRange>;
using DetectPageTypeThresholdC =
    PageTypeParameterC<TagId::DetectPageTypeThreshold,
                       &model::ModelCapabilities::m_PageTypeThresholdRange>;
using DispDetectPageTypeThresholdC =
    PageTypeDisplayC<TagId::DispDetectPageTypeThreshold, TagId::DetectPageTypeThreshold,
                     &model::ModelCapabilities::m_PageTypeThresholdRange>;

}  // namespace tags
