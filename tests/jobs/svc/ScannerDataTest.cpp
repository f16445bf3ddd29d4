/*
 * Checks the byte-level scanner helpers on buffers built in memory, so no device is needed. Panel
 * and INQUIRY bytes are decoded, service pages are edited in place and read back, and escape
 * requests are compared at fixed offsets. Each test fills its own buffers and shares no state with
 * the others.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "svc/ScannerData.h"

using namespace svc;

TEST(Panel, GivesTheFirstButtonWhoseBitIsSet) {
    const struct {
        std::uint8_t byte;
        int button;
    } cases[] = {{0x80, 1}, {0x40, 2}, {0x04, 3}, {0x84, 1}, {0x44, 2}, {0x3B, 0}, {0x00, 0}};
    // Bits 0x80, 0x40 and 0x04 give buttons 1, 2 and 3, and the lowest button wins: 0x84 gives 1.
    // 0x3B has none of the three bits, so it gives 0.
    for (const auto& c : cases) {
        const std::uint8_t panel[8] = {c.byte};
        EXPECT_EQ(ButtonFromPanel(panel), c.button) << int(c.byte);
    }
}

TEST(Inquiry, ProductNameLosesItsTrailingBlanks) {
    std::uint8_t inquiry[36] = {};
    std::memcpy(inquiry + 16, "QX-410          ", 16);
    EXPECT_EQ(ProductNameFromInquiry(inquiry), "QX-410");
    std::memcpy(inquiry + 16, "ABCDEFGHIJKLMNOP", 16);
    EXPECT_EQ(ProductNameFromInquiry(inquiry), "ABCDEFGHIJKLMNOP");
    // With 20 bytes the name field at 16 to 31 is cut short: the result is empty, not a partial
    // name.
    EXPECT_EQ(ProductNameFromInquiry(std::span<const std::uint8_t>(inquiry, 20)), "");
}

TEST(ServicePages, CountersAndResetUseTheirBigEndianFields) {
    std::uint8_t page[128] = {};
    WriteBigEndian32(page, 4, 150000);
    WriteBigEndian32(page, 68, 40000);
    // The stamp is read back as signed, so this becomes -2. The roller count is a difference:
    // 150000 - 40000 = 110000.
    WriteBigEndian32(page, 72, 0xFFFFFFFE);
    const auto counters = CountersFromServicePage0(page);
    EXPECT_EQ(counters.totalPages, 150000u);
    EXPECT_EQ(counters.rollerPages, 110000u);
    EXPECT_EQ(counters.resetStamp, -2);
    ResetRollerCounters(page, 0x12345678);
    for (std::size_t offset : {68u, 76u, 84u}) {
        EXPECT_EQ(ReadBigEndian32(page, offset), 150000u);
        EXPECT_EQ(ReadBigEndian32(page, offset + 4), 0x12345678u);
    }
    EXPECT_EQ(CountersFromServicePage0(page).rollerPages, 0u);

    std::uint8_t page1[128] = {};
    WriteBigEndian32(page1, 16, 777);
    // A maximum length of 0 keeps the stored 777.
    SetSleepAndMaxLength(page1, 10000, 0);
    EXPECT_EQ(MaxLengthFromServicePage1(page1), 777u);
    SetSleepAndMaxLength(page1, 10000, kLongDocumentLength);
    EXPECT_EQ(ReadBigEndian32(page1, 12), 10000u);
    EXPECT_EQ(MaxLengthFromServicePage1(page1), kLongDocumentLength);
}

TEST(EscapeRequest, CarriesItsCommandAndDataAtTheirPlaces) {
    const auto in = BuildEscapeRequest(kReadPanel, Direction::In, {}, 8);
    ASSERT_EQ(in.size(), 28u);
    EXPECT_EQ(in[0], 1);
    EXPECT_EQ(in[4], 0x28);
    EXPECT_EQ(in[6], 0x84);
    EXPECT_EQ(in[14], 10);
    EXPECT_EQ(in[20], 8);
    EXPECT_EQ(EscapeReplySize(Direction::In, 8), 76u);
    // 68 + 3 would be 71, but the size does not drop below 72.
    EXPECT_EQ(EscapeReplySize(Direction::In, 3), 72u);
    EXPECT_EQ(EscapeReplySize(Direction::None, 0), 72u);

    std::uint8_t page[128];
    for (int i = 0; i < 128; ++i) page[i] = static_cast<std::uint8_t>(i);
    const auto out = BuildEscapeRequest(kSendServicePage1, Direction::Out, page, 128);
    ASSERT_EQ(out.size(), 24u + 128u);
    EXPECT_EQ(out[9], 1);
    EXPECT_EQ(out[24 + 127], 127);
    EXPECT_EQ(BuildEscapeRequest(kTestUnitReady, Direction::None, {}, 0).size(), 28u);
}
