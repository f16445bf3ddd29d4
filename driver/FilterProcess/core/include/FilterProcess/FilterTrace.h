#pragma once
// How the filter steps report: lines of the driver's log, formatted only while it is on, and the
// trace of every error they throw.

#include <cstdint>

namespace vlm::filter {

constexpr int kErrSoftware = -4433;
constexpr int kErrNoMemory = -4500;
constexpr int kErrNotFound = -4514;
constexpr int kErrOpen = -4515;

/// Writes "<file>(<line>) : " and the code's name (PIX_ERR_NOMEM, PIX_ERR_SOFTWARE,
/// PIX_ERR_NOTFOUND, PIX_ERR_OPEN) or "throw <code>" to the log.
void TraceError(int code, const char* file, int line);
/// The same trace, then throws `code`.
[[noreturn]] void ThrowTraced(int code, const char* file, int line);

/// The "No Code Here %s : %d" box of a format that a step does not handle, then -4433.
[[noreturn]] void ThrowNoCodeHere(const char* file, int line);

/// Band flags of a step: bit 0 first piece, bit 1 last piece, bit 31 a size pre-detection call.
constexpr std::uint32_t kFirstBand = 0x1;
constexpr std::uint32_t kLastBand = 0x2;
constexpr std::uint32_t kWholePage = 0x7;
constexpr std::uint32_t kJpegPage = 0x3;
constexpr std::uint32_t kPreDetect = 0x80000000u;

inline bool IsWhole(std::uint32_t flags) { return (flags & 3u) == 3u; }

}  // namespace vlm::filter

#define QX_FILTER_THROW(code) ::vlm::filter::ThrowTraced((code), __FILE__, __LINE__)
#define QX_FILTER_NO_CODE() ::vlm::filter::ThrowNoCodeHere(__FILE__, __LINE__)
