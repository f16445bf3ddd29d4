#pragma once
// Drop-out and colour emphasis tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kDropOutTitle[] = {{0, "Drop-out color"}};

using ColorEmphasisC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEmphasis>;
using ColorEmphasisFrontC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEmphasisFront>;
using ColorEmphasisBackC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEmphasisBack>;
using DropOutC = ModelTagC<sdk::SDKTagLongC, TagId::DropOut>;
using DropOutFrontC = ModelTagC<sdk::SDKTagLongC, TagId::DropOutFront>;
using DropOutBackC = ModelTagC<sdk::SDKTagLongC, TagId::DropOutBack>;
using ColorEffectTitleC = ListTagC<TagId::ColorEffectTitle, kDropOutTitle, 0, 0>;
using ColorEffectC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEffect>;
using ColorEffectFrontC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEffectFront>;
using ColorEffectBackC = ModelTagC<sdk::SDKTagLongC, TagId::ColorEffectBack>;
using EmbossEnhanceC =
    OfferedModelListTagC<TagId::EmbossEnhance, kOffOn, &model::ModelCapabilities::m_bEmbossEnhance,
                         &model::ModelCapabilities::m_lEmbossEnhanceDefault,
                         &model::ModelCapabilities::m_lEmbossEnhanceDisabled>;
using DropOutRGBC = ModelTagC<sdk::SDKTagLongC, TagId::DropOutRGB>;
using DropOutRangeC = RangeTagC<TagId::DropOutRange, 6, 358, 2, 40, 0>;
using CustomDropoutDialogFrontEnabledC =
    ListTagC<TagId::CustomDropoutDialogFrontEnabled, kOffOn, 0, 0>;
using CustomDropoutDialogBackEnabledC =
    ListTagC<TagId::CustomDropoutDialogBackEnabled, kOffOn, 0, 0>;
using TransparencyTypeC = ListTagC<TagId::TransparencyType, kOffOn, 0, 0>;

}  // namespace tags
