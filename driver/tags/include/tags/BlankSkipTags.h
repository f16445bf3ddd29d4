#pragma once
// Blank page skip tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using TagBlankSkipC = ModelTagC<sdk::SDKTagLongC, TagId::TagBlankSkip>;
using TagBlankSkipModeC = ModelTagC<sdk::SDKTagLongC, TagId::TagBlankSkipMode>;
using BlankSkipCompatibleC = ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipCompatible>;
using BlankSkipSliceC = ModelTagC<sdk::SDKTagRatC, TagId::BlankSkipSlice>;
using BlankSkipSliceExC = ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipSliceEx>;
using BlankSkipSliceCompatibleC = ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipSliceCompatible>;
using BlankSkipSliceNewC = ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipSliceNew>;

}  // namespace tags
