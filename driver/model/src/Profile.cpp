// The model's settings reader.

#include <windows.h>

#include <vector>

#include "model/Profile.h"

namespace model {

std::string PixProfileC::FilePath() {
    char folder[MAX_PATH] = {};
    const UINT length = ::GetWindowsDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return "setscan.ini";
    return std::string(folder) + "\\setscan.ini";
}

std::int32_t PixProfileC::GetPixProfileInt(const char* section, const char* key, std::int32_t def) {
    return static_cast<std::int32_t>(
        ::GetPrivateProfileIntA(section, key, def, FilePath().c_str()));
}

std::string PixProfileC::GetPixProfileString(const char* section, const char* key, const char* def,
                                             std::int32_t size) {
    std::vector<char> buffer(static_cast<std::size_t>(size > 1 ? size : 2));
    ::GetPrivateProfileStringA(section, key, def, buffer.data(), static_cast<DWORD>(buffer.size()),
                               FilePath().c_str());
    return buffer.data();
}

bool PixProfileC::HasKey(const char* section, const char* key) {
    char probe[4] = {};
    ::GetPrivateProfileStringA(section, key, "\x01", probe, sizeof probe, FilePath().c_str());
    return !(probe[0] == '\x01' && probe[1] == 0);
}

}  // namespace model
