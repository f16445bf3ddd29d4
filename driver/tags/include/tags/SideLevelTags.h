#pragma once
// Brightness and contrast of each side.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using BrightnessManualFrontC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessManualFront>;
using BrightnessAutoFrontC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessAutoFront>;
using BrightnessFrontC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessFront>;
using BrightnessBackEnabledC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessBackEnabled>;
using BrightnessManualBackC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessManualBack>;
using BrightnessAutoBackC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessAutoBack>;
using BrightnessBackC = ModelTagC<sdk::SDKTagLongC, TagId::BrightnessBack>;
using ContrastManualFrontC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastManualFront>;
using ContrastAutoFrontC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastAutoFront>;
using ContrastFrontC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastFront>;
using ContrastBackEnabledC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastBackEnabled>;
using ContrastManualBackC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastManualBack>;
using ContrastAutoBackC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastAutoBack>;
using ContrastBackC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastBack>;
using ContrastAutoUserC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastAutoUser>;
using ContrastManualUserC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastManualUser>;
using ContrastUserC = ModelTagC<sdk::SDKTagLongC, TagId::ContrastUser>;

}  // namespace tags
