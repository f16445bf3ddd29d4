#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sdk/Device.h"
#include "sdk/Errors.h"
#include "testsupport/Watcher.h"

namespace {

/// A device whose transport lock and unlock only count their calls.
struct CountingDevice : sdk::SDKDevC {
    void LockDevice() override { ++locks; }
    void UnlockDevice() override { ++unlocks; }
    int locks = 0;
    int unlocks = 0;
};

std::int32_t Thrown(const std::function<void()>& call) {
    try {
        call();
    } catch (int code) {
        return code;
    }
    return 0;
}

}  // namespace

TEST(Device, TheTransportLocksEveryTimeAndUnlocksAtZero) {
    CountingDevice device;
    device.LockDeviceThrow();
    device.LockDeviceThrow();
    EXPECT_EQ(device.UnlockDeviceThrow(), 0);
    EXPECT_EQ(device.unlocks, 0);
    EXPECT_EQ(device.UnlockDeviceThrow(), 0);
    EXPECT_EQ(device.locks, 2);
    EXPECT_EQ(device.unlocks, 1);
    EXPECT_EQ(Thrown([&] { device.UnlockDeviceThrow(); }), sdk::PIX_ERR_UNLOCK);
    EXPECT_EQ(device.unlocks, 1);
    EXPECT_EQ(device.LockCount(), 0);
}

// A transport lock that fails passes its error on and leaves the count raised, for the caller to
// balance; the lock's section is left, so that another thread is not held out.
TEST(Device, AFailedTransportLockPassesItsErrorAndLeavesTheCountRaised) {
    struct FailingDevice : sdk::SDKDevC {
        void LockDevice() override { throw -4630; }
    } device;
    EXPECT_EQ(Thrown([&] { device.LockDeviceThrow(); }), -4630);
    EXPECT_EQ(device.LockCount(), 1);
    std::int32_t other = 0;
    std::thread([&] { other = Thrown([&] { device.LockDeviceThrow(); }); }).join();
    EXPECT_EQ(other, -4630);
    EXPECT_EQ(device.LockCount(), 2);
    device.UnlockDeviceThrow();
    device.UnlockDeviceThrow();
}

TEST(Device, TheBaseKnowsOnlyNoneAndAnswersHarmlessly) {
    sdk::SDKDevC device;
    std::string name, description;
    for (int round = 0; round < 2; ++round) {
        device.IterateBegin();
        ASSERT_TRUE(device.IterateNext(name, description));
        EXPECT_EQ(name, "None");
        EXPECT_EQ(description, "n/a");
        EXPECT_FALSE(device.IterateNext(name, description));
    }
    std::vector<unsigned char> buffer(64, 0xAA);
    EXPECT_EQ(device.ReadData(buffer.data(), 64), 0);
    EXPECT_EQ(buffer, std::vector<unsigned char>(64, 0));
    EXPECT_EQ(Thrown([&] { device.CheckStatus(sdk::PIX_ERR_SOFTWARE, nullptr); }),
              sdk::PIX_ERR_SOFTWARE);
    for (std::int32_t harmless : {0, 2})
        EXPECT_EQ(Thrown([&] { device.CheckStatus(harmless, nullptr); }), 0);
}

TEST(Device, DestroyedWhileLockedItComplainsOnce) {
    testsupport::ExpectBox(L"Error in SDKDevC::~SDKDevC, Lock count not 0.");
    {
        CountingDevice device;
        device.LockDeviceThrow();
    }
    EXPECT_EQ(testsupport::BoxesSeen().size(), 1u);
}
