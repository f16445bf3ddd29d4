/*
 * Tests how single values are laid out in a registry key: byte values cut into numbered pieces,
 * text encoded with or without inversion, four-byte numbers and NUL-ended strings. Writes go
 * through the store's functions and are then checked twice, as raw bytes in the in-memory registry
 * and through the matching read function. Failed reads must leave the caller's variable as it was.
 */
#include <gtest/gtest.h>

#include "jobstore/StoredValue.h"
#include "jobstoretest/MemoryRegistry.h"

using namespace jobstore;
using jobstoretest::MemoryRegistry;

namespace {

constexpr std::string_view kKey = "SOFTWARE\\Velmo Electronics Inc.\\QX-410-JobKit\\Job01";

// The test framework builds a new fixture for each test, so they share no stored values. The
// registry has to be declared before the key, which is built from it.
struct Fixture : ::testing::Test {
    MemoryRegistry registry;
    KeyLocation key{registry, Root::CurrentUser, std::string(kKey)};

    std::vector<std::uint8_t> Stored(std::string_view name) {
        RegistryValue value;
        EXPECT_EQ(registry.QueryValue(Root::CurrentUser, kKey, name, value), kOk) << name;
        return value.data;
    }
    // Records no failure for an absent value, unlike Stored, so tests can ask for pieces that
    // should be gone.
    bool Has(std::string_view name) {
        RegistryValue value;
        return registry.QueryValue(Root::CurrentUser, kKey, name, value) == kOk;
    }
};

std::vector<std::uint8_t> Bytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // The pattern repeats only every 256 bytes, and 1000 is no multiple of that. Swapped or
    // shifted pieces therefore show up in the comparison.
    for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
    return bytes;
}

}  // namespace

using PieceLayout = Fixture;

TEST_F(PieceLayout, CutsIntoThousandBytePiecesAndJoinsThemBack) {
    const struct {
        std::size_t size;
        // An exact multiple of 1000 must not leave an empty piece behind, and one byte more must
        // start a second piece.
        std::vector<std::size_t> pieces;
    } cases[] = {{2500, {1000, 1000, 500}}, {1000, {1000}}, {1001, {1000, 1}}, {1, {1}}};
    for (const auto& c : cases) {
        MemoryRegistry fresh;
        KeyLocation at{fresh, Root::CurrentUser, std::string(kKey)};
        const auto bytes = Bytes(c.size);
        ASSERT_EQ(WriteChunkedBinary(at, "driver", bytes), kOk);
        std::vector<RegistryValue> values;
        fresh.EnumValues(Root::CurrentUser, kKey, values);
        ASSERT_EQ(values.size(), c.pieces.size()) << c.size;
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_EQ(values[i].name, "driver" + std::to_string(i));
            EXPECT_EQ(values[i].type, kRegBinary);
            EXPECT_EQ(values[i].data.size(), c.pieces[i]);
        }
        std::vector<std::uint8_t> read;
        ASSERT_EQ(ReadChunkedBinary(at, "driver", read), kOk);
        EXPECT_EQ(read, bytes) << c.size;
    }
}

TEST_F(PieceLayout, EmptyValueWritesNothingAndReadsAsNotFound) {
    ASSERT_EQ(WriteChunkedBinary(key, "devmode", {}), kOk);
    EXPECT_EQ(registry.KeyExists(Root::CurrentUser, kKey), kFileNotFound);
    // Starts with content, to show that a read that finds nothing does not clear its output.
    std::vector<std::uint8_t> read = {1, 2};
    EXPECT_EQ(ReadChunkedBinary(key, "devmode", read), kFileNotFound);
    EXPECT_EQ(read, (std::vector<std::uint8_t>{1, 2}));
}

TEST_F(PieceLayout, ShorterValueRemovesThePiecesOfALongerOne) {
    ASSERT_EQ(WriteChunkedBinary(key, "password", Bytes(2500)), kOk);
    ASSERT_EQ(WriteChunkedBinary(key, "password", EncodeText("abc", true)), kOk);
    // Three pieces shrink to one. If password1 and password2 stayed, a read that joins the pieces
    // by number would append old bytes to the new password.
    EXPECT_FALSE(Has("password1"));
    EXPECT_FALSE(Has("password2"));
    std::vector<std::uint8_t> read;
    ASSERT_EQ(ReadChunkedBinary(key, "password", read), kOk);
    EXPECT_EQ(DecodeText(read, true), "abc");
}

TEST_F(PieceLayout, AFailingPieceStopsTheWriteAndIsReturned) {
    registry.FailWrites([](std::string_view, std::string_view name) -> Status {
        return name == "driver1" ? kAccessDenied : kOk;
    });
    EXPECT_EQ(WriteChunkedBinary(key, "driver", Bytes(2500)), kAccessDenied);
    // The first piece stays after the failure: the write does not undo itself, so a caller that
    // needs all or nothing has to provide for that.
    EXPECT_TRUE(Has("driver0"));
    EXPECT_FALSE(Has("driver2"));
}

TEST_F(PieceLayout, PasswordsAreInvertedButForTheFinalNul) {
    ASSERT_EQ(WriteChunkedBinary(key, "password", EncodeText("abc", true)), kOk);
    // 'a' is 0x61 and its inverse is 0x9E. The NUL stays 0x00.
    EXPECT_EQ(Stored("password0"), (std::vector<std::uint8_t>{0x9E, 0x9D, 0x9C, 0x00}));
    ASSERT_EQ(WriteChunkedBinary(key, "pdf_UserPassword", EncodeText("", true)), kOk);
    // An empty password still stores its NUL, so it can be found again. An empty byte value, in
    // contrast, writes nothing and reads as not found.
    EXPECT_EQ(Stored("pdf_UserPassword0"), (std::vector<std::uint8_t>{0x00}));
    std::vector<std::uint8_t> read;
    ASSERT_EQ(ReadChunkedBinary(key, "pdf_UserPassword", read), kOk);
    EXPECT_EQ(DecodeText(read, true), "");
}

using PlainValues = Fixture;

TEST_F(PlainValues, NumbersAreFourBytesAndLongerDataIsMoreData) {
    ASSERT_EQ(WriteNumber(key, "function id", -1), kOk);
    EXPECT_EQ(Stored("function id"), (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    std::int32_t number = 0;
    ASSERT_EQ(ReadNumber(key, "function id", number), kOk);
    EXPECT_EQ(number, -1);

    const std::uint8_t eight[8] = {};
    registry.SetValue(Root::CurrentUser, kKey, "long", kRegBinary, eight);
    // The stored bytes are all zero, so a 5 that survives proves the number was not partly filled.
    number = 5;
    EXPECT_EQ(ReadNumber(key, "long", number), kMoreData);
    EXPECT_EQ(number, 5);
    EXPECT_EQ(ReadNumber(key, "absent", number), kFileNotFound);
    EXPECT_EQ(number, 5);
}

TEST_F(PlainValues, StringsEndAtTheirFirstNul) {
    ASSERT_EQ(WriteString(key, "title", "Scan"), kOk);
    EXPECT_EQ(Stored("title"), (std::vector<std::uint8_t>{'S', 'c', 'a', 'n', 0}));
    const std::uint8_t embedded[] = {'a', 'b', 0, 'c', 0};
    registry.SetValue(Root::CurrentUser, kKey, "title", kRegSz, embedded);
    std::string text;
    ASSERT_EQ(ReadString(key, "title", text), kOk);
    // The read stops at the first NUL although the stored data goes on with 'c'.
    EXPECT_EQ(text, "ab");
}

TEST(JobKeys, AreNamedWithTwoDigitsAtLeast) {
    EXPECT_EQ(JobKeyName(1), "Job01");
    EXPECT_EQ(JobKeyName(10), "Job10");
    // Two digits are a minimum, not a fixed width: the third digit is kept.
    EXPECT_EQ(JobKeyName(100), "Job100");
}
