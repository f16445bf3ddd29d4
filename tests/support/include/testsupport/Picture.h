#pragma once
// Pictures of windows, so that a person can look at what a dialog shows a user.

#include <windows.h>

#include <string>

namespace testsupport {

/// Brings `window` to the top, lets it paint, and writes what the screen shows of it as
/// `<folder>\<name>.bmp`, where the folder is the environment value QX_PICTURES. Without that
/// value it does nothing and answers true; it answers false when the picture could not be taken.
bool SavePicture(HWND window, const std::wstring& name);

}  // namespace testsupport
