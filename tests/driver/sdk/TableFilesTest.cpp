#include <gtest/gtest.h>

#include <string>

#include "sdk/TableFiles.h"

using namespace sdk;

namespace {

std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Repeated(std::string head, const std::string& line, int count) {
    for (int i = 0; i < count; ++i) head += line;
    return head;
}

int ErrorOf(auto parse) {
    try {
        parse();
    } catch (int code) {
        return code;
    }
    return 0;
}

}  // namespace

TEST(GammaFile, ReadsTheEntriesAsLow16Bits) {
    const std::string file = "My curve\r\n3\r\n0\r\n70000 trailing\r\n255\r\n";
    const auto values = ParseGammaFile(Bytes(file));
    EXPECT_EQ(values, (std::vector<std::uint16_t>{0, 4464, 255}));
}

TEST(GammaFile, RefusesDamagedFiles) {
    const std::string cases[] = {
        "x\r\n2\r\n 5\r\n6\r\n",                       // a blank before the digits
        "x\r\n3\r\n1\r\n2\r\n",                        // fewer entries than the count
        "x\r\n1\r\n" + std::string(78, '1') + "\r\n",  // a line over 77 characters
        "x\r\n70000\r\n",                              // more entries than a tag holds
    };
    for (const std::string& file : cases)
        EXPECT_EQ(ErrorOf([&] { ParseGammaFile(Bytes(file)); }), -4501) << file;
}

TEST(DitherFile, ReadsRowsAndFillsMissingValuesWithZero) {
    const std::string file = "pattern\r\n3,2\r\n1,,3,\r\n4,5\r\n";
    const DitherPattern p = ParseDitherFile(Bytes(file));
    EXPECT_EQ(p.columns, 3);
    EXPECT_EQ(p.rows, 2);
    EXPECT_EQ(p.values, (std::vector<std::uint16_t>{1, 0, 3, 4, 5, 0}));
}

TEST(DitherFile, RefusesSizesBeyondTheLimitsOrTheFile) {
    const std::string cases[] = {
        "x\r\n64,32\r\n",                                // more values than a pattern holds
        "x\r\n8,8\r\n" + std::string(90, '1') + "\r\n",  // a line over 77 characters
        "Dither\r\n0?4294967295\r\n",                    // no columns, four billion rows
        "x\r\n2000,0\r\n",                               // no rows, too many columns
        Repeated("x\r\n0,1025\r\n", "\r\n", 1025),       // rows beyond the limit
        "x\r\n2,3\r\n1,2,\r\n3,4,\r\n",                  // fewer rows than it claims
    };
    for (const std::string& file : cases)
        EXPECT_EQ(ErrorOf([&] { ParseDitherFile(Bytes(file)); }), -4501) << file.substr(0, 40);
}
