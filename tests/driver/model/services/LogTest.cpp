// The driver log: its file, line prefix, cut lines and the rotation of its two modes.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "model/DriverLog.h"

namespace {

std::string TempPath(const char* name) {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    return std::string(folder) + name;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class DriverLog : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"Mirva_Driver.LOG", "Mirva_Driver0.LOG", "Mirva_Driver1.LOG"})
            ::DeleteFileA(TempPath(name).c_str());
    }
    void TearDown() override { model::SetDriverLogMode(0, 0); }
    const std::string log = TempPath("Mirva_Driver.LOG");
};

TEST_F(DriverLog, LinesCarryTheThreadAndAreCut) {
    model::SetDriverLogMode(1, 0);
    model::SetThreadLogName("SCAN");
    model::WriteDriverLog("first line");
    model::ClearThreadLogName();
    model::WriteDriverLog(std::string(2000, 'x').c_str());
    model::SetDriverLogMode(0, 0);
    model::WriteDriverLog("not written");
    const std::string text = Read(log);
    EXPECT_NE(text.find("[SCAN    :"), std::string::npos) << text.substr(0, 80);
    EXPECT_NE(text.find("]  first line\r\n"), std::string::npos);
    EXPECT_NE(text.find("[unknown :"), std::string::npos);
    EXPECT_NE(text.find(std::string(1023, 'x') + "\r\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(1024, 'x')), std::string::npos);
    EXPECT_EQ(text.find("not written"), std::string::npos);
}

TEST_F(DriverLog, OpenPerLineRotatesABigFileAtItsSizeCheck) {
    {
        std::ofstream big(log, std::ios::binary);
        big << std::string(0x80000, 'o');
    }
    model::SetDriverLogMode(1, 1);
    // The size is looked at every 101st line of the process.
    int lines = 0;
    while (!Exists(TempPath("Mirva_Driver0.LOG")) && lines < 101) {
        model::WriteDriverLog("line");
        ++lines;
    }
    ASSERT_TRUE(Exists(TempPath("Mirva_Driver0.LOG")));
    model::WriteDriverLog("the 101st");
    EXPECT_EQ(Read(TempPath("Mirva_Driver0.LOG")).substr(0, 4), "oooo");
    const std::string text = Read(log);
    EXPECT_NE(text.find("the 101st"), std::string::npos);
    EXPECT_LT(text.size(), 300u);
}

TEST_F(DriverLog, KeptOpenItRotatesOnceBeforeItsFirstLine) {
    {
        std::ofstream old(log, std::ios::binary);
        old << "old run";
    }
    model::SetDriverLogMode(2, 0);
    model::WriteDriverLog("new run");
    model::WriteDriverLog("second line");
    // Back to one open per line, so that the file is closed for reading.
    model::SetDriverLogMode(1, 0);
    model::WriteDriverLog("third line");
    EXPECT_EQ(Read(TempPath("Mirva_Driver0.LOG")), "old run");
    EXPECT_FALSE(Exists(TempPath("Mirva_Driver1.LOG")));
    const std::string text = Read(log);
    EXPECT_NE(text.find("new run"), std::string::npos);
    EXPECT_NE(text.find("third line"), std::string::npos);
}

}  // namespace
