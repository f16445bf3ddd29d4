// The toolkit's version text.

#include "sdk/ToolkitVersion.h"

namespace sdk {

const char* GetToolkitVersion() { return "ZuvudUzidir Version DEBUG 1.0.10612.14001"; }

}  // namespace sdk
