#pragma once
// Feeder alignment and orientation tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using FeederAlignmentC = ModelTagC<sdk::SDKTagLongC, TagId::FeederAlignment>;
using DuplexOrientationC = ModelTagC<sdk::SDKTagLongC, TagId::DuplexOrientation>;
using VlmScanOrientationC = ModelTagC<sdk::SDKTagLongC, TagId::VlmScanOrientation>;

}  // namespace tags
