#include "tags/ModelTags.h"

namespace tags {

static_assert(sizeof(ModelTagsC) > 0);

}  // namespace tags
