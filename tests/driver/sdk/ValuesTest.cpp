/*
 * Pins down the value classes: how SDKRatC stores, calculates, compares and prints a fraction, how
 * SDKAsciiC owns its text, and what a resized SDKValueVectorC keeps. ExpectPair looks at the
 * stored numerator and denominator, not at the value, so 1/-2 and -1/2 count as different there
 * although they compare equal. NormalisedWide repeats the normalising in 64 bits as an independent
 * reference for a large set of edge and pseudo-random pairs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <utility>
#include <vector>

#include "sdk/Values.h"

using sdk::SDKAsciiC;
using sdk::SDKRatC;

namespace {

void ExpectPair(const SDKRatC& r, int n, int d) {
    EXPECT_EQ(r.Numerator(), n);
    EXPECT_EQ(r.Denominator(), d);
}

}  // namespace

TEST(Rational, NormalisesAPairAsStored) {
    // The common divisor goes first, then both parts lose a decimal digit until the denominator is
    // at most 1000000. So 12345678/100000000 becomes 6172839/50000000, then 617283/5000000, then
    // 61728/500000, and 1/3000000 loses its numerator altogether. A zero denominator counts as 1,
    // and signs stay where they were given.
    const struct {
        int n, d, wantN, wantD;
    } cases[] = {
        {6, 4, 3, 2},
        {0, 5, 0, 1},
        {5, 0, 5, 1},
        {3, -6, 1, -2},
        {-3, 6, -1, 2},
        {2000000, 3000000, 2, 3},
        {1, 3000000, 0, 300000},
        {7, 1000001, 0, 100000},
        {12345678, 100000000, 61728, 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << "/" << c.d);
        ExpectPair(SDKRatC(c.n, c.d), c.wantN, c.wantD);
    }
}

namespace {

/// The normalising construction and the truncated quotient worked out in 64 bits, step by step.
struct WidePair {
    std::int64_t n, d;
};
WidePair NormalisedWide(std::int32_t numerator, std::int32_t denominator) {
    std::int64_t n = numerator, d = denominator == 0 ? 1 : denominator;
    std::int64_t a = n, b = d;
    // Euclid's algorithm; as d is never 0 here, the divisor it leaves is not 0 either, even for a
    // numerator of 0.
    while (b != 0) {
        const std::int64_t r = a % b;
        a = b;
        b = r;
    }
    // The divisor of INT_MIN and INT_MIN is 2^31, whose positive form needs the 64 bits. Dividing
    // by a positive number leaves both signs in place.
    const std::int64_t g = a < 0 ? -a : a;
    n /= g;
    d /= g;
    // A negative denominator is never above the limit, so 1/-3000000 stays as it is.
    while (d > 1000000) {
        n /= 10;
        d /= 10;
    }
    return {n, d};
}

}  // namespace

TEST(Rational, NormalisesEveryPairAsWideArithmeticDoes) {
    const std::int32_t edges[] = {INT_MIN,   INT_MIN + 1, -100000000, -1000001, -1000000, -999999,
                                  -65536,    -6,          -2,         -1,       0,        1,
                                  2,         3,           4,          6,        10,       254,
                                  600,       999999,      1000000,    1000001,  3000000,  12345678,
                                  100000000, INT_MAX - 1, INT_MAX};
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    for (std::int32_t n : edges)
        for (std::int32_t d : edges) pairs.emplace_back(n, d);
    // A fixed seed makes the pairs the same on each run, so a failure can be repeated.
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    for (int i = 0; i < 20000; ++i) {
        // Values of every size, many with common divisors.
        const int shift = static_cast<int>(next() % 31);
        const auto n = static_cast<std::int32_t>(next()) >> shift;
        const auto d = static_cast<std::int32_t>(next()) >> static_cast<int>(next() % 31);
        const auto k = static_cast<std::int32_t>(next() % 7 + 1);
        pairs.emplace_back(n, d);
        // Rounding both parts down to multiples of k gives them a common divisor: 100 and 50 with
        // k = 7 become 98 and 49.
        if (n / k != 0 && d / k != 0) pairs.emplace_back(n / k * k, d / k * k);
    }
    int wrong = 0;
    for (const auto& [n, d] : pairs) {
        const WidePair want = NormalisedWide(n, d);
        const SDKRatC r(n, d);
        const std::int64_t quotient = want.n / want.d;
        // The quotient passes INT_MAX just for INT_MIN over -1, which gives 2147483648 and is
        // expected to saturate.
        const std::int32_t wantLong =
            quotient > INT_MAX ? INT_MAX : static_cast<std::int32_t>(quotient);
        if (r.Numerator() != want.n || r.Denominator() != want.d || r.ToLong() != wantLong) {
            // All mismatches are counted but five are printed, which keeps a broad failure
            // readable.
            if (++wrong <= 5)
                ADD_FAILURE() << n << "/" << d << " gave " << r.Numerator() << "/"
                              << r.Denominator() << " (" << r.ToLong() << "), wanted " << want.n
                              << "/" << want.d << " (" << wantLong << ")";
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Rational, ArithmeticHalvesWideResultsTogether) {
    // The product 10^10 is halved three times, to 1250000000, before it fits 32 bits; the
    // denominator stays 1.
    ExpectPair(SDKRatC(100000) * SDKRatC(100000), 1250000000, 1);
    // Dividing by 0/1 gives 3/0, whose zero denominator is then stored as 1.
    ExpectPair(SDKRatC(3, 4) / SDKRatC(0, 1), 3, 1);
    ExpectPair(SDKRatC(1, 3) + SDKRatC(1, 6), 1, 2);
    ExpectPair(SDKRatC(1, 4) + SDKRatC(1, 4), 1, 2);
    ExpectPair(SDKRatC(1, 2) - SDKRatC(1, 3), 1, 6);
    ExpectPair(SDKRatC(5) * SDKRatC(100, 254), 250, 127);
    EXPECT_EQ(SDKRatC(-7, 2).ToLong(), -3);
}

TEST(Rational, ComparesExactlyWhateverTheSigns) {
    // 65536/1 and 65536/65537 are equal modulo 2^32 but not as numbers.
    EXPECT_NE(SDKRatC(65536), SDKRatC(65536, 65537));
    EXPECT_EQ(SDKRatC(2, 4), SDKRatC(1, 2));
    // 1/-2 is stored as such and is below 0 and below 1/3.
    EXPECT_LT(SDKRatC(1, -2), SDKRatC(0));
    EXPECT_LT(SDKRatC(1, -2), SDKRatC(1, 3));
    EXPECT_GT(SDKRatC(1, 3), SDKRatC(-1, 2));
    EXPECT_EQ(SDKRatC(1, -2), SDKRatC(-1, 2));
    // INT_MIN over -1 does not trap.
    EXPECT_EQ(SDKRatC(INT_MIN, -1).ToLong(), INT_MAX);
}

TEST(Rational, ReadsAndShowsItsText) {
    // A missing denominator reads as 1, and with a leading space the part after the slash is not
    // taken.
    const struct {
        const char* text;
        int n, d;
    } cases[] = {
        {"3/4", 3, 4}, {"3", 3, 1}, {"3/", 3, 1}, {"-3/4", -3, 4}, {"1/-2", 1, -2}, {" 3/4", 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectPair(SDKRatC::Parse(c.text), c.n, c.d);
    }
    EXPECT_EQ(SDKRatC(6, 3).ToDisplayText(), "2");
    EXPECT_EQ(SDKRatC(3, 2).ToDisplayText(), "3/2");
}

TEST(Text, OwnsItsCopyAndReadsNoneAsEmpty) {
    SDKAsciiC none(static_cast<const char*>(nullptr));
    EXPECT_STREQ(none.ToString(), "");
    char source[] = "Letter";
    SDKAsciiC copy(source);
    source[0] = 'X';
    EXPECT_STREQ(copy.ToString(), "Letter");
    SDKAsciiC other = copy;
    // Self-assignment must not release the old text before copying it.
    other = other;
    EXPECT_STREQ(other.ToString(), "Letter");
}

TEST(ValueVector, ResizeKeepsTheFirstValues) {
    sdk::SDKValueVectorC<sdk::SDKLongC> v;
    v.Resize(3);
    v[0] = 1;
    v[1] = 2;
    v[2] = 3;
    // Shrinking to two drops the 3, so growing again must show 0 in its place and not the old
    // value.
    v.Resize(2);
    v.Resize(4);
    EXPECT_EQ(static_cast<int>(v[0]), 1);
    EXPECT_EQ(static_cast<int>(v[1]), 2);
    EXPECT_EQ(static_cast<int>(v[2]), 0);
    EXPECT_EQ(static_cast<int>(v[3]), 0);
}
