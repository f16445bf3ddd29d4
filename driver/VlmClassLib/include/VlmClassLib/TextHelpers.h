#pragma once
// Texts of single- or double-byte characters: steps go by character, comparisons by byte, so that a
// trail byte of a double-byte character is never taken for the byte searched.

namespace vlm {

/// The first position of `byte` in `text`, or null.
const char* StrFindChar(const char* text, char byte);
/// The last position of `byte` in `text`, or null.
const char* StrFindLastChar(const char* text, char byte);
int SafeStrLen(const char* text);
/// Unbounded copy and append, as the system's; nothing when either text is missing.
char* SafeStrCpy(char* destination, const char* source);
char* SafeStrCat(char* destination, const char* source);

}  // namespace vlm
