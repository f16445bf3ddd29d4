#pragma once
// Message boxes of the client classes: their texts are byte strings in the system's code page.

#include <windows.h>

#include <string>

#include "enrollui/twain/Texts.h"

namespace lmr {

std::wstring Widen(const char* text);
/// A box with the system's default caption when `caption` is null.
int ShowBox(HWND owner, const char* text, const char* caption, UINT type);

/// The localised text of an English key through the installed translation (SetTextLookup);
/// the key itself until one is installed.
std::string LookupText(const char* key);

}  // namespace lmr
