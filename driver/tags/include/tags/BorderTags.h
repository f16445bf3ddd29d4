#pragma once
// Border, spread and rotation tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using BorderModeMethodC = ModelTagC<sdk::SDKTagLongC, TagId::BorderModeMethod>;
using BorderMarginMMC = ModelTagC<sdk::SDKTagLongC, TagId::BorderMarginMM>;
using BorderModeC = ModelTagC<sdk::SDKTagLongC, TagId::BorderMode>;
using TagSpreadSizeC = ModelTagC<sdk::SDKTagLongC, TagId::TagSpreadSize>;
using TagRotationPageC = ModelTagC<sdk::SDKTagLongC, TagId::TagRotationPage>;
using RecognizeDirectionC = ModelTagC<sdk::SDKTagLongC, TagId::RecognizeDirection>;
using RecognizedAngleC = ModelTagC<sdk::SDKTagLongC, TagId::RecognizedAngle>;
using PageSizeLegalC = ModelTagC<sdk::SDKTagLongC, TagId::PageSizeLegal>;
using PageSizeRotatedC = ModelTagC<sdk::SDKTagLongC, TagId::PageSizeRotated>;
using LastPageSideC = ModelTagC<sdk::SDKTagLongC, TagId::LastPageSide>;

}  // namespace tags
