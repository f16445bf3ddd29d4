#pragma once
// The trace of the pipes and the events: every line goes to the debugger output. A file sink in the
// temporary folder exists behind ServiceSettings::fileTrace, which nothing in the product turns on.

namespace svc {

void WritePipeLog(const char* text);
void WritePipeLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace svc
