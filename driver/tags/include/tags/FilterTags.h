#pragma once
// Noise removal, deskew, crop and edge tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using TagGomiEraseC = ModelTagC<sdk::SDKTagLongC, TagId::TagGomiErase>;
using TagNotchEraseC = ModelTagC<sdk::SDKTagLongC, TagId::TagNotchErase>;
using MedianFilterC = ModelTagC<sdk::SDKTagLongC, TagId::MedianFilter>;
using VlmDeskewC = ModelTagC<sdk::SDKTagLongC, TagId::VlmDeskew>;
using DeskewCompatibleC = ModelTagC<sdk::SDKTagLongC, TagId::DeskewCompatible>;
using CropDetectC = ModelTagC<sdk::SDKTagLongC, TagId::CropDetect>;
using CropMethodC = ModelTagC<sdk::SDKTagLongC, TagId::CropMethod>;
using EdgeEmphasisC = ModelTagC<sdk::SDKTagLongC, TagId::EdgeEmphasis>;
using EdgeEmphasisIntensityC = ModelTagC<sdk::SDKTagLongC, TagId::EdgeEmphasisIntensity>;
using EdgeEmphasisExC = ModelTagC<sdk::SDKTagLongC, TagId::EdgeEmphasisEx>;

}  // namespace tags
