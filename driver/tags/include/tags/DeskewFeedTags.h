#pragma once
// Deskew, feeder limit and feed mode tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kJamlessModes[] = {{0}, {1}, {2}};
inline constexpr LongItem kPauseTypes[] = {{1}};

using AutoDeskewC = OfferedModelListTagC<TagId::AutoDeskew, kOffOn,
                                         &model::ModelCapabilities::m_bAutoDeskewAvailable,
                                         &model::ModelCapabilities::m_lAutoDeskewDefault,
                                         &model::ModelCapabilities::m_lAutoDeskewDisabled>;
using DeskewExC = ModelTagC<sdk::SDKTagLongC, TagId::DeskewEx>;
using ScanMixtureC = OfferedModelListTagC<TagId::ScanMixture, kOffOn,
                                          &model::ModelCapabilities::m_bScanMixtureAvailable,
                                          &model::ModelCapabilities::m_lScanMixtureDefault,
                                          &model::ModelCapabilities::m_lScanMixtureDisabled>;
using FeederMaxWidthC = ModelTagC<sdk::SDKTagLongC, TagId::FeederMaxWidth>;
using FeederMaxLengthC = ModelTagC<sdk::SDKTagLongC, TagId::FeederMaxLength>;
using FeederJamlessC = OfferedListTagC<TagId::FeederJamless, kJamlessModes,
                                       &model::ModelCapabilities::m_bFeederJamlessAvailable>;
using TransferModeC = OfferedListTagC<TagId::TransferMode, kOffOn,
                                      &model::ModelCapabilities::m_bTransferModeAvailable>;
using FeederPauseTypeC = ListTagC<TagId::FeederPauseType, kPauseTypes, 1, 0>;
using NonSeparationFeedC = ListTagC<TagId::NonSeparationFeed, kOffOn, 0, 0>;
using BackgroundColorC = ModelTagC<sdk::SDKTagLongC, TagId::BackgroundColor>;

}  // namespace tags
