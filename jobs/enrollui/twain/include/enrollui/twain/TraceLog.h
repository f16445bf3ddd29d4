#pragma once
// The library's trace log: created on first use, disabled; opening it on a file name in the
// temporary folder enables it. Every line of the engine, the scan front end and the page division
// goes here. Lines are "date time.ms  [thread  :id]  text" and the file rotates above 512 KiB into
// ten generations.

namespace lmr {

/// Enables the trace log on `fileName` in the user's temporary folder.
void OpenTraceLog(const char* fileName);
/// Frees the trace log; the next use finds a new, disabled one.
void DeleteTraceLog();

}  // namespace lmr
