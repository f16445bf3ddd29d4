#pragma once
// Message boxes of the client classes: their texts are byte strings in the system's code page.

#include <windows.h>

#include <string>

namespace lmr {

std::wstring Widen(const char* text);
/// A box with the system's default caption when `caption` is null.
int ShowBox(HWND owner, const char* text, const char* caption, UINT type);

/// The localised text of an English key; the key itself until a translation is installed.
using TextLookupFn = const char* (*)(const char* key);
void SetTextLookup(TextLookupFn lookup);
const char* LookupText(const char* key);

}  // namespace lmr
