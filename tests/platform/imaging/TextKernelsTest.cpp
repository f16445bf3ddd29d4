// The binariser's row primitives against their plain definitions, at odd widths and reaches and
// on rows that start at odd addresses, to the last bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "TextKernels.h"

namespace {

using namespace qx::imaging;

// State of the xorshift generator that the tests below draw from. It must not start at zero, since
// the shifts and exclusive ors would then yield zero for ever. The tests share it, so the data a
// test sees depends on which tests ran before it in the process, and an extra draw changes the
// rows that follow.
std::uint32_t g_seed = 2463534242u;

// Advances the seed by one xorshift step and reduces it to 0 to bound - 1. The bound must be
// positive: zero would divide by zero. The arithmetic is unsigned, so the left shifts wrap and the
// remainder is never negative.
int Next(int bound) {
    g_seed ^= g_seed << 13;
    g_seed ^= g_seed >> 17;
    g_seed ^= g_seed << 5;
    return static_cast<int>(g_seed % static_cast<std::uint32_t>(bound));
}

/// Values as the binariser's rows hold them: levels up to 1020 and darkness shares down to
/// about -15000, with runs of equal values and the extremes of the 16-bit range.
std::vector<int> Values(int n) {
    std::vector<int> v(n);
    for (int x = 0; x < n; ++x) {
        switch (Next(8)) {
        case 0:
            v[x] = -32768;
            break;
        case 1:
            v[x] = 32767;
            break;
        case 2:
            // Repeats the left neighbour, which builds the runs of equal values; the first element
            // has none and takes 0.
            v[x] = x > 0 ? v[x - 1] : 0;
            break;
        default:
            // Gives -15376 to 1023. Five draws in eight land here, so the extremes turn up often
            // without filling the row.
            v[x] = Next(16400) - 15376;
        }
    }
    return v;
}

// Compares each output with a direct search of its window, which holds up to `reach` elements on
// either side. The widths fall on and around multiples of 16, and reach 3000 exceeds the widest
// row, so that every window there is the whole row.
TEST(TextKernels, RunningExtremesAreThoseOfTheirClippedWindows) {
    const int widths[] = {1, 2, 7, 15, 16, 17, 31, 64, 155, 619, 620, 1037, 2480};
    const int reaches[] = {0, 1, 2, 3, 4, 7, 8, 9, 18, 37, 75, 150, 400, 3000};
    for (int n : widths) {
        for (int reach : reaches) {
            // One element more ahead, so the row starts at an odd place.
            std::vector<int> in = Values(n + 1);
            // Both calls below get the same two scratch rows, so the minimum starts with whatever
            // the maximum left in them and must not rely on their contents.
            std::vector<int> forward(n), backward(n), max(n), min(n);
            kernels::RunningMax(in.data() + 1, max.data(), n, reach, forward.data(),
                                backward.data());
            kernels::RunningMin(in.data() + 1, min.data(), n, reach, forward.data(),
                                backward.data());
            for (int x = 0; x < n; ++x) {
                // The window is half open and cut at the row's ends. With n = 7 and reach = 2, x =
                // 0 looks at [0, 3) and x = 6 at [4, 7); the extra 1 skips the element ahead of
                // the row.
                const auto from = in.begin() + 1 + std::max(0, x - reach);
                const auto to = in.begin() + 1 + std::min(n, x + reach + 1);
                ASSERT_EQ(max[x], *std::max_element(from, to)) << n << " " << reach << " " << x;
                ASSERT_EQ(min[x], *std::min_element(from, to)) << n << " " << reach << " " << x;
            }
        }
    }
}

TEST(TextKernels, RunningExtremeMayWriteOverItsInput) {
    std::vector<int> row = Values(300), forward(300), backward(300);
    // The expected maxima need the values from before the call, because the result replaces them
    // in `row`.
    const std::vector<int> original = row;
    kernels::RunningMax(row.data(), row.data(), 300, 5, forward.data(), backward.data());
    for (int x = 0; x < 300; ++x)
        ASSERT_EQ(row[x], *std::max_element(original.begin() + std::max(0, x - 5),
                                            original.begin() + std::min(300, x + 6)));
}

// Checks the smoothing first and then derives the group figures from the smoothed row just
// checked, so a failure in `smooth` is reported before the groups that depend on it.
TEST(TextKernels, SmoothRowAndGroupsFollowTheirDefinitions) {
    std::vector<int> widths = {1037, 2480};
    // Every width from 2 to 70 is run, so that each possible remainder after the whole groups and
    // vectors is met.
    for (int n = 2; n <= 70; ++n) widths.push_back(n);
    for (int n : widths) {
        for (int offset : {0, 1, 3}) {
            std::vector<std::uint8_t> bytes(n + offset);
            // One byte in five is plain black or white, which takes the smoothed values to both
            // ends of their range, 0 and 1020.
            for (auto& b : bytes)
                b = static_cast<std::uint8_t>(Next(5) == 0 ? 255 * Next(2) : Next(256));
            const std::uint8_t* grey = bytes.data() + offset;
            // Rounds up, so a last group may hold fewer than four pixels: n = 5 gives two groups,
            // the second with one pixel.
            const int groups = (n + 3) / 4;
            std::vector<int> smooth(n), level(groups), dark(groups), lowest(groups);
            kernels::SmoothRow(grey, n, smooth.data(), level.data(), dark.data(), lowest.data());
            // The groups alone come out the same.
            std::vector<int> groupLevel(groups), groupDark(groups);
            kernels::GroupsOfRow(grey, n, groupLevel.data(), groupDark.data());
            ASSERT_EQ(groupLevel, level) << n;
            ASSERT_EQ(groupDark, dark) << n;
            for (int x = 0; x < n; ++x) {
                // Beyond either end the edge pixel counts as its own neighbour. A row starting 10,
                // 20 gives 10 + 2 * 10 + 20 = 50 for its first pixel; the sum is not divided by 4.
                const int left = x == 0 ? grey[0] : grey[x - 1];
                const int right = x == n - 1 ? grey[n - 1] : grey[x + 1];
                ASSERT_EQ(smooth[x], left + 2 * grey[x] + right) << n << " " << x;
            }
            for (int i = 0; i < groups; ++i) {
                const int from = 4 * i, to = std::min(n, from + 4);
                // `darkest` starts at the largest smoothed value and `own` at the largest grey
                // one, as they are minima on different scales: smoothed pixels reach 1020, raw
                // pixels 255.
                int sum = 0, lightest = 0, darkest = 4 * 255, own = 255;
                for (int x = from; x < to; ++x) {
                    sum += smooth[x];
                    lightest = std::max(lightest, smooth[x]);
                    darkest = std::min(darkest, smooth[x]);
                    own = std::min(own, static_cast<int>(grey[x]));
                }
                // The level lies half way between the group's lightest pixel and its mean, with
                // both divisions rounding down. Smoothed values 100, 200, 300 and 400 give a mean
                // of 250 and a level of (400 + 250) / 2 = 325. A short last group is divided by
                // its own count, not by 4.
                ASSERT_EQ(level[i], (lightest + sum / (to - from)) / 2) << n << " " << i;
                ASSERT_EQ(dark[i], darkest) << n << " " << i;
                ASSERT_EQ(lowest[i], own) << n << " " << i;
            }
        }
    }
}

TEST(TextKernels, MeanBelowIsTheSmallerOfAValueAndItsWindowsMean) {
    for (int n : {1, 2, 5, 9, 10, 11, 12, 40, 620}) {
        for (int reach : {0, 1, 2, 4, 5, 9, 30}) {
            std::vector<int> in(n), out(n);
            for (int& v : in) v = Next(4) == 0 ? 1020 : Next(1021);
            kernels::MeanBelow(in.data(), out.data(), n, reach);
            // The reciprocal of a full window in 16-bit fixed point, rounded up so that exact
            // means survive the shift. For reach 1 it is 21846: a sum of 300 gives 300 * 21846 >>
            // 16 = 100, where 21845 would give 99.
            const int span = 2 * reach + 1, perSpan = ((1 << 16) + span - 1) / span;
            for (int i = 0; i < n; ++i) {
                const int from = std::max(0, i - reach), to = std::min(n, i + reach + 1);
                int sum = 0;
                for (int k = from; k < to; ++k) sum += in[k];
                // Only full windows go through the reciprocal; windows cut by the row's ends have
                // other widths and are divided exactly. A kernel that used one method for both
                // could differ in the last bit.
                const int mean = to - from == span ? (sum * perSpan) >> 16 : sum / (to - from);
                ASSERT_EQ(out[i], std::min(in[i], mean)) << n << " " << reach << " " << i;
            }
        }
    }
}

// `counted` holds running totals with one element more than the row, so the count in [from, to) is
// the difference of two entries. Shares are in 1024ths of the clipped window, not of the full one.
TEST(TextKernels, WindowSharesAreThoseOfTheirClippedWindowsRoundedDown) {
    for (int n : {1, 2, 3, 8, 13, 64, 301, 302, 305, 2480}) {
        for (int reach : {0, 1, 3, 37, 150, 600}) {
            // Runs of counted pixels and of others, so that every share from 0 to 1024 comes up.
            std::vector<int> counted(n + 1, 0);
            int run = 0;
            bool on = false;
            for (int x = 0; x < n; ++x) {
                if (run-- <= 0) {
                    on = !on;
                    // The run started here lasts 1 to 2 * reach + 2 pixels, as the test runs
                    // before the decrement. The longest is one more than a full window, so a
                    // window can lie wholly inside a run.
                    run = Next(2 * reach + 2);
                }
                // Inside the uncounted runs one pixel in seven counts all the same, which gives
                // small shares besides 0.
                counted[x + 1] = counted[x] + (on || Next(7) == 0);
            }
            std::vector<int> share(n);
            kernels::WindowShares(counted.data(), n, reach, share.data());
            for (int x = 0; x < n; ++x) {
                const int from = std::max(0, x - reach), to = std::min(n, x + reach + 1);
                // One counted pixel in a window of three gives 1024 / 3 = 341. At the row's end
                // with reach 1 the window holds two pixels, and one counted gives 512.
                ASSERT_EQ(share[x], (counted[to] - counted[from]) * 1024 / (to - from))
                    << n << " " << reach << " " << x;
            }
        }
    }
}

TEST(TextKernels, PixelsFarBelowTheirPaperAreCountedFromTheRowsStart) {
    for (int n : {1, 3, 4, 5, 8, 9, 63, 2480}) {
        for (int share : {0, 307, 1024}) {
            // The output starts at -1, so the check of counted[0] proves that the kernel writes
            // the leading zero itself.
            std::vector<int> paper(n), level(n), counted(n + 1, -1);
            for (int x = 0; x < n; ++x) {
                paper[x] = Next(6) == 0 ? 1020 * Next(2) : Next(1021);
                // Many levels at the bound itself, some above the paper.
                level[x] = Next(3) == 0 ? paper[x] * 2048 / (2048 + share) : Next(1021);
            }
            kernels::CountFarBelow(paper.data(), level.data(), n, share, counted.data());
            int seen = 0;
            ASSERT_EQ(counted[0], 0);
            for (int x = 0; x < n; ++x) {
                seen += (paper[x] - level[x]) * 2048 >= level[x] * share;
                ASSERT_EQ(counted[x + 1], seen) << n << " " << share << " " << x;
            }
        }
    }
}

// Checks a coarse test on groups against the exact one on pixels. The coarse one may flag a group
// without such pixels, but must not miss one that has them, or a caller that skips unflagged
// groups would lose ink.
TEST(TextKernels, GroupsThatMayHoldPixelsFarBelowTheirPaperHoldAllOfThem) {
    for (int n : {1, 3, 4, 5, 8, 9, 21, 63, 2480}) {
        const int groups = (n + 3) / 4;
        for (int share : {0, 307, 1024}) {
            for (int trial = 0; trial < 20; ++trial) {
                // Even areas light and dark, with steps between them and now and then a dip.
                std::vector<int> paper(groups), smooth(n), dark(groups), pixels(n);
                int area = Next(1021);
                for (int i = 0; i < groups; ++i) {
                    if (Next(6) == 0) area = Next(1021);
                    paper[i] = Next(8) == 0 ? 1020 * Next(2) : area;
                }
                for (int x = 0; x < n; ++x) {
                    const int p = paper[x / 4];
                    smooth[x] =
                        Next(4) == 0 ? p * 2048 / (2048 + share) : std::max(0, p - Next(40));
                }
                for (int i = 0; i < groups; ++i)
                    dark[i] = *std::min_element(smooth.begin() + 4 * i,
                                                smooth.begin() + std::min(n, 4 * i + 4));
                std::vector<bool> may(groups);
                int expected = 0;
                for (int i = 0; i < groups; ++i) {
                    // A pixel's paper is a blend of its own group's level and one neighbour's, so
                    // it cannot exceed the highest of the three. Setting that against the group's
                    // darkest pixel gives the widest gap any of its pixels could have, hence no
                    // pixel is missed.
                    const int highest = std::max(
                        {paper[std::max(0, i - 1)], paper[i], paper[std::min(groups - 1, i + 1)]});
                    may[i] = (highest - dark[i]) * 2048 >= dark[i] * share;
                    expected += may[i];
                }
                ASSERT_EQ(kernels::CountMayBeFarBelow(paper.data(), dark.data(), groups, share),
                          expected)
                    << n << " " << share;
                std::vector<int> counted(n + 1);
                kernels::PaperOfPixels(paper.data(), n, pixels.data());
                kernels::CountFarBelow(pixels.data(), smooth.data(), n, share, counted.data());
                for (int x = 0; x < n; ++x) {
                    // The running count rises exactly at the pixels far below their paper, so each
                    // rise must fall in a flagged group. The reverse is not asked.
                    ASSERT_TRUE(counted[x + 1] == counted[x] || may[x / 4]) << n << " " << x;
                }
            }
        }
    }
}

TEST(TextKernels, RowReductionsAreThoseOfTheirPlainLoops) {
    for (int n : {1, 3, 4, 5, 15, 16, 17, 33, 620}) {
        for (int trial = 0; trial < 40; ++trial) {
            // Long runs on either side of the bound, so that whole vectors of each come up.
            const int bound = 500, length = 1 + Next(2 * n);
            std::vector<int> in(n);
            bool low = Next(2) == 0;
            for (int x = 0; x < n; ++x) {
                if (Next(9) == 0) low = !low;
                // Gives the bound itself, 0 to 499 or 501 to 1020. Values equal to the bound tell
                // "below" from "at most", which the kernels here treat differently.
                in[x] = Next(7) == 0 ? bound : low ? Next(bound) : bound + 1 + Next(520);
            }
            int lowest = 0, highest = 0;
            kernels::RangeOf(in.data(), n, &lowest, &highest);
            ASSERT_EQ(lowest, *std::min_element(in.begin(), in.end())) << n;
            ASSERT_EQ(highest, *std::max_element(in.begin(), in.end())) << n;
            int below = 0, run = 0, longest = 0;
            for (int v : in) {
                // The count is strict while the run takes in the bound: 500 adds nothing to
                // `below` but carries the run on.
                below += v < bound;
                run = v <= bound ? run + 1 : 0;
                longest = std::max(longest, run);
            }
            ASSERT_EQ(kernels::CountBelow(in.data(), n, bound), below) << n;
            ASSERT_EQ(kernels::AnyAtLeast(in.data(), n, bound + 1), highest > bound) << n;
            const int from = Next(n);
            // When nothing from `from` onwards lies above the bound, the search ends at in.end()
            // and `first` is n, which the kernel must return too. The two searches below follow
            // the same rule.
            const int first = static_cast<int>(
                std::find_if(in.begin() + from, in.end(), [](int v) { return v > bound; }) -
                in.begin());
            ASSERT_EQ(kernels::FirstAbove(in.data(), from, n, bound), first) << n << " " << from;
            const int firstAtMost = static_cast<int>(
                std::find_if(in.begin() + from, in.end(), [](int v) { return v <= bound; }) -
                in.begin());
            ASSERT_EQ(kernels::FirstAtMost(in.data(), from, n, bound), firstAtMost)
                << n << " " << from;
            std::vector<std::uint8_t> marks(n);
            for (int x = 0; x < n; ++x) marks[x] = in[x] > bound && Next(4) == 0;
            const int marked = static_cast<int>(
                std::find_if(marks.begin() + from, marks.end(), [](int m) { return m != 0; }) -
                marks.begin());
            ASSERT_EQ(kernels::FirstNonZero(marks.data(), from, n), marked) << n << " " << from;
            ASSERT_EQ(kernels::HasRunAtMost(in.data(), n, bound, length), longest >= length)
                << n << " " << length;
            std::vector<std::uint8_t> rows(n);
            for (auto& r : rows) r = static_cast<std::uint8_t>(Next(3) == 0 ? 255 : Next(255));
            std::vector<std::uint8_t> expected = rows;
            // Each counter tells how many rows in succession its column has been at most the
            // bound. It stops at 255 instead of wrapping to 0, and starts again from 0 at a value
            // above: 254 becomes 255, 255 stays, and an input of 501 clears either.
            for (int x = 0; x < n; ++x)
                expected[x] = in[x] <= bound ? std::min(255, expected[x] + 1) : 0;
            kernels::CountRowsAtMost(in.data(), n, bound, rows.data());
            ASSERT_EQ(rows, expected) << n;
            // One block more than there are, which must be left alone.
            const int blocks = (n + 3) / 4;
            std::vector<int> maxima(blocks + 1, -1);
            kernels::MaxOfFours(in.data(), n, maxima.data());
            for (int b = 0; b < blocks; ++b)
                ASSERT_EQ(maxima[b], *std::max_element(in.begin() + 4 * b,
                                                       in.begin() + std::min(n, 4 * b + 4)))
                    << n << " " << b;
            ASSERT_EQ(maxima[blocks], -1) << n;
        }
    }
}

TEST(TextKernels, BitsAreSetWhereTheGroupsCountAtMostTheBound) {
    for (int n : {1, 4, 7, 8, 9, 16, 17, 31, 33, 64, 301, 2480}) {
        const int groups = (n + 3) / 4;
        std::vector<std::uint8_t> rows(groups);
        for (auto& r : rows) r = static_cast<std::uint8_t>(Next(4) == 0 ? 255 : Next(20));
        for (int trial = 0; trial < 30; ++trial) {
            // The range is half open within the row; it may be empty, and it may start or end in
            // the middle of a group or of a byte.
            const int start = Next(n), end = start + Next(n - start + 1);
            // Bits set before stay set; the bytes around are left alone.
            std::vector<std::uint8_t> bits((n + 7) / 8 + 2), expected;
            for (auto& b : bits) b = static_cast<std::uint8_t>(Next(3) == 0 ? Next(256) : 0);
            expected = bits;
            // Bits run from the highest down, one per pixel, while the counts are per four pixels.
            // Pixel 10 reads rows[2] and sets 0x20 in the second byte of the bitmap, which lies at
            // expected[2] because of the guard byte ahead.
            for (int x = start; x < end; ++x)
                if (rows[x / 4] <= 12)
                    expected[1 + x / 8] |= static_cast<std::uint8_t>(0x80u >> (x % 8));
            kernels::SetBitsOfGroupsAtMost(rows.data(), 12, start, end, bits.data() + 1);
            ASSERT_EQ(bits, expected) << n << " [" << start << ", " << end << ")";
        }
    }
}

// `held` is both input and output, so the expected row is worked out before the call. With step 7,
// held ink of 100 becomes 93 under new ink of 50 or -300, and 500 under new ink of 500. New ink is
// clamped to 0 to 1024 first, which also keeps the result from falling below 0.
TEST(TextKernels, InkHeldFadesByAStepUnlessTheNewInkIsDarker) {
    for (int n : {1, 3, 4, 5, 8, 155, 621}) {
        for (int step : {0, 7, 1024}) {
            std::vector<int> in = Values(n), held(n), expected(n);
            for (int& h : held) h = Next(1025);
            for (int i = 0; i < n; ++i)
                expected[i] = std::max(std::clamp(in[i], 0, 1024), held[i] - step);
            kernels::FadeInto(in.data(), n, 1024, step, held.data());
            ASSERT_EQ(held, expected) << n << " " << step;
        }
    }
}

TEST(TextKernels, PaperAndFlatWhiteGroupsAreCountedBeforeEachBlock) {
    for (int groups : {1, 3, 4, 5, 15, 16, 17, 31, 32, 33, 63, 64, 65, 620}) {
        for (int trial = 0; trial < 20; ++trial) {
            // Levels and darkest pixels at, just below and far from their bounds.
            constexpr int kPaper = 1000, kTop = 1020;
            std::vector<int> level(groups), dark(groups);
            for (int i = 0; i < groups; ++i) {
                level[i] = Next(3) == 0 ? kPaper - Next(2) : Next(1021);
                dark[i] = Next(3) == 0 ? kTop - Next(2) : Next(1021);
            }
            const int blocks = (groups + 3) / 4;
            // One entry ahead of each block, one for the totals after the last, and one more that
            // must keep its -1.
            std::vector<int> before(blocks + 2, -1);
            kernels::PaperBeforeBlocks(level.data(), dark.data(), groups, kPaper, kTop,
                                       before.data());
            int paper = 0, white = 0;
            for (int b = 0; b <= blocks; ++b) {
                // Two counts share one int: paper groups in the low 16 bits, flat white ones above
                // them. Five paper groups of which two are white give 5 + (2 << 16) = 131077. The
                // check comes before the block is added, so entry 0 is 0 and the last holds the
                // totals.
                ASSERT_EQ(before[b], paper + (white << 16)) << groups << " " << b;
                for (int i = 4 * b; i < std::min(groups, 4 * b + 4); ++i) {
                    paper += level[i] >= kPaper;
                    white += level[i] >= kPaper && dark[i] >= kTop;
                }
            }
            ASSERT_EQ(before[blocks + 1], -1) << groups;
        }
    }
}

TEST(TextKernels, TheNoiseIsTheMedianShareOfTheGroupsSpreads) {
    std::vector<int> reciprocal(1024);
    // Turns division by the paper into a multiplication, in 1024ths with 16 fraction bits. Papers
    // under 64 share the entry of 64, which avoids a division by zero and keeps the factor at
    // 1048576 or less.
    for (int p = 0; p < 1024; ++p) reciprocal[p] = (1024 << 16) / std::max(p, 64);
    for (int groups : {1, 2, 3, 4, 5, 7, 8, 9, 17, 620, 621, 4200}) {
        for (int bins : {1, 2, 7, 256}) {
            for (int trial = 0; trial < 20; ++trial) {
                // Even paper (one spread over and over) or grainy, papers beyond both ends of
                // the table, and groups whose darkest pixel is no darker than their level.
                const bool even = Next(2) == 0;
                const int spread = Next(60);
                std::vector<int> paper(groups), level(groups), dark(groups), shares;
                for (int i = 0; i < groups; ++i) {
                    paper[i] = Next(5) == 0 ? Next(2) * 1100 - 20 : Next(1100);
                    level[i] = Next(1021);
                    dark[i] = level[i] - (even ? spread : Next(400) - 40);
                    const int p = std::clamp(paper[i], 64, 1023);
                    // A spread of 100 on paper 1000 gives 100 * 67108 >> 16 = 102, about a tenth
                    // of 1024. A darkest pixel lighter than the level counts as no spread. The
                    // largest spread here, 359, times the largest factor still fits an int.
                    const int share = (std::max(0, level[i] - dark[i]) * reciprocal[p]) >> 16;
                    // The last bin takes in every larger share, so with one bin all shares are 0.
                    shares.push_back(std::min(bins - 1, share));
                }
                // The median is the smallest share that at least half of the groups do not exceed,
                // so an even count takes the lower middle: 1, 2, 5 and 9 give 2. The loop ends at
                // bins - 1 at the latest.
                int median = 0;
                while (2 * std::count_if(shares.begin(), shares.end(),
                                         [&](int s) { return s <= median; }) <
                       groups)
                    ++median;
                std::vector<std::uint8_t> scratch(groups);
                // Wherever the median is looked for first, it is the same.
                for (int guess : {-1, 0, median - 3, median - 1, median, median + 1, median + 9,
                                  Next(bins), bins - 2, bins - 1, 300}) {
                    // The guess may only affect where the search begins. It is tried below zero
                    // and past the last bin as well, so the kernel has to cope with guesses
                    // outside the range.
                    ASSERT_EQ(
                        kernels::MedianSpreadShare(paper.data(), level.data(), dark.data(), groups,
                                                   reciprocal.data(), bins, scratch.data(), guess),
                        median)
                        << groups << " groups, " << bins << " bins, looked for at " << guess;
                }
            }
        }
    }
}

TEST(TextKernels, GroupsAreWorkedNearOneThatLiesClearlyBelowItsPaper) {
    for (int groups : {1, 2, 3, 5, 6, 7, 19, 20, 21, 37, 620}) {
        for (int halo : {0, 1, 2, 3}) {
            std::vector<int> level(groups), dark(groups), lowest(groups);
            for (int i = 0; i < groups; ++i) {
                level[i] = Next(6) == 0 ? Next(80) : 600 + Next(421);
                dark[i] = Next(2) == 0 ? level[i] - Next(120) : Next(1021);
                lowest[i] = Next(5) == 0 ? Next(60) : 150 + Next(106);
            }
            // Both outputs start at 9, which is neither answer, so a group that the kernel skips
            // shows up.
            std::vector<std::uint8_t> active(groups, 9), worked(groups, 9);
            kernels::GroupMarks marks;
            marks.groups = groups;
            marks.level = level.data();
            marks.dark = dark.data();
            marks.lowest = lowest.data();
            marks.weakShare = 102;
            marks.floor = 48;
            marks.halo = halo;
            marks.active = active.data();
            marks.worked = worked.data();
            kernels::MarkWorkedGroups(marks);
            std::vector<int> expected(groups);
            for (int i = 0; i < groups; ++i) {
                // The paper is the highest level of the group and its neighbours, but at least 64,
                // so that very dark surroundings do not make a tiny difference look large.
                int high = 64;
                for (int k = std::max(0, i - 1); k <= std::min(groups - 1, i + 1); ++k)
                    high = std::max(high, level[k]);
                // The smoothed and the raw darkest pixel are each tried, the raw one times 4 to
                // bring it to the smoothed scale. With paper 1000, a smoothed value of 900 passes
                // (102400 against 102000) and 901 does not (101376).
                const bool below = (high - dark[i]) * 1024 >= 102 * high ||
                                   (high - 4 * lowest[i]) * 1024 >= 102 * high;
                // A raw pixel under the floor of 48 makes the group active whatever its paper, so
                // a dark area without lighter surroundings is still worked.
                expected[i] = below || lowest[i] < 48;
                ASSERT_EQ(active[i], expected[i]) << groups << " " << i;
            }
            for (int i = 0; i < groups; ++i) {
                int reached = 0;
                // Widens the active groups by `halo` on both sides, cut at the row's ends; with a
                // halo of 0 the worked groups are the active ones.
                for (int k = std::max(0, i - halo); k <= std::min(groups - 1, i + halo); ++k)
                    reached |= expected[k];
                ASSERT_EQ(worked[i], reached) << groups << " " << halo << " " << i;
            }
        }
    }
}

TEST(TextKernels, WorkedGroupsGetTheDarknessOfTheirPixelsAndTheOthersAreLeftAlone) {
    std::vector<int> reciprocal(1024);
    for (int p = 0; p < 1024; ++p) reciprocal[p] = (1024 << 16) / std::max(p, 64);
    // Fills the outputs beforehand, so that any write to a group that is not worked is seen.
    constexpr int kUntouched = 0x5A5A5A5A;
    for (int n : {1, 3, 4, 5, 17, 20, 21, 23, 40, 63, 64, 65, 1037}) {
        const int groups = (n + 3) / 4;
        std::vector<int> level(groups), smooth(n);
        std::vector<std::uint8_t> grey(n), worked(groups);
        // One level in eight lies below 64, to bring the lower limit of the divisor into play.
        for (int& l : level) l = Next(8) == 0 ? Next(64) : Next(1021);
        for (int x = 0; x < n; ++x) {
            grey[x] = static_cast<std::uint8_t>(Next(256));
            smooth[x] = std::min(1020, 4 * grey[x] + Next(9) - 4);
        }
        for (auto& w : worked) w = static_cast<std::uint8_t>(Next(3) != 0);
        std::vector<int> paper(n, kUntouched), darkness(n, kUntouched), own(n, kUntouched);
        std::vector<int> darkest(groups, kUntouched);
        std::vector<std::uint8_t> candidates(n, 7);
        kernels::PaperRow row;
        row.n = n;
        row.level = level.data();
        row.smooth = smooth.data();
        row.grey = grey.data();
        row.worked = worked.data();
        row.reciprocal = reciprocal.data();
        row.strong = 176;
        row.paper = paper.data();
        row.darkness = darkness.data();
        row.own = own.data();
        row.candidates = candidates.data();
        row.darkest = darkest.data();
        kernels::DarknessOfWorkedGroups(row);
        std::vector<int> everyPaper(n, kUntouched);
        kernels::PaperOfPixels(level.data(), n, everyPaper.data());
        for (int i = 0; i < groups; ++i) {
            // Lies below any darkness that can occur, because a group lighter than its paper has a
            // negative maximum.
            int most = -1 << 30;
            for (int x = 4 * i; x < std::min(n, 4 * i + 4); ++x) {
                // Pixel k of a group lies (2k - 3) / 8 of a group from its centre.
                const int k = x - 4 * i;
                // The first two pixels of a group blend with the group on the left, the last two
                // with the one on the right; at the row's ends the group blends with itself, which
                // gives its own level.
                const int toward = k < 2 ? std::max(0, i - 1) : std::min(groups - 1, i + 1);
                const int away = k == 0 || k == 3 ? 3 : 1;
                // The outer pixels take 3/8 of the neighbour and the inner ones 1/8. With 400 on
                // the left and 800 here, pixel 0 gets (400 * 3 + 800 * 5) / 8 = 650 and pixel 1
                // gets 750.
                const int expectedPaper = (level[toward] * away + level[i] * (8 - away)) / 8;
                ASSERT_EQ(everyPaper[x], expectedPaper) << n << " " << x;
                if (!worked[i]) {
                    ASSERT_EQ(paper[x], kUntouched);
                    ASSERT_EQ(darkness[x], kUntouched);
                    ASSERT_EQ(own[x], kUntouched);
                    ASSERT_EQ(candidates[x], 7);
                    continue;
                }
                // The limit applies to the divisor and the difference only; the paper written out
                // stays as blended, even below 64.
                const int p = std::max(expectedPaper, 64);
                const long long share = 1024LL << 16;
                ASSERT_EQ(paper[x], expectedPaper) << n << " " << x;
                // The reciprocal is rounded down before it is multiplied, and the kernel must
                // match that. Paper 800 and a smoothed 400 give 400 * 83886 >> 16 = 511, where a
                // direct division would give 512. Pixels lighter than the paper come out negative.
                ASSERT_EQ(darkness[x], ((p - smooth[x]) * (share / p)) >> 16) << n << " " << x;
                const int expectedOwn = static_cast<int>(((p - 4 * grey[x]) * (share / p)) >> 16);
                ASSERT_EQ(own[x], expectedOwn) << n << " " << x;
                ASSERT_EQ(candidates[x], expectedOwn >= 176 ? 1 : 0) << n << " " << x;
                most = std::max(most, expectedOwn);
            }
            // The group's figure is the largest darkness of its raw pixels, not of the smoothed
            // ones.
            ASSERT_EQ(darkest[i], worked[i] ? most : kUntouched) << n << " " << i;
        }
    }
}

// Adding looks back from the middle of the ring and subtracting looks ahead, so the two do not
// cancel. Entry 0 belongs to no lag and must stay as it was, also when there are no lags at all.
TEST(TextKernels, LaggedProductsAreThoseOfTheirPlainSums) {
    // Rows' ink as the spacing of lines keeps it: up to 2^20, with zeros, and the largest value
    // the kernels take; every count of lags, odd and even, from the middle of a ring.
    const std::int64_t kLargest = 0x7FFFFFFF;
    for (int lags : {0, 1, 2, 3, 24, 139, 140}) {
        std::vector<std::int64_t> ring(2 * 160 + 1);
        for (std::int64_t& v : ring) v = Next(4) == 0 ? (Next(2) ? 0 : kLargest) : Next(1 << 20);
        // Leaves 160 values on either side, more than the 140 lags at most, so both directions
        // stay inside the ring.
        const std::int64_t* middle = ring.data() + 160;
        for (std::int64_t value :
             {std::int64_t{0}, std::int64_t{1}, std::int64_t{987654}, kLargest}) {
            std::vector<std::int64_t> products(lags + 1), want;
            // Starts the sums at positive and negative values, so that a kernel which overwrites
            // instead of accumulating is caught. Even the largest product, just under 2^62, leaves
            // room for them in 64 bits.
            for (std::int64_t& p : products) p = Next(1 << 30) - (1 << 29);
            want = products;
            kernels::AddLaggedProducts(products.data(), middle, value, lags);
            for (int lag = 1; lag <= lags; ++lag) want[lag] += value * middle[-lag];
            ASSERT_EQ(products, want) << "adding " << value << " over " << lags << " lags";
            kernels::SubtractLaggedProducts(products.data(), middle, value, lags);
            for (int lag = 1; lag <= lags; ++lag) want[lag] -= value * middle[lag];
            ASSERT_EQ(products, want) << "taking " << value << " over " << lags << " lags";
        }
    }
}

}  // namespace
