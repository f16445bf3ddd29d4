#pragma once
// The test driver linked into the test program and driven through VidOdez by the host library, with
// a setscan.ini that configures it for the connection "None".

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "TestDriver.h"
#include "host/IsisHost.h"
#include "sdk/Driver.h"
#include "sdk/Entry.h"

namespace sdktest {

inline std::int32_t __stdcall InProcessVidOdez(void* block, std::uint32_t message, std::int32_t l1,
                                               std::int32_t l2) {
    return sdk::VidOdezEntry(block, message, l1, l2);
}

/// Writes Model and Connection for this program's section of the user's setscan.ini.
inline void Configure(const char* model = "Velmo QX-TEST", const char* connection = "None") {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    const std::string dir = std::string(folder) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    const std::string file = dir + "\\setscan.ini";
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    ::WritePrivateProfileStringA(section.c_str(), "Model", model, file.c_str());
    ::WritePrivateProfileStringA(section.c_str(), "Connection", connection, file.c_str());
}

/// A started test driver with the host's sink connected.
struct Rig {
    explicit Rig(int sheets = 0) : host(InProcessVidOdez) {
        Configure();
        opened = host.Open(7);
        started = host.Start();
        host.ConnectSink();
        if (sheets > 0) host.SetLong(kTagTestSheets, sheets);
    }
    SDKTestDriverC& Driver() const {
        return *static_cast<SDKTestDriverC*>(
            static_cast<sdk::InstanceBlock*>(host.Block())->driver);
    }
    host::IsisHost host;
    std::int32_t opened;
    std::int32_t started;
};

}  // namespace sdktest
