// The scan area as a host sees it through the driver module's messages while the data is turned: a
// quarter turn delivers the page's length across, so the window's width and length exchange.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "host/IsisHost.h"
#include "testsupport/DriverSettings.h"

namespace {

constexpr std::uint16_t kImageWidth = 256, kImageLength = 257, kDataOrientation = 276,
                        kXResolution = 282, kYResolution = 283, kPageSize = 1294;

struct Area {
    std::int32_t width = 0, length = 0;
};

Area Read(host::IsisHost& host) {
    Area area;
    EXPECT_EQ(host.GetLong(kImageWidth, area.width), 0);
    EXPECT_EQ(host.GetLong(kImageLength, area.length), 0);
    return area;
}

TEST(ModuleTurnedArea, AQuarterTurnExchangesTheWindowsWidthAndLengthAndKeepsTheHostsOwn) {
    ASSERT_TRUE(testsupport::NameTheScanner(testsupport::kNoScanner));
    host::IsisHost host{L"QX410.pxn"};
    ASSERT_TRUE(host.Loaded());
    ASSERT_GE(host.Open(), 0);
    ASSERT_GE(host.Start(), 0);
    ASSERT_EQ(host.SetRational(kXResolution, 300, 1), 0);
    ASSERT_EQ(host.SetRational(kYResolution, 300, 1), 0);
    // The pages upright at 300 dpi: A5 is 14.8 x 21.0 cm, Legal 8.5 x 14 inches.
    const struct {
        const char* page;
        std::int32_t orientation;
        Area seen;
    } cases[] = {
        {"A5 - 148 x 210 mm", 1, {1748, 2480}},   {"A5 - 148 x 210 mm", 2, {2480, 1748}},
        {"A5 - 148 x 210 mm", 3, {1748, 2480}},   {"A5 - 148 x 210 mm", 4, {2480, 1748}},
        {"Legal - 8.5 x 14 in", 1, {2550, 4200}}, {"Legal - 8.5 x 14 in", 2, {4200, 2550}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.page) + ", orientation " + std::to_string(c.orientation));
        // Both orders: the orientation before the page size, and after it.
        for (const bool pageFirst : {false, true}) {
            if (pageFirst) {
                ASSERT_EQ(host.SetText(kPageSize, c.page), 0);
            }
            ASSERT_EQ(host.SetLong(kDataOrientation, c.orientation), 0);
            if (!pageFirst) {
                ASSERT_EQ(host.SetText(kPageSize, c.page), 0);
            }
            const Area whole = Read(host);
            EXPECT_EQ(whole.width, c.seen.width) << "page first " << pageFirst;
            EXPECT_EQ(whole.length, c.seen.length) << "page first " << pageFirst;
        }
        // A window of the host's own within the turned page reads back as it was set.
        ASSERT_EQ(host.SetLong(kImageWidth, c.seen.width - 300), 0);
        ASSERT_EQ(host.SetLong(kImageLength, c.seen.length - 600), 0);
        const Area own = Read(host);
        EXPECT_EQ(own.width, c.seen.width - 300);
        EXPECT_EQ(own.length, c.seen.length - 600);
    }
}

}  // namespace
