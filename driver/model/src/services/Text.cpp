// Text helpers of the driver: trimming, the last character of a multibyte text, dialog texts in
// the user's language and the log callback for the image libraries.

#include <windows.h>
#include <mbstring.h>

#include <cstring>
#include <vector>

#include "isis/Qd1.h"
#include "model/DriverLog.h"
#include "model/DriverServices.h"
#include "model/SDKDriverC.h"

namespace model {
namespace {

/// The character types of the text under the system's default locale; empty when none can be had.
std::vector<WORD> CharacterTypes(const char* text, std::size_t length) {
    std::vector<WORD> types;
    if (length == 0) return types;
    try {
        types.resize(length);
    } catch (const std::bad_alloc&) {
        return {};
    }
    if (!::GetStringTypeExA(LOCALE_SYSTEM_DEFAULT, CT_CTYPE1, text, static_cast<int>(length),
                            types.data()))
        return {};
    return types;
}

bool IsBlankType(WORD type) { return (type & (C1_SPACE | C1_CNTRL)) != 0; }

}  // namespace

std::int32_t TrimRightSpaces(char* text) {
    if (!text) return 0;
    std::size_t length = std::strlen(text);
    const std::vector<WORD> types = CharacterTypes(text, length);
    if (types.size() != length) return 0;
    while (length > 0 && IsBlankType(types[length - 1])) --length;
    text[length] = 0;
    return 0;
}

std::int32_t TrimLeftSpaces(char* text) {
    if (!text) return 0;
    const std::size_t length = std::strlen(text);
    const std::vector<WORD> types = CharacterTypes(text, length);
    if (types.size() != length) return 0;
    std::size_t first = 0;
    while (first < length && IsBlankType(types[first])) ++first;
    std::memmove(text, text + first, length - first + 1);
    return 0;
}

std::int32_t GetLocaleDecimalChar() {
    const LCID locale = MAKELCID(static_cast<LANGID>(QdGetLanguage()), SORT_DEFAULT);
    char separator[8] = {};
    if (::GetLocaleInfoA(locale, LOCALE_SDECIMAL, separator, sizeof separator) == 0 ||
        separator[0] == 0)
        return -1;
    return static_cast<signed char>(separator[0]);
}

const char* FindLastChar(const char* text, char c) {
    if (!text) return nullptr;
    return reinterpret_cast<const char*>(
        _mbsrchr(reinterpret_cast<const unsigned char*>(text), static_cast<unsigned char>(c)));
}

void LocaliseWindowText(HWND window, SDKDriverC& driver) {
    sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
    const int length = ::GetWindowTextLengthA(window);
    if (length <= 0) return;
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    ::GetWindowTextA(window, text.data(), length + 1);
    if (!text[0]) return;
    std::int32_t size = 0;
    if (void* translation = QdFindTranslation(text.data(), &size); translation && size > 0) {
        std::vector<char> translated(static_cast<std::size_t>(size) + 1);
        QdCopyTranslation(translation, translated.data(), size);
        ::SetWindowTextA(window, translated.data());
    } else {
        ::SetWindowTextA(window, text.data());
    }
}

void LocaliseDialog(HWND dialog, SDKDriverC& driver) {
    {
        sdk::SDKDriverBaseC::SDKLocaleScopeC scope(driver);
        QdTranslateWindow(dialog);
    }
    LocaliseWindowText(dialog, driver);
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        LocaliseWindowText(child, driver);
}

std::int32_t __stdcall WriteDriverLogCallback(const char* text) {
    WriteDriverLog(text ? text : "");
    return 0;
}

}  // namespace model
