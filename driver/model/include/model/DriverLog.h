#pragma once
// The driver's trace log: "Mirva_Driver.LOG" in the temporary folder, written only while the
// "WriteLog" setting is on, with up to eleven older generations beside it. Each line starts with
// the time (or the seconds since the log began) and the writing thread's name and id. With logging
// off nothing is formatted.

#include <cstdint>

namespace model {

/// The log's switch ("WriteLog", low 16 bits) and prefix style ("LogTimeMode").
void SetDriverLogMode(std::uint32_t writeLog, std::int32_t timeMode);
bool DriverLogOn();
/// With "LogTimeMode" on, elapsed times count from now (the scan flow calls it at each page).
void ResetLogTimeBase();
/// Names the calling thread for its log lines (eight characters); Clear forgets the name.
void SetThreadLogName(const char* name);
void ClearThreadLogName();

void WriteDriverLog(const char* text);
void WriteDriverLogF(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// One line of the user's log under the local application data ("Velmo Electronics\Driver").
void WriteUserLogF(const char* name, const char* format, ...) __attribute__((format(printf, 2, 3)));

/// The line before a throw: the source file, the line and " : throw %d".
void TraceThrow(const char* file, int line, int code);

}  // namespace model

/// Throws `code` after writing its trace line.
#define MODEL_THROW(code)                                      \
    do {                                                       \
        const int qxCode_ = (code);                            \
        ::model::TraceThrow(__FILE_NAME__, __LINE__, qxCode_); \
        throw qxCode_;                                         \
    } while (false)
