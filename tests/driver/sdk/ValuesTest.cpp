#include <gtest/gtest.h>

#include <climits>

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

TEST(Rational, ArithmeticHalvesWideResultsTogether) {
    ExpectPair(SDKRatC(100000) * SDKRatC(100000), 1250000000, 1);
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
    other = other;
    EXPECT_STREQ(other.ToString(), "Letter");
}

TEST(ValueVector, ResizeKeepsTheFirstValues) {
    sdk::SDKValueVectorC<sdk::SDKLongC> v;
    v.Resize(3);
    v[0] = 1;
    v[1] = 2;
    v[2] = 3;
    v.Resize(2);
    v.Resize(4);
    EXPECT_EQ(static_cast<int>(v[0]), 1);
    EXPECT_EQ(static_cast<int>(v[1]), 2);
    EXPECT_EQ(static_cast<int>(v[2]), 0);
    EXPECT_EQ(static_cast<int>(v[3]), 0);
}
