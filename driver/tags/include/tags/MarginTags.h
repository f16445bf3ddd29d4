#pragma once
// Margin and custom page size tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using MarginC = ModelTagC<sdk::SDKTagLongC, TagId::Margin>;
using MarginmmC = ModelTagC<sdk::SDKTagLongC, TagId::Marginmm>;
using MarginLengthExC = ModelTagC<sdk::SDKTagLongC, TagId::MarginLengthEx>;
using ImageWidthPlusMarginC = ModelTagC<sdk::SDKTagLongC, TagId::ImageWidthPlusMargin>;
using ImageLengthPlusMarginC = ModelTagC<sdk::SDKTagLongC, TagId::ImageLengthPlusMargin>;
using CustomPageSizeC = ModelTagC<sdk::SDKTagAsciiC, TagId::CustomPageSize>;
using CustomPageWidthInchC = ModelTagC<sdk::SDKTagRatC, TagId::CustomPageWidthInch>;
using CustomPageLengthInchC = ModelTagC<sdk::SDKTagRatC, TagId::CustomPageLengthInch>;
using AddPageSizeEnabledC = ListTagC<TagId::AddPageSizeEnabled, kOffOn, 0, 0>;
using DeletePageSizeEnabledC = ListTagC<TagId::DeletePageSizeEnabled, kOffOn, 0, 0>;

}  // namespace tags
