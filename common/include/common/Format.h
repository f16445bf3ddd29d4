#pragma once
// Bounded text formatting: never writes past the buffer, always terminates a non-empty one.

#include <cstdarg>
#include <cstddef>
#include <span>
#include <string>

namespace qx {

/// printf into `out`. Truncates to fit; answers the length written, without the terminator. An
/// empty buffer gets nothing, not even a terminator.
int FormatInto(std::span<char> out, const char* format, ...) __attribute__((format(printf, 2, 3)));
int FormatIntoV(std::span<char> out, const char* format, va_list args);

/// printf into a new string of any length.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatV(const char* format, va_list args);

/// Whether two printf formats take the same arguments in the same order: a translated format is
/// used only when it does, so that a faulty translation cannot misread the arguments.
bool SameConversions(const char* a, const char* b);

/// Copies a terminated text into `out`, truncating; length 0 writes nothing.
std::size_t CopyText(std::span<char> out, const char* text);

}  // namespace qx
