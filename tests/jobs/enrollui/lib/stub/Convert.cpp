// An old model's job plug-in as the administrator dialogs call it after a restore: its Convert
// leaves a mark in the process's environment.

#include <windows.h>

extern "C" void WINAPI Convert() { ::SetEnvironmentVariableW(L"QX_CONVERTED", L"1"); }
