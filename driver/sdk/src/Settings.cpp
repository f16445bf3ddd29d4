#include "sdk/Settings.h"

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

#include "sdk/Driver.h"
#include "sdk/Errors.h"
#include "sdk/TagRef.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr char kNotFound[] = "ERR5435454142677";
constexpr char kFileName[] = "setscan.ini";

std::string SetscanPath(int folder) {
    char path[MAX_PATH] = {};
    std::string base;
    if (SUCCEEDED(::SHGetFolderPathA(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path))) {
        base = path;
    } else {
        ::GetWindowsDirectoryA(path, MAX_PATH);
        base = std::string(path) + "\\ridirad";
    }
    if (base.empty() || base.back() != '\\') base += '\\';
    base += "ISIS Drivers";
    ::CreateDirectoryA(base.c_str(), nullptr);
    return base + "\\" + kFileName;
}

struct Paths {
    std::string user = SetscanPath(CSIDL_APPDATA);
    std::string common = SetscanPath(CSIDL_COMMON_APPDATA);
};

const Paths& SetscanPaths() {
    static const Paths paths;
    return paths;
}

/// The key's text in one file, or false when the file does not have it.
bool ReadFrom(const char* file, const char* section, const char* key, std::string& out) {
    std::vector<char> buffer(1024);
    for (;;) {
        const DWORD got = ::GetPrivateProfileStringA(section, key, kNotFound, buffer.data(),
                                                     static_cast<DWORD>(buffer.size()), file);
        if (got + 2 < buffer.size() || buffer.size() >= (1u << 20)) {
            buffer[got] = '\0';
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    if (::lstrcmpiA(buffer.data(), kNotFound) == 0) return false;
    out = buffer.data();
    return true;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Two separators lead a network path (\\server\share) and the device forms (\\.\, \\?\);
// "\??\" is the system's own device form.
bool LeadsOutOfTheDisks(const std::string& path) {
    if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) return true;
    return path.size() >= 4 && IsSeparator(path[0]) && path[1] == '?' && path[2] == '?' &&
           IsSeparator(path[3]);
}

// A path that names a file on a disk of this computer. The full form also unmasks device names
// (COM1, NUL.txt become \\.\COM1, \\.\NUL) and a relative path under a network folder.
bool IsPlainFilePath(const std::string& path) {
    if (path.empty() || LeadsOutOfTheDisks(path)) return false;
    char full[MAX_PATH] = {};
    const DWORD length = ::GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    return length > 0 && length < MAX_PATH && !LeadsOutOfTheDisks(full);
}

}  // namespace

std::string GetUserSetscanPath() { return SetscanPaths().user; }
std::string GetCommonSetscanPath() { return SetscanPaths().common; }

std::string GetSetscanText(const char* section, const char* key, const char* def,
                           std::int32_t size) {
    std::string text;
    if (!ReadFrom(SetscanPaths().user.c_str(), section, key, text) &&
        !ReadFrom(SetscanPaths().common.c_str(), section, key, text) &&
        !ReadFrom(kFileName, section, key, text)) {
        text = def ? def : "";
    }
    if (size > 0 && text.size() > static_cast<std::size_t>(size - 1)) text.resize(size - 1);
    return text;
}

std::int32_t GetSetscanString(const char* section, const char* key, const char* def, char* buffer,
                              std::int32_t size) {
    if (!buffer || size <= 0) return 0;
    const std::string text = GetSetscanText(section, key, def, size);
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<std::int32_t>(text.size());
}

std::int32_t GetSetscanInt(const char* section, const char* key, std::int32_t def) {
    // Probing with two defaults tells a missing key from one that holds either of them.
    const char* const files[] = {SetscanPaths().user.c_str(), SetscanPaths().common.c_str(),
                                 kFileName};
    for (const char* file : files) {
        const UINT a = ::GetPrivateProfileIntA(section, key, 203, file);
        const UINT b = ::GetPrivateProfileIntA(section, key, 175, file);
        if (a == b) return static_cast<std::int32_t>(a);
    }
    return def;
}

std::int32_t GetSetscanSection(const char* section, char* buffer, std::int32_t size) {
    if (!buffer || size <= 0) return 0;
    const char* const files[] = {SetscanPaths().user.c_str(), SetscanPaths().common.c_str(),
                                 kFileName};
    DWORD got = 0;
    for (const char* file : files) {
        got = ::GetPrivateProfileSectionA(section, buffer, static_cast<DWORD>(size), file);
        if (got > 0) break;
    }
    return static_cast<std::int32_t>(got);
}

bool WriteSetscanString(const char* section, const char* key, const char* value) {
    return ::WritePrivateProfileStringA(section, key, value, SetscanPaths().user.c_str()) != 0;
}

std::string GetSetscanFilePath(const char* section, const char* key, std::int32_t size) {
    std::string path;
    if (!ReadFrom(SetscanPaths().user.c_str(), section, key, path) &&
        !ReadFrom(kFileName, section, key, path))
        return {};
    // A path cut to fit would name another file.
    if (size > 0 && path.size() > static_cast<std::size_t>(size - 1)) return {};
    return IsPlainFilePath(path) ? path : std::string();
}

HANDLE OpenLogFile(const std::string& path, bool append, LogRecogniser isOurs) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return file;
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    bool usable = ::GetFileType(file) == FILE_TYPE_DISK;
    if (usable && append) {
        ::SetFilePointer(file, 0, nullptr, FILE_END);
    } else if (usable && existed) {
        char start[512];
        DWORD got = 0;
        usable = ::ReadFile(file, start, sizeof start, &got, nullptr) &&
                 (got == 0 || (isOurs && isOurs(std::string_view(start, got))));
        if (usable) {
            ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
            usable = ::SetEndOfFile(file) != 0;
        }
    }
    if (!usable) {
        ::CloseHandle(file);
        return INVALID_HANDLE_VALUE;
    }
    return file;
}

// the settings text

namespace {

struct SaveContext {
    SettingsWriteFn write;
    void* data;
    const char* section;
};

struct RestoreContext {
    SettingsReadFn read;
    void* data;
    const char* section;
};

std::int32_t SaveThrough(void* context, const char* key, const char* value, std::int32_t) {
    auto* c = static_cast<SaveContext*>(context);
    return c->write(c->section, key, value, c->data);
}

std::int32_t RestoreThrough(void* context, const char* key, const char* def, char* buffer,
                            std::int32_t size, std::int32_t) {
    auto* c = static_cast<RestoreContext*>(context);
    return c->read(c->section, key, def, buffer, size, c->data);
}

/// The TagSaveFile or TagRestoreFile in progress: the section its private-profile callbacks
/// write under. The file travels as the caller data of the save or restore (none: the user's
/// setscan.ini), so that a driver's own save or restore can choose another.
struct ProfileCall {
    const char* section;
};

const ProfileCall* g_profileCall = nullptr;

/// How the trace shows the caller data of a settings-text message: as the file name while the
/// framework's own save or restore runs, whose caller data is a file name or none; else only its
/// address (a host's data is opaque).
std::string CallerDataText(std::int32_t data, std::string& section) {
    section = g_profileCall ? g_profileCall->section : "null";
    if (data == 0) return "null";
    if (g_profileCall) return reinterpret_cast<const char*>(static_cast<std::intptr_t>(data));
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(data));
    return text;
}

/// Makes a call's section known to its callbacks and to the trace for the scope of the call.
class ProfileCallScope {
public:
    explicit ProfileCallScope(const ProfileCall& call) : m_before(g_profileCall) {
        g_profileCall = &call;
    }
    ~ProfileCallScope() { g_profileCall = m_before; }
    ProfileCallScope(const ProfileCallScope&) = delete;
    ProfileCallScope& operator=(const ProfileCallScope&) = delete;

private:
    const ProfileCall* m_before;
};

const char* ProfileSection(const char* section) {
    return g_profileCall ? g_profileCall->section : section;
}

std::string ProfileFile(void* data) {
    return data ? static_cast<const char*>(data) : GetUserSetscanPath();
}

std::int32_t __stdcall ProfileWrite(const char* section, const char* key, const char* value,
                                    void* data) {
    return ::WritePrivateProfileStringA(ProfileSection(section), key, value,
                                        ProfileFile(data).c_str())
               ? 0
               : PIX_ERR_WRITE;
}

std::int32_t __stdcall ProfileRead(const char* section, const char* key, const char* def,
                                   char* buffer, std::int32_t size, void* data) {
    return static_cast<std::int32_t>(::GetPrivateProfileStringA(ProfileSection(section), key, def,
                                                                buffer, static_cast<DWORD>(size),
                                                                ProfileFile(data).c_str()));
}

template <typename Fn>
std::int32_t AsWord(Fn* p) {
    return static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(p));
}

}  // namespace

void SDKDriverBaseC::TagSaveFileEx(std::int32_t l1, std::int32_t l2) {
    auto write = reinterpret_cast<SettingsWriteFn>(static_cast<std::intptr_t>(l1));
    if (!write) throw PIX_ERR_PARAM;
    const std::string section = GetSettingsSection();
    SaveContext context{write, reinterpret_cast<void*>(static_cast<std::intptr_t>(l2)),
                        section.c_str()};
    AllTagsScope bulk(*this);
    if (TraceOn(kTraceIsisMsg)) {
        std::string shownSection;
        const std::string data = CallerDataText(l2, shownSection);
        SDK_TRACE(kTraceIsisMsg, "TagSaveFileEx: (%s) section=[%s]\n", data.c_str(),
                  shownSection.c_str());
    }
    for (TagEntry& entry : m_Tags) {
        if (!entry.tag->HasValues() || !entry.tag->IsSaved()) continue;
        SDKTagRefC(*entry.tag, -1).SaveToFile(SaveThrough, &context, 0);
    }
}

void SDKDriverBaseC::TagRestoreFileEx(std::int32_t l1, std::int32_t l2) {
    auto read = reinterpret_cast<SettingsReadFn>(static_cast<std::intptr_t>(l1));
    if (!read) throw PIX_ERR_PARAM;
    const std::string section = GetSettingsSection();
    RestoreContext context{read, reinterpret_cast<void*>(static_cast<std::intptr_t>(l2)),
                           section.c_str()};
    AllTagsScope bulk(*this);
    if (TraceOn(kTraceIsisMsg)) {
        std::string shownSection;
        const std::string data = CallerDataText(l2, shownSection);
        SDK_TRACE(kTraceIsisMsg, "TagRestoreFileEx (%.127s) section=[%s]\n", data.c_str(),
                  shownSection.c_str());
    }
    // A length that no tag can take is refused before any tag changes.
    for (TagEntry& entry : m_Tags) {
        if (!entry.tag->HasValues() || !entry.tag->IsSaved()) continue;
        SDKTagRefC(*entry.tag, -1).CheckFileLengths(RestoreThrough, &context, 0);
    }
    for (TagEntry& entry : m_Tags) {
        if (!entry.tag->HasValues() || !entry.tag->IsSaved()) continue;
        SDKTagRefC(*entry.tag, -1).RestoreFromFile(RestoreThrough, &context, 0);
    }
}

// Both run the virtual save and restore, so that a model driver's own (its trace, its choice of
// a host's settings file, the settings it applies afterwards) take part.
void SDKDriverBaseC::TagSaveFile(const char* section, const char* file) {
    const std::string defaultSection = GetSettingsSection();
    const ProfileCall call{section ? section : defaultSection.c_str()};
    SDK_TRACE(kTraceIsisMsg, "TagSaveFile section=[%s] file=[%s]\n", call.section,
              file ? file : GetUserSetscanPath().c_str());
    ProfileCallScope scope(call);
    TagSaveFileEx(AsWord(&ProfileWrite), AsWord(file));
}

void SDKDriverBaseC::TagRestoreFile(const char* section, const char* file) {
    const std::string defaultSection = GetSettingsSection();
    const ProfileCall call{section ? section : defaultSection.c_str()};
    SDK_TRACE(kTraceIsisMsg, "TagRestoreFile section=[%s] file=[%s]\n", call.section,
              file ? file : GetUserSetscanPath().c_str());
    ProfileCallScope scope(call);
    TagRestoreFileEx(AsWord(&ProfileRead), AsWord(file));
}

}  // namespace sdk
