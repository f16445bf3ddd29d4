// Operations of the model whose subject is not written yet: each says so when called.

#include "Mirva/MirvaDriverC.h"
#include "common/NotYetBuilt.h"

namespace mirva {}  // namespace mirva
