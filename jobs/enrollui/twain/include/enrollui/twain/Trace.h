#pragma once
// The library's trace log as the portable code sees it: a printf-style line that goes to whatever
// writer the Windows side installed (the trace log file), or nowhere. Formatting is skipped while
// no writer is installed.

namespace lmr {

using TraceWriter = void (*)(const char* line);

void SetTraceWriter(TraceWriter writer);
bool TraceWanted();
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace lmr
