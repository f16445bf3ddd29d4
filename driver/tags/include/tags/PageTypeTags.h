#pragma once
// Page type detection tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline bool PageTypeAmountSaved(const model::ModelCapabilities& c) { return c.m_bPageTypeAmountOn; }
inline bool PageTypeThresholdSaved(const model::ModelCapabilities& c) {
    return c.m_bPageTypeThresholdOn;
}

using DetectPageTypeC = OfferedListTagC<TagId::DetectPageType, kOffOn,
                                        &model::ModelCapabilities::m_bDetectPageTypeAvailable>;
using TwainDetectPageTypeC = ListTagC<TagId::TwainDetectPageType, kOffOn, 0, 0>;
using DetectPageTypeAmountC =
    SavedWhenC<ModelTagC<sdk::SDKTagLongC, TagId::DetectPageTypeAmount>, PageTypeAmountSaved>;
using DispDetectPageTypeAmountC = ModelTagC<sdk::SDKTagLongC, TagId::DispDetectPageTypeAmount>;
using DetectPageTypeThresholdC =
    SavedWhenC<ModelTagC<sdk::SDKTagLongC, TagId::DetectPageTypeThreshold>, PageTypeThresholdSaved>;
using DispDetectPageTypeThresholdC =
    ModelTagC<sdk::SDKTagLongC, TagId::DispDetectPageTypeThreshold>;

}  // namespace tags
