// Side-by-side joins and the blank decision.

#include "FilterProcess/PageJoin.h"

#include "VlmClassLib/ImageInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace vlm::filter {
namespace {

// The sides differ in width and height. 13 + 7 bits make lines of 20 pixels, and the taller side
// gives the 10 lines. Both inputs come from new and are neither used nor freed here once they are
// handed to JoinSideBySide.
TEST(PageJoin, PutsTheRightSideBehindTheLeftAndFillsTheShorterOne) {
    auto left = new CImageInfo(13, 10, 1, 1, 1);
    auto right = new CImageInfo(7, 8, 1, 1, 1);
    std::memset(left->Buffer(), 0x00, left->BufferSize());
    std::memset(right->Buffer(), 0xFF, right->BufferSize());
    std::unique_ptr<CImageInfo> joined(JoinSideBySide(left, right, true, 0));
    ASSERT_EQ(joined->Width(), 20);
    ASSERT_EQ(joined->Height(), 10);
    ASSERT_EQ(joined->Sync(), 3);
    // Bits 13..19 are the right side: 0000 0000 0000 0111 1111 ....
    EXPECT_EQ(joined->Buffer()[0], 0x00);
    EXPECT_EQ(joined->Buffer()[1], 0x07);
    // Pixels 16 to 19 fill the high half of byte 2. The low half lies beyond the width of 20, so
    // it is masked out and may hold any value.
    EXPECT_EQ(joined->Buffer()[2] & 0xF0, 0xF0);
    // The last two lines: the right part is fill, white (1 in the normal form, where 0 is black).
    EXPECT_EQ(joined->Buffer()[9 * 3 + 1] & 0x07, 0x07);
    EXPECT_EQ(joined->Buffer()[9 * 3 + 0], 0x00);

    // Three-sample pixels, 3 and 2 wide: the left side ends at byte 8 and the right side starts at
    // byte 9. 15 bytes of pixels give a line of 16.
    auto grey = new CImageInfo(3, 2, 8, 3, 0);
    auto other = new CImageInfo(2, 1, 8, 3, 0);
    std::memset(grey->Buffer(), 1, grey->BufferSize());
    std::memset(other->Buffer(), 2, other->BufferSize());
    std::unique_ptr<CImageInfo> colour(JoinSideBySide(grey, other, false, 1));
    ASSERT_EQ(colour->Sync(), 16);
    EXPECT_EQ(colour->Buffer()[8], 1);
    EXPECT_EQ(colour->Buffer()[9], 2);
    EXPECT_EQ(colour->Buffer()[16 + 9], 0);  // black fill below the shorter right side

    // Sides of 8 and 1 bits a sample cannot share a line, so the join throws an int.
    EXPECT_THROW(
        JoinSideBySide(new CImageInfo(4, 4, 8, 1, 1), new CImageInfo(4, 4, 1, 1, 1), true, 0), int);
}

TEST(PageJoin, PlacesTheRightSidesBitsWhereverTheLeftEnds) {
    // Every left width 1..16 against a right side of random bits, read back pixel by pixel.
    for (int leftWidth = 1; leftWidth <= 16; ++leftWidth) {
        auto left = new CImageInfo(leftWidth, 1, 1, 1, 1);
        auto right = new CImageInfo(29, 1, 1, 1, 1);
        std::memset(left->Buffer(), 0, left->BufferSize());
        std::uint32_t seed = 77u + static_cast<std::uint32_t>(leftWidth);
        for (std::uint32_t i = 0; i < right->BufferSize(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            right->Buffer()[i] = static_cast<std::uint8_t>(seed >> 24);
        }
        // The expected bits are collected before the join, because right is not touched after it
        // has been passed on. Its 29 pixels leave three spare bits in the last byte, which are not
        // compared.
        std::vector<int> expected;
        for (int x = 0; x < 29; ++x)
            expected.push_back((right->Buffer()[x / 8] >> (7 - x % 8)) & 1);
        std::unique_ptr<CImageInfo> joined(JoinSideBySide(left, right, true, 0));
        for (int x = 0; x < leftWidth; ++x)
            ASSERT_EQ((joined->Buffer()[x / 8] >> (7 - x % 8)) & 1, 0) << leftWidth;
        for (int x = 0; x < 29; ++x) {
            // With a left width of 5, pixel 3 of the right side lands at 8, the top bit of byte 1.
            // Only the widths 8 and 16 let the right side start on a byte boundary; the others
            // need its bits shifted.
            const int at = leftWidth + x;
            ASSERT_EQ((joined->Buffer()[at / 8] >> (7 - at % 8)) & 1,
                      expected[static_cast<std::size_t>(x)])
                << leftWidth << " " << x;
        }
    }
}

// At 300 dpi the divisor is 3 + 0.8, so 4749 gives 1249.7 and 4751 gives 1250.3, one on either
// side of 1250. The count must be strictly below the threshold, which is why a threshold of 0
// finds no page blank. 75 dpi has no whole hundred and answers false.
TEST(BlankDecision, DividesByTheResolutionsHundredsAndItsAddend) {
    BlankThresholdTable table;
    FillBlankThresholds(table);
    EXPECT_TRUE(IsBlankByCount(4749, 300, 1250, table));  // 4749 / 3.8 < 1250
    EXPECT_FALSE(IsBlankByCount(4751, 300, 1250, table));
    EXPECT_TRUE(IsBlankByCount(15, 150, 16, table));  // divisor 1
    EXPECT_TRUE(IsBlankByCount(31, 250, 16, table));  // no entry: divisor 2
    EXPECT_FALSE(IsBlankByCount(0, 600, 0, table));   // threshold 0
    EXPECT_FALSE(IsBlankByCount(0, 75, 10, table));   // divisor 0
}

}  // namespace
}  // namespace vlm::filter

#include "FilterProcess/CaretText.h"

namespace vlm::filter {
namespace {

TEST(CaretText, DoublesQuotesAndCaretsAndShowsControlCharacters) {
    EXPECT_EQ(CaretEscape("a\"b^c\td\x01"), "a\"\"b^^c^Id^A");
    EXPECT_EQ(CaretEscape(nullptr), "");
}

}  // namespace
}  // namespace vlm::filter
