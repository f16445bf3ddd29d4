// Where the driver module and the virtual scanner beneath it find the libraries they load by name,
// seen from a host whose current folder holds files of those names.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "host/IsisHost.h"
#include "testsupport/DriverSettings.h"
#include "testsupport/Planted.h"

// The maker's libraries come from its shared files (or wherever the system looks, but the current
// folder), which a host's user cannot fill by opening a document in some folder.
TEST(ModuleLibraries, NoneIsTakenFromTheHostsCurrentFolder) {
    ASSERT_TRUE(testsupport::NameTheScanner());
    // The maker's exception handler, in koinfo.dll, is installed only when the settings ask.
    ASSERT_TRUE(::WritePrivateProfileStringA("Options", "ExceptionHandler", "1", "setscan.ini"));
    {
        testsupport::PlantedLibraries planted(
            {"koinfo.dll", "vlmchkap.dll", "vlmpanel.dll", "FeedTally.dll"});
        ASSERT_TRUE(planted.AllPlanted());
        {
            host::IsisHost host(L"QX410.pxn");
            ASSERT_TRUE(host.Loaded());
            ASSERT_GE(host.Open(), 0);
            ASSERT_GE(host.Start(), 0);
            host.End();
        }
        EXPECT_EQ(planted.Loaded(), std::vector<std::string>{});
    }
    ::WritePrivateProfileStringA("Options", "ExceptionHandler", nullptr, "setscan.ini");
}
