#pragma once
// What a key or value name in an export file may hold. The file format cannot escape a control
// character, and a line feed or a CR in a name would end its line for another reader of the file
// (the registry editor among them), whose next line could then be a key block of its own.

#include <algorithm>
#include <type_traits>

namespace jobstore {

constexpr bool IsControlCharacter(char32_t c) { return c < 0x20 || c == 0x7F; }

/// `name` holds no control character. A trail byte of a double-byte character is never below
/// 0x40, so the bytes of a multibyte text can be looked at one by one.
template <typename Text>
bool IsExportableName(const Text& name) {
    return std::none_of(name.begin(), name.end(), [](auto c) {
        return IsControlCharacter(
            static_cast<char32_t>(static_cast<std::make_unsigned_t<decltype(c)>>(c)));
    });
}

}  // namespace jobstore
