#pragma once
// Deskew, feeder limit and feed mode tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using AutoDeskewC = ModelTagC<sdk::SDKTagLongC, TagId::AutoDeskew>;
using DeskewExC = ModelTagC<sdk::SDKTagLongC, TagId::DeskewEx>;
using ScanMixtureC = ModelTagC<sdk::SDKTagLongC, TagId::ScanMixture>;
using FeederMaxWidthC = ModelTagC<sdk::SDKTagLongC, TagId::FeederMaxWidth>;
using FeederMaxLengthC = ModelTagC<sdk::SDKTagLongC, TagId::FeederMaxLength>;
using FeederJamlessC = ModelTagC<sdk::SDKTagLongC, TagId::FeederJamless>;
using TransferModeC = ModelTagC<sdk::SDKTagLongC, TagId::TransferMode>;
using FeederPauseTypeC = ModelTagC<sdk::SDKTagLongC, TagId::FeederPauseType>;
using NonSeparationFeedC = ModelTagC<sdk::SDKTagLongC, TagId::NonSeparationFeed>;
using BackgroundColorC = ModelTagC<sdk::SDKTagLongC, TagId::BackgroundColor>;

}  // namespace tags
