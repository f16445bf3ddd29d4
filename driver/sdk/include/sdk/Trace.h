#pragma once
// The framework's trace: one line per event, tagged with a category and filtered by a mask. With
// the mask at 0 a trace costs one test: SDK_TRACE does not evaluate its arguments then.

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace sdk {

/// Category bits; the name printed in each line is in TraceCategoryName.
enum TraceCategory : std::int32_t {
    kTraceDefault = 1,  // "UNKNOWN"
    kTraceScsiCmd = 2,
    kTraceScsiData = 4,
    kTraceIsisMsg = 8,
    kTraceScanApp = 16,
    kTraceScanThread = 32,
    kTraceFilterThread = 64,
    kTraceTwainApi = 128,
    kTraceTwain = 256,
    kTraceNetwork = 512,
    kTracePostThread = 1024,
    kTraceXmlStream = 2048,
    kTraceAll = -1,
};

/// -2 writes every line, whatever its category, and flushes after each.
inline constexpr std::int32_t kTraceEverything = -2;

extern std::atomic<std::int32_t> g_traceMask;

inline bool TraceOn(std::int32_t category) {
    const std::int32_t mask = g_traceMask.load(std::memory_order_relaxed);
    return mask != 0 && ((category & mask) != 0 || mask == kTraceEverything);
}

const char* TraceCategoryName(std::int32_t category);

/// Where finished lines go; the Windows build sends them to a file or the debugger output.
using TraceSinkFn = void (*)(const char* line, bool flush);
void SetTraceSink(TraceSinkFn sink);
/// The time origin of the line prefix and the calling thread's id, supplied by the platform side.
using TraceClockFn = std::uint32_t (*)();
void SetTraceClock(TraceClockFn milliseconds, TraceClockFn threadId);

void SDKPrintf(std::int32_t category, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
void SDKPrintfDefault(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SDKVPrintf(std::int32_t category, const char* format, va_list args);
/// Rows of 16 bytes; over 512 bytes only the first 64 unless max logging is on.
void SDKPrintHex(std::int32_t category, const char* description, const void* data,
                 std::size_t length);
void SetTraceMaxLogging(bool on);
/// Whether long dumps are shown in full.
bool TraceMaxLogging();

}  // namespace sdk

#define SDK_TRACE(category, ...)                                                 \
    do {                                                                         \
        if (::sdk::TraceOn(category)) ::sdk::SDKPrintf((category), __VA_ARGS__); \
    } while (0)
