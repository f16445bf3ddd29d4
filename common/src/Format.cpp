#include "common/Format.h"

#include <cstdio>
#include <cstring>

namespace qx {

int FormatIntoV(std::span<char> out, const char* format, va_list args) {
    if (out.empty()) return 0;
    const int wanted = std::vsnprintf(out.data(), out.size(), format, args);
    if (wanted < 0) {
        out[0] = '\0';
        return 0;
    }
    const auto room = static_cast<int>(out.size() - 1);
    return wanted < room ? wanted : room;
}

int FormatInto(std::span<char> out, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int written = FormatIntoV(out, format, args);
    va_end(args);
    return written;
}

std::string FormatV(const char* format, va_list args) {
    va_list probe;
    va_copy(probe, args);
    const int wanted = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (wanted <= 0) return {};
    std::string text(static_cast<std::size_t>(wanted) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(wanted));
    return text;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = FormatV(format, args);
    va_end(args);
    return text;
}

namespace {

/// The conversions of a format, flags and widths left out: "%4.1f %%" gives "f".
std::string Conversions(const char* format) {
    std::string out;
    for (const char* p = format; *p; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p && std::strchr("-+ #0123456789.*", *p)) {
            if (*p == '*') out += '*';
            ++p;
        }
        while (*p && std::strchr("hlLqjzt", *p)) out += *p++;
        if (!*p) break;
        out += *p;
    }
    return out;
}

}  // namespace

bool SameConversions(const char* a, const char* b) { return Conversions(a) == Conversions(b); }

std::size_t CopyText(std::span<char> out, const char* text) {
    if (out.empty()) return 0;
    const std::size_t length = text ? std::strlen(text) : 0;
    const std::size_t count = length < out.size() - 1 ? length : out.size() - 1;
    if (count) std::memcpy(out.data(), text, count);
    out[count] = '\0';
    return count;
}

}  // namespace qx
