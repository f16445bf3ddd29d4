#pragma once
// The scanner's installed TWAIN source over the framework's test driver: the test driver is laid
// beside the source under the scanner driver's name, which the source takes before the one in the
// ISIS run time's folder. Under that name it would read the scanner driver's settings, which the
// installation wrote for the simulated scanner and which the test driver cannot start with: they
// go, and it starts from its own. The TWAIN tests and the TWAIN benchmark share this set-up.
#include <windows.h>
#include <shlobj.h>

#include <string>

namespace twaintest {

/// The product name under which the source answers.
inline constexpr const char* kSourceName = "Velmo QX-410 TWAIN";

/// Lays `testDriver` (the path of SDKTest.pxn) beside the installed source. False when the
/// source's folder or the driver is missing.
inline bool UseTestDriverForSource(const std::string& testDriver) {
    char windows[MAX_PATH] = {}, appData[MAX_PATH] = {};
    if (!::GetWindowsDirectoryA(windows, MAX_PATH)) return false;
    if (FAILED(::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, appData))) return false;
    ::WritePrivateProfileStringA("QX410", nullptr, nullptr,
                                 (std::string(appData) + "\\ISIS Drivers\\setscan.ini").c_str());
    return ::CopyFileA(testDriver.c_str(),
                       (std::string(windows) + "\\twain_32\\Velmo\\QX410.pxn").c_str(), FALSE);
}

}  // namespace twaintest
