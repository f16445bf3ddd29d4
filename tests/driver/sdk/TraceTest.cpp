// The trace's settings are read once per process, at the first instance: a program of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "DriverRig.h"
#include "common/UniqueHandle.h"
#include "sdk/Command.h"
#include "sdk/Settings.h"
#include "sdk/Trace.h"

using namespace sdktest;

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new SDKTestDriverC; }

namespace {

struct Inquiry : sdk::SDKCmdC {
    sdk::SDKCmdFieldC op{sdk::CMDType::Byte, "operation", 0x12};
    sdk::SDKCmdFieldC length{sdk::CMDType::Word, "allocation", 36};
    Inquiry() { Init("INQUIRY", {&op, &length}); }
};

}  // namespace

TEST(Trace, SDKDebugTwoLogsCommandBlocksFieldByField) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string file = std::string(temp) + "sdktrace.log";
    sdk::WriteSetscanString("Scanner", "SDKDebug", "2");
    sdk::WriteSetscanString("Scanner", "SDKDebugFile", file.c_str());
    {
        Rig rig;  // the first instance reads the settings
        ASSERT_EQ(rig.started, 0);
        Inquiry().Dump(sdk::kTraceScsiCmd);
        Inquiry().Dump(sdk::kTraceScsiData);  // another category: not written
    }
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_NE(log.find("SCSI_CMD  Dump of \"INQUIRY\" (3 bytes):"), std::string::npos) << log;
    EXPECT_NE(log.find("0   byte  operation                 18         12"), std::string::npos);
    EXPECT_NE(log.find("1   word  allocation                36         00 24"), std::string::npos);
    EXPECT_NE(log.find("Locking, new count = 1"),
              std::string::npos);  // device locking is category 2
    EXPECT_EQ(log.find("ISIS_MSG"), std::string::npos);
    EXPECT_EQ(log.find("SCSI_DATA"), std::string::npos);
}

TEST(Trace, TheModuleMarksItsLoadAndUnloadAndAppendsWhenAsked) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    const std::string file = std::string(temp) + "moduletrace.log";
    {
        std::ofstream earlier(file, std::ios::binary);
        earlier << "earlier line\r\n";
    }
    sdk::WriteSetscanString("Scanner", "SDKDebug", "8");
    sdk::WriteSetscanString("Scanner", "SDKDebugFile", file.c_str());
    sdk::WriteSetscanString("Scanner", "SDKDebugAppend", "1");
    {
        host::IsisHost module(L"SDKTest.pxn");  // the module reads the settings itself
        ASSERT_TRUE(module.Loaded());
        ASSERT_GE(module.Open(7), 0);
        module.End();
    }
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(log.rfind("earlier line\r\n", 0), 0u) << log;
    // The date and time as ctime writes them, such as "Tue Dec 29 06:30:00 2026".
    const std::string when = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} [0-9]{4}\r\n)";
    EXPECT_TRUE(std::regex_search(log, std::regex("UNKNOWN   Driver loaded on " + when))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("UNKNOWN   Driver unloaded on " + when + "$")))
        << log;
}

namespace {

std::string TempPath(const char* name) {
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    return std::string(temp) + name;
}

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

/// One load and unload of the framework's test module, which reads its trace settings on load.
void LoadAndUnloadModule() {
    host::IsisHost module(L"SDKTest.pxn");
    ASSERT_TRUE(module.Loaded());
    ASSERT_GE(module.Open(7), 0);
    module.End();
}

/// The trace settings of one case in the user's setscan.ini, removed again afterwards.
class TraceSettings {
public:
    TraceSettings(const std::string& file, bool append) {
        sdk::WriteSetscanString("Scanner", "SDKDebug", "8");
        sdk::WriteSetscanString("Scanner", "SDKDebugAppend", append ? "1" : "0");
        sdk::WriteSetscanString("Scanner", "SDKDebugFile", file.empty() ? nullptr : file.c_str());
    }
    ~TraceSettings() {
        for (const char* key : {"SDKDebug", "SDKDebugAppend", "SDKDebugFile"})
            sdk::WriteSetscanString("Scanner", key, nullptr);
    }
};

}  // namespace

// Path-valued settings come from the user's own file or the Windows folder's, and only as paths
// of a file on this computer's disks.
TEST(TracePaths, OnlyPlainFilePathsOfTheUsersOrTheWindowsFoldersFileCount) {
    const std::string windows = "setscan.ini";  // a bare name is the Windows folder's file
    const std::string common = sdk::GetCommonSetscanPath();
    const std::string user = sdk::GetUserSetscanPath();
    const struct {
        const std::string* file;
        const char* value;
        const char* expected;
    } cases[] = {{&user, "C:\\logs\\trace.log", "C:\\logs\\trace.log"},
                 {&windows, "C:\\logs\\admin.log", "C:\\logs\\admin.log"},
                 {&common, "C:\\logs\\other.log", ""},
                 {&user, "\\\\server\\share\\trace.log", ""},
                 {&user, "//server/share/trace.log", ""},
                 {&user, "\\\\?\\C:\\logs\\trace.log", ""},
                 {&user, "\\\\.\\pipe\\trace", ""},
                 {&user, "\\??\\UNC\\server\\share\\trace.log", ""},
                 {&user, "COM1", ""},
                 {&user, "C:\\logs\\nul.txt", ""},
                 {&user, "", ""}};
    for (const auto& c : cases) {
        ::WritePrivateProfileStringA("Paths", "File", c.value, c.file->c_str());
        EXPECT_EQ(sdk::GetSetscanFilePath("Paths", "File", 260), c.expected) << c.value;
        ::WritePrivateProfileStringA("Paths", nullptr, nullptr, c.file->c_str());
    }
    const std::string longer(300, 'x');
    sdk::WriteSetscanString("Paths", "File", ("C:\\" + longer).c_str());
    EXPECT_EQ(sdk::GetSetscanFilePath("Paths", "File", 260), "");  // cut, it would name another
    sdk::WriteSetscanString("Paths", nullptr, nullptr);
}

TEST(TracePaths, ATraceNamedMachineWideOrOnADeviceIsNotWritten) {
    // Only in the machine-wide file, which every local account may write.
    const std::string common = TempPath("common-trace.log");
    ::DeleteFileA(common.c_str());
    {
        TraceSettings settings("", false);
        ::WritePrivateProfileStringA("Scanner", "SDKDebugFile", common.c_str(),
                                     sdk::GetCommonSetscanPath().c_str());
        LoadAndUnloadModule();
        ::WritePrivateProfileStringA("Scanner", "SDKDebugFile", nullptr,
                                     sdk::GetCommonSetscanPath().c_str());
    }
    EXPECT_FALSE(Exists(common));

    // A device path: a pipe that someone serves would read the trace.
    const char* pipeName = "\\\\.\\pipe\\qx-trace-reader";
    qx::UniqueKernelHandle pipe(::CreateNamedPipeA(pipeName,
                                                   PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                                                   PIPE_TYPE_BYTE, 1, 65536, 65536, 0, nullptr));
    ASSERT_TRUE(pipe);
    qx::UniqueKernelHandle connected(::CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED connect{};
    connect.hEvent = connected.Get();
    const bool early = ::ConnectNamedPipe(pipe.Get(), &connect) != 0;
    const DWORD error = ::GetLastError();
    {
        TraceSettings settings(pipeName, false);
        LoadAndUnloadModule();
    }
    EXPECT_FALSE(early || error == ERROR_PIPE_CONNECTED ||
                 ::WaitForSingleObject(connected.Get(), 0) == WAIT_OBJECT_0);
    ::CancelIo(pipe.Get());

    // The same file under the device form of its path.
    const std::string device = TempPath("device-trace.log");
    ::DeleteFileA(device.c_str());
    {
        TraceSettings settings("\\\\?\\" + device, false);
        LoadAndUnloadModule();
    }
    EXPECT_FALSE(Exists(device));
}

// A file that the trace did not write is never emptied; its own trace is made anew on each load.
TEST(TracePaths, OnlyTheDriversOwnTraceIsReplaced) {
    const std::string file = TempPath("replaced-trace.log");
    const std::string foreign = "Quarterly figures\r\n1 2 3\r\n";
    WriteAll(file, foreign);
    {
        TraceSettings settings(file, false);
        LoadAndUnloadModule();
    }
    EXPECT_EQ(ReadAll(file), foreign);

    ::DeleteFileA(file.c_str());
    for (int load = 0; load < 2; ++load) {
        TraceSettings settings(file, false);
        LoadAndUnloadModule();
    }
    const std::string own = ReadAll(file);
    std::size_t loads = 0;
    for (auto at = own.find("Driver loaded on"); at != std::string::npos;
         at = own.find("Driver loaded on", at + 1))
        ++loads;
    EXPECT_EQ(loads, 1u) << own;
}
