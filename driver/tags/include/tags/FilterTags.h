#pragma once
// Noise removal, deskew, crop and edge tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kCropKinds[] = {{0}, {2}};

using TagGomiEraseC = ListTagC<TagId::TagGomiErase, kOffOn, 0, 0>;
using TagNotchEraseC = ListTagC<TagId::TagNotchErase, kOffOn, 0, 0>;
using MedianFilterC = ListTagC<TagId::MedianFilter, kOffOn, 0, 0>;
using VlmDeskewC = ListTagC<TagId::VlmDeskew, kOffOn, 0, 0>;
using DeskewCompatibleC = ModelTagC<sdk::SDKTagLongC, TagId::DeskewCompatible>;
using CropDetectC = ListTagC<TagId::CropDetect, kCropKinds, 0, 0>;
using CropMethodC = ListTagC<TagId::CropMethod, kOnlyZero, 0, 0>;
using EdgeEmphasisC = ModelTagC<sdk::SDKTagLongC, TagId::EdgeEmphasis>;
using EdgeEmphasisIntensityC = ModelTagC<sdk::SDKTagLongC, TagId::EdgeEmphasisIntensity>;
using EdgeEmphasisExC = ModelTagC<sdk::SDKTagLongC, TagId::EdgeEmphasisEx>;

}  // namespace tags
