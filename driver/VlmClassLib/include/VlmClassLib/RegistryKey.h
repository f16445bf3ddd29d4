#pragma once
// One open registry key, closed when the object goes. Operations answer the system's error code
// (0 for success) and throw nothing; a failed Create or Open leaves the object on its previous key.

#include <windows.h>

namespace vlm {

class CRegistryKey {
public:
    CRegistryKey() = default;
    CRegistryKey(const CRegistryKey&) = delete;
    CRegistryKey& operator=(const CRegistryKey&) = delete;
    ~CRegistryKey() { Close(); }

    LONG Create(HKEY parent, const char* subKey, char* keyClass, DWORD options, REGSAM access,
                SECURITY_ATTRIBUTES* security, DWORD* disposition);
    LONG Create(HKEY parent, const char* subKey);
    LONG CreateCurrentUser(const char* subKey) { return Create(HKEY_CURRENT_USER, subKey); }
    LONG CreateLocalMachine(const char* subKey) { return Create(HKEY_LOCAL_MACHINE, subKey); }
    LONG CreateClassesRoot(const char* subKey) { return Create(HKEY_CLASSES_ROOT, subKey); }
    LONG Open(HKEY parent, const char* subKey, REGSAM access);
    LONG Close();
    void Attach(HKEY key) { m_hKey = key; }
    HKEY Detach();
    HKEY GetHandle() const { return m_hKey; }

    /// Up to 4 bytes of the value whatever its type, counted from 0.
    LONG QueryDWORD(DWORD* value, const char* name) const;
    /// The value as text, always terminated within `*size` bytes.
    LONG QueryString(char* buffer, const char* name, DWORD* size) const;
    LONG QueryValue(void* buffer, const char* name, DWORD* size) const;
    LONG QueryValue16(void* buffer, const char* name) const;
    LONG SetDWORD(DWORD value, const char* name);
    LONG SetDWORDValue(DWORD value, const char* name) { return SetDWORD(value, name); }
    LONG SetString(const char* text, const char* name);
    LONG SetBinary(const void* data, const char* name, DWORD size);
    LONG SetKeyValue(const char* subKey, const char* text, const char* name);
    static LONG SetKeyValue(HKEY parent, const char* subKey, const char* text, const char* name);
    LONG DeleteValue(const char* name);
    LONG DeleteSubKey(const char* name);
    /// Deletes the sub key with everything below it.
    LONG RecurseDeleteKey(const char* subKey);

    DWORD GetDWORD(const char* name, DWORD fallback) const;
    /// The buffer, or null when the value cannot be read.
    char* GetString(const char* name, char* buffer, DWORD size) const;

private:
    HKEY m_hKey = nullptr;
};

// Texts with the title of a module; nothing in the driver uses them.
void SetTitleModule(HMODULE module);
void SetTitleFormat(const char* format);
/// The module file's title without its last extension; `out` holds MAX_PATH characters.
char* GetModuleTitle(char* out);
/// The stored format with the module title as its one argument; `out` holds 1024 characters.
char* FormatModuleTitle(char* out);

}  // namespace vlm
