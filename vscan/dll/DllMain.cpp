// The library's entry point does nothing that could wait under the loader lock: the host and the
// trace log are set up by the first export call, and the log ends when the library unloads. Thread
// names are the threads' own and go with them.
#include <windows.h>

#include "Trace.h"

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) vscan::CVlmTraceLog::Destroy();
    return TRUE;
}
