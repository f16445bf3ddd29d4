/*
 * Formats trace messages by category and hands each finished line to a sink, or to stderr when
 * none is set. The printf-style functions meet in SDKVPrintf, which tests the category before
 * WriteLine adds time, thread and category name. SDKPrintHex sends a memory dump down the same
 * path row by row. Sink and clocks are shared state set without the lock, so they should be in
 * place before other threads trace.
 */
#include "sdk/Trace.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace sdk {

// Atomic because it lives outside TraceState and can be read without that lock.
std::atomic<std::int32_t> g_traceMask{0};

namespace {

struct TraceState {
    std::mutex lock;
    TraceSinkFn sink = nullptr;
    TraceClockFn milliseconds = nullptr;
    TraceClockFn threadId = nullptr;
    std::uint32_t start = 0;
    bool maxLogging = false;
};

// The local static is built on first use, so tracing also works from constructors of globals in
// other source files.
TraceState& State() {
    static TraceState state;
    return state;
}

void WriteLine(std::int32_t category, const char* message) {
    TraceState& s = State();
    // Unsigned subtraction survives a wrap of the counter: start 0xFFFFFF00 and now 0x100 give 512
    // ms.
    const std::uint32_t now = s.milliseconds ? s.milliseconds() - s.start : 0;
    const std::uint32_t thread = s.threadId ? s.threadId() : 0;
    // Line ends from the caller are stripped so that each line ends in exactly one "\r\n".
    std::string text(message);
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.pop_back();
    char prefix[64];
    std::snprintf(prefix, sizeof prefix, "%4d.%03d t%-5x %-9s ", static_cast<int>(now / 1000),
                  static_cast<int>(now % 1000), thread, TraceCategoryName(category));
    const std::string line = prefix + text + "\r\n";
    // Held during the output so that lines do not mix. The mutex is not recursive, so a sink must
    // not trace.
    std::lock_guard guard(s.lock);
    if (s.sink) {
        s.sink(line.c_str(), g_traceMask.load() == kTraceEverything);
    } else {
        std::fputs(line.c_str(), stderr);
    }
}

}  // namespace

const char* TraceCategoryName(std::int32_t category) {
    static const char* const kNames[] = {"UNKNOWN",  "SCSI_CMD",  "SCSI_DATA", "ISIS_MSG",
                                         "SCAN_APP", "SCAN_THRD", "FILT_THRD", "TWAIN_API",
                                         "TWAIN",    "NETWORK",   "POST_THRD", "XML_STRM"};
    // Only a single set bit finds a name: 4 gives "SCSI_DATA", while 0 or a combination such as 6
    // gives "UNKNOWN".
    for (int bit = 0; bit < 12; ++bit) {
        if (category == (1 << bit)) return kNames[bit];
    }
    return "UNKNOWN";
}

void SetTraceSink(TraceSinkFn sink) { State().sink = sink; }

void SetTraceClock(TraceClockFn milliseconds, TraceClockFn threadId) {
    State().milliseconds = milliseconds;
    State().threadId = threadId;
    State().start = milliseconds ? milliseconds() : 0;
}

void SetTraceMaxLogging(bool on) { State().maxLogging = on; }
bool TraceMaxLogging() { return State().maxLogging; }

void SDKVPrintf(std::int32_t category, const char* format, va_list args) {
    if (!TraceOn(category)) return;
    char buffer[2048];
    // Longer messages are cut to 2047 characters plus the terminator.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    WriteLine(category, buffer);
}

void SDKPrintf(std::int32_t category, const char* format, ...) {
    va_list args;
    va_start(args, format);
    SDKVPrintf(category, format, args);
    va_end(args);
}

void SDKPrintfDefault(const char* format, ...) {
    va_list args;
    va_start(args, format);
    SDKVPrintf(kTraceDefault, format, args);
    va_end(args);
}

void SDKPrintHex(std::int32_t category, const char* description, const void* data,
                 std::size_t length) {
    if (!TraceOn(category)) return;
    static const char kRule[] = "----------------------------------------------------------\n";
    const auto* bytes = static_cast<const unsigned char*>(data);
    SDKPrintf(category, "Description: %s, Len %d\n", description, static_cast<int>(length));
    SDKPrintf(category, "%s", kRule);
    // 512 bytes are still shown in full; from 513 on, only the first 64 appear unless maximum
    // logging is on.
    const bool cut = !State().maxLogging && length > 512;
    const std::size_t shown = cut ? 64 : length;
    std::size_t offset = 0;
    // The body runs at least once, so a length of 0 prints one empty row without reading `data`.
    do {
        std::string row;
        char cell[16];
        std::snprintf(cell, sizeof cell, "%3d - ", static_cast<int>(offset));
        row += cell;
        for (std::size_t i = 0; i < 16; ++i) {
            if (offset + i < shown) {
                std::snprintf(cell, sizeof cell, "%02x ", bytes[offset + i]);
                row += cell;
            } else {
                // Keeps the text column aligned in a short last row.
                row += "   ";
            }
        }
        for (std::size_t i = 0; i < 16 && offset + i < shown; ++i) {
            const unsigned char c = bytes[offset + i];
            if (c == '%') {
                row += "%%";
            } else {
                row += (c >= 0x20 && c <= 0x7F) ? static_cast<char>(c) : '.';
            }
        }
        row += "\n";
        SDKPrintf(category, "%s", row.c_str());
        offset += 16;
    } while (offset < shown);
    if (cut) SDKPrintf(category, "      ...etc...\n");
    SDKPrintf(category, "%s", kRule);
}

}  // namespace sdk
