#pragma once
// The model's default jobs and common values, and the function of a job button.

#include <windows.h>

#include "JobsSession.h"

namespace plugin {

/// Resource ids of the plug-in.
enum Resource : UINT {
    kScannerNameString = 1,
    kWatcherMutexString = 2,
    kWatcherPipeString = 3,
    kAllDriverSettings = 101,
    kDefaultScanSettings = 102,
};

/// Writes the default jobs when none of jobs 1 to 10 exists, and tells a running registration
/// program.
void EnsureDefaultJobs(const JobsSession& jobs, HMODULE module);
/// The default jobs, then every common value anew.
void WriteFullDefaults(const JobsSession& jobs, HMODULE module);
/// The default jobs, then the three job buttons; the other common values stay.
void WritePartialDefaults(const JobsSession& jobs, HMODULE module);
/// The FUNCTION_ID of the job of button 1 to 3; NONE when the button has no job.
int FunctionOfButton(const JobsSession& jobs, int button);

}  // namespace plugin
