#include "DriverSettings.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace enrollui {

namespace {

/// The value after `format` at the first occurrence of `name`; `fallback` when the name is absent
/// or its first occurrence does not match.
int ValueAt(const std::string& text, const char* name, const char* format, int fallback) {
    const std::size_t at = text.find(name);
    if (at == std::string::npos) return fallback;
    int value = fallback;
    if (std::sscanf(text.c_str() + at, format, &value) != 1) return fallback;
    return value;
}

std::string UpToZero(std::string_view text) {
    const std::size_t zero = text.find('\0');
    return std::string(text.substr(0, zero));
}

}  // namespace

bool IsBinarySettingsText(std::string_view settings) {
    const std::string text = UpToZero(settings);
    constexpr int kSamples = 3, kBits = 8;
    if (text.find("SamplesPerPixel(1)") != std::string::npos &&
        text.find("BitsPerSample(1)") != std::string::npos) {
        if (ValueAt(text, "SamplesPerPixel(1)", "SamplesPerPixel(1)=%d", kSamples) != 1)
            return false;
        return ValueAt(text, "BitsPerSample(1)", "BitsPerSample(1)=%d", kBits) == 1;
    }
    return ValueAt(text, "SamplesPerPixel", "SamplesPerPixel=%d", kSamples) == 1 &&
           ValueAt(text, "BitsPerSample", "BitsPerSample=%d", kBits) == 1;
}

bool IsPageTypeDetectionText(std::string_view settings) {
    const std::string text = UpToZero(settings);
    if (text.find("DetectPageTypeApp") != std::string::npos)
        return ValueAt(text, "DetectPageTypeApp", "DetectPageTypeApp=%d", 0) != 0;
    if (text.find("DetectPageType") != std::string::npos)
        return ValueAt(text, "DetectPageType", "DetectPageType=%d", 0) != 0;
    return false;
}

bool IsSingleByteText(std::string_view text, unsigned codePage) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        const auto lead = static_cast<BYTE>(text[i]);
        if (!::IsDBCSLeadByteEx(codePage, lead)) continue;
        wchar_t wide[2] = {};
        if (::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text.data() + i, 2, wide, 2) == 1)
            return false;
    }
    return true;
}

}  // namespace enrollui
