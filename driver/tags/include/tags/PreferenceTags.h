#pragma once
// Units and user preference tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using UnitsC = ModelTagC<sdk::SDKTagLongC, TagId::Units>;
using OptionUnitC = ModelTagC<sdk::SDKTagLongC, TagId::OptionUnit>;
using UserPreferenceC = ModelTagC<sdk::SDKTagAsciiC, TagId::UserPreference>;
using AddUserPreferenceEnabledC = ListTagC<TagId::AddUserPreferenceEnabled, kOffOn, 0, 0>;
using UserPreferenceEnabledC = ListTagC<TagId::UserPreferenceEnabled, kOffOn, 0, 0>;

}  // namespace tags
