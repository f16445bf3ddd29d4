#pragma once
// Page type detection tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using DetectPageTypeC = ListTagC<TagId::DetectPageType, kOffOn, 0, 0>;
using TwainDetectPageTypeC = ListTagC<TagId::TwainDetectPageType, kOffOn, 0, 0>;
using DetectPageTypeAmountC = ModelTagC<sdk::SDKTagLongC, TagId::DetectPageTypeAmount>;
using DispDetectPageTypeAmountC = ModelTagC<sdk::SDKTagLongC, TagId::DispDetectPageTypeAmount>;
using DetectPageTypeThresholdC = ModelTagC<sdk::SDKTagLongC, TagId::DetectPageTypeThreshold>;
using DispDetectPageTypeThresholdC =
    ModelTagC<sdk::SDKTagLongC, TagId::DispDetectPageTypeThreshold>;

}  // namespace tags
