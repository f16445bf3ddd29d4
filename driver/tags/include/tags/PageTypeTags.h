#pragma once
// Page type detection tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using DetectPageTypeC = ModelTagC<sdk::SDKTagLongC, TagId::DetectPageType>;
using TwainDetectPageTypeC = ModelTagC<sdk::SDKTagLongC, TagId::TwainDetectPageType>;
using DetectPageTypeAmountC = ModelTagC<sdk::SDKTagLongC, TagId::DetectPageTypeAmount>;
using DispDetectPageTypeAmountC = ModelTagC<sdk::SDKTagLongC, TagId::DispDetectPageTypeAmount>;
using DetectPageTypeThresholdC = ModelTagC<sdk::SDKTagLongC, TagId::DetectPageTypeThreshold>;
using DispDetectPageTypeThresholdC =
    ModelTagC<sdk::SDKTagLongC, TagId::DispDetectPageTypeThreshold>;

}  // namespace tags
