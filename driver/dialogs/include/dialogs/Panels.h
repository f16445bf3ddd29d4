#pragma once
// The panel control around a sheet's tab control.

#include "dialogs/CustCtrl.h"

namespace sdk {

extern const SDKControlClass kDialogPanelClass;

/// Whether the layout places the panel window: a panel with a tag only while its last refresh
/// showed it; any other window always.
bool SDKPanelTakesPlace(HWND panel);

/// Rescales every panel of the sheet to the substitute of the page's font, when the translation
/// names one.
void SDKLocalizePanelFonts(SDKDriverBaseC& driver, HWND sheet, HWND page);

}  // namespace sdk
