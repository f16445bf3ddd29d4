/*
 * Stores the scanner model and connection as two keys of one ini section, creating the folder in
 * the user's application data first.
 */
#include "testsupport/DriverSettings.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace testsupport {

bool NameTheScanner(const char* connection) {
    char folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder)))
        return false;
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    // The path is complete because the profile functions look for a bare file name in the Windows
    // folder.
    const std::string file = dir + "\\setscan.ini";
    return ::WritePrivateProfileStringA("QX410", "Model", "Velmo QX-410", file.c_str()) &&
           ::WritePrivateProfileStringA("QX410", "Connection", connection, file.c_str());
}

}  // namespace testsupport
