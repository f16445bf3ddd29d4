#pragma once
// The model driver's log as the class library sees it. The driver installs its logging switch and
// its line writer when it starts; until then logging is off and nothing is formatted.

#include <cstdint>

namespace vlm {

using DriverLogWriter = int (*)(const char* text);

/// `logSwitch` is the driver's 16-bit switch (non-zero: on); both may be null to disconnect.
void SetDriverLog(const volatile std::uint16_t* logSwitch, DriverLogWriter writer) noexcept;
bool DriverLogOn() noexcept;
/// One line; nothing when logging is off.
void DriverLogLine(const char* text) noexcept;
/// printf-style into a 1024-byte line, formatted only while logging is on.
void DriverLogF(const char* format, ...) noexcept __attribute__((format(printf, 1, 2)));

/// The writer in the form of the locator's failure callback.
void DriverLogCallback(const char* text);

}  // namespace vlm
