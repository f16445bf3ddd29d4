// The maker's folders.

#include <windows.h>

#include "model/SharedFolder.h"

namespace model {

bool GetSharedFolder(SharedFolder kind, std::string& folder) {
    static const char* const kTails[] = {"\\Velmo Electronics\\",
                                         "\\Velmo Electronics\\Shared Files\\",
                                         "\\Velmo Electronics\\Help\\"};
    const int index = static_cast<int>(kind);
    if (index < 0 || index > 2) return false;
    char value[MAX_PATH] = {};
    DWORD size = sizeof value;
    DWORD type = 0;
    HKEY key = nullptr;
    if (::RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                        KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    const LONG result = ::RegQueryValueExA(key, "ProgramFilesDir", nullptr, &type,
                                           reinterpret_cast<BYTE*>(value), &size);
    ::RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ || value[0] == 0) return false;
    value[sizeof value - 1] = 0;
    const std::string path = std::string(value) + kTails[index];
    if (path.size() >= MAX_PATH) return false;
    folder = path;
    return true;
}

}  // namespace model
