/*
 * Checks the uninstaller's text helpers, which find the -c switch, strip quotes, split off a
 * folder and build the watcher's close command, on plain strings alone.
 */
#include <gtest/gtest.h>

#include "uninst/UninstallSteps.h"

using namespace uninst;

TEST(SwitchValue, IsTheRestOfTheFirstTokenStartingWithDashC) {
    const struct {
        const char* line;
        std::optional<std::string> value;
    } cases[] = {
        {"setup.exe -c\"C:\\Program Files\\Velmo\\JobUninst.dll\" -q",
         "\"C:\\Program Files\\Velmo\\JobUninst.dll\""},
        {"setup.exe   -x  -cD:\\a.dll  -cE:\\b.dll", "D:\\a.dll"},
        {"\"C:\\my -c dir\\setup.exe\" -cX", "X"},
        {"setup.exe -C:\\a.dll", std::nullopt},
        {"setup.exe -c -cE:\\b.dll", std::nullopt},
        {"setup.exe", std::nullopt},
        {"", std::nullopt},
    };
    // Quoted text is skipped as a unit, so the -c inside a quoted path does not count. A bare -c
    // ends the search with no value, even when -cE:\b.dll follows.
    for (const auto& c : cases) EXPECT_EQ(FindSwitchValue(c.line), c.value) << c.line;
}

TEST(Paths, LoseTheirQuotesAndGiveTheirFolder) {
    EXPECT_EQ(WithoutQuotes("\"C:\\a b\\x.dll\""), "C:\\a b\\x.dll");
    // A lone quote is no pair and stays.
    EXPECT_EQ(WithoutQuotes("\""), "\"");
    EXPECT_EQ(WithoutQuotes("C:\\x.dll"), "C:\\x.dll");
    EXPECT_EQ(FolderOf("C:\\a b\\x.dll"), "C:\\a b\\");
    EXPECT_EQ(FolderOf("x.dll"), "x.dll\\");
    EXPECT_EQ(WatcherCloseCommand("C:\\a b\\", "JobWatch.exe", "QX410.dll QX-410"),
              "\"C:\\a b\\JobWatch.exe\" CLOSE QX410.dll QX-410");
    EXPECT_EQ(WatcherCloseCommand("C:\\a\\", "", "QX410.dll"), "\"C:\\a\\\" CLOSE QX410.dll");
    // The folder is longer than MAX_PATH (260), so a fixed buffer of that size would cut it.
    const std::string longFolder = "C:\\" + std::string(400, 'd') + "\\";
    EXPECT_EQ(FolderOf(longFolder + "JobUninst.dll"), longFolder);
}
