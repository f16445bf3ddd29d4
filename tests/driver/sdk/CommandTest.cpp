#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/Command.h"
#include "sdk/ModelTable.h"
#include "sdk/Trace.h"

using namespace sdk;

namespace {

std::vector<std::string> g_lines;
void Capture(const char* line, bool) { g_lines.emplace_back(line); }

/// Captures the trace lines of one scope with every category on.
struct TraceCapture {
    TraceCapture() {
        g_lines.clear();
        SetTraceSink(Capture);
        g_traceMask = -1;
    }
    ~TraceCapture() {
        g_traceMask = 0;
        SetTraceSink(nullptr);
    }
};

struct Sample : SDKCmdC {
    SDKCmdFieldC op{CMDType::Byte, "operation", 0xC3};
    SDKCmdFieldC bits{CMDType::Bitfield, "bitfield"};
    SDKCmdFieldC high{CMDType::Bits, "high", 2, 0xE0};
    SDKCmdFieldC low{CMDType::Bits, "low", 0, 0x1F};
    SDKCmdFieldC length{CMDType::Bytes3, "length", 258};
    Sample() { Init("SAMPLE", {&op, &bits, &high, &low, &length}); }
};

}  // namespace

TEST(CommandTemplate, LaysFieldsOutBigEndianWithTheirDefaults) {
    Sample cmd;
    ASSERT_EQ(cmd.GetSize(), 5);
    const std::vector<std::uint8_t> bytes(cmd.GetBuffer(), cmd.GetBuffer() + 5);
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0xC3, 0x40, 0x00, 0x01, 0x02}));
    cmd.low.SetBits(0x1F);
    EXPECT_EQ(cmd.high.GetBits(), 2u);
    EXPECT_EQ(cmd.GetBuffer()[1], 0x5F);
}

TEST(CommandTemplate, SettersKeepToTheirFieldsBytesAndBits) {
    struct T : SDKCmdC {
        SDKCmdFieldC word{CMDType::Word, "word"};
        SDKCmdFieldC flags{CMDType::Bitfield, "bitfield"};
        SDKCmdFieldC two{CMDType::Bits, "two", 0, 0x0C};
        SDKCmdFieldC gap{CMDType::Bits, "gap", 0, 0x05};
        T() { EXPECT_EQ(Build("T", {&word, &flags, &two, &gap}), kNoShift); }
    } cmd;
    cmd.word.SetWord(74565);
    EXPECT_EQ(cmd.GetBuffer()[0], 0x23);
    EXPECT_EQ(cmd.GetBuffer()[1], 0x45);
    EXPECT_EQ(cmd.word.GetWord(), 9029u);
    cmd.GetBuffer()[2] = 0xF3;
    cmd.two.SetBits(9);
    EXPECT_EQ(cmd.GetBuffer()[2], 0xF7);
    cmd.gap.SetBits(0xFF);  // a mask with a gap reads 0 and ignores writes
    EXPECT_EQ(cmd.GetBuffer()[2], 0xF7);
    EXPECT_EQ(cmd.gap.GetBits(), 0u);
}

TEST(CommandTemplate, MaskShiftsAreDefinedForRunsOnly) {
    EXPECT_EQ(MaskShift(0xE0), 5);
    EXPECT_EQ(MaskShift(0x0C), 2);
    EXPECT_EQ(MaskShift(0x01), 0);
    for (std::uint8_t bad : {0x00, 0x05, 0x0B}) EXPECT_EQ(MaskShift(bad), kNoShift);
}

TEST(CommandTemplate, DumpsEveryFieldWithBytesUnderTheirColumns) {
    static const std::uint8_t kBytes[10] = {'%', 'A', 0, 0, 0, 0, 0, 0, 0, 0};
    struct T : SDKCmdC {
        SDKCmdFieldC op{CMDType::Byte, "operation", 0x12};
        SDKCmdFieldC reserved{CMDType::Reserved, "reserved_1", 10, kBytes};
        T() { Init("DUMPED", {&op, &reserved}); }
    } cmd;
    TraceCapture capture;
    cmd.Dump(kTraceScsiCmd);
    ASSERT_EQ(g_lines.size(), 8u);
    EXPECT_NE(g_lines[0].find("Dump of \"DUMPED\" (11 bytes):"), std::string::npos);
    EXPECT_NE(g_lines[3].find("0   byte  operation                 18         12 "),
              std::string::npos);
    EXPECT_NE(g_lines[4].find("1   10    reserved_1"), std::string::npos);
    EXPECT_NE(g_lines[4].find("25 41 00 00 %%A.."), std::string::npos);
    EXPECT_NE(g_lines[6].find(std::string(47, ' ') + "00 00       .."), std::string::npos);
}

TEST(ModelTable, FindsKeysInTheirModelsGroupOnly) {
    SDKModelEntry table[] = {{kModelStart, 150}, {1000, 1}, ModelText(1000, "text"),
                             {kModelStart, 151}, {2000, 5}, {0, 0}};
    SDKModelTableC model(table, 150);
    EXPECT_EQ(model.GetLong(1000, -1), 1);
    EXPECT_STREQ(model.GetString(1000, "none"), "text");
    EXPECT_EQ(model.GetLong(2000, -1), -1);
    EXPECT_EQ(model.SetValue(3000, 9), 9);
    EXPECT_EQ(model.GetLong(3000, -1), -1);
    model.Remove(1000);
    EXPECT_EQ(model.GetLong(1000, -1), -1);
    EXPECT_STREQ(model.GetString(1000, "none"), "text");
}
