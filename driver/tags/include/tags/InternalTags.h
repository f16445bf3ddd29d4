#pragma once
// Driver-internal tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using WindowIndexedTagsC = ModelTagC<sdk::SDKTagLongC, TagId::WindowIndexedTags>;
using DisableTagsC = ModelTagC<sdk::SDKTagLongC, TagId::DisableTags>;
using CustomDialogC = ModelTagC<sdk::SDKTagLongC, TagId::CustomDialog>;
using E_DocumentTagC = ModelTagC<sdk::SDKTagLongC, TagId::E_DocumentTag>;
using ExtendedTagC = ModelTagC<sdk::SDKTagLongC, TagId::ExtendedTag>;

}  // namespace tags
