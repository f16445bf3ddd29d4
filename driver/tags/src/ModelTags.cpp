#include "tags/ModelTags.h"

namespace tags {

static_assert(sizeof(DriverTags) > 0);

}  // namespace tags
