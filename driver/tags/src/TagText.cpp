#include "tags/TagText.h"

#include <windows.h>

#include <cstdarg>
#include <cstring>

#include "common/Format.h"

namespace tags {
namespace {

char LocaleDecimal() {
    char text[8] = {};
    if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text) <= 1) return '.';
    return text[0];
}

}  // namespace

std::string LocalFormat(const sdk::SDKTagBaseC& tag, const char* format, ...) {
    const std::string translated = tag.GetDriver()->Localize(format);
    const char* use = qx::SameConversions(translated.c_str(), format) ? translated.c_str() : format;
    va_list args;
    va_start(args, format);
    std::string text = qx::FormatV(use, args);
    va_end(args);
    return text;
}

std::string DotToLocaleDecimal(std::string text) {
    if (const std::size_t dot = text.find('.'); dot != std::string::npos)
        text[dot] = LocaleDecimal();
    return text;
}

std::string LocaleDecimalToDot(std::string text) {
    if (const std::size_t mark = text.find(LocaleDecimal()); mark != std::string::npos)
        text[mark] = '.';
    return text;
}

std::string TrimBlanks(std::string text) {
    auto blank = [](char c) {
        WORD type = 0;
        ::GetStringTypeExA(LOCALE_SYSTEM_DEFAULT, CT_CTYPE1, &c, 1, &type);
        return (type & (C1_SPACE | C1_BLANK)) != 0;
    };
    while (!text.empty() && blank(text.back())) text.pop_back();
    std::size_t first = 0;
    while (first < text.size() && blank(text[first])) ++first;
    return text.substr(first);
}

}  // namespace tags
