#pragma once
// Brightness and contrast tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using BrightnessAutoC = ModelTagC<sdk::SDKTagBrightnessAutoC, TagId::BrightnessAuto>;
using BrightnessManualC = ModelTagC<sdk::SDKTagBrightnessManualC, TagId::BrightnessManual>;
using BrightnessC = ModelTagC<sdk::SDKTagBrightnessC, TagId::Brightness>;
using ContrastAutoC = ModelTagC<sdk::SDKTagContrastAutoC, TagId::ContrastAuto>;
using ContrastManualC = ModelTagC<sdk::SDKTagContrastManualC, TagId::ContrastManual>;
using ContrastC = ModelTagC<sdk::SDKTagContrastC, TagId::Contrast>;

}  // namespace tags
