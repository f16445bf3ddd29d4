// The trace's settings are read once per process, at the first instance: a program of its own.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "DriverRig.h"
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
