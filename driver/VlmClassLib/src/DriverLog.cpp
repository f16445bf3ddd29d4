/*
 * Passes driver log text to a registered writer while the caller's 16-bit switch reads nonzero.
 * The formatting and callback entries both end in DriverLogLine, which tests the switch and writer
 * again.
 */
#include "VlmClassLib/DriverLog.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace vlm {
namespace {

std::atomic<const volatile std::uint16_t*> g_switch{nullptr};
std::atomic<DriverLogWriter> g_writer{nullptr};

}  // namespace

void SetDriverLog(const volatile std::uint16_t* logSwitch, DriverLogWriter writer) noexcept {
    g_writer = writer;
    g_switch = logSwitch;
}

bool DriverLogOn() noexcept {
    const auto* on = g_switch.load();
    return on && *on != 0 && g_writer.load();
}

void DriverLogLine(const char* text) noexcept {
    if (!DriverLogOn() || !text) return;
    if (auto writer = g_writer.load()) writer(text);
}

void DriverLogF(const char* format, ...) noexcept {
    if (!DriverLogOn()) return;
    // Longer text is cut to 1023 characters and a terminator.
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    DriverLogLine(line);
}

void DriverLogCallback(const char* text) { DriverLogLine(text); }

}  // namespace vlm
