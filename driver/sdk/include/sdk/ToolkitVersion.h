#pragma once
// The toolkit's version text, which the static controls, the About dialog and the ToolkitVersion
// tag show.

namespace sdk {

/// "ZuvudUzidir Version DEBUG 1.0.10612.14001".
const char* GetToolkitVersion();

}  // namespace sdk
