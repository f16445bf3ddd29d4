// The ISIS filter thread and the framework's filter sub-stack.

#include "common/NotYetBuilt.h"
#include "sdk/Driver.h"

namespace sdk {

void SDKDriverBaseC::FilterPages() { qx::NotYetBuilt("SDKDriverBaseC::FilterPages"); }

std::int32_t SDKDriverBaseC::OpenFilterStack(void*, SDKQueueC*) {
    qx::NotYetBuilt("SDKDriverBaseC::OpenFilterStack");
}

}  // namespace sdk
