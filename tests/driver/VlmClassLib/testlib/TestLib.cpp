// A library for the locator's and the holder's tests to find and load.

extern "C" __declspec(dllexport) int __cdecl VlmTestAnswer() { return 42; }
