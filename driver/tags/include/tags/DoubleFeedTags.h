#pragma once
// Double-feed detection tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using DetectDoubleFeedThicknessC = ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedThickness>;
using DetectDoubleFeedUltrasonicC = ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedUltrasonic>;
using DetectStapleC = ModelTagC<sdk::SDKTagLongC, TagId::DetectStaple>;
using DetectDoubleFeedLengthC = ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedLength>;
using DetectDoubleFeedPositionC = ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedPosition>;
using DetectDoubleFeedIndifferentStartPositionY_LeftC =
    ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedIndifferentStartPositionY_Left>;
using DetectDoubleFeedIndifferentEndPositionY_LeftC =
    ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedIndifferentEndPositionY_Left>;
using DetectDoubleFeedIndifferentStartPositionY_CenterC =
    ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedIndifferentStartPositionY_Center>;
using DetectDoubleFeedIndifferentEndPositionY_CenterC =
    ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedIndifferentEndPositionY_Center>;
using DetectDoubleFeedIndifferentStartPositionY_RightC =
    ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedIndifferentStartPositionY_Right>;
using DetectDoubleFeedIndifferentEndPositionY_RightC =
    ModelTagC<sdk::SDKTagLongC, TagId::DetectDoubleFeedIndifferentEndPositionY_Right>;
using VerifyCountC = ModelTagC<sdk::SDKTagLongC, TagId::VerifyCount>;
using DocumentDetectedC = ModelTagC<sdk::SDKTagLongC, TagId::DocumentDetected>;

}  // namespace tags
