#pragma once
// Text enhancement tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using AEAdjustmentC = ModelTagC<sdk::SDKTagLongC, TagId::AEAdjustment>;
using BrightnessExC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessEx>;
using ContrastExC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastEx>;
using FilterTextEnhancedExC = ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhancedEx>;
using FilterTextEnhancedC = ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhanced>;
using FilterTextEnhancedModeC = ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhancedMode>;
using FilterTextEnhancedModeDlgC = ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhancedModeDlg>;
using FilterIncreaseThinLineC = ModelTagC<sdk::SDKTagLongC, TagId::FilterIncreaseThinLine>;
using TextEnhanceBrightnessC = ModelTagC<sdk::SDKTagLongC, TagId::TextEnhanceBrightness>;
using TextEnhanceContrastC = ModelTagC<sdk::SDKTagLongC, TagId::TextEnhanceContrast>;
using TextEnhanceContrastExtendedC =
    ModelTagC<sdk::SDKTagLongC, TagId::TextEnhanceContrastExtended>;
using FilterAscC = ModelTagC<sdk::SDKTagLongC, TagId::FilterAsc>;
using FilterAscBrightnessC = ModelTagC<sdk::SDKTagLongC, TagId::FilterAscBrightness>;

}  // namespace tags
