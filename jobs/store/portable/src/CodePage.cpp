/*
 * Each byte and the UTF-16 unit of equal value stand for each other; a unit from 0x100 up has no
 * byte and becomes '?'.
 */
#include "jobstore/CodePage.h"

namespace jobstore {

std::u16string Latin1CodePage::ToWide(std::string_view text) const {
    std::u16string wide;
    wide.reserve(text.size());
    for (char c : text) wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

std::string Latin1CodePage::ToAnsi(std::u16string_view text) const {
    std::string ansi;
    ansi.reserve(text.size());
    for (char16_t c : text) ansi.push_back(c < 0x100 ? static_cast<char>(c) : '?');
    return ansi;
}

}  // namespace jobstore
