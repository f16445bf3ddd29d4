#include "VlmClassLib/RegistryKey.h"

#include "common/Format.h"

#include <cstring>
#include <string>

namespace vlm {

LONG CRegistryKey::Create(HKEY parent, const char* subKey, char* keyClass, DWORD options,
                          REGSAM access, SECURITY_ATTRIBUTES* security, DWORD* disposition) {
    HKEY key = nullptr;
    DWORD created = 0;
    const LONG result =
        ::RegCreateKeyExA(parent, subKey, 0, keyClass, options, access, security, &key, &created);
    if (result == ERROR_SUCCESS) {
        Close();
        m_hKey = key;
        if (disposition) *disposition = created;
    }
    return result;
}

LONG CRegistryKey::Create(HKEY parent, const char* subKey) {
    return Create(parent, subKey, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                  nullptr);
}

LONG CRegistryKey::Open(HKEY parent, const char* subKey, REGSAM access) {
    HKEY key = nullptr;
    const LONG result = ::RegOpenKeyExA(parent, subKey, 0, access, &key);
    if (result == ERROR_SUCCESS) {
        Close();
        m_hKey = key;
    }
    return result;
}

LONG CRegistryKey::Close() {
    LONG result = ERROR_SUCCESS;
    if (m_hKey) result = ::RegCloseKey(m_hKey);
    m_hKey = nullptr;
    return result;
}

HKEY CRegistryKey::Detach() {
    HKEY key = m_hKey;
    m_hKey = nullptr;
    return key;
}

LONG CRegistryKey::QueryDWORD(DWORD* value, const char* name) const {
    DWORD read = 0;
    DWORD size = sizeof read;
    const LONG result =
        ::RegQueryValueExA(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&read), &size);
    if (result == ERROR_SUCCESS && value) *value = read;
    return result;
}

LONG CRegistryKey::QueryString(char* buffer, const char* name, DWORD* size) const {
    if (!buffer || !size || *size == 0) return ERROR_INVALID_PARAMETER;
    const DWORD capacity = *size;
    const LONG result =
        ::RegQueryValueExA(m_hKey, name, nullptr, nullptr, reinterpret_cast<BYTE*>(buffer), size);
    if (result == ERROR_SUCCESS) buffer[*size < capacity ? *size : capacity - 1] = '\0';
    return result;
}

LONG CRegistryKey::QueryValue(void* buffer, const char* name, DWORD* size) const {
    return ::RegQueryValueExA(m_hKey, name, nullptr, nullptr, static_cast<BYTE*>(buffer), size);
}

LONG CRegistryKey::QueryValue16(void* buffer, const char* name) const {
    DWORD size = 16;
    return QueryValue(buffer, name, &size);
}

LONG CRegistryKey::SetDWORD(DWORD value, const char* name) {
    return ::RegSetValueExA(m_hKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                            sizeof value);
}

LONG CRegistryKey::SetString(const char* text, const char* name) {
    if (!text) return ERROR_INVALID_PARAMETER;
    return ::RegSetValueExA(m_hKey, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                            static_cast<DWORD>(std::strlen(text) + 1));
}

LONG CRegistryKey::SetBinary(const void* data, const char* name, DWORD size) {
    return ::RegSetValueExA(m_hKey, name, 0, REG_BINARY, static_cast<const BYTE*>(data), size);
}

LONG CRegistryKey::SetKeyValue(const char* subKey, const char* text, const char* name) {
    return SetKeyValue(m_hKey, subKey, text, name);
}

LONG CRegistryKey::SetKeyValue(HKEY parent, const char* subKey, const char* text,
                               const char* name) {
    CRegistryKey key;
    const LONG result = key.Create(parent, subKey);
    return result == ERROR_SUCCESS ? key.SetString(text, name) : result;
}

LONG CRegistryKey::DeleteValue(const char* name) { return ::RegDeleteValueA(m_hKey, name); }
LONG CRegistryKey::DeleteSubKey(const char* name) { return ::RegDeleteKeyA(m_hKey, name); }

LONG CRegistryKey::RecurseDeleteKey(const char* subKey) {
    CRegistryKey key;
    const LONG opened = key.Open(m_hKey, subKey, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    if (opened != ERROR_SUCCESS) return opened;
    char child[256];
    for (;;) {
        DWORD length = sizeof child;
        if (::RegEnumKeyExA(key.m_hKey, 0, child, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS) {
            break;
        }
        const LONG result = key.RecurseDeleteKey(child);
        if (result != ERROR_SUCCESS) return result;
    }
    key.Close();
    return DeleteSubKey(subKey);
}

DWORD CRegistryKey::GetDWORD(const char* name, DWORD fallback) const {
    DWORD value = 0;
    return QueryDWORD(&value, name) == ERROR_SUCCESS ? value : fallback;
}

char* CRegistryKey::GetString(const char* name, char* buffer, DWORD size) const {
    return QueryString(buffer, name, &size) == ERROR_SUCCESS ? buffer : nullptr;
}

namespace {

HMODULE g_titleModule = nullptr;
std::string& TitleFormat() {
    static std::string format;
    return format;
}

}  // namespace

void SetTitleModule(HMODULE module) { g_titleModule = module; }
void SetTitleFormat(const char* format) { TitleFormat() = format ? format : ""; }

char* GetModuleTitle(char* out) {
    if (!out) return out;
    out[0] = '\0';
    char path[MAX_PATH];
    const DWORD length = ::GetModuleFileNameA(g_titleModule, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return out;
    const char* name = path;
    for (const char* p = path; *p; p = ::CharNextA(p)) {
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    }
    lstrcpynA(out, name, MAX_PATH);
    if (char* dot = std::strrchr(out, '.')) *dot = '\0';
    return out;
}

char* FormatModuleTitle(char* out) {
    if (!out) return out;
    char title[MAX_PATH];
    GetModuleTitle(title);
    // The format is the caller's own setting; the title is its only argument.
    std::string text = TitleFormat();
    const std::size_t at = text.find("%s");
    if (at != std::string::npos) text.replace(at, 2, title);
    qx::CopyText({out, 1024}, text.c_str());
    return out;
}

}  // namespace vlm
