// The still-image transport against the simulated scanner: commands, sense, locks, both forms of
// the escape and the worker of 64-bit Windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Rig.h"
#include "common/Interaction.h"
#include "sdk/Errors.h"
#include "sdk/Trace.h"

using transport::kDataIn;
using transport::kNoData;

namespace {

constexpr std::uint8_t kTestUnitReady[6] = {0x00, 0, 0, 0, 0, 0};
constexpr std::uint8_t kInquiry[6] = {0x12, 0, 0, 0, 36, 0};

bool g_packed = false;
bool Packed() { return g_packed; }

/// Runs a test in either form of the escape.
class StillImage : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        g_packed = GetParam();
        transport::SetWow64Query(&Packed);
        rig::FreshDevice();
        m_device.Open("STI - 0001");
    }
    void TearDown() override { transport::SetWow64Query(nullptr); }

    int Run(const std::uint8_t* cdb, int length, void* data = nullptr, std::uint32_t size = 0,
            std::uint8_t flags = kNoData) {
        try {
            m_device.ExecuteCommand(cdb, length, data, size, flags);
            return 0;
        } catch (int code) {
            return code;
        }
    }
    /// The commands the device saw since the last call.
    std::vector<sim::LogEntry> Seen() {
        auto log = sim::Control::CommandLog();
        sim::Control::ClearLog();
        return log;
    }

    rig::Device m_device;
};

INSTANTIATE_TEST_SUITE_P(Forms, StillImage, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Packed" : "Native"; });

}  // namespace

TEST_P(StillImage, ThePageArrivesAsOverTheSimulatorsOwnFront) {
    ASSERT_EQ(m_device.GetIoType()->IsPacked(), GetParam());
    const auto page = simtest::ScanOnePage(rig::Through(m_device), 300, false, 8, false);
    rig::FreshDevice();
    simtest::StillImage reference;
    ASSERT_TRUE(reference.Ok()) << reference.Error();
    const auto expected = simtest::ScanOnePage(reference.Packed(), 300, false, 8, false);
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(page == expected) << page.size() << " bytes, expected " << expected.size();
    EXPECT_EQ(m_device.LockCount(), 0);
}

TEST_P(StillImage, AFailedCommandIsFollowedByExactlyOneSenseOf14Bytes) {
    sim::Fault jam{simcore::FaultKind::Sense, simcore::sense::kJam};
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, jam));
    Seen();
    EXPECT_EQ(Run(kTestUnitReady, 6), sdk::PIX_ERR_SCSISTATUS);
    const auto seen = Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].cdb[0], 0x03);
    EXPECT_EQ(seen[1].dataLength, 14u);
    EXPECT_EQ(m_device.Status().completion, 4u);
    rig::SenseData sense;
    {
        // The sense bytes are data: their dump is written under the data category alone.
        static std::vector<std::string> lines;
        lines.clear();
        sdk::SetTraceSink([](const char* line, bool) { lines.emplace_back(line); });
        sdk::g_traceMask = sdk::kTraceScsiData;
        m_device.RequestSense(sense);
        sdk::g_traceMask = 0;
        sdk::SetTraceSink(nullptr);
        EXPECT_FALSE(lines.empty());
    }
    EXPECT_EQ(sense.GetBuffer()[2] & 0x0F, 0x03);
    EXPECT_EQ(sense.GetBuffer()[12], 0x80);
    EXPECT_EQ(Run(kTestUnitReady, 6), 0);  // the next command finds a clean status
    EXPECT_EQ(m_device.LockCount(), 0);
}

TEST_P(StillImage, ALostCommandFailsAndNeverSucceedsWithTheOldStatus) {
    sim::Fault lost{simcore::FaultKind::LostReply, {}};
    std::uint8_t data[36] = {};
    ASSERT_EQ(Run(kInquiry, 6, data, sizeof data, kDataIn), 0);
    // The previous command's good status must not make a lost one succeed.
    ASSERT_TRUE(sim::Control::FaultAtCommand(1, lost));
    const int code = Run(kInquiry, 6, data, sizeof data, kDataIn);
    EXPECT_TRUE(code == sdk::PIX_ERR_SCSISTATUS || code == sdk::PIX_ERR_ASPIPENDING) << code;
    sim::Control::ClearFaults();
    sim::Control::Unplug();
    const int gone = Run(kInquiry, 6, data, sizeof data, kDataIn);
    EXPECT_NE(gone, 0);
    sim::Control::PlugIn();
    EXPECT_EQ(m_device.LockCount(), 0);
}

TEST_P(StillImage, CommandsThatCannotTravelFailBeforeAnythingIsSent) {
    Seen();
    const std::uint8_t group3[10] = {0x60};
    const std::uint8_t twelve[12] = {0xA8};
    EXPECT_EQ(Run(group3, 0), sdk::PIX_ERR_PARAM);
    EXPECT_EQ(Run(twelve, 0), sdk::PIX_ERR_PARAM);  // 12 bytes do not fit the request's 10
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(m_device.LockCount(), 0);
}

TEST_P(StillImage, TheNoneConnectionReadsZerosWithoutTheDevice) {
    m_device.Open("none");
    Seen();
    std::vector<std::uint8_t> data(64, 0xCC);
    EXPECT_EQ(Run(kInquiry, 6, data.data(), 64, kDataIn), 0);
    EXPECT_EQ(data, std::vector<std::uint8_t>(64, 0));
    EXPECT_TRUE(Seen().empty());
}

TEST_P(StillImage, ANameIsMatchedOnItsLastFourCharactersInAnyCase) {
    rig::Device other;
    const struct {
        const char* name;
        int code;
    } cases[] = {
        {"sti - 0001", 0}, {"STI - 1", sdk::PIX_ERR_PARAM}, {"STI - 0002", sdk::PIX_ERR_PARAM}};
    for (const auto& c : cases) {
        int code = 0;
        try {
            other.Open(c.name);
        } catch (int e) {
            code = e;
        }
        EXPECT_EQ(code, c.code) << c.name;
    }
}

TEST_P(StillImage, AHeldLockFailsTheCommandAndLeavesNoCountBehind) {
    rig::Device other;
    other.SetLockTimeout(50);
    other.Open("STI - 0001");
    m_device.LockDeviceThrow();  // holds the device's lock
    std::uint8_t data[36];
    try {
        other.ExecuteCommand(kInquiry, 6, data, sizeof data, kDataIn);
        ADD_FAILURE() << "the command ran on a locked device";
    } catch (int code) {
        EXPECT_EQ(code, sdk::PIX_ERR_LOCKTIMEOUT);
    }
    EXPECT_EQ(other.LockCount(), 0);
    // Closing a locked device gives its lock back.
    m_device.GetIoType()->CloseDevice();
    EXPECT_NO_THROW(other.ExecuteCommand(kInquiry, 6, data, sizeof data, kDataIn));
    m_device.UnlockDeviceThrow();
}

TEST_P(StillImage, TheDeviceIsOfferedByItsNameAndNoAspiConnectionBesideIt) {
    m_device.IterateBegin();
    std::string name, description;
    ASSERT_TRUE(m_device.IterateNext(name, description));
    EXPECT_EQ(name, "STI - 0001");
    EXPECT_FALSE(m_device.IterateNext(name, description));
    EXPECT_EQ(m_device.LockCount(), 0);
}

TEST(StillImageWorker, CallsFromManyThreadsRunOneAtATimeWithTheirOwnResults) {
    g_packed = true;
    transport::SetWow64Query(&Packed);
    rig::FreshDevice();
    {
        rig::Device device;
        device.Open("STI - 0001");
        ASSERT_NE(device.GetIoType()->WorkerThreadId(), 0u);
        std::atomic<int> failures{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (int i = 0; i < 10; ++i) {
                    std::uint8_t data[36] = {};
                    const std::uint8_t cdb[6] = {0x12, 0, 0, 0, static_cast<std::uint8_t>(20 + t),
                                                 0};
                    try {
                        // The driver serialises commands; the worker must keep them apart anyway.
                        static std::mutex lock;
                        std::lock_guard<std::mutex> hold(lock);
                        device.ExecuteCommand(cdb, 6, data, 20u + t, kDataIn);
                        if (std::memcmp(data + 8, "VELMO", 5) != 0) ++failures;
                    } catch (int) {
                        ++failures;
                    }
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(failures, 0);
    }
    // The connection ended: its worker made the last calls, nothing is left locked.
    rig::Device again;
    again.SetLockTimeout(50);
    again.Open("STI - 0001");
    std::uint8_t data[36];
    EXPECT_NO_THROW(again.ExecuteCommand(kInquiry, 6, data, sizeof data, kDataIn));
    transport::SetWow64Query(nullptr);
}
