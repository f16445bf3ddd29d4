#pragma once
// The dialog library's entry for the module that carries a driver: install the engine once, and
// the framework's dialog requests reach the sheets, dialogs and controls of this library.

#include <windows.h>

namespace sdk {

/// Installs the dialog engine for the driver framework (idempotent).
void InstallDialogEngine();

/// The procedure of every plain driver dialog; the creation parameter is its SDKDlgParamsC.
INT_PTR CALLBACK SDKDialogFunc(HWND dialog, UINT message, WPARAM w, LPARAM l);

}  // namespace sdk
