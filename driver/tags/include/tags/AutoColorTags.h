#pragma once
// Automatic colour detection tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using ModeExC = ModelTagC<sdk::SDKTagLongC, TagId::ModeEx>;
using ACDBinaryModeC = ModelTagC<sdk::SDKTagLongC, TagId::ACDBinaryMode>;
using ACDBrightnessC = ModelTagC<sdk::SDKTagLongC, TagId::ACDBrightness>;
using ACDContrastC = ModelTagC<sdk::SDKTagLongC, TagId::ACDContrast>;
using LastErrorC = ModelTagC<sdk::SDKTagLongC, TagId::LastError>;

}  // namespace tags
