#include "common/SharedFiles.h"

#include "common/Format.h"
#include "common/UniqueHandle.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>

namespace vlm {
namespace {

constexpr const char* kSharedFilesKey = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";
constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

using SpecialFolderFn = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);

std::atomic<LoadErrorCallback> g_callback{nullptr};

// A name that holds a folder is loaded as it stands. Steps go by character, so that the trail byte
// of a double-byte character is never taken for a backslash.
bool HasFolder(const char* name) {
    for (const char* p = name; *p; p = ::CharNextA(p)) {
        if (*p == '\\') return true;
    }
    return false;
}

// The shell's folder function, only when the process has the shell loaded already.
SpecialFolderFn FindSpecialFolderFn() {
    HMODULE shell = ::GetModuleHandleA("Shell32.dll");
    if (!shell) return nullptr;
    return reinterpret_cast<SpecialFolderFn>(
        reinterpret_cast<void*>(::GetProcAddress(shell, "SHGetSpecialFolderPathA")));
}

bool ReadValue(char (&buffer)[MAX_PATH], const char* key, const char* name) {
    DWORD size = MAX_PATH;
    return QuerySharedFilesValue(buffer, key, name, &size) == ERROR_SUCCESS;
}

// A candidate path; false when folder and name do not fit, and the step is skipped.
bool MakePath(char (&path)[MAX_PATH], const char* format, const char* folder, const char* name) {
    const int needed = std::snprintf(nullptr, 0, format, folder, name);
    if (needed < 0 || needed >= MAX_PATH) return false;
    std::snprintf(path, MAX_PATH, format, folder, name);
    return true;
}

class Search {
public:
    Search(const char* name, HANDLE file, DWORD flags)
        : m_name(name), m_file(file), m_flags(flags) {}

    HMODULE Result() const { return m_module; }

    void Load(const char* path) {
        if (!m_module) m_module = TryLoadLibrary(path, m_file, m_flags);
    }

    void LoadIn(const char* format, const char* folder) {
        char path[MAX_PATH];
        if (!m_module && MakePath(path, format, folder, m_name)) Load(path);
    }

    void RegisteredPath() {
        char value[MAX_PATH];
        if (!m_module && ReadValue(value, kSharedFilesKey, m_name)) Load(value);
    }

    void RegisteredFolder(const char* key, const char* valueName, const char* format) {
        char folder[MAX_PATH];
        if (!m_module && ReadValue(folder, key, valueName)) LoadIn(format, folder);
    }

    void ShellFolder(SpecialFolderFn shell, int id, const char* format) {
        char folder[MAX_PATH] = {};
        if (!m_module && shell && shell(nullptr, folder, id, FALSE)) {
            folder[MAX_PATH - 1] = '\0';
            LoadIn(format, folder);
        }
    }

private:
    const char* m_name;
    HANDLE m_file;
    DWORD m_flags;
    HMODULE m_module = nullptr;
};

}  // namespace

LoadErrorCallback SetLoadErrorCallback(LoadErrorCallback callback) {
    return g_callback.exchange(callback);
}

HMODULE LoadSharedLibrary(const char* name, HANDLE file, DWORD flags) {
    if (!name) return nullptr;
    if (HasFolder(name)) return TryLoadLibrary(name, file, flags);

    constexpr const char* kInFolder = "%s\\%s";
    constexpr const char* kInProgramFiles = "%s\\Velmo Electronics\\Shared Files\\%s";
    constexpr const char* kInCommonFiles = "%s\\Velmo Electronics\\%s";
    const SpecialFolderFn shell = FindSpecialFolderFn();
    Search search(name, file, flags);
    search.RegisteredPath();
    search.RegisteredFolder(kSharedFilesKey, "", kInFolder);
    search.ShellFolder(shell, CSIDL_PROGRAM_FILES, kInProgramFiles);
    search.RegisteredFolder(kWindowsKey, "ProgramFilesDir", kInProgramFiles);
    search.ShellFolder(shell, CSIDL_PROGRAM_FILES_COMMON, kInCommonFiles);
    search.RegisteredFolder(kWindowsKey, "CommonFilesDir", kInCommonFiles);
    search.Load(name);
    return search.Result();
}

LONG QuerySharedFilesValue(char* buffer, const char* key, const char* valueName, DWORD* size) {
    if (!buffer || !size || *size == 0) return ERROR_INVALID_PARAMETER;
    qx::UniqueKey opened;
    DWORD disposition = 0;
    LONG result = ::RegCreateKeyExA(HKEY_LOCAL_MACHINE, key, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                    KEY_READ, nullptr, opened.Put(), &disposition);
    if (result != ERROR_SUCCESS) return result;
    if (disposition != REG_OPENED_EXISTING_KEY) return ERROR_PATH_NOT_FOUND;

    const DWORD capacity = *size;
    DWORD type = 0;
    result = ::RegQueryValueExA(opened.Get(), valueName && *valueName ? valueName : nullptr,
                                nullptr, &type, reinterpret_cast<BYTE*>(buffer), size);
    if (result != ERROR_SUCCESS) return result;
    if (type != REG_SZ) return -1;
    // The stored text need not end in a zero: end it within the data read, inside the buffer.
    const DWORD end = *size < capacity ? *size : capacity - 1;
    buffer[end] = '\0';
    return ERROR_SUCCESS;
}

HMODULE TryLoadLibrary(const char* path, HANDLE file, DWORD flags) {
    HMODULE module = ::LoadLibraryExA(path, file, flags);
    if (!module) {
        if (LoadErrorCallback callback = g_callback.load()) {
            const DWORD error = ::GetLastError();
            char text[512];
            qx::FormatInto(text, "Failed to load \"%s\". Error %u", path,
                           static_cast<unsigned>(error));
            callback(text);
            ::SetLastError(error);
        }
    }
    return module;
}

}  // namespace vlm
