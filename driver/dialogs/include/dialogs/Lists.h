#pragma once
// The combo box and the list box, which pick one value of their tag from its choice.

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kComboBoxClass;
extern const SDKControlClass kListBoxClass;
extern const SDKControlClass kCheckListClass;

}  // namespace sdk
