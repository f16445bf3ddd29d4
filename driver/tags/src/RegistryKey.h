#pragma once
// A registry key of the stores that keep the user's page sizes and preferences, closed by its
// destructor.

#include <windows.h>

#include <string>

#include "common/UniqueHandle.h"

namespace tags {

class RegistryKey {
public:
    /// The key's Win32 error code, ERROR_SUCCESS when it is open.
    LONG Open(HKEY root, const std::string& path, REGSAM access) {
        return ::RegOpenKeyExA(root, path.c_str(), 0, access, m_key.Put());
    }
    /// Opens the key, making it (and the keys above it) where it is missing.
    LONG Create(HKEY root, const std::string& path, REGSAM access) {
        return ::RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                 nullptr, m_key.Put(), nullptr);
    }
    HKEY get() const { return m_key.Get(); }

private:
    qx::UniqueKey m_key;
};

}  // namespace tags
