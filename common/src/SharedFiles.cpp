#include "common/SharedFiles.h"

#include "common/Format.h"
#include "common/UniqueHandle.h"

#include <shlobj.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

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

void ReportFailure(const char* path, DWORD error) {
    if (LoadErrorCallback callback = g_callback.load()) {
        char text[512];
        qx::FormatInto(text, "Failed to load \"%s\". Error %u", path, static_cast<unsigned>(error));
        callback(text);
    }
    ::SetLastError(error);
}

std::string FolderOf(HMODULE module) {
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::string folder(path, length);
    const std::size_t slash = folder.find_last_of('\\');
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

std::string SystemFolder(UINT(WINAPI* query)(LPSTR, UINT)) {
    char path[MAX_PATH];
    const UINT length = query(path, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : std::string(path, length);
}

// A folder written out in full: a drive's ("C:\...") or a network share's ("\\server\...").
// Anything else would be taken from the current folder or the current drive.
bool IsFullFolder(const std::string& folder) {
    if (folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/'))
        return true;
    return folder.size() >= 3 && folder[0] == '\\' && folder[1] == '\\';
}

// Where the system's search looks for a bare name, without the current folder: that may be
// any folder the user opened a file in, and a library there would run inside our process. The
// program's folder, the system folder, the Windows folder, then each full folder of PATH.
std::vector<std::string> SearchFolders() {
    std::vector<std::string> folders = {FolderOf(nullptr), SystemFolder(::GetSystemDirectoryA),
                                        SystemFolder(::GetWindowsDirectoryA)};
    const DWORD size = ::GetEnvironmentVariableA("PATH", nullptr, 0);
    std::string path(size, '\0');
    path.resize(size ? ::GetEnvironmentVariableA("PATH", path.data(), size) : 0);
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string folder = path.substr(start, end - start);
        if (folder.size() >= 2 && folder.front() == '"' && folder.back() == '"')
            folder = folder.substr(1, folder.size() - 2);
        if (IsFullFolder(folder)) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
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

    // The bare name: a module of that name that the process holds already, else the first file of
    // that name in the search folders that loads.
    void Unqualified() {
        if (m_module) return;
        if (m_flags == 0 && !m_file && ::GetModuleHandleExA(0, m_name, &m_module)) return;
        bool found = false;
        for (std::string folder : SearchFolders()) {
            if (folder.empty()) continue;
            if (folder.back() != '\\' && folder.back() != '/') folder += '\\';
            const std::string path = folder + m_name;
            const DWORD attributes = ::GetFileAttributesA(path.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
                continue;
            found = true;
            Load(path.c_str());  // one that does not load (another word size) is reported
            if (m_module) return;
        }
        if (!found) ReportFailure(m_name, ERROR_MOD_NOT_FOUND);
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
    search.Unqualified();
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
    if (!module) ReportFailure(path, ::GetLastError());
    return module;
}

}  // namespace vlm

namespace qx {

HMODULE LoadSystemLibrary(const char* name) {
    const std::string folder = vlm::SystemFolder(::GetSystemDirectoryA);
    if (!name || folder.empty()) return nullptr;
    const std::string path = folder + "\\" + name;
    // Its own dependencies are looked for beside it first, too.
    return ::LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace qx
