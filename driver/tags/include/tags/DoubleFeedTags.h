#pragma once
// Double-feed detection tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kSensorMasks[] = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}};

using DetectDoubleFeedThicknessC =
    OfferedListTagC<TagId::DetectDoubleFeedThickness, kOffOn,
                    &model::ModelCapabilities::m_bDetectDoubleFeedThicknessAvailable>;
using DetectDoubleFeedUltrasonicC =
    OfferedListTagC<TagId::DetectDoubleFeedUltrasonic, kOffOn,
                    &model::ModelCapabilities::m_bDetectDoubleFeedUltrasonicAvailable>;
using DetectStapleC = OfferedListTagC<TagId::DetectStaple, kOffOn,
                                      &model::ModelCapabilities::m_bDetectStapleAvailable>;
using DetectDoubleFeedLengthC =
    OfferedListTagC<TagId::DetectDoubleFeedLength, kOffOn,
                    &model::ModelCapabilities::m_bDetectDoubleFeedLengthAvailable>;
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
using VerifyCountC =
    OfferedListTagC<TagId::VerifyCount, kOffOn, &model::ModelCapabilities::m_bVerifyCountAvailable>;
using DocumentDetectedC = ModelTagC<sdk::SDKTagLongC, TagId::DocumentDetected>;

}  // namespace tags
