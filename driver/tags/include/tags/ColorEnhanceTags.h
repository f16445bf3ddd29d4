#pragma once
// Colour enhancement and image quality tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using FilterEnhancedColorFeederC = ListTagC<TagId::FilterEnhancedColorFeeder, kOffOn, 0, 0>;
using FilterEnhancedColorFlatbedC = ListTagC<TagId::FilterEnhancedColorFlatbed, kOffOn, 0, 0>;
using FilterEnhancedColorC = ListTagC<TagId::FilterEnhancedColor, kOffOn, 0, 0>;
using FilterEnhancedColorInternalC =
    ModelTagC<sdk::SDKTagLongC, TagId::FilterEnhancedColorInternal>;
using TagDeleteHoleC = ListTagC<TagId::TagDeleteHole, kOffOn, 0, 0>;
using TagImageQualityC = ModelTagC<sdk::SDKTagLongC, TagId::TagImageQuality>;
using TagMoireRemoveC = ModelTagC<sdk::SDKTagLongC, TagId::TagMoireRemove>;
using TransparentAndGroundColorRemoveEnableC =
    ListTagC<TagId::TransparentAndGroundColorRemoveEnable, kOffOn, 0, 0>;
using TransparentAndGroundColorRemoveManualC =
    RangeTagC<TagId::TransparentAndGroundColorRemoveManual, 1, 7, 1, 4, 4>;
using ScannerMemoryCheckCommentC = ModelTagC<sdk::SDKTagAsciiC, TagId::ScannerMemoryCheckComment>;

}  // namespace tags
