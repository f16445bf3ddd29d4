/*
 * Checks the image files byte by byte, in both directions. Images with known samples are written
 * to the temporary folder, read back raw and compared at fixed offsets of the BMP and TIFF
 * layouts. For reading, small bitmaps are put together in memory and handed to the parser, so
 * palettes, depths and damaged headers can be varied without a file. A last round trip joins
 * writer and reader. The offsets are tied to the header sizes, so a change to a written layout has
 * to be followed here.
 */
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace vlm;

namespace {

std::string TempPath(const char* name) {
    return (std::filesystem::temp_directory_path() / name).string();
}

std::vector<std::uint8_t> Read(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    // ASSERT macros need a void function, so a failed read is only recorded here. Callers that
    // index into the result should check its size first.
    EXPECT_TRUE(ReadWholeFile(path.c_str(), bytes));
    return bytes;
}

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint32_t v;
    // Copied rather than cast because fields such as the one at offset 10 are not aligned for 4
    // bytes. The bytes are taken in the machine's order, which on Windows is the little-endian
    // order of both formats.
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
std::uint16_t U16(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}

// A bitmap file of `bitCount` bits with the given palette and rows (bottom-up, padded by the
// caller).
std::vector<std::uint8_t> Bitmap(int width, int height, int bitCount,
                                 const std::vector<std::uint32_t>& palette,
                                 const std::vector<std::uint8_t>& rows) {
    // 14 bytes of file header, 40 of info header, then 4 for each palette entry. Fields not set
    // below stay 0, which in a BMP means no compression and a palette of full size for the depth.
    std::vector<std::uint8_t> file(54 + 4 * palette.size());
    // Taken before the rows are appended, since this length is where the pixels start.
    const std::uint32_t offset = static_cast<std::uint32_t>(file.size());
    file.insert(file.end(), rows.begin(), rows.end());
    file[0] = 'B';
    file[1] = 'M';
    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &offset, 4);
    const std::uint32_t header = 40;
    std::memcpy(&file[14], &header, 4);
    std::memcpy(&file[18], &width, 4);
    std::memcpy(&file[22], &height, 4);
    file[26] = 1;
    file[28] = static_cast<std::uint8_t>(bitCount);
    if (!palette.empty()) std::memcpy(&file[54], palette.data(), 4 * palette.size());
    return file;
}

std::vector<std::uint32_t> Greys(int n) {
    std::vector<std::uint32_t> palette;
    for (int i = 0; i < n; ++i) {
        // Spreads the greys evenly from black to white: for 16 entries the step is 17, so entry 1
        // is 0x11 and entry 15 is 0xFF. n must be at least 2, or the division is by zero.
        const std::uint32_t v = static_cast<std::uint32_t>(i * 255 / (n - 1));
        palette.push_back(v | v << 8 | v << 16);
    }
    return palette;
}

}  // namespace

TEST(BitmapWriting, InvertedBitonalImage) {
    CImageInfo image(10, 2, 1, 1, 0);
    image.Buffer()[0] = 0xFF;
    image.Buffer()[1] = 0xFF;  // padding bits of the line are written as they are
    image.Buffer()[4] = 0x80;
    // The flag changes the palette order and not the bits: 0x80 is stored and 0x80 is found in the
    // file.
    image.SetInvertedFlag(true);
    const std::string path = TempPath("vlm-bitonal.bmp");
    ASSERT_TRUE(image.WriteBitmapFile(path.c_str()));
    const auto file = Read(path);
    // 54 header bytes and two palette entries put the pixels at 62; two rows of 4 bytes end at 70.
    // The first image line is therefore the second row, from 66 on.
    ASSERT_EQ(file.size(), 70u);
    EXPECT_EQ(U32(file, 10), 62u);
    EXPECT_EQ(U32(file, 54), 0x00FFFFFFu);  // white first: 0 bits are white
    EXPECT_EQ(U32(file, 58), 0u);
    EXPECT_EQ(file[62], 0x80);  // the last image line comes first
    EXPECT_EQ(file[63], 0x00);
    EXPECT_EQ(file[66], 0xFF);
    EXPECT_EQ(file[68], 0x00);  // row padding is zero, not left-over memory
    std::remove(path.c_str());
}

TEST(BitmapWriting, GreyAndColourLayouts) {
    CImageInfo grey(3, 1, 8, 1, 0);
    const std::string path = TempPath("vlm-grey.bmp");
    ASSERT_TRUE(grey.WriteBitmapFile(path.c_str()));
    auto file = Read(path);
    // 54 + 256 * 4 = 1078. Entry 200 of the palette must be the grey 0xC8 in all three channels.
    EXPECT_EQ(U32(file, 10), 1078u);
    EXPECT_EQ(U32(file, 54 + 4 * 200), 0x00C8C8C8u);

    CImageInfo planes(2, 1, 8, 3, 1);
    const std::uint8_t rgb[] = {1, 2, 0, 0, 3,
                                4, 0, 0, 5, 6};  // R plane, G plane, B plane (sync 4)
    std::memcpy(planes.Buffer(), rgb, sizeof rgb);
    ASSERT_TRUE(planes.WriteBitmapFile(path.c_str()));
    file = Read(path);
    // The planes start at 0, 4 and 8, so the first pixel is R 1, G 3, B 5. A bitmap stores blue
    // first, which gives 5, 3, 1 and then 6, 4, 2.
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 54, file.begin() + 60),
              (std::vector<std::uint8_t>{5, 3, 1, 6, 4, 2}));

    // Sixteen-bit grey has no bitmap form here and is refused; the TIFF writer takes it.
    CImageInfo deep(3, 1, 16, 1, 0);
    EXPECT_FALSE(deep.WriteBitmapFile(path.c_str()));
    std::remove(path.c_str());
}

TEST(TiffWriting, SixteenBitGreyAndColour) {
    CImageInfo deep(3, 2, 16, 1, 0);
    for (int i = 0; i < 6; ++i) deep.SetWord(i % 3, i / 3, 0x0123);
    deep.SetResolution(300, 150);
    const std::string path = TempPath("vlm-deep.tif");
    ASSERT_TRUE(deep.WriteTiffFile(path.c_str()));
    auto file = Read(path);
    // The pixels start at 256 and rows are not padded: 3 * 2 samples of 2 bytes make 12.
    ASSERT_EQ(file.size(), 256u + 12u);
    // The 12-bit value moves up by 4 bits to fill the 16-bit sample, 0x0123 becoming 0x1230.
    EXPECT_EQ(U16(file, 256), 0x1230);
    // A directory entry has 12 bytes: tag at 0, type at 2, count at 4 and value at 8. The entries
    // start at 10, so 46 is the fourth of them, 70 the sixth, 94 the eighth and 106 the ninth.
    EXPECT_EQ(U16(file, 46 + 2 + 2), 1u);  // BitsPerSample count 1
    EXPECT_EQ(U16(file, 46 + 8), 16u);     // ... of 16
    EXPECT_EQ(U16(file, 70 + 8), 1u);      // black is zero
    EXPECT_EQ(U16(file, 94 + 8), 1u);      // one sample per pixel
    EXPECT_EQ(U32(file, 106 + 8), 12u);    // strip bytes
    // Each resolution is a fraction of two 32-bit numbers, so the numerators lie 8 bytes apart.
    EXPECT_EQ(U32(file, 160), 300u);
    EXPECT_EQ(U32(file, 168), 150u);  // the y resolution, not the x one

    CImageInfo colour(2, 1, 8, 3, 1);
    const std::uint8_t planes[] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6};
    std::memcpy(colour.Buffer(), planes, sizeof planes);
    ASSERT_TRUE(colour.WriteTiffFile(path.c_str()));
    file = Read(path);
    EXPECT_EQ(U16(file, 70 + 8), 2u);
    EXPECT_EQ(U16(file, 94 + 8), 3u);
    // Three 16-bit depths do not fit the 4-byte value field of an entry, so they are stored apart,
    // at 224.
    EXPECT_EQ(U16(file, 224), 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 256, file.end()),
              (std::vector<std::uint8_t>{1, 3, 5, 2, 4, 6}));  // interleaved

    std::vector<std::string> boxes;
    // The hook collects the text of the message box, so the refusal of a bitonal image can be
    // counted. It refers to a local vector and must be taken out before the test returns.
    SetImageBoxFn([&](const char* text) { boxes.emplace_back(text); });
    CImageInfo bits(8, 1, 1, 1, 0);
    EXPECT_FALSE(bits.WriteTiffFile(path.c_str()));
    SetImageBoxFn({});
    EXPECT_EQ(boxes.size(), 1u);
    std::remove(path.c_str());
}

TEST(BitmapReading, PalettesDecideGreyOrColour) {
    // 4 bits, 3 x 2 pixels; rows are 4 bytes each, bottom-up.
    const std::vector<std::uint8_t> rows = {0x0F, 0x80, 0, 0, 0x12, 0x30, 0, 0};
    // The temporary files live until the end of the whole statement, so the pointer stays valid
    // during the call. The second one is built just for its equal size.
    std::unique_ptr<CImageInfo> grey(CImageInfo::ReadBitmapMemory(
        Bitmap(3, 2, 4, Greys(16), rows).data(), Bitmap(3, 2, 4, Greys(16), rows).size(), false));
    ASSERT_NE(grey, nullptr);
    EXPECT_EQ(grey->Spp(), 1);
    EXPECT_EQ(grey->GetByte(0, 0), 0x11);  // index 1 of the top line
    // The first stored row is the bottom line with indices 0, 15 and 8, so pixel (1, 1) has index
    // 15, white.
    EXPECT_EQ(grey->GetByte(1, 1), 0xFF);

    auto palette = Greys(16);
    // One entry with unequal channels is enough to turn the result into three samples per pixel.
    // Index 3 is the last pixel of the top line, at byte 2 * 3 = 6 with red first.
    palette[3] = 0x00FF0000;  // red
    const auto file = Bitmap(3, 2, 4, palette, rows);
    std::unique_ptr<CImageInfo> colour(
        CImageInfo::ReadBitmapMemory(file.data(), file.size(), false));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->Spp(), 3);
    EXPECT_EQ(colour->Buffer()[6], 0xFF);  // pixel 2 of line 0 is red
    EXPECT_EQ(colour->Buffer()[7], 0x00);

    // With true the same file is reduced to one bit per pixel, where a set bit means black: 0x11
    // becomes 1 and 0xFF becomes 0.
    std::unique_ptr<CImageInfo> bitonal(
        CImageInfo::ReadBitmapMemory(file.data(), file.size(), true));
    ASSERT_NE(bitonal, nullptr);
    EXPECT_EQ(bitonal->Bps(), 1);
    EXPECT_TRUE(bitonal->IsInverted());
    EXPECT_EQ(bitonal->GetBit(0, 0), 1);  // dark grey is black
    EXPECT_EQ(bitonal->GetBit(1, 1), 0);
}

TEST(BitmapReading, DirectColourDepths) {
    // Sixteen bits are read as 5-6-5 with the low bits left 0, so full red is 31 << 3 = 0xF8 and
    // full green 63 << 2 = 0xFC. The bytes 1F F8 are the word 0xF81F, red and blue without green.
    // At 24 and 32 bits blue comes first, and the fourth byte of 32 is dropped.
    const struct {
        int bitCount;
        std::vector<std::uint8_t> row;
        std::vector<std::uint8_t> rgb;
    } cases[] = {
        {16, {0xFF, 0xFF, 0, 0}, {0xF8, 0xFC, 0xF8}},
        {16, {0x1F, 0xF8, 0, 0}, {0xF8, 0x00, 0xF8}},
        {24, {1, 2, 3, 0}, {3, 2, 1}},
        {32, {1, 2, 3, 4}, {3, 2, 1}},
    };
    for (const auto& c : cases) {
        const auto file = Bitmap(1, 1, c.bitCount, {}, c.row);
        std::unique_ptr<CImageInfo> image(
            CImageInfo::ReadBitmapMemory(file.data(), file.size(), false));
        ASSERT_NE(image, nullptr) << c.bitCount;
        EXPECT_EQ(std::vector<std::uint8_t>(image->Buffer(), image->Buffer() + 3), c.rgb)
            << c.bitCount;
    }
}

TEST(BitmapReading, BrokenAndTruncatedFiles) {
    const std::vector<std::uint8_t> rows(4 * 3, 0xFF);
    const auto good = Bitmap(8, 3, 1, {0xFFFFFF, 0}, rows);

    auto truncated = good;
    // The good file has 54 + 8 + 12 = 74 bytes. Without the last 5, 7 bytes of pixels are left,
    // one whole row of 4, so the image is cut to a height of 1 instead of being refused.
    truncated.erase(truncated.end() - 5, truncated.end());
    std::unique_ptr<CImageInfo> image(
        CImageInfo::ReadBitmapMemory(truncated.data(), truncated.size(), false));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Height(), 1);
    EXPECT_TRUE(image->IsInverted());

    auto withOffset = [&](std::uint32_t offset) {
        auto f = good;
        std::memcpy(&f[10], &offset, 4);
        return f;
    };
    auto withWidth = [&](std::int32_t width) {
        auto f = good;
        std::memcpy(&f[18], &width, 4);
        return f;
    };
    auto withBits = [&](std::uint8_t bits) {
        auto f = good;
        f[28] = bits;
        return f;
    };
    // Each entry breaks one field of a fresh copy. 0xFFFFFFF0 could wrap when a length is added,
    // an offset equal to the file size leaves no pixels, and 8 bits call for a palette up to 54 +
    // 1024 = 1078 in a file of 74. Forty bytes are less than the headers alone.
    const std::vector<std::vector<std::uint8_t>> broken = {
        withOffset(0xFFFFFFF0u),
        withOffset(static_cast<std::uint32_t>(good.size())),
        withWidth(0),
        withWidth(-8),
        withWidth(0x7FFFFFFF),
        withBits(8) /* palette beyond the end */,
        withBits(2),
        std::vector<std::uint8_t>(good.begin(), good.begin() + 40),
    };
    for (std::size_t i = 0; i < broken.size(); ++i) {
        EXPECT_EQ(CImageInfo::ReadBitmapMemory(broken[i].data(), broken[i].size(), false), nullptr)
            << i;
    }
}

TEST(BitmapFiles, WrittenFilesReadBack) {
    CImageInfo colour(5, 3, 8, 3, 0);
    // The fill also covers the padding behind the 15 visible bytes of a line. The file need not
    // preserve that, as IsEqual compares visible samples only.
    for (std::uint32_t i = 0; i < colour.BufferSize(); ++i)
        colour.Buffer()[i] = static_cast<std::uint8_t>(i * 7);
    const std::string path = TempPath("vlm-colour.bmp");
    ASSERT_TRUE(colour.WriteBitmapFile(path.c_str()));
    std::unique_ptr<CImageInfo> back(CImageInfo::ReadBitmapFile(path.c_str(), false));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsEqual(colour));
    std::remove(path.c_str());
    EXPECT_EQ(CImageInfo::ReadBitmapFile(path.c_str(), false), nullptr);
}
