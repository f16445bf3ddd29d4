#pragma once
// Units and user preference tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using UnitsC = ModelTagC<sdk::SDKTagLongC, TagId::Units>;
using OptionUnitC = ModelTagC<sdk::SDKTagLongC, TagId::OptionUnit>;
using UserPreferenceC = ModelTagC<sdk::SDKTagAsciiC, TagId::UserPreference>;
using AddUserPreferenceEnabledC = ModelTagC<sdk::SDKTagLongC, TagId::AddUserPreferenceEnabled>;
using UserPreferenceEnabledC = ModelTagC<sdk::SDKTagLongC, TagId::UserPreferenceEnabled>;

}  // namespace tags
