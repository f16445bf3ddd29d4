#pragma once
// Texts that the tags build themselves: formats looked up in the run time's translation, numbers
// written with the decimal character of the run time's language, and the tags' message boxes.

#include <windows.h>

#include <string>

#include "sdk/Tags.h"

namespace tags {

/// printf of a translated format. The translation is used only when its conversions are those of
/// the English format, so that a faulty translation cannot misread the arguments.
std::string LocalFormat(const sdk::SDKTagBaseC& tag, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

/// The first '.' becomes the decimal character of the run time's language, and back; the text stays
/// as it is when that language gives no decimal character within ASCII.
std::string DotToLocaleDecimal(std::string text);
std::string LocaleDecimalToDot(std::string text);

/// A message box of texts in the system code page, through the replaceable box of the tests; a null
/// caption is the system's own.
int ShowBox(HWND owner, const std::string& text, const char* caption, UINT type);

/// The text without the blanks and spaces at its ends, as the system's default locale sees them.
std::string TrimBlanks(std::string text);

/// The text without the white space and control characters at its end, or at its start, as the
/// system's default locale classes them.
std::string TrimRightSpaces(std::string text);
std::string TrimLeftSpaces(std::string text);

}  // namespace tags
