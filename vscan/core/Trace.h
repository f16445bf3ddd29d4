#pragma once
// The library's trace log. Off unless "WriteLog" switches it on; every caller tests TraceOn() (or
// calls Trace, which tests it) before any formatting is done.

#include <cstdint>
#include <span>

namespace vscan {

bool TraceOn();
/// Opens the log when the switch asks for it; called once when the library loads.
void OpenTrace();
void CloseTrace();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void TraceHex(const char* label, std::span<const std::uint8_t> bytes);
/// Names the calling thread in the log ("TORVA", "MELDANOR"); null removes the name.
void SetThreadTraceName(const char* name);

}  // namespace vscan
