// The window helpers: the window a selection stands for, the exchange of two windows' values and
// the names of the maker's tag ids.

#include <string>

#include "Rig.h"

namespace {

using WindowValues = rig::Commands;

TEST_F(WindowValues, FrontAndBackWindowOfASelection) {
    const std::uint16_t indexed = driver.GetTagByName("DropOut").GetTagID();
    const std::uint16_t plain = driver.GetTagByName("ScanType").GetTagID();
    const struct {
        std::int32_t window, front, back;
    } cases[] = {{0, 1, -1}, {-2, 2, -2}, {2, 2, -2}, {1, 1, -1}};
    for (const auto& c : cases) {
        driver.Set("Window", c.window);
        EXPECT_EQ(driver.GetFrontWindowIndex(indexed), c.front) << c.window;
        EXPECT_EQ(driver.GetBackWindowIndex(indexed), c.back) << c.window;
        EXPECT_EQ(driver.GetFrontWindowIndex(plain), 0);
        EXPECT_EQ(driver.GetBackWindowIndex(plain), 0);
    }
}

TEST_F(WindowValues, SwapExchangesEveryWindowIndexedValue) {
    driver.Set("Window", 1);
    driver.Set("DropOut", 1);
    driver.Set("Window", 2);
    driver.Set("DropOut", 2);
    driver.Set("Window", -1);
    driver.SwapWindows(1, 2);
    EXPECT_EQ(driver.Get("Window"), -1);
    driver.Set("Window", 1);
    EXPECT_EQ(driver.Get("DropOut"), 2);
    driver.Set("Window", 2);
    EXPECT_EQ(driver.Get("DropOut"), 1);
    // With one window a side there is nothing to exchange.
    driver.pM->m_nWindowCountFrontMax = driver.pM->m_nWindowCountBackMax = 1;
    driver.SwapWindows(1, 2);
    driver.pM->m_nWindowCountFrontMax = driver.pM->m_nWindowCountBackMax = 2;
    EXPECT_EQ(driver.Get("DropOut"), 1);
}

TEST_F(WindowValues, NamesOfTheMakersTagIds) {
    char name[256] = {};
    EXPECT_EQ(driver.GetTagIdName(2169, name, sizeof name, 0), 24);
    EXPECT_STREQ(name, "TAG_VL_DRIVER_POINTERTAG");
    EXPECT_EQ(driver.GetTagIdName(1792, nullptr, 0, 0), 23);
    char small[5] = {};
    EXPECT_EQ(driver.GetTagIdName(1793, small, sizeof small, 0), 4);
    EXPECT_STREQ(small, "TAG_");
    // Ids outside the table go to the panel library, which this driver has not loaded.
    for (std::uint32_t id : {1802u, 1808u, 2109u, 2156u})
        EXPECT_LT(driver.GetTagIdName(id, name, sizeof name, 0), 0) << id;
}

}  // namespace
