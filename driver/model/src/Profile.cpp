// The model's settings reader. The maker's panel library serves the keys when it offers its
// profile entries; otherwise they come from setscan.ini in the Windows folder.

#include <windows.h>

#include <vector>

#include "common/SharedFiles.h"
#include "model/Profile.h"

namespace model {
namespace {

/// The panel library's profile entries, bound once for the life of the process; each may be
/// missing, and all are when the library is.
struct PixProfileBinding {
    using NameFn = int(__stdcall*)(char* buffer, int size);
    using IntFn = int(__stdcall*)(const char* section, const char* key, int def);
    using StringFn = int(__stdcall*)(const char* section, const char* key, const char* def,
                                     char* buffer, int size);
    using WriteFn = int(__stdcall*)(const char* section, const char* key, const char* value);

    PixProfileBinding() {
        library = vlm::LoadSharedLibrary("vlmpanel.dll", nullptr, 0);
        if (!library) return;
        getName = Entry<NameFn>("GetPixProfileName");
        getInt = Entry<IntFn>("GetPixProfileInt");
        getString = Entry<StringFn>("GetPixProfileString");
        writeString = Entry<WriteFn>("WritePixProfileString");
    }
    ~PixProfileBinding() {
        if (library) ::FreeLibrary(library);
    }
    PixProfileBinding(const PixProfileBinding&) = delete;
    PixProfileBinding& operator=(const PixProfileBinding&) = delete;

    template <typename Fn>
    Fn Entry(const char* name) {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    }

    HMODULE library = nullptr;
    NameFn getName = nullptr;
    IntFn getInt = nullptr;
    StringFn getString = nullptr;
    WriteFn writeString = nullptr;
};

const PixProfileBinding& Binding() {
    static const PixProfileBinding binding;
    return binding;
}

}  // namespace

std::string PixProfileC::FilePath() {
    char folder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "setscan.ini";
    return std::string(folder) + "\\setscan.ini";
}

std::int32_t PixProfileC::GetPixProfileInt(const char* section, const char* key, std::int32_t def) {
    if (const auto getInt = Binding().getInt) return getInt(section, key, def);
    return static_cast<std::int32_t>(
        ::GetPrivateProfileIntA(section, key, def, FilePath().c_str()));
}

std::string PixProfileC::GetPixProfileString(const char* section, const char* key, const char* def,
                                             std::int32_t size) {
    std::vector<char> buffer(static_cast<std::size_t>(size > 1 ? size : 2));
    if (const auto getString = Binding().getString) {
        getString(section, key, def, buffer.data(), static_cast<int>(buffer.size()));
        buffer.back() = 0;
        return buffer.data();
    }
    ::GetPrivateProfileStringA(section, key, def, buffer.data(), static_cast<DWORD>(buffer.size()),
                               FilePath().c_str());
    return buffer.data();
}

bool PixProfileC::WritePixProfileString(const char* section, const char* key, const char* value) {
    if (const auto write = Binding().writeString) return write(section, key, value) != 0;
    return ::WritePrivateProfileStringA(section, key, value, FilePath().c_str()) != 0;
}

bool PixProfileC::HasKey(const char* section, const char* key) {
    const std::string probe = GetPixProfileString(section, key, "\x01", 4);
    return probe != "\x01";
}

}  // namespace model
