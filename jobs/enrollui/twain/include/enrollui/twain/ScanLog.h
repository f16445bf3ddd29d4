#pragma once
// The scan log: a rotating text file "LmrScan.log" in the temporary folder that the engine and the
// scan driver object write while a scan runs, off until the owner switches it on. Nothing is
// formatted while it is off.

#include <cstdint>

namespace lmr {

void SetScanLogEnabled(bool enabled);
bool ScanLogEnabled();

/// One line; a null text writes only the line end.
void ScanLogLine(const char* text);
/// One line from a printf format (at most 259 characters).
void ScanLogFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// The readable form of one triplet: phase 0 before the call, 1 after it.
void ScanLogTriplet(const char* prefix, std::uint16_t dat, std::uint16_t msg, const void* data,
                    int phase);

/// The size above which the current file becomes generation 0.
inline constexpr std::uint32_t kScanLogRotateBytes = 0x80000;

}  // namespace lmr
