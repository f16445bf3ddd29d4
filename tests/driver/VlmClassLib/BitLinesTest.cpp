#include "VlmClassLib/BitLines.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

using namespace vlm;
using Bytes = std::vector<Byte>;

TEST(ByteLines, ReverseMirrorAndInvert) {
    Bytes a{1, 2, 3, 4};
    ReverseBytes(a.data(), a.size());
    EXPECT_EQ(a, (Bytes{4, 3, 2, 1}));

    Bytes b{1, 2, 3, 4, 5, 6};
    ReverseTriples(b.data(), b.size());
    EXPECT_EQ(b, (Bytes{4, 5, 6, 1, 2, 3}));

    Bytes c{0x01, 0x80};
    MirrorBits(c.data(), c.size());
    EXPECT_EQ(c, (Bytes{0x01, 0x80}));
    Bytes d{0x01, 0x02, 0x80};
    MirrorBits(d.data(), d.size());
    EXPECT_EQ(d, (Bytes{0x01, 0x40, 0x80}));

    Bytes e{0, 1, 2, 3, 4, 0xFF};
    InvertBytes(e.data(), e.size());
    EXPECT_EQ(e, (Bytes{0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0x00}));

    Bytes f{1, 2, 3, 4, 5, 6, 7};
    ReverseBytesInBlocks(f.data(), f.size(), 3);
    EXPECT_EQ(f, (Bytes{3, 2, 1, 6, 5, 4, 7}));
    SwapWordBytes(f.data(), f.size());
    EXPECT_EQ(f, (Bytes{2, 3, 6, 1, 4, 5, 7}));

    Bytes line{9, 9, 9, 9, 9, 9, 9, 9, 9};
    const Bytes mask{0xA0, 0x80};
    ZeroBytesByMask(line.data(), mask.data(), 9);
    EXPECT_EQ(line, (Bytes{0, 9, 0, 9, 9, 9, 9, 9, 0}));
}

TEST(ByteLines, NullBuffersAndZeroCountsDoNothing) {
    Bytes a{1, 2};
    CopyBytes(a.data(), nullptr, 2);
    InvertBytes(nullptr, 5);
    InvertBytes(a.data(), 0);
    SetBitRun(a.data(), 0, 0);
    EXPECT_EQ(a, (Bytes{1, 2}));
    EXPECT_EQ(CountBits(nullptr, 8), 0u);
}

TEST(BitLines, RunsAndCounts) {
    Bytes a{0, 0};
    SetBitRun(a.data(), 6, 4);
    EXPECT_EQ(a, (Bytes{0x03, 0xC0}));
    Bytes b(4, 0xFF);
    ClearBitRun(b.data(), 3, 22);
    EXPECT_EQ(b, (Bytes{0xE0, 0x00, 0x00, 0x7F}));
    Bytes c{0, 0};
    SetBitRun(c.data(), 2, 3);
    EXPECT_EQ(c, (Bytes{0x38, 0x00}));

    const Bytes ones{0xFF, 0xFF};
    EXPECT_EQ(CountBits(ones.data(), 12), 12u);

    Bytes column(6, 0);
    SetBitColumn(column.data(), 9, 2, 3);
    EXPECT_EQ(column, (Bytes{0, 0x40, 0, 0x40, 0, 0x40}));
}

TEST(BitLines, CopyBitsAtAnyOffsetKeepsOtherBits) {
    const Bytes source{0b10110011, 0b01000000};
    Bytes destination{0xFF, 0x00, 0xFF};
    CopyBits(destination.data(), 5, source.data(), 1, 10);  // bits 0110011010
    EXPECT_EQ(destination, (Bytes{0b11111011, 0b00110100, 0xFF}));

    Bytes aligned{0x00, 0x0F};
    CopyBits(aligned.data(), 0, std::array<Byte, 2>{0xFF, 0xFF}.data(), 0, 12);
    EXPECT_EQ(aligned, (Bytes{0xFF, 0xFF}));
}

TEST(BitLines, Shifts) {
    Bytes a{0x81, 0x00};
    ShiftBitsLine(a.data(), 1, 2);
    EXPECT_EQ(a, (Bytes{0x40, 0x80}));
    Bytes b{0x81, 0x00};
    ShiftBitsLine(b.data(), -1, 2);
    EXPECT_EQ(b, (Bytes{0x02, 0x00}));
    Bytes c{0xAA, 0xBB, 0xCC};
    ShiftBitsLine(c.data(), 12, 3);  // one byte, then four bits
    EXPECT_EQ(c, (Bytes{0x00, 0x0A, 0xAB}));
    Bytes d{0xAA, 0xBB, 0xCC};
    ShiftBitsLine(d.data(), -8, 3);
    EXPECT_EQ(d, (Bytes{0xBB, 0xCC, 0x00}));

    Bytes e{1, 2, 3};
    ShiftBytesLine(e.data(), 1, 3);
    EXPECT_EQ(e, (Bytes{0, 1, 2}));
    Bytes f{1, 2, 3};
    ShiftBytesLine(f.data(), -1, 3);
    EXPECT_EQ(f, (Bytes{2, 3, 0}));

    // Two lines of three bytes, shifted left by 10 pixels: the end refills from the old bytes.
    Bytes g{0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    ShiftBitsLeft(g.data(), 10, 3, 2);
    EXPECT_EQ(g, (Bytes{0xD1, 0x59, 0x58, 0x6A, 0xF2, 0xF0}));
}

// Every way of mirroring bits that this processor has, beside MirrorBits itself; each mirrors a
// copy of `line`.
std::vector<std::pair<std::string, Bytes>> MirroredEveryWay(const Bytes& line) {
    std::vector<std::pair<std::string, Bytes>> results;
    Bytes mirrored = line;
    MirrorBits(mirrored.data(), mirrored.size());
    results.emplace_back("MirrorBits", mirrored);
    const std::pair<const char*, BitMirrorSteps> ways[] = {{"SSSE3", BitMirrorSteps::kSsse3},
                                                           {"SSE2", BitMirrorSteps::kSse2}};
    for (const auto& [name, steps] : ways) {
        mirrored = line;
        if (MirrorBitsWith(steps, mirrored.data(), mirrored.size()))
            results.emplace_back(name, mirrored);
    }
    return results;
}

TEST(ByteLines, MirrorsOfEveryLengthMatchABitByBitMirror) {
    for (std::size_t n = 1; n <= 80; ++n) {
        Bytes line(n);
        for (std::size_t i = 0; i < n; ++i) line[i] = static_cast<Byte>(i * 37 + n);
        Bytes expected(n, 0);
        for (std::size_t bit = 0; bit < 8 * n; ++bit) {
            if (line[bit / 8] & (0x80 >> (bit % 8))) {
                const std::size_t to = 8 * n - 1 - bit;
                expected[to / 8] |= static_cast<Byte>(0x80 >> (to % 8));
            }
        }
        for (const auto& [way, mirrored] : MirroredEveryWay(line))
            EXPECT_EQ(mirrored, expected) << way << ", " << n << " bytes";
        Bytes bytes = line;
        ReverseBytes(bytes.data(), n);
        for (std::size_t i = 0; i < n; ++i)
            ASSERT_EQ(bytes[i], static_cast<Byte>((n - 1 - i) * 37 + n)) << n;
    }
}

// Lines apart from each other are each mirrored as one line; the bytes between them stay.
TEST(ByteLines, MirroredLinesLeaveTheBytesBetweenThem) {
    constexpr std::size_t kLine = 45, kPitch = 48, kLines = 3;
    Bytes data(kPitch * kLines);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<Byte>(i * 29 + 3);
    Bytes expected = data;
    for (std::size_t y = 0; y < kLines; ++y) MirrorBits(expected.data() + y * kPitch, kLine);
    MirrorBitLines(data.data(), kLine, kPitch, kLines);
    EXPECT_EQ(data, expected);
}

// Odd widths around the steps of four pixels (colour) and sixteen bytes from each end (1-bit),
// against plain loops; the bytes after the last whole pixel stay as they were.
TEST(ByteLines, MirrorsOfOddWidthsMatchAPlainLoop) {
    for (const std::size_t pixels : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33}) {
        for (const std::size_t tail : {0, 1, 2}) {
            const std::size_t n = 3 * pixels + tail;
            Bytes line(n);
            for (std::size_t i = 0; i < n; ++i) line[i] = static_cast<Byte>(i * 53 + 7);
            Bytes expected = line;
            for (std::size_t p = 0; p < pixels; ++p)
                for (std::size_t c = 0; c < 3; ++c)
                    expected[3 * p + c] = line[3 * (pixels - 1 - p) + c];
            ReverseTriples(line.data(), n);
            EXPECT_EQ(line, expected) << pixels << " pixels, " << tail << " bytes after them";
        }
        // The same counts as bytes of 1-bit pixels, and as many bytes again for the wide steps.
        for (const std::size_t n : {pixels, 2 * pixels}) {
            Bytes line(n);
            for (std::size_t i = 0; i < n; ++i) line[i] = static_cast<Byte>(i * 53 + 7);
            Bytes expected(n, 0);
            for (std::size_t i = 0; i < n; ++i) {
                for (int bit = 0; bit < 8; ++bit) {
                    if (line[n - 1 - i] & (1 << bit)) expected[i] |= static_cast<Byte>(0x80 >> bit);
                }
            }
            for (const auto& [way, mirrored] : MirroredEveryWay(line))
                EXPECT_EQ(mirrored, expected) << way << ", " << n << " bytes";
        }
    }
}
