#pragma once
// Caret escaping of a text for a line-oriented file.

#include <string>

namespace vlm::filter {

/// A double quote and a caret are written twice; any other control character below 0x20 becomes a
/// caret and the character plus 64; every other byte is copied.
std::string CaretEscape(const char* text);

}  // namespace vlm::filter
