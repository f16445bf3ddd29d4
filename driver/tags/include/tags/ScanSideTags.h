#pragma once
// Scan side and scan mode tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using ReverseScanTypeC = ModelTagC<sdk::SDKTagLongC, TagId::ReverseScanType>;
using TagReadPageC = ModelTagC<sdk::SDKTagLongC, TagId::TagReadPage>;
using ScanSideC = ModelTagC<sdk::SDKTagLongC, TagId::ScanSide>;
using TwainScanModeExC = ModelTagC<sdk::SDKTagLongC, TagId::TwainScanModeEx>;
using FrontBackC = ListTagC<TagId::FrontBack, kOffOn, 0, 0>;

}  // namespace tags
