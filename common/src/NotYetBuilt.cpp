#include "common/NotYetBuilt.h"

#include <cstdio>
#include <cstdlib>

namespace qx {

void NotYetBuilt(const char* name) {
    std::fprintf(stderr, "not yet built: %s\n", name ? name : "?");
    std::fflush(stderr);
    std::abort();
}

}  // namespace qx
