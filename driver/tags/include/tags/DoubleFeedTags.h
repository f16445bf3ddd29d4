#pragma once
// Double-feed detection tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kSensorMasks[] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};

using DetectDoubleFeedThicknessC = ListTagC<TagId::DetectDoubleFeedThickness, kOffOn, 0, 0>;
using DetectDoubleFeedUltrasonicC = ListTagC<TagId::DetectDoubleFeedUltrasonic, kOffOn, 0, 0>;
using DetectStapleC = ListTagC<TagId::DetectStaple, kOffOn, 0, 0>;
using DetectDoubleFeedLengthC = ListTagC<TagId::DetectDoubleFeedLength, kOffOn, 0, 0>;
using DetectDoubleFeedPositionC = ListTagC<TagId::DetectDoubleFeedPosition, kSensorMasks, 7, 0>;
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
using VerifyCountC = ListTagC<TagId::VerifyCount, kOffOn, 0, 0>;
using DocumentDetectedC = ModelTagC<sdk::SDKTagLongC, TagId::DocumentDetected>;

}  // namespace tags
