// The toolkit's version text.

#include "dialogs/Ratio.h"

namespace sdk {

const char* GetToolkitVersion() { return "ZuvudUzidir Version DEBUG 1.0.10612.14001"; }

}  // namespace sdk
