// QX410Job.exe: started by the still-image service for a job button.
#include <windows.h>

#include "JobRun.h"
#include "ServicePipe.h"
#include "common/Boundary.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const runner::RunSettings settings{runner::kRunnerPipe, 3000};
    return qx::AtBoundary(1,
                          [&] { return runner::RunJob(commandLine ? commandLine : "", settings); });
}
