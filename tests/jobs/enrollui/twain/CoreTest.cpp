// Page division, row copies and the names of the triplet trace.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "enrollui/twain/Bunkatsu.h"
#include "enrollui/twain/ImageRecords.h"
#include "enrollui/twain/TwainNames.h"

namespace lmr {
namespace {

// info.lpImage points into bytes. Moving a Page keeps that buffer, but a copy would still point at
// the original's bytes.
struct Page {
    std::vector<std::uint8_t> bytes;
    IMGINFO info;
};

/// A page whose every byte tells its row and its place in the row.
Page MakePage(int width, int height, int bitsPerSample, int samples, int sync) {
    Page page;
    page.bytes.resize(static_cast<std::size_t>(sync) * height);
    for (int row = 0; row < height; ++row)
        for (int i = 0; i < sync; ++i)
            page.bytes[row * sync + i] = static_cast<std::uint8_t>(row * 17 + i);
    page.info.lpImage = page.bytes.data();
    page.info.width = width;
    page.info.height = height;
    page.info.sync = sync;
    page.info.bufferSize = static_cast<std::uint32_t>(page.bytes.size());
    page.info.bitsPerSample = bitsPerSample;
    page.info.samplesPerPixel = samples;
    page.info.xResolution = page.info.yResolution = 200;
    return page;
}

// Repeats the formula of MakePage, with the offset in bytes rather than pixels. Values wrap at
// 256: row 3, offset 666 gives 717, stored as 205.
std::uint8_t SourceByte(int row, int offset) {
    return static_cast<std::uint8_t>(row * 17 + offset);
}

TEST(PageDivision, PiecesStartWhereTheColumnsBegin) {
    // 1-bit pieces start at a plain third of the row; 8-bit ones at whole 3-byte groups.
    const struct {
        int width, bits, samples, sync;
        // Expected byte offsets. 1000 bytes in thirds give 333 and 666; 3000 bytes give 1000 and
        // 2000, which rise to the next multiples of 3, 1002 and 2001.
        int starts[3];
    } cases[] = {{8000, 1, 1, 1000, {0, 333, 666}}, {1000, 8, 3, 3000, {0, 1002, 2001}}};
    for (const auto& c : cases) {
        Page page = MakePage(c.width, 4, c.bits, c.samples, c.sync);
        CBunkatsu division(&page.info, 3, 1, 0, 0);
        ASSERT_EQ(division.Divide(), 0);
        ASSERT_EQ(division.Count(), 3);
        for (int k = 0; k < 3; ++k) {
            const IMGINFO& piece = division.Piece(k);
            // The division rounds down: 8000 pixels make pieces of 2666, and the two left over are
            // in no piece's width.
            EXPECT_EQ(piece.width, c.width / 3);
            EXPECT_EQ(piece.height, 4);
            EXPECT_EQ(piece.lpImage[0], SourceByte(0, c.starts[k]))
                << "bits " << c.bits << " piece " << k;
            // The last row is reached with the piece's own row size, while its content must come
            // from the source's row 3.
            EXPECT_EQ(piece.lpImage[piece.sync * 3], SourceByte(3, c.starts[k]));
        }
    }
}

TEST(PageDivision, RowBandsFollowEachOtherDownThePage) {
    Page page = MakePage(64, 9, 8, 1, 64);
    CBunkatsu division(&page.info, 2, 3, 0, 0);
    ASSERT_EQ(division.Divide(), 0);
    ASSERT_EQ(division.Count(), 6);
    // Piece k + j * columns is band j, column k; each band is 3 rows. 8-bit columns start at whole
    // 3-byte groups: 32 becomes 33.
    EXPECT_EQ(division.Piece(4).lpImage[0], SourceByte(6, 0));
    EXPECT_EQ(division.Piece(5).lpImage[0], SourceByte(6, 33));
    // Half of 64 pixels is 32 bytes, already a multiple of 4, so the row needs no padding even
    // though the second column starts at 33.
    EXPECT_EQ(division.Piece(3).sync, 32);
    EXPECT_EQ(division.Piece(3).bufferSize, 32u * 3);
}

TEST(PageDivision, GridIsClampedToOneToFour) {
    Page page = MakePage(80, 8, 8, 1, 80);
    const struct {
        int columns, rows, count;
    } cases[] = {{5, 1, 4}, {0, 1, 1}, {0, 0, 1}, {4, 9, 16}};
    // Both directions are clamped separately: 5 columns become 4, 0 becomes 1, and 4 by 9 becomes
    // 4 by 4, hence 16 pieces.
    for (const auto& c : cases) {
        CBunkatsu division(&page.info, c.columns, c.rows, 0, 0);
        ASSERT_EQ(division.Divide(), 0);
        EXPECT_EQ(division.Count(), c.count) << c.columns << "x" << c.rows;
    }
}

TEST(PageDivision, OrderOptionReversesThePiecesOfItsSide) {
    Page page = MakePage(480, 2, 1, 1, 60);
    const struct {
        // The option acts like one bit per side: 1 reverses side 0, 2 reverses side 1, and 3
        // includes side 0.
        int option, side;
        bool reversed;
    } cases[] = {{0, 0, false}, {1, 0, true}, {1, 1, false},
                 {2, 0, false}, {2, 1, true}, {3, 0, true}};
    for (const auto& c : cases) {
        CBunkatsu division(&page.info, 3, 1, c.option, c.side);
        ASSERT_EQ(division.Divide(), 0);
        const std::uint8_t first = division.Piece(0).lpImage[0];
        // The 60-byte row makes three pieces of 20 bytes, so in reversed order the first piece is
        // the one that starts at byte 40.
        EXPECT_EQ(first, c.reversed ? SourceByte(0, 40) : SourceByte(0, 0))
            << "option " << c.option << " side " << c.side;
    }
}

TEST(PageDivision, CopiesStayInsideTheSourceRow) {
    // Three 3-byte pixels per piece need 12 padded bytes; the last piece starts at byte 18 of a
    // 28-byte row, so it may copy only 10.
    Page page = MakePage(9, 3, 8, 3, 28);
    CBunkatsu division(&page.info, 3, 1, 0, 0);
    ASSERT_EQ(division.Divide(), 0);
    const IMGINFO& last = division.Piece(2);
    EXPECT_EQ(last.sync, 12);
    // Byte 18 + 9 = 27 is the last of the source row; the piece's two remaining bytes have no
    // source.
    EXPECT_EQ(last.lpImage[9], SourceByte(0, 27));
    EXPECT_EQ(last.lpImage[10], 0) << "bytes beyond the source row are left empty";
    EXPECT_EQ(last.lpImage[12 * 2 + 9], SourceByte(2, 27));
}

TEST(PageDivision, PagesWithoutPixelsAreNotDivided) {
    Page page = MakePage(10, 10, 8, 1, 12);
    page.info.width = page.info.height = -1;  // a JPEG page
    CBunkatsu division(&page.info, 2, 2, 0, 0);
    EXPECT_EQ(division.Divide(), -1);
}

TEST(RowGeometry, PadsRowsAndRefusesImpossibleSizes) {
    // 24 bits by 3 pixels are 9 bytes, padded to 12; 33 single bits need 5 bytes, padded to 8.
    EXPECT_EQ(PaddedRowBytes(24, 3), 12u);
    EXPECT_EQ(PaddedRowBytes(1, 33), 8u);
    EXPECT_EQ(PaddedRowBytes(8, 0), 0u);
    // A width of 0 is a valid row of 0 bytes, whereas a negative or overflowing size gives no
    // value, so callers must tell the two apart.
    EXPECT_FALSE(PaddedRowBytes(24, -1));
    EXPECT_FALSE(PaddedRowBytes(24, 0x7FFFFFFF));
    EXPECT_EQ(ImageBytes(12, 10), 120u);
    EXPECT_FALSE(ImageBytes(12, -1));
    // The product is 2^32, one more than 32 bits can hold.
    EXPECT_FALSE(ImageBytes(0x10000, 0x10000));
}

TEST(RowGeometry, ReversesEachPixelsBytes) {
    const std::vector<std::uint8_t> rgb{1, 2, 3, 4, 5, 6, 7};
    // The filler shows that the seventh byte, an incomplete triple, is not written; turned in
    // place, the row keeps its own 7 there.
    std::vector<std::uint8_t> bgr(7, 0xEE);
    CopyRowReversingTriples(rgb, bgr);
    EXPECT_EQ(bgr, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 0xEE}));
    // A row that was read into its final place is turned where it lies.
    std::vector<std::uint8_t> row = rgb;
    CopyRowReversingTriples(row, row);
    EXPECT_EQ(row, (std::vector<std::uint8_t>{3, 2, 1, 6, 5, 4, 7}));
}

TEST(TripletNames, NameKnownCodesAndNumberTheRest) {
    EXPECT_EQ(DataTypeLabel(1), "/ DAT_CAPABILITY");
    EXPECT_EQ(DataTypeLabel(0x8001), "/ 32769");
    EXPECT_EQ(MessageLabel(259), "/ MSG_CLOSEDSOK");
    EXPECT_EQ(MessageLabel(0x8000), "/ MSG_CUSTOMBASE");
    EXPECT_EQ(MessageLabel(9), "/ 9");
    EXPECT_EQ(CapabilityLabel(0x1118), "// ---ICAP_XRESOLUTION");
    EXPECT_EQ(CapabilityLabel(0x8063), "// ---CCAP_VLM_LASTPAGE_SIDE");
    EXPECT_EQ(CapabilityLabel(0x8100), "// ---33024");
    EXPECT_STREQ(ReturnCodeName(7), "TWRC_ENDOFLIST");
    // Unlike the labels, which fall back to the decimal number, an unknown return code gives a
    // null pointer that the caller must check.
    EXPECT_EQ(ReturnCodeName(8), nullptr);
}

}  // namespace
}  // namespace lmr
