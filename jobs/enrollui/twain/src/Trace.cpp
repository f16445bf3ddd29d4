#include "enrollui/twain/Trace.h"

#include <atomic>
#include <cstdarg>

#include "common/Format.h"

namespace lmr {
namespace {
std::atomic<TraceWriter> g_writer{nullptr};
constexpr int kLineBytes = 1024;
}  // namespace

void SetTraceWriter(TraceWriter writer) { g_writer = writer; }

bool TraceWanted() { return g_writer.load() != nullptr; }

void Trace(const char* format, ...) {
    const TraceWriter writer = g_writer;
    if (!writer) return;
    char line[kLineBytes];
    va_list args;
    va_start(args, format);
    qx::FormatIntoV(line, format, args);
    va_end(args);
    writer(line);
}

}  // namespace lmr
