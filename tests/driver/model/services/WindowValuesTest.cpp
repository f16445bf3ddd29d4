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

TEST_F(WindowValues, TheWindowIndexedTagsHoldAValueForEachWindow) {
    // This model has two windows a side, so the tags indexed while a side has several windows
    // are indexed as well as those indexed always: five values each, windows -2 to 2.
    const char* const indexed[] = {"SubWindowCount",
                                   "ColorEffect",
                                   "ColorEmphasis",
                                   "DropOut",
                                   "DropOutRGB",
                                   "DropOutRange",
                                   "XResolution",
                                   "YResolution",
                                   "Mode",
                                   "SamplesPerPixel",
                                   "BitsPerSample",
                                   "Compression",
                                   "Dither",
                                   "BrightnessAuto",
                                   "BrightnessManual",
                                   "Brightness",
                                   "ContrastAuto",
                                   "ContrastManual",
                                   "Contrast",
                                   "FilterTextEnhancedEx",
                                   "FilterTextEnhanced",
                                   "FilterTextEnhancedMode",
                                   "FilterAsc",
                                   "FilterAscBrightness"};
    for (const char* name : indexed) {
        const sdk::SDKTagBaseC& tag = driver.GetTagByName(name);
        EXPECT_TRUE(tag.IsWindowIndexed()) << name;
        EXPECT_EQ(tag.IndexMax(), 5) << name;
    }
    const char* const plain[] = {"XPositionInch",   "YPositionInch", "ImageWidthInch",
                                 "ImageLengthInch", "XPosition",     "YPosition",
                                 "ImageWidth",      "ImageLength",   "Window",
                                 "ScanType",        "DetectPageType"};
    for (const char* name : plain) {
        const sdk::SDKTagBaseC& tag = driver.GetTagByName(name);
        EXPECT_FALSE(tag.IsWindowIndexed()) << name;
        EXPECT_EQ(tag.IndexMax(), 1) << name;
    }
}

TEST_F(WindowValues, AnAllWindowsSetReachesTheWindowsOfItsKind) {
    // Values of windows -2, -1, 1 and 2 after a set of 5 over values of 9.
    const struct {
        std::int32_t window, type;
        std::int32_t values[4];
    } cases[] = {
        {0, 0, {5, 5, 5, 5}}, {0, 1, {9, 9, 5, 5}}, {0, 2, {5, 5, 9, 9}},
        {2, 0, {9, 9, 9, 5}}, {2, 1, {9, 9, 9, 5}}, {2, 2, {9, 9, 9, 5}},
    };
    const std::int32_t windows[] = {-2, -1, 1, 2};
    sdk::SDKTagBaseC& tag = driver.GetTagByName("SubWindowCount");
    ASSERT_TRUE(tag.IsWindowIndexed());
    for (const auto& c : cases) {
        for (std::int32_t w : windows) {
            driver.Set("Window", w);
            tag.UserSetLong(0, 9);
        }
        driver.Set("Window", c.window);
        driver.UserSetLongAllWindows(tag, 0, 5, c.type);
        EXPECT_EQ(driver.Get("Window"), c.window);
        for (int i = 0; i < 4; ++i) {
            driver.Set("Window", windows[i]);
            EXPECT_EQ(tag.UserGetLong(0), c.values[i])
                << "Window " << c.window << ", type " << c.type << ", window " << windows[i];
        }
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

TEST_F(WindowValues, SwapAlsoExchangesTheValuesOfTagsNotAvailable) {
    sdk::SDKTagBaseC* tag = nullptr;
    for (const auto& entry : driver.Tags()) {
        if (entry.tag->IsWindowIndexed() && entry.tag->GetType() == sdk::kTypeLong &&
            !entry.tag->IsEnabled()) {
            tag = entry.tag;
            break;
        }
    }
    ASSERT_NE(tag, nullptr);
    std::int32_t first = 0, last = 0;
    {
        sdk::SDKTagModelC::AllTagsScope all(driver);
        const sdk::SDKChoicePtrC choice = tag->GetChoice();
        first = choice->GetLong(sdk::kItemFirst);
        last = choice->GetLong(sdk::kItemLast);
        ASSERT_NE(first, last) << tag->GetName();
        driver.Set("Window", 1);
        tag->SetLong(0, first);
        driver.Set("Window", 2);
        tag->SetLong(0, last);
    }
    driver.SwapWindows(1, 2);
    sdk::SDKTagModelC::AllTagsScope all(driver);
    driver.Set("Window", 1);
    EXPECT_EQ(tag->GetLong(0), last) << tag->GetName();
    driver.Set("Window", 2);
    EXPECT_EQ(tag->GetLong(0), first) << tag->GetName();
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
