// Bitmap files of pages and the runner's command line.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "BmpFile.h"
#include "CommandLine.h"

namespace runner {
namespace {

// Copies the bytes because header fields such as those at 2 and 10 are not aligned for a 32-bit
// read. The caller must make sure that four bytes follow `at`.
std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(BmpFile, RowsGoBottomUpAfterHeaderAndPalette) {
    const struct {
        int bits;
        std::uint32_t palette;
    } cases[] = {{24, 0}, {8, 256}, {1, 2}};
    for (const auto& c : cases) {
        const int width = 5, height = 3;
        const int sync = 16;  // wider than the padded row of every case
        std::vector<std::uint8_t> rows(sync * height);
        // Fills row r with 10 + r, so the first byte of a stored row tells which row it was: 10 is
        // the top, 12 the bottom.
        for (int r = 0; r < height; ++r) std::memset(rows.data() + r * sync, 10 + r, sync);
        const auto file = MakeBmpFile({width, height, sync, c.bits, 200, rows});
        ASSERT_FALSE(file.empty()) << c.bits;
        // Bitmap rows are padded to whole 32-bit words: 5 pixels of 8 bits give (40 + 31) / 32 * 4
        // = 8 bytes, and of 1 bit 36 / 32 * 4 = 4.
        const std::uint32_t row = (c.bits * width + 31) / 32 * 4;
        // File header, info header and four bytes for each palette entry: 54, 1078 and 62 for the
        // three cases.
        const std::uint32_t offset = 14 + 40 + c.palette * 4;
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(U32(file, 2), file.size());
        EXPECT_EQ(U32(file, 10), offset);
        EXPECT_EQ(file.size(), offset + row * height) << c.bits;
        EXPECT_EQ(file[offset], 12) << "the last row comes first";
        EXPECT_EQ(file[offset + 2 * row], 10);
        EXPECT_EQ(U32(file, 14 + 24), 7874u) << "200 dpi in pixels per metre";
    }
}

TEST(BmpFile, RefusesPagesThatDoNotMatchTheirRows) {
    std::vector<std::uint8_t> rows(100);
    // Ten rows of 12 bytes need 120, and only 100 are there.
    EXPECT_TRUE(MakeBmpFile({10, 10, 12, 8, 200, rows}).empty()) << "rows missing";
    EXPECT_TRUE(MakeBmpFile({10, 2, 8, 8, 200, rows}).empty()) << "sync shorter than a row";
    EXPECT_TRUE(MakeBmpFile({-1, -1, 8, 8, 200, rows}).empty()) << "a JPEG page";
    EXPECT_TRUE(MakeBmpFile({4, 2, 4, 16, 200, rows}).empty()) << "16 bits";
}

TEST(BmpFile, WrapsABitmapWithAFileHeader) {
    // One pixel of 24 bits takes 3 bytes, padded to 4, and there are two rows: 48 bytes in all.
    std::vector<std::uint8_t> dib(40 + 4 * 2, 0);
    const std::int32_t header[] = {40, 1, 2};
    std::memcpy(dib.data(), header, sizeof header);
    dib[14] = 24;  // bit count
    const auto file = WrapDib(dib);
    ASSERT_EQ(file.size(), 14 + dib.size());
    EXPECT_EQ(U32(file, 10), 54u);
    // 44 bytes leave room for only one of the two rows.
    dib.resize(44);
    EXPECT_TRUE(WrapDib(dib).empty()) << "a bitmap shorter than its header says";
}

TEST(CommandLine, NeedsBothSwitches) {
    const auto both =
        ParseCommandLine("/StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001 /StiEvent:{A1}");
    ASSERT_TRUE(both);
    EXPECT_EQ(both->device, "{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001");
    EXPECT_EQ(both->event, "{A1}");
    // Switch names match in either case, and quotes keep a value with a space together without
    // becoming part of it.
    const auto quoted = ParseCommandLine("/stidevice:\"a b\" /STIEVENT:e");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->device, "a b");
    EXPECT_FALSE(ParseCommandLine("/StiDevice:x"));
    EXPECT_FALSE(ParseCommandLine(""));
    // A switch with nothing after its colon counts as missing.
    EXPECT_FALSE(ParseCommandLine("/StiDevice: /StiEvent:e"));
}

}  // namespace
}  // namespace runner
