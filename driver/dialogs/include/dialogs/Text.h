#pragma once
// The dialogs work in the ANSI code page, as their templates' texts and the tags do; the message
// boxes of common/ take wide texts (common/CodePage.h converts).

#include <windows.h>

#include <string>

namespace sdk {

/// A window's text, at most `limit` characters.
inline std::string GetWindowTextString(HWND window, int limit) {
    std::string text(static_cast<std::size_t>(limit) + 1, '\0');
    const int length = window ? ::GetWindowTextA(window, text.data(), limit + 1) : 0;
    text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return text;
}

/// The class name of a window.
inline std::string GetClassNameString(HWND window) {
    char name[128] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

inline bool EqualsNoCase(const std::string& a, const char* b) {
    return ::lstrcmpiA(a.c_str(), b) == 0;
}

}  // namespace sdk
