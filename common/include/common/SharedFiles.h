#pragma once
// Loads a library of the maker by file name from the machine's shared-files folders. A name with a
// backslash is loaded as it is; otherwise, in this order: the path registered under the file's
// name, the registered shared-files folder, the program-files folders (shell, then registry), the
// common-files folders (shell, then registry), and the bare name, which is looked for where the
// system would look (a module of that name already loaded, the program's folder, the system and
// Windows folders, PATH) except in the current folder. Each failed load is reported to the failure
// callback when one is installed. Any thread may call. The driver and the job system both load the
// maker's libraries through it, so it lives here; its names stay the maker's (`vlm`).

#include <windows.h>

namespace vlm {

using LoadErrorCallback = void (*)(const char* text);

/// Installs the callback (null: no reports) and answers the one installed before.
LoadErrorCallback SetLoadErrorCallback(LoadErrorCallback callback);

/// The loaded module, or null when every attempt failed. `file` and `flags` go to every
/// LoadLibraryExA unchanged.
HMODULE LoadSharedLibrary(const char* name, HANDLE file, DWORD flags);

/// Reads a REG_SZ value below HKEY_LOCAL_MACHINE into `buffer` (terminated within `size`, which is
/// the buffer size in and the data size out). An empty value name reads the default value. Answers
/// 0, -1 for a value of another type, ERROR_PATH_NOT_FOUND when the key did not exist (it is then
/// created, empty), or the registry's error.
LONG QuerySharedFilesValue(char* buffer, const char* key, const char* valueName, DWORD* size);

/// One LoadLibraryExA; a failure is reported with the system's code, which stays the last error.
HMODULE TryLoadLibrary(const char* path, HANDLE file, DWORD flags);

}  // namespace vlm

namespace qx {

/// Loads a library that Windows keeps in its system folder from there, by its full path: a file
/// of the same name in the current folder is never taken for it. Null when it is not there.
HMODULE LoadSystemLibrary(const char* name);

}  // namespace qx
