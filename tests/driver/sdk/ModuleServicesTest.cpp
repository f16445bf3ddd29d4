// The framework's trace and preset store as a host meets them in the driver module itself, over
// the simulated scanner. This model has no profile or network tags: those messages are refused,
// while a preset import still works.

#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "host/IsisHost.h"

namespace {

constexpr std::uint32_t kShareScanner = 1644;
constexpr std::uint32_t kStopSharing = 1645;
constexpr std::uint32_t kAddConfig = 1646;
constexpr std::uint32_t kDeleteConfig = 1647;
constexpr std::uint32_t kProfileSave = 1648;
constexpr std::uint32_t kProfileDelete = 1649;
constexpr std::uint32_t kProfileImport = 1650;
constexpr std::int32_t kNoTag = -4502;

std::string KnownFolder(int csidl) {
    char folder[MAX_PATH] = {};
    ::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder);
    return folder;
}

std::string TempFolder() {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    return temp;
}

/// The driver's settings name the simulated scanner, so that the start asks nothing.
void Configure(const char* section, const char* key, const char* value) {
    const std::string dir = KnownFolder(CSIDL_APPDATA) + "\\ISIS Drivers";
    ::CreateDirectoryA(dir.c_str(), nullptr);
    ASSERT_TRUE(::WritePrivateProfileStringA(section, key, value, (dir + "\\setscan.ini").c_str()));
}

void ConfigureScanner() {
    Configure("QX410", "Model", "Velmo QX-410");
    Configure("QX410", "Connection", "STI - 0001");
}

std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::intptr_t Address(const char* text) { return reinterpret_cast<std::intptr_t>(text); }

}  // namespace

// First in this program: the module reads its trace settings when it first opens an instance.
TEST(ModuleTrace, SDKDebugTwoLogsTheDeviceCommandsBetweenLoadAndUnload) {
    const std::string file = TempFolder() + "moduletrace.log";
    ConfigureScanner();
    Configure("Scanner", "SDKDebug", "2");
    Configure("Scanner", "SDKDebugFile", file.c_str());
    {
        host::IsisHost host(L"QX410.pxn");
        ASSERT_TRUE(host.Loaded());
        ASSERT_GE(host.Open(), 0);
        ASSERT_GE(host.Start(), 0);
        host.End();
    }
    Configure("Scanner", "SDKDebug", "0");
    const std::string log = ReadAll(file);
    EXPECT_NE(log.find("UNKNOWN   Driver loaded on "), std::string::npos) << log;
    // The device's commands, which reach it from the virtual scanner as plain blocks.
    EXPECT_NE(log.find("SCSI_CMD  Read Data Command:"), std::string::npos) << log;
    EXPECT_NE(log.find("SCSI_CMD  Locking, new count = 1"), std::string::npos);
    EXPECT_EQ(log.find("ISIS_MSG"), std::string::npos);
    EXPECT_NE(log.find("UNKNOWN   Driver unloaded on "), std::string::npos);
}

TEST(ModulePresets, ImportWorksAndTheMissingTagsAreReported) {
    ConfigureScanner();
    host::IsisHost host(L"QX410.pxn");
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);

    const char* office = "Office";
    const struct {
        std::uint32_t message;
        std::intptr_t l1, l2;
        std::int32_t code;
    } cases[] = {{kShareScanner, 0, 1, kNoTag},
                 {kAddConfig, 0, 0, kNoTag},
                 {kDeleteConfig, 0, 0, kNoTag},
                 {kProfileSave, 0, 0, kNoTag},
                 {kProfileDelete, 0, Address(office), kNoTag},
                 // A share name that would leave the network folder is refused; another one
                 // that this driver never offered changes nothing.
                 {kStopSharing, Address("..\\Presets"), 0, -4501},
                 {kStopSharing, Address("FRONTDESK"), 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(host::IsisHost::Code(host.Send(c.message, static_cast<std::int32_t>(c.l1),
                                                 static_cast<std::int32_t>(c.l2))),
                  c.code)
            << c.message;
    }

    const std::string source = TempFolder() + "Office.IDP";
    ::WritePrivateProfileStringA("Preset", "Brightness", "7", source.c_str());
    ::WritePrivateProfileStringA(nullptr, nullptr, nullptr, source.c_str());
    ASSERT_EQ(host.Send(kProfileImport, 0, Address(source.c_str())), 0);
    EXPECT_EQ(host::IsisHost::Code(host.Send(kProfileImport, 0, Address(source.c_str()))), -4683);
    // The copy lies in the model's folder of the module's presets.
    const std::string presets =
        KnownFolder(CSIDL_COMMON_APPDATA) + "\\ISIS Drivers\\Presets\\QX410\\";
    WIN32_FIND_DATAA found;
    HANDLE find = ::FindFirstFileA((presets + "*").c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    bool imported = false;
    do {
        if (found.cFileName[0] == '.') continue;
        const std::string copy = presets + found.cFileName + "\\Office.IDP";
        imported |= ::GetFileAttributesA(copy.c_str()) != INVALID_FILE_ATTRIBUTES;
    } while (::FindNextFileA(find, &found));
    ::FindClose(find);
    EXPECT_TRUE(imported);
}
