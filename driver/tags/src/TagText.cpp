#include "tags/TagText.h"

#include <windows.h>
#include <mbstring.h>

#include <cstdarg>

#include "common/CodePage.h"
#include "common/Format.h"
#include "common/Interaction.h"
#include "model/DriverServices.h"

namespace tags {
namespace {

/// The first occurrence of `c` in a text of the system code page, stepping over double-byte
/// characters; npos when there is none.
std::size_t FindCharacter(const std::string& text, char c) {
    const auto* start = reinterpret_cast<const unsigned char*>(text.c_str());
    const unsigned char* found = _mbschr(start, static_cast<unsigned char>(c));
    return found ? static_cast<std::size_t>(found - start) : std::string::npos;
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
    const std::int32_t decimal = model::GetLocaleDecimalChar();
    if (decimal < 0) return text;
    if (const std::size_t dot = FindCharacter(text, '.'); dot != std::string::npos)
        text[dot] = static_cast<char>(decimal);
    return text;
}

std::string LocaleDecimalToDot(std::string text) {
    const std::int32_t decimal = model::GetLocaleDecimalChar();
    if (decimal < 0) return text;
    if (const std::size_t mark = FindCharacter(text, static_cast<char>(decimal));
        mark != std::string::npos)
        text[mark] = '.';
    return text;
}

int ShowBox(HWND owner, const std::string& text, const char* caption, UINT type) {
    const std::wstring title = caption ? qx::Widen(caption) : std::wstring();
    return qx::ShowMessageBox(owner, qx::Widen(text).c_str(), caption ? title.c_str() : nullptr,
                              type);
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

namespace {

bool SpaceOrControl(char c) {
    WORD type = 0;
    ::GetStringTypeExA(LOCALE_SYSTEM_DEFAULT, CT_CTYPE1, &c, 1, &type);
    return (type & (C1_SPACE | C1_CNTRL)) != 0;
}

}  // namespace

std::string TrimRightSpaces(std::string text) {
    while (!text.empty() && SpaceOrControl(text.back())) text.pop_back();
    return text;
}

std::string TrimLeftSpaces(std::string text) {
    std::size_t first = 0;
    while (first < text.size() && SpaceOrControl(text[first])) ++first;
    return text.substr(first);
}

}  // namespace tags
