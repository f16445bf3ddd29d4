#pragma once
// One run of a button job: learn the button, lock the service, read the job, scan it through TWAIN
// with the job's driver settings and keep the pages.

#include <string>

#include "twain/Twain.h"

namespace runner {

inline constexpr const char* kRunnerMutex = "QX410-JOBRUNNER";
inline constexpr const char* kSourceName = "Velmo QX-410 TWAIN";

/// What a run needs from outside; the program passes the real ones.
struct RunSettings {
    const char* pipeName;
    DWORD pipeWaitMs = 3000;
};

/// 0 when the job ran, 1 when it failed (the user has been told), 2 for a wrong command line.
int RunJob(const std::string& commandLine, const RunSettings& settings);

}  // namespace runner
