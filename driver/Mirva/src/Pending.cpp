// Operations of the model whose subject is not written yet: each says so when called.

#include "Mirva/MirvaDriverC.h"

namespace mirva {}  // namespace mirva
