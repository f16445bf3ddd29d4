// The add-on filter's object, until its subject is written.

#include "FilterProcess/AddonFilter.h"

namespace vlm::filter {
CFilterAddon::~CFilterAddon() = default;
}  // namespace vlm::filter
