#pragma once
// Blank page skip tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using TagBlankSkipC = ListTagC<TagId::TagBlankSkip, kOffOn, 0, 0>;
using TagBlankSkipModeC = ModelTagC<sdk::SDKTagLongC, TagId::TagBlankSkipMode>;
using BlankSkipCompatibleC = ListTagC<TagId::BlankSkipCompatible, kOffOn, 0, 0>;
using BlankSkipSliceC = ModelTagC<sdk::SDKTagRatC, TagId::BlankSkipSlice>;
using BlankSkipSliceExC = ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipSliceEx>;
using BlankSkipSliceCompatibleC = ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipSliceCompatible>;
using BlankSkipSliceNewC = ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipSliceNew>;

}  // namespace tags
