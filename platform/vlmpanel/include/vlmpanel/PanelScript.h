#pragma once
// What a test can do to the stand-in of the panel library: the user's presses and changes, and
// what the panel was told. Entries of the stand-in only; the maker's library has none of them.

#include <windows.h>

extern "C" {
/// Presses Start (1), Stop (2) or the separation key (3), as a click on the panel would.
void WINAPI QxPanelPress(int key);
/// The user changes item 1004 to 1015 on the panel: the driver hears of it at once (code 6).
/// During a prescan the panel then has the page filtered anew. The driver's answer.
int WINAPI QxPanelChange(int item, int value, const char* text);
/// What the driver last sent for the item; 0 when it sent nothing for it.
int WINAPI QxPanelItem(int item, int* value, char* text, int size, int* enabled);
/// The label the driver last sent with the item; 0 when it sent nothing for it.
int WINAPI QxPanelItemLabel(int item, char* label, int size);
/// Item `index` of the list that the driver last sent for a list control (paper source, page
/// size, resolution): its text and value. Answers the list's item count, or -1 when the driver
/// sent no list for it.
int WINAPI QxPanelListItem(int item, int index, char* text, int size, int* value);
/// The driver's notification callback with `code` and `value` (the text buffer of code 22 is
/// `text`, 260 bytes); its answer, or -1 without scanner information.
int WINAPI QxPanelNotifyDriver(int code, int value, char* text);
/// How the running or next prescan view ends: 0 taken, -4526 cancelled, -4704 settings back.
void WINAPI QxPanelEndPrescan(int answer);
/// How many previews the prescan has shown, and the size of the last.
int WINAPI QxPanelPreviews(int* width, int* height);
/// The mean sample of the last preview (a 1-bit preview counts white as 255); -1 before any.
int WINAPI QxPanelPreviewMean();
/// The panel's state word as the driver last set it; -1 without a panel.
int WINAPI QxPanelState();
/// How often NotifyPanel has had `code`.
int WINAPI QxPanelCodeCount(int code);
}
