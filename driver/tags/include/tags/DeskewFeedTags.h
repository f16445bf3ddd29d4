#pragma once
// Deskew, feeder limit and feed mode tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kJamlessModes[] = {{0}, {1}, {2}};
inline constexpr LongItem kPauseTypes[] = {{1}};

using AutoDeskewC = ModelTagC<sdk::SDKTagLongC, TagId::AutoDeskew>;
using DeskewExC = ModelTagC<sdk::SDKTagLongC, TagId::DeskewEx>;
using ScanMixtureC = ModelTagC<sdk::SDKTagLongC, TagId::ScanMixture>;
using FeederMaxWidthC = ModelTagC<sdk::SDKTagLongC, TagId::FeederMaxWidth>;
using FeederMaxLengthC = ModelTagC<sdk::SDKTagLongC, TagId::FeederMaxLength>;
using FeederJamlessC = ListTagC<TagId::FeederJamless, kJamlessModes, 0, 0>;
using TransferModeC = ListTagC<TagId::TransferMode, kOffOn, 0, 0>;
using FeederPauseTypeC = ListTagC<TagId::FeederPauseType, kPauseTypes, 1, 0>;
using NonSeparationFeedC = ListTagC<TagId::NonSeparationFeed, kOffOn, 0, 0>;
using BackgroundColorC = ModelTagC<sdk::SDKTagLongC, TagId::BackgroundColor>;

}  // namespace tags
