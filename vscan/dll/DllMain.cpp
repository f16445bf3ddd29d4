// The library's entry point does nothing under the loader lock: the host and the trace log are set
// up by the first export call.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
