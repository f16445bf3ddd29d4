#pragma once
// The check box, radio button and push button that stand for one value of their tag.

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kCheckBoxClass;
extern const SDKControlClass kRadioClass;
extern const SDKControlClass kPushButtonClass;

}  // namespace sdk
