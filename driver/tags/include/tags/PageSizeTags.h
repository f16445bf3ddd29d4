#pragma once
// Page size and automatic size tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using PageWidthInchC = ModelTagC<sdk::SDKTagRatC, TagId::PageWidthInch>;
using PageLengthInchC = ModelTagC<sdk::SDKTagRatC, TagId::PageLengthInch>;
using PageWidthC = ModelTagC<sdk::SDKTagLongC, TagId::PageWidth>;
using PageLengthC = ModelTagC<sdk::SDKTagLongC, TagId::PageLength>;
using TagAutoSizeC = ListTagC<TagId::TagAutoSize, kOffOn, 0, 0>;
using TagAutoSizeMedthodC = ModelTagC<sdk::SDKTagLongC, TagId::TagAutoSizeMedthod>;
using TagAutoSizeMedthodExC = ModelTagC<sdk::SDKTagLongC, TagId::TagAutoSizeMedthodEx>;
using TagAutoSizeOptionC = ModelTagC<sdk::SDKTagLongC, TagId::TagAutoSizeOption>;
using PageSizeExC = ModelTagC<sdk::SDKTagAsciiC, TagId::PageSizeEx>;

}  // namespace tags
