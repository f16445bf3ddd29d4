#pragma once
// Drop-out and colour emphasis tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using ColorEmphasisC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEmphasis>;
using ColorEmphasisFrontC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEmphasisFront>;
using ColorEmphasisBackC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEmphasisBack>;
using DropOutC = ModelTagC<sdk::SDKTagLongC, TagId::DropOut>;
using DropOutFrontC = ModelTagC<sdk::SDKTagLongC, TagId::DropOutFront>;
using DropOutBackC = ModelTagC<sdk::SDKTagLongC, TagId::DropOutBack>;
using ColorEffectTitleC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEffectTitle>;
using ColorEffectC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEffect>;
using ColorEffectFrontC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEffectFront>;
using ColorEffectBackC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEffectBack>;
using EmbossEnhanceC = ModelTagC<sdk::SDKTagLongC, TagId::EmbossEnhance>;
using DropOutRGBC = ModelTagC<sdk::SDKTagLongC, TagId::DropOutRGB>;
using DropOutRangeC = ModelTagC<sdk::SDKTagLongC, TagId::DropOutRange>;
using CustomDropoutDialogFrontEnabledC =
    ModelTagC<sdk::SDKTagLongC, TagId::CustomDropoutDialogFrontEnabled>;
using CustomDropoutDialogBackEnabledC =
    ModelTagC<sdk::SDKTagLongC, TagId::CustomDropoutDialogBackEnabled>;
using TransparencyTypeC = ModelTagC<sdk::SDKTagLongC, TagId::TransparencyType>;

}  // namespace tags
