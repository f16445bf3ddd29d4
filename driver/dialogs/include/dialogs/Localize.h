#pragma once
// Translating the texts of pages, sheets and dialogs through the ISIS run time, and replacing
// their font when the translation names another one ("MS Sans Serif/8" -> "Tahoma/9").

#include <windows.h>

#include <string>

namespace sdk {

class SDKDriverBaseC;

/// Sets the window's text to its translation when that differs (empty texts are left alone).
void SDKLocalizeWindowText(SDKDriverBaseC& driver, HWND window);
/// Replaces the window's font when its key ("face/points") translates to another, and rescales
/// the window and its children to it.
void SDKLocalizeFont(SDKDriverBaseC& driver, HWND window);
/// Rescales the window by the change of average character width and height from its font to
/// `font`, and moves, sizes and sets `font` on its children. The window's own font stays.
void SDKScaleToFont(HWND window, HFONT font);
/// The page's font, then its texts and those of its direct children.
void SDKLocalizePage(SDKDriverBaseC& driver, HWND page);
/// The sheet's texts and those of its children with ids up to 10 or above 42.
void SDKLocalizeSheet(SDKDriverBaseC& driver, HWND sheet);
/// The key of a font: "%s/%d" with its face and point size.
std::string SDKFontKey(HFONT font);
/// The font that a key names, or none for a text without "/".
HFONT SDKFontFromKey(const std::string& key);

}  // namespace sdk
