// Where the light-curve cache file lies: below the maker's folder, in a folder named for the
// library's own file, so that a copy of the library under another name keeps a cache of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "Driver.h"

namespace {

using rig::Bytes;

/// A light-curve block that holds no curves, under `stamp`.
Bytes EmptyCurveBlock(std::uint32_t stamp) {
    Bytes block(0x80000, 0);
    for (int i = 0; i < 4; ++i) block[i] = static_cast<std::uint8_t>(stamp >> (8 * i));
    return block;
}

bool Exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(LightCurveCache, LiesInAFolderNamedForTheLibrarysFile) {
    const std::string base = vscan::DefaultHost().TempFolder() + "Velmo Electronics/";
    const struct {
        const char* title;  // empty: the library under its own name
        const char* folder;
    } cases[] = {{"", "VlmVSMirva"}, {"VlmVSCopy", "VlmVSCopy"}};
    std::uint32_t stamp = 0x12ABCD;
    for (const auto& c : cases) {
        const std::string cached =
            base + c.folder + "/VlmMrvDkt" + (stamp == 0x12ABCD ? "0012ABCD" : "0012ABCE") + ".dat";
        std::remove(cached.c_str());
        rig::Driver driver(true);
        vscan::DefaultHost().moduleTitle = c.title;
        driver.device.lightCurves = EmptyCurveBlock(stamp);
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0) << c.title;
        EXPECT_TRUE(Exists(cached)) << cached;
        std::remove(cached.c_str());
        ++stamp;
    }
    std::filesystem::remove(base + "VlmVSCopy");
}

}  // namespace

TEST(LightCurveCache, AProgramFolderThatCannotTakeTheCacheLeavesTheScanUncorrectedNotFailed) {
    // Neither folder can hold the file: the program folder lies below a plain file.
    const std::string temp = vscan::DefaultHost().TempFolder();
    const std::string blocker = temp + "vscan-not-a-folder";
    if (std::FILE* f = std::fopen(blocker.c_str(), "wb")) std::fclose(f);
    rig::Driver driver(true);
    vscan::DefaultHost().appData = std::string();
    vscan::DefaultHost().programFiles = blocker + "/";
    driver.device.lightCurves = EmptyCurveBlock(0x7B);
    driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
    driver.device.pages = 2;
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    EXPECT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
    // The next scan tries the cache again, and reads the block again.
    const int reads = driver.device.memoryReads;
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_GT(driver.device.memoryReads, reads + 1);
    std::remove(blocker.c_str());
}
