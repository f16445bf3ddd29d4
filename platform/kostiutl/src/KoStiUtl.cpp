// Stand-in for the maker's still-image utility library: it only records the name whose launch
// registration it was asked to remove, under HKEY_CURRENT_USER "Software\QX410 Stand-ins\KoStiUtl",
// value "Unregistered", so that a test can see the call.

#include <windows.h>

#include <cstring>

extern "C" int WINAPI StiUnregisterLaunchApplication(const char* name) {
    HKEY key = nullptr;
    if (::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QX410 Stand-ins\\KoStiUtl", 0, nullptr, 0,
                          KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return 0;
    const char* text = name ? name : "";
    ::RegSetValueExA(key, "Unregistered", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                     static_cast<DWORD>(std::strlen(text) + 1));
    ::RegCloseKey(key);
    return 1;
}
