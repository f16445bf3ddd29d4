#pragma once
// The controls that show rather than edit: the static text and the panel timer.

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kStaticClass;
extern const SDKControlClass kTimerClass;

/// The toolkit's version text, which "#0" shows.
const char* GetToolkitVersion();

}  // namespace sdk
