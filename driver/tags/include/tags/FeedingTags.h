#pragma once
// Document place and feeding tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using DocumentPlaceC = ModelTagC<sdk::SDKTagLongC, TagId::DocumentPlace>;
using TwainScanTypeAutoC = ModelTagC<sdk::SDKTagLongC, TagId::TwainScanTypeAuto>;
using TwainDocumentPlaceC = ModelTagC<sdk::SDKTagLongC, TagId::TwainDocumentPlace>;
using ScanningSideC = ModelTagC<sdk::SDKTagLongC, TagId::ScanningSide>;
using ScanAheadExC = ModelTagC<sdk::SDKTagLongC, TagId::ScanAheadEx>;
using ManualFeedExC = ModelTagC<sdk::SDKTagLongC, TagId::ManualFeedEx>;
using ManualFeedDlgC = ModelTagC<sdk::SDKTagLongC, TagId::ManualFeedDlg>;
using FeedOptionC = ModelTagC<sdk::SDKTagLongC, TagId::FeedOption>;
using NotSeparateButtonC = ListTagC<TagId::NotSeparateButton, kOffOn, 0, 0>;

}  // namespace tags
