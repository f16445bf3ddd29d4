#pragma once
// The controls that act when pressed: the push-dialog button, the function buttons, the
// property-sheet button and the preview button.

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kPushDlgClass;
extern const SDKControlClass kPushFuncClass;
extern const SDKControlClass kStaticPushFuncClass;
extern const SDKControlClass kPushPropertiesClass;
extern const SDKControlClass kPreviewButtonClass;

/// An export of the dialog module by its plain name, else as "_name@8"; none when neither exists.
FARPROC SDKFindPushFunction(const std::string& name);

}  // namespace sdk
