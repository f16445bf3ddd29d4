#include "enrollui/base/Services.h"

#include <shlobj.h>

#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "common/UniqueHandle.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/LibraryHandle.h"
#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

constexpr char kProfileKey[] = "Software\\Velmo Electronics Inc.\\JobEnrollUI\\";

struct ModelPlugin {
    const char* scanner;
    const char* file;
};
constexpr ModelPlugin kModelPlugins[] = {
    {"QX-258", "\\QX258.dll"},
    {"QX-212", "\\QX212.dll"},
    {"QX-250", "\\QX250.dll"},
    {"QX-708", "\\QX708.dll"},
};

CFolderBrowser::BrowseFn& BrowseReplacement() {
    static CFolderBrowser::BrowseFn fn;
    return fn;
}

std::string& AppName() {
    static std::string name = "Job Kit";
    return name;
}

}  // namespace

std::string HostFolder() {
    char path[MAX_PATH] = {};
    const DWORD length = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    char* slash = std::strrchr(path, '\\');
    if (!slash) return {};
    *slash = '\0';
    return path;
}

void CheckJobNotRunning(const std::string& mutexName) {
    HANDLE mutex = ::CreateMutexA(nullptr, FALSE, mutexName.empty() ? nullptr : mutexName.c_str());
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    if (mutex) ::CloseHandle(mutex);
    if (existed) throw TextError{LookupText("Job is running.")};
}

std::string GetSystemMessageText(DWORD code) {
    std::string text = LookupText("Unknown error");
    char* buffer = nullptr;
    const DWORD length = ::FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<char*>(&buffer),
        0, nullptr);
    if (length && buffer) text.assign(buffer, length);
    if (buffer) ::LocalFree(buffer);
    return text;
}

void CheckFileExists(const std::string& path) {
    if (::GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw TextError{GetSystemMessageText(ERROR_FILE_NOT_FOUND)};
}

bool ContainsBytes(const std::uint8_t* bytes, std::size_t size, const std::string& needle) {
    if (needle.empty()) return true;
    const auto* first = reinterpret_cast<const std::uint8_t*>(needle.data());
    return std::search(bytes, bytes + size, first, first + needle.size()) != bytes + size;
}

void CheckBackupFileScanner(const std::string& path, const std::string& scannerName) {
    const std::string key =
        qx::Format("[HKEY_CURRENT_USER\\SOFTWARE\\Velmo Electronics Inc.\\%s", scannerName.c_str());
    bool found = false;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER size{};
        HANDLE mapping = ::GetFileSizeEx(file, &size) && size.QuadPart > 0
                             ? ::CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr)
                             : nullptr;
        if (mapping) {
            if (const void* view = ::MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) {
                found = ContainsBytes(static_cast<const std::uint8_t*>(view),
                                      static_cast<std::size_t>(size.QuadPart), key);
                ::UnmapViewOfFile(view);
            }
            ::CloseHandle(mapping);
        }
        ::CloseHandle(file);
    }
    if (!found) throw TextError{GetSystemMessageText(ERROR_INVALID_DATA)};
}

void RunModelConversion(const std::string& scannerName) {
    const auto plugin =
        std::find_if(std::begin(kModelPlugins), std::end(kModelPlugins),
                     [&](const ModelPlugin& p) { return scannerName == p.scanner; });
    if (plugin == std::end(kModelPlugins)) return;
    CLibraryHandle library;
    if (!library.Load((HostFolder() + plugin->file).c_str())) return;
    using ConvertFn = void(WINAPI*)();
    if (auto convert =
            reinterpret_cast<ConvertFn>(reinterpret_cast<void*>(library.Export("Convert"))))
        convert();
}

std::string TempFolderPath(const std::string& name) {
    char folder[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathA(sizeof(folder), folder);
    if (length == 0 || length > MAX_PATH) return {};
    return folder + name;
}

RECT MoveRectTo(RECT rect, int x, int y) {
    return RECT{x, y, x + (rect.right - rect.left), y + (rect.bottom - rect.top)};
}

int ProfileInt(const char* section, const char* name, int fallback) {
    DWORD value = 0;
    DWORD size = sizeof(value);
    const std::string key = std::string(kProfileKey) + section;
    if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value,
                       &size) != ERROR_SUCCESS)
        return fallback;
    return static_cast<int>(value);
}

std::string ProfileString(const char* section, const char* name, const std::string& fallback) {
    const std::string key = std::string(kProfileKey) + section;
    char value[1024] = {};
    DWORD size = sizeof(value);
    if (::RegGetValueA(HKEY_CURRENT_USER, key.c_str(), name, RRF_RT_REG_SZ, nullptr, value,
                       &size) != ERROR_SUCCESS)
        return fallback;
    return value;
}

const std::string& ApplicationName() { return AppName(); }
void SetApplicationName(std::string name) { AppName() = std::move(name); }

// The folder box: the callback selects the initial folder and keeps the status text on the path.
namespace {

int CALLBACK BrowseCallback(HWND window, UINT message, LPARAM parameter, LPARAM data) {
    if (message == BFFM_INITIALIZED) {
        const auto* initial = reinterpret_cast<const char*>(data);
        ::SendMessageA(window, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(initial));
        ::SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(initial));
    } else if (message == BFFM_SELCHANGED) {
        char path[MAX_PATH] = {};
        ::SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(parameter), path);
        ::SendMessageA(window, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

}  // namespace

CFolderBrowser::CFolderBrowser(HWND owner, PCIDLIST_ABSOLUTE root, std::string initialFolder)
    : m_owner(owner), m_root(root), m_initial(std::move(initialFolder)) {}

void CFolderBrowser::SetBrowseFn(BrowseFn fn) { BrowseReplacement() = std::move(fn); }

bool CFolderBrowser::Run() {
    if (BrowseReplacement()) {
        std::string chosen;
        if (!BrowseReplacement()(m_owner, m_initial, chosen)) return false;
        m_path = chosen;
        return true;
    }
    const std::string title = LookupText("Please select save location.");
    BROWSEINFOA info{};
    info.hwndOwner = m_owner;
    info.pidlRoot = m_root;
    info.lpszTitle = title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT;
    info.lpfn = BrowseCallback;
    info.lParam = reinterpret_cast<LPARAM>(m_initial.c_str());
    PIDLIST_ABSOLUTE chosen = ::SHBrowseForFolderA(&info);
    if (!chosen) return false;
    char path[MAX_PATH] = {};
    m_path = ::SHGetPathFromIDListA(chosen, path) ? path : "";
    ::CoTaskMemFree(chosen);
    return true;
}

}  // namespace enrollui
