// The document measuring button of the module, called as the dialog engine calls a push function:
// it scans a page through the driver and leaves the host's settings as they were.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>

#include "host/IsisHost.h"
#include "sdk/Isis.h"
#include "testsupport/DriverSettings.h"

namespace {

constexpr std::uint16_t kXResolution = 282, kScanType = 1300, kTagAutoSize = 1403;

TEST(ModuleMeasure, TheMeasuringButtonScansAPageAndKeepsTheHostsSettings) {
    // Without a scanner the driver measures its simulated page.
    ASSERT_TRUE(testsupport::NameTheScanner(testsupport::kNoScanner));
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    ASSERT_EQ(host.SetRational(kXResolution, 300, 1), 0);
    ASSERT_EQ(host.SetLong(kScanType, 4), 0);
    ASSERT_EQ(host.SetLong(kTagAutoSize, 0), 0);

    using PushFunction = std::int32_t(__stdcall*)(void* driver, HWND window);
    const auto measure = reinterpret_cast<PushFunction>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"QX410.pxn"), "SDKCustomAutoSize")));
    ASSERT_NE(measure, nullptr);
    void* driver = static_cast<sdk::InstanceBlock*>(host.Block())->driver;
    EXPECT_EQ(measure(driver, nullptr), 0);

    std::int32_t numerator = 0, denominator = 0, scanType = 0, autoSize = -1;
    EXPECT_EQ(host.GetRational(kXResolution, numerator, denominator), 0);
    EXPECT_EQ(numerator, 300 * denominator);
    EXPECT_EQ(host.GetLong(kScanType, scanType), 0);
    EXPECT_EQ(scanType, 4);
    EXPECT_EQ(host.GetLong(kTagAutoSize, autoSize), 0);
    EXPECT_EQ(autoSize, 0);
}

}  // namespace
