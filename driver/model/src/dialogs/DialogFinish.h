#pragma once
// What the model's dialog callbacks do to a dialog or sheet after the engine has built it: its
// place on the screen, the look of some controls, the sheet's buttons and size, the pictograms.
// Every step skips what the window lacks; none fails, except SetSliderTicks (-4433).

#include <windows.h>

#include <cstdint>
#include <string>

namespace model {

class SDKDriverC;

/// Topmost and at once not: the window lands on top of the z-order without staying there.
void BringDialogToTop(HWND window);
/// Moved, not sized, so that it lies inside the desktop.
void ClampToDesktop(HWND window);
/// Controls take their child's text, thin etched lines become 2 pixels high, edits meet spinners.
void FixDialogControls(HWND dialog);
void FitEditToSpinner(HWND control);
/// Tick marks of every "SDKHSlider" of the dialog, read with the driver's checks off.
void FixSliderTicks(SDKDriverC& driver, HWND dialog);
/// Ticks from the control text's number after the comma, else about ten over the tag's range.
/// Throws -4433 when the control has no tag.
void SetSliderTicks(HWND slider);
void SizeSheetToPage(HWND page);
void SetupSheetButtons(SDKDriverC& driver, HWND sheet);
void PlaceDefaultButton(HWND sheet);
void SubclassDefaultButton(HWND button);
void SubclassSheetTabs(HWND sheet, SDKDriverC& driver);
void HideAreaButton(SDKDriverC& driver, HWND dialog);
void AttachPictograms(SDKDriverC& driver, HWND dialog);
void AttachPictogram(SDKDriverC& driver, HWND window, int control, int kind);
void LayoutSliderRow(HWND dialog, int middle, int left, int right);
void SizeImageStatics(HWND dialog);
/// The translated "OK" while the settings-only flag is set, else "Scan", on button 1 of `window`.
void SetScanOrOkCaption(SDKDriverC& driver, HWND window);

/// The sheet's procedure while the model's Help button is there.
LRESULT CALLBACK SheetHelpProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam);
/// The driver behind the engine's pointer, or none.
SDKDriverC* ModelOf(void* driver);

/// The translation of the key within the driver's translation scope; the key itself without one.
std::string Translate(SDKDriverC& driver, const char* key);

/// The texts of the settings-conflict warning and of the About dialog.
std::string& BuildSettingsConflictText(std::string& buffer, SDKDriverC& driver);
void FillAboutTexts(SDKDriverC& driver, HWND dialog);

}  // namespace model
