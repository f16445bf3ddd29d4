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

/// Creates `object`'s push button, which keeps only the visible, group and tab-stop styles of
/// the template and, with `notify`, tells its focus; answers as SDKCreateControl.
LRESULT SDKCreatePushButton(HWND window, LPARAM createStruct, SDKCustCtrlC* object,
                            bool notify = true);

/// An export of the dialog module by its plain name, else as "_name@8"; none when neither exists.
FARPROC SDKFindPushFunction(const std::string& name);

}  // namespace sdk
