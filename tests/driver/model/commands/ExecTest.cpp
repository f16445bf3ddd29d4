// The command layer between the issuers and the transport: its trace lines, its lock and what a
// failure leaves behind.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "RecordingDriver.h"
#include "model/DriverLog.h"
#include "model/Layouts.h"

namespace {

using testing_commands::Bytes;
using testing_commands::RecordingDriver;

constexpr int kJam = -4426;
constexpr int kNoMemory = -4500;

/// The common command layer over a transport that answers every data-in command with 1, 2, 3,
/// ... and then fails with `failure` when it is not 0.
class TransportDriver : public RecordingDriver {
public:
    int failure = 0;
    int executed = 0;
    void ExecuteCommand(const std::uint8_t*, int, void* data, std::uint32_t length,
                        std::uint8_t flags) override {
        ++executed;
        if ((flags & transport::kDataIn) && data)
            for (std::uint32_t i = 0; i < length; ++i)
                static_cast<std::uint8_t*>(data)[i] = static_cast<std::uint8_t>(i + 1);
        if (failure != 0) throw failure;
    }
};

std::string LogPath() {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + "Mirva_Driver.LOG";
}

std::string ReadLog() {
    std::ifstream in(LogPath(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

DWORD __stdcall TakeAndLeaveTheLock(void*) {
    model::SDKDriverC::LockScsi();
    model::SDKDriverC::UnlockScsi();
    return 0;
}

/// Whether another thread can take the command lock within five seconds.
bool LockIsFree() {
    HANDLE thread = ::CreateThread(nullptr, 0, TakeAndLeaveTheLock, nullptr, 0, nullptr);
    const bool free = ::WaitForSingleObject(thread, 5000) == WAIT_OBJECT_0;
    ::CloseHandle(thread);
    return free;
}

TEST(CommandLayer, AFailedReadStillTracesWhatCameInAndFreesTheLock) {
    ::DeleteFileA(LogPath().c_str());
    model::SetDriverLogMode(1, 0);
    TransportDriver driver;
    driver.failure = kJam;
    model::layout::ReadImageCDB command;
    std::uint8_t buffer[4] = {};
    int code = 0;
    try {
        driver.model::SDKDriverC::ExecReadBytes(command, buffer, sizeof buffer);
    } catch (int thrown) {
        code = thrown;
    }
    model::SetDriverLogMode(0, 0);
    EXPECT_EQ(code, kJam);
    const std::string log = ReadLog();
    EXPECT_NE(log.find("SCSI: R: ReadCDB: 28 00 00 00 00 00 00 00 00 00 \r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("SCSI: r: 01 02 03 04 \r\n"), std::string::npos) << log;
    EXPECT_TRUE(LockIsFree());
}

TEST(CommandLayer, AMissingBufferIsRefusedBeforeTheLockAndTheDevice) {
    TransportDriver driver;
    model::layout::TestUnitReadyCDB command;
    const std::uint8_t cdb[6] = {};
    const auto codeOf = [](auto&& issue) {
        try {
            issue();
        } catch (int code) {
            return code;
        }
        return 0;
    };
    EXPECT_EQ(codeOf([&] { driver.model::SDKDriverC::ExecReadBytes(command, nullptr, 4); }),
              kNoMemory);
    EXPECT_EQ(codeOf([&] { driver.model::SDKDriverC::ExecWriteBytes(command, nullptr, 4); }),
              kNoMemory);
    EXPECT_EQ(codeOf([&] { driver.model::SDKDriverC::ExecReadRaw(nullptr, &driver, 4); }),
              kNoMemory);
    EXPECT_EQ(codeOf([&] { driver.model::SDKDriverC::ExecWriteRaw(cdb, nullptr, 4); }), kNoMemory);
    EXPECT_EQ(codeOf([&] { driver.model::SDKDriverC::ExecNoneRaw(nullptr, 6); }), kNoMemory);
    EXPECT_EQ(driver.executed, 0);
    EXPECT_TRUE(LockIsFree());
}

}  // namespace
