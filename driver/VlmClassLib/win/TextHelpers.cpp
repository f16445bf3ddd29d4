#include "VlmClassLib/TextHelpers.h"

#include <windows.h>

namespace vlm {

const char* StrFindChar(const char* text, char byte) {
    if (!text) return nullptr;
    const char* end = text + ::lstrlenA(text);
    for (const char* p = text; p < end; p = ::CharNextA(p)) {
        if (*p == byte) return p;
    }
    return nullptr;
}

const char* StrFindLastChar(const char* text, char byte) {
    if (!text || !*text) return nullptr;
    const char* p = text + ::lstrlenA(text);
    do {
        p = ::CharPrevA(text, p);
        if (*p == byte) return p;
    } while (p > text);
    return nullptr;
}

int SafeStrLen(const char* text) { return text ? ::lstrlenA(text) : 0; }

char* SafeStrCpy(char* destination, const char* source) {
    return destination && source ? ::lstrcpyA(destination, source) : destination;
}

char* SafeStrCat(char* destination, const char* source) {
    return destination && source ? ::lstrcatA(destination, source) : destination;
}

}  // namespace vlm
