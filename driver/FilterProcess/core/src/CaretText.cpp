/*
 * Escapes text so that quotes and carets come out doubled and control bytes as a caret plus the
 * character 64 higher: a tab (9) becomes ^I. Null gives an empty string.
 */
#include "FilterProcess/CaretText.h"

namespace vlm::filter {

std::string CaretEscape(const char* text) {
    std::string out;
    if (!text) return out;
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '^') {
            out += static_cast<char>(c);
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            out += '^';
            out += static_cast<char>(c + 64);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace vlm::filter
