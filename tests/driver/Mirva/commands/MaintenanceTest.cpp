// The adjustment program's command line.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Rig.h"

namespace {

/// A driver attached to device 7 on adapter 0.
class SeventhDevice : public rig::RecordingDriver {
public:
    std::int32_t GetCardNumber() override { return 7; }
};

TEST(Maintenance, TheProgramIsNamedAfterTheModuleAndTargetsTheAttachedDevice) {
    SeventhDevice driver;
    // Both buffers start out non-empty, so a command that was appended rather than written from
    // the start would fail the checks on how the words begin.
    char path[260] = "x", arguments[64] = "x";
    ASSERT_TRUE(driver.GetMaintenanceCommand(path, arguments));
    const std::string program = path;
    const std::string tail = "\\Velmo Electronics\\" + driver.GetModuleBaseName() + "\\shading.exe";
    // The subtraction below is unsigned: a path shorter than the tail would wrap round and make
    // substr throw instead of failing the test cleanly.
    ASSERT_GE(program.size(), tail.size());
    EXPECT_EQ(program.substr(program.size() - tail.size()), tail);
    const std::string words = arguments;
    // The space after the 7 keeps a number such as 70 from matching.
    EXPECT_NE(words.find("-target 7 "), std::string::npos) << words;
    EXPECT_EQ(words.rfind("-card ", 0), 0u) << words;
    EXPECT_NE(words.find(" -ignore_multiple"), std::string::npos) << words;
}

}  // namespace
