#pragma once
// The row primitives of the text binariser, in SSE2 where the build has it and in plain C++
// otherwise; both forms give the same values to the last bit. Rows are plain arrays of 32-bit
// ints, as the binariser keeps them; the vector forms work on 16-bit copies, so every value that
// goes in must lie within -32768 .. 32767 (grey levels, their sums of four and darkness shares
// all do).

#include <cstdint>

namespace qx::imaging::kernels {

/// `out[x]`: the largest (smallest) of `in` over [x - reach, x + reach], clipped to [0, n).
/// `forward` and `backward`: scratch of `n` ints each. `in` and `out` may be the same.
void RunningMax(const int* in, int* out, int n, int reach, int* forward, int* backward);
void RunningMin(const int* in, int* out, int n, int reach, int* forward, int* backward);

/// The row's grey levels, smoothed by [1 2 1] (four times the level; the ends count their own
/// pixel three times), and for each group of four pixels (the last one may be shorter): `level`,
/// half way between its lightest smoothed pixel and their mean (the mean rounded down), `dark`,
/// its darkest smoothed pixel, and `lowest`, its darkest grey level. `n` >= 2.
void SmoothRow(const std::uint8_t* grey, int n, int* smooth, int* level, int* dark, int* lowest);
/// The `level` and `dark` of `SmoothRow`'s groups alone, for a row seen only for the scale of
/// its print.
void GroupsOfRow(const std::uint8_t* grey, int n, int* level, int* dark);

/// `out[i]`: the smaller of `in[i]` and the mean of `in` over [i - reach, i + reach], clipped to
/// [0, n) (rounded down; a whole window's mean through the reciprocal of its length in 1/65536,
/// rounded up). `in` >= 0, its sums within 2^31 / 65536 for a whole window.
void MeanBelow(const int* in, int* out, int n, int reach);

/// The groups that need working out pixel by pixel: `worked[i]` is 1 when a group within `halo`
/// of group i is active, that is when its darkest smoothed pixel or its darkest grey level
/// (four times) lies below the highest paper `level` of it and its two neighbours (taken as at
/// least 64) by `weakShare`/1024 of that paper or more, or when its darkest grey level is below
/// `floor`. `active` receives which groups are; levels 0 .. 1020, `weakShare` 0 .. 1024.
struct GroupMarks {
    int groups = 0;
    const int* level = nullptr;
    const int* dark = nullptr;
    const int* lowest = nullptr;
    int weakShare = 0, floor = 0, halo = 0;
    std::uint8_t* active = nullptr;
    std::uint8_t* worked = nullptr;
};
void MarkWorkedGroups(const GroupMarks& marks);

/// `share[x]`: what share in 1/1024 of the pixels over [x - reach, x + reach], clipped to
/// [0, n), are counted, rounded down; `counted[x]` is the count of the pixels before x, for x in
/// 0 .. n. `reach` <= 4096.
void WindowShares(const int* counted, int n, int reach, int* share);

/// `counted[x]`: how many of the pixels before x, for x in 0 .. n, lie below their `paper` by at
/// least `share`/2048 of their own `level`: (paper - level) x 2048 >= level x share. Levels and
/// papers 0 .. 1020, `share` 0 .. 1024.
void CountFarBelow(const int* paper, const int* level, int n, int share, int* counted);

/// How many of `groups` groups may hold a pixel that `CountFarBelow` counts, given the paper
/// `paper` at the groups' centres (as `PaperOfPixels` spreads it) and each group's darkest
/// smoothed pixel `dark`: those whose darkest pixel lies below the highest paper of the group and
/// its two neighbours by at least `share`/2048 of its own level. A group not counted holds no such
/// pixel. Papers and levels 0 .. 1020, `share` 0 .. 1024.
int CountMayBeFarBelow(const int* paper, const int* dark, int groups, int share);

/// Reductions over `n` >= 1 ints: the smallest and the largest of them; how many lie below
/// `bound`; whether any lies at `bound` or above.
void RangeOf(const int* in, int n, int* low, int* high);
int CountBelow(const int* in, int n, int bound);
bool AnyAtLeast(const int* in, int n, int bound);

/// How many of the groups before each block of four groups are paper (`level` at least
/// `paperLevel`), in the low half of `before[b]`, and how many of those are flat white (`dark` at
/// least `topLevel` too), in the high half, for b in 0 .. (groups + 3) / 4; `groups` < 2^16.
void PaperBeforeBlocks(const int* level, const int* dark, int groups, int paperLevel, int topLevel,
                       int* before);

/// Sets bit x of `bits` (the first pixel the top bit of the first byte) for each x in
/// [start, end) whose group of four counts at most `bound` in `rows`.
void SetBitsOfGroupsAtMost(const std::uint8_t* rows, int bound, int start, int end,
                           std::uint8_t* bits);

/// `held[i]`: the larger of `in[i]`, clipped to [0, top], and `held[i]` less `step`, for i in
/// 0 .. n: ink held from row to row and fading by a step a row. Every value, `held[i]` less `step`
/// too, lies within -32768 .. 32767.
void FadeInto(const int* in, int n, int top, int step, int* held);

/// For each of `n` groups, how many rows on end its `level` has been at most `bound`: `rows[i]`
/// rises by one (up to 255) where it is, and goes back to 0 where it is not.
void CountRowsAtMost(const int* level, int n, int bound, std::uint8_t* rows);

/// The first x in [from, n) with `in[x]` not 0; n when there is none. Most of a row's groups
/// are plain paper: this passes them by eight at a time.
int FirstNonZero(const std::uint8_t* in, int from, int n);

/// The first x in [from, n) with `in[x]` above `bound` (at most `bound`); n when there is none.
int FirstAbove(const int* in, int from, int n, int bound);
int FirstAtMost(const int* in, int from, int n, int bound);

/// Whether `length` ints on end of `in` lie at most at `bound`; `length` >= 1.
bool HasRunAtMost(const int* in, int n, int bound, int length);

/// The row's noise: for each of `groups` >= 1 groups, how far its darkest smoothed pixel `dark`
/// lies below its `level` (0 when it does not), as a share in 1/1024 of its `paper` (taken
/// within 64 .. 1023) through `reciprocal` (as in `PaperRow`), a share of `bins` - 1 or more
/// counting as `bins` - 1; answers the median share, the smallest m for which at least half the
/// groups have a share of at most m. `bins` 1 .. 256; `shares`: scratch of `groups` bytes.
/// `guess`: where the median is looked for first (that of the row above, say); any value will do.
int MedianSpreadShare(const int* paper, const int* level, const int* dark, int groups,
                      const int* reciprocal, int bins, std::uint8_t* shares, int guess = -1);

/// `out[b]`: the largest of `in` over [4 b, 4 b + 4), clipped to [0, n), for each of the
/// (n + 3) / 4 blocks.
void MaxOfFours(const int* in, int n, int* out);

/// Sums of products of values a lag apart, as the spacing of text lines keeps them over its
/// rows: for lag 1 .. `lags`, `products[lag]` gains `value` x `before[-lag]` (the values before
/// the newest, nearest first), or loses `value` x `after[lag]` (the values after the oldest).
/// Every value lies within 0 .. 2^31 - 1; `products` holds `lags` + 1 entries.
void AddLaggedProducts(std::int64_t* products, const std::int64_t* before, std::int64_t value,
                       int lags);
void SubtractLaggedProducts(std::int64_t* products, const std::int64_t* after, std::int64_t value,
                            int lags);

/// The paper of every pixel, as `DarknessOfWorkedGroups` spreads the levels of the groups'
/// centres (0 .. 1020) over the pixels of `n`.
void PaperOfPixels(const int* level, int n, int* paper);

/// A row's pixels against their paper, group by group. Each pixel's paper lies linearly between
/// the paper levels of its group's centre and of the nearest neighbouring centre (the end groups
/// have themselves for a neighbour); its darkness is how far the smoothed level lies below that
/// paper, and its own darkness how far four times its grey level does, both in 1/1024 of the
/// paper (taken as at least 64), through `reciprocal`. Only the pixels of groups marked `worked`
/// are written; the others keep what they held.
struct PaperRow {
    int n = 0;                             ///< pixels; groups of four, the last may be shorter
    const int* level = nullptr;            ///< paper at each group's centre, 0 .. 1020
    const int* smooth = nullptr;           ///< per pixel, as `SmoothRow` makes it
    const std::uint8_t* grey = nullptr;    ///< per pixel
    const std::uint8_t* worked = nullptr;  ///< per group, 0 or 1
    const int* reciprocal = nullptr;       ///< [p] = (1024 << 16) / max(p, 64), p = 0 .. 1023
    int strong = 0;                        ///< own darkness from which a pixel is a candidate
    int* paper = nullptr;                  ///< per pixel, before the floor of 64
    int* darkness = nullptr;               ///< per pixel
    int* own = nullptr;                    ///< per pixel
    std::uint8_t* candidates = nullptr;    ///< per pixel: 1 when `own` >= `strong`, else 0
    int* darkest = nullptr;                ///< per group: the largest `own` of its pixels
};
void DarknessOfWorkedGroups(const PaperRow& row);

}  // namespace qx::imaging::kernels
