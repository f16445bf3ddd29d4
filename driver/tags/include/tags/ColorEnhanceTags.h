#pragma once
// Colour enhancement and image quality tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using FilterEnhancedColorFeederC = ModelTagC<sdk::SDKTagLongC, TagId::FilterEnhancedColorFeeder>;
using FilterEnhancedColorFlatbedC = ModelTagC<sdk::SDKTagLongC, TagId::FilterEnhancedColorFlatbed>;
using FilterEnhancedColorC = ModelTagC<sdk::SDKTagLongC, TagId::FilterEnhancedColor>;
using FilterEnhancedColorInternalC =
    ModelTagC<sdk::SDKTagLongC, TagId::FilterEnhancedColorInternal>;
using TagDeleteHoleC = ModelTagC<sdk::SDKTagLongC, TagId::TagDeleteHole>;
using TagImageQualityC = ModelTagC<sdk::SDKTagLongC, TagId::TagImageQuality>;
using TagMoireRemoveC = ModelTagC<sdk::SDKTagLongC, TagId::TagMoireRemove>;
using TransparentAndGroundColorRemoveEnableC =
    ModelTagC<sdk::SDKTagLongC, TagId::TransparentAndGroundColorRemoveEnable>;
using TransparentAndGroundColorRemoveManualC =
    ModelTagC<sdk::SDKTagLongC, TagId::TransparentAndGroundColorRemoveManual>;
using ScannerMemoryCheckCommentC = ModelTagC<sdk::SDKTagAsciiC, TagId::ScannerMemoryCheckComment>;

}  // namespace tags
