#pragma once
// Texts between the system's code page and UTF-16: the driver's templates, tags and files are in
// the code page, Windows' wide calls take UTF-16.

#include <string>
#include <string_view>

namespace qx {

/// `text` in the system code page as UTF-16; empty for an empty text.
std::wstring Widen(std::string_view text);
/// `text` in the system code page; a character the code page lacks becomes its default character.
std::string Narrow(std::wstring_view text);

}  // namespace qx
