#pragma once
// Border, spread and rotation tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kRecognizedAngles[] = {
    {0}, {1}, {2}, {3}, {4}};  // none, then 0 to 270 degrees

using BorderModeMethodC = ModelTagC<sdk::SDKTagLongC, TagId::BorderModeMethod>;
using BorderMarginMMC = ModelTagC<sdk::SDKTagLongC, TagId::BorderMarginMM>;
using BorderModeC = ModelTagC<sdk::SDKTagLongC, TagId::BorderMode>;
using TagSpreadSizeC = ListTagC<TagId::TagSpreadSize, kOffOn, 0, 0>;
using TagRotationPageC = ListTagC<TagId::TagRotationPage, kOffOn, 0, 0>;
using RecognizeDirectionC = ListTagC<TagId::RecognizeDirection, kOffOn, 0, 0>;
using RecognizedAngleC = ListTagC<TagId::RecognizedAngle, kRecognizedAngles, 1, 0>;
using PageSizeLegalC = ListTagC<TagId::PageSizeLegal, kOffOn, 0, 0>;
using PageSizeRotatedC = ListTagC<TagId::PageSizeRotated, kOffOn, 0, 0>;
using LastPageSideC = ListTagC<TagId::LastPageSide, kOffOn, 0, 0>;

}  // namespace tags
