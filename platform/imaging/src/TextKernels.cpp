#include "TextKernels.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::imaging::kernels {

namespace {

constexpr int kGroup = 4;  // pixels of a group
constexpr int kPad = 24;   // 16-bit words beyond the padded row that the vector passes may read

/// Running maximum (or minimum), van Herk and Gil-Werman's blocks: three comparisons a value
/// whatever the reach. `forward` and `backward`: n ints each.
template <bool kMaximum>
void ExtremeByBlocks(const int* in, int* out, int n, int reach, int* forward, int* backward) {
    const int block = 2 * reach + 1;
    auto better = [](int a, int b) { return kMaximum ? std::max(a, b) : std::min(a, b); };
    // forward: the extreme from the block's start up to x; backward: from x to the block's end.
    for (int start = 0; start < n; start += block) {
        const int end = std::min(n, start + block);
        forward[start] = in[start];
        for (int x = start + 1; x < end; ++x) forward[x] = better(forward[x - 1], in[x]);
        backward[end - 1] = in[end - 1];
        for (int x = end - 2; x >= start; --x) backward[x] = better(backward[x + 1], in[x]);
    }
    // The window [x - reach, x + reach] spans the tail of one block and the head of the next;
    // clipped at the row's ends it is the head of the first block or the tail of the last.
    for (int x = 0; x < std::min(n, reach); ++x) out[x] = forward[std::min(n - 1, x + reach)];
    for (int x = reach; x + reach < n; ++x)
        out[x] = better(backward[x - reach], forward[x + reach]);
    for (int x = std::max(reach, n - reach); x < n; ++x) {
        const int from = x - reach;
        const int blockEnd = std::min(n, (from / block + 1) * block);
        out[x] = blockEnd >= n ? backward[from] : better(backward[from], forward[n - 1]);
    }
}

#if defined(__SSE2__)

template <bool kMaximum>
__m128i Better(__m128i a, __m128i b) {
    if constexpr (kMaximum)
        return _mm_max_epi16(a, b);
    else
        return _mm_min_epi16(a, b);
}

/// Four ints to the low half of a vector of 16-bit words, saturated; `count` < 8 of them at
/// the end of a row, the rest `pad`.
__m128i PackEight(const int* in, int count, std::int16_t pad) {
    if (count >= 8) {
        const __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        const __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 4));
        return _mm_packs_epi32(lo, hi);
    }
    alignas(16) std::int16_t words[8];
    for (int k = 0; k < 8; ++k)
        words[k] = k < count ? static_cast<std::int16_t>(std::clamp(in[k], -32768, 32767)) : pad;
    return _mm_load_si128(reinterpret_cast<const __m128i*>(words));
}

/// Eight words back to ints; `count` < 8 stores only that many.
void UnpackEight(__m128i v, int* out, int count) {
    const __m128i lo = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
    const __m128i hi = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
    if (count >= 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), hi);
        return;
    }
    alignas(16) int ints[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(ints), lo);
    _mm_store_si128(reinterpret_cast<__m128i*>(ints + 4), hi);
    std::copy(ints, ints + count, out);
}

/// The row padded by `reach` words on each side with a value that never wins, then the extremes
/// of windows that double in length, in place: after the pass of length k each word holds the
/// extreme of the 2k words from it on. Two windows of the largest power of two within the reach's
/// window cover it exactly.
template <bool kMaximum>
void ExtremeByDoubling(const int* in, int* out, int n, int reach, __m128i* words) {
    const std::int16_t pad = kMaximum ? std::numeric_limits<std::int16_t>::min()
                                      : std::numeric_limits<std::int16_t>::max();
    const int length = n + 2 * reach, window = 2 * reach + 1;
    const __m128i padding = _mm_set1_epi16(pad);
    auto* const row = reinterpret_cast<char*>(words);
    auto at = [row](int word) { return reinterpret_cast<__m128i*>(row + 2 * word); };
    // The padding before the row, the row (its last vector padded), and the padding after it.
    for (int word = 0; word < reach; word += 8) _mm_storeu_si128(at(word), padding);
    for (int x = 0; x < n; x += 8) _mm_storeu_si128(at(reach + x), PackEight(in + x, n - x, pad));
    const int rowEnd = reach + (n + 7) / 8 * 8;
    for (int word = rowEnd; word < length + kPad; word += 8) _mm_storeu_si128(at(word), padding);
    int span = 1;
    // Two doublings in one pass while the window holds them: the row goes through memory half
    // as often.
    while (4 * span <= window) {
        const int needed = length + 1 - 4 * span;
        for (int i = 0; i < needed; i += 8) {
            const __m128i first =
                Better<kMaximum>(_mm_loadu_si128(at(i)), _mm_loadu_si128(at(i + span)));
            const __m128i second = Better<kMaximum>(_mm_loadu_si128(at(i + 2 * span)),
                                                    _mm_loadu_si128(at(i + 3 * span)));
            _mm_storeu_si128(at(i), Better<kMaximum>(first, second));
        }
        span *= 4;
    }
    if (2 * span <= window) {
        // Words [0, length + 1 - 2 span) are needed after this pass.
        const int needed = length + 1 - 2 * span;
        for (int i = 0; i < needed; i += 8)
            _mm_storeu_si128(
                at(i), Better<kMaximum>(_mm_loadu_si128(at(i)), _mm_loadu_si128(at(i + span))));
        span *= 2;
    }
    const int second = window - span;
    for (int x = 0; x < n; x += 8)
        UnpackEight(Better<kMaximum>(_mm_loadu_si128(at(x)), _mm_loadu_si128(at(x + second))),
                    out + x, n - x);
}

#endif

template <bool kMaximum>
void RunningExtreme(const int* in, int* out, int n, int reach, int* forward, int* backward) {
    if (n <= 0) return;
    reach = std::clamp(reach, 0, n);  // a window past both ends of the row is the whole row
#if defined(__SSE2__)
    // The padded row of words fits in the n ints of `forward` unless the reach is long against
    // the row.
    if (n + 2 * reach + kPad + 8 <= 2 * n) {
        ExtremeByDoubling<kMaximum>(in, out, n, reach, reinterpret_cast<__m128i*>(forward));
        return;
    }
#endif
    ExtremeByBlocks<kMaximum>(in, out, n, reach, forward, backward);
}

/// The [1 2 1] sum at x, the ends counting their own pixel three times.
int SmoothAt(const std::uint8_t* grey, int n, int x) {
    return grey[std::max(0, x - 1)] + 2 * grey[x] + grey[std::min(n - 1, x + 1)];
}

/// Groups [first, last) one pixel at a time, `smooth` written when given.
void GroupsScalar(const std::uint8_t* grey, int n, int* smooth, int* level, int* dark, int* lowest,
                  int first, int last) {
    for (int i = first, x = first * kGroup; i < last; ++i, x += kGroup) {
        const int end = std::min(n, x + kGroup);
        int sum = 0, lightest = 0, darkest = std::numeric_limits<int>::max(), own = 255;
        for (int k = x; k < end; ++k) {
            const int v = SmoothAt(grey, n, k);
            if (smooth != nullptr) smooth[k] = v;
            sum += v;
            lightest = std::max(lightest, v);
            darkest = std::min(darkest, v);
            own = std::min(own, static_cast<int>(grey[k]));
        }
        level[i] = (lightest + sum / (end - x)) / 2;
        dark[i] = darkest;
        if (lowest != nullptr) lowest[i] = own;
    }
}

#if defined(__SSE2__)

/// Words of four groups of four, pixel by pixel, turned once for several `Over`s: each gives one
/// word per group in the low half, `combine` over the four pixels of the group.
struct GroupWords {
    GroupWords(__m128i a, __m128i b) {
        const __m128i t0 = _mm_unpacklo_epi16(a, b), t1 = _mm_unpackhi_epi16(a, b);
        // The first and second pixels of each group, then the third and fourth.
        u0 = _mm_unpacklo_epi16(t0, t1);
        u1 = _mm_unpackhi_epi16(t0, t1);
    }
    template <typename Combine>
    __m128i Over(Combine combine) const {
        const __m128i half = combine(u0, u1);
        return combine(half, _mm_unpackhi_epi64(half, half));
    }
    __m128i u0, u1;
};

#endif

constexpr int kFloorPaper = 4 * 16;  // the paper a share is taken of, at least
constexpr int kReciprocals = 4 * 256;

void PixelAgainstPaper(const PaperRow& row, int x, int paper) {
    row.paper[x] = paper;
    paper = std::max(paper, kFloorPaper);
    const int reciprocal = row.reciprocal[std::min(paper, kReciprocals - 1)];
    // At most 1020 x 2^20: within 32 bits.
    row.darkness[x] = ((paper - row.smooth[x]) * reciprocal) >> 16;
    const int own = ((paper - 4 * row.grey[x]) * reciprocal) >> 16;
    row.own[x] = own;
    row.candidates[x] = own >= row.strong ? 1 : 0;
}

void GroupAgainstPaper(const PaperRow& row, int i, int groups) {
    const int here = row.level[i], next = row.level[std::min(groups - 1, i + 1)];
    const int previous = row.level[std::max(0, i - 1)];
    const int x0 = i * kGroup, x1 = std::min(row.n, x0 + kGroup);
    int darkest = std::numeric_limits<int>::min();
    // Pixel k of a group lies (2k + 1 - kGroup) / (2 kGroup) of a group from its centre.
    for (int x = x0; x < x1; ++x) {
        const int f = 2 * (x - x0) + 1 - kGroup;
        const int paper = f < 0 ? (previous * -f + here * (2 * kGroup + f)) / (2 * kGroup)
                                : (here * (2 * kGroup - f) + next * f) / (2 * kGroup);
        PixelAgainstPaper(row, x, paper);
        darkest = std::max(darkest, row.own[x]);
    }
    row.darkest[i] = darkest;
}

#if defined(__SSE2__)

/// The running sums of four lanes, each the sum of itself and the lanes before it.
__m128i RunningSums(__m128i v) {
    v = _mm_add_epi32(v, _mm_slli_si128(v, 4));
    return _mm_add_epi32(v, _mm_slli_si128(v, 8));
}

/// The last lane in all four: the sum carried into the next four.
__m128i LastLane(__m128i v) { return _mm_shuffle_epi32(v, _MM_SHUFFLE(3, 3, 3, 3)); }

/// The low 32 bits of each product; signed or not, they are the same.
__m128i MultiplyLow(__m128i a, __m128i b) {
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(b, 32));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}

/// Each product of `a`, within 0 .. 32767, and `b`, within 0 .. 2^21 - 1, over 2^16 (rounded
/// down): that of `a` with the high half of `b` is whole in a 16-bit multiply-add, that with the
/// low half is the high word of an unsigned 16-bit multiply.
__m128i ProductOver65536(__m128i a, __m128i b) {
    return _mm_add_epi32(_mm_madd_epi16(a, _mm_srli_epi32(b, 16)), _mm_mulhi_epu16(a, b));
}

/// The larger of each pair of ints, all of them within -32768 .. 32767 (as every value here
/// is): the high half of such an int is its sign, so the 16-bit maximum of both halves is the
/// maximum of the whole.
__m128i Max32(__m128i a, __m128i b) { return _mm_max_epi16(a, b); }

/// Rows of four ints to columns, in place.
void Transpose(__m128i (&v)[4]) {
    const __m128i t0 = _mm_unpacklo_epi32(v[0], v[1]), t1 = _mm_unpacklo_epi32(v[2], v[3]);
    const __m128i t2 = _mm_unpackhi_epi32(v[0], v[1]), t3 = _mm_unpackhi_epi32(v[2], v[3]);
    v[0] = _mm_unpacklo_epi64(t0, t1);
    v[1] = _mm_unpackhi_epi64(t0, t1);
    v[2] = _mm_unpacklo_epi64(t2, t3);
    v[3] = _mm_unpackhi_epi64(t2, t3);
}

/// The paper of pixel k of groups `first` .. `first` + 3 in vector k, none of them an end group.
void FourGroupsPaper(const int* level, int first, __m128i (&paper)[4]) {
    auto load = [](const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i previous = load(level + first - 1), here = load(level + first);
    const __m128i next = load(level + first + 1);
    auto times = [](__m128i v, int k) {  // k x v for the weights 1, 3, 5, 7 of the centres
        switch (k) {
        case 3:
            return _mm_add_epi32(_mm_slli_epi32(v, 1), v);
        case 5:
            return _mm_add_epi32(_mm_slli_epi32(v, 2), v);
        case 7:
            return _mm_sub_epi32(_mm_slli_epi32(v, 3), v);
        default:
            return v;
        }
    };
    // The levels are not negative: the eighths are shifts.
    paper[0] = _mm_srli_epi32(_mm_add_epi32(times(previous, 3), times(here, 5)), 3);
    paper[1] = _mm_srli_epi32(_mm_add_epi32(previous, times(here, 7)), 3);
    paper[2] = _mm_srli_epi32(_mm_add_epi32(times(here, 7), next), 3);
    paper[3] = _mm_srli_epi32(_mm_add_epi32(times(here, 5), times(next, 3)), 3);
}

/// Four whole groups from `first` on, none of them an end group. The lanes hold the groups; the
/// vectors, pixel k of each.
void FourGroupsAgainstPaper(const PaperRow& row, int first) {
    auto load = [](const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    __m128i paper[4];
    FourGroupsPaper(row.level, first, paper);
    const int x0 = first * kGroup;
    __m128i smooth[4], grey[4];
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row.grey + x0));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero), high = _mm_unpackhi_epi8(bytes, zero);
    grey[0] = _mm_unpacklo_epi16(low, zero);
    grey[1] = _mm_unpackhi_epi16(low, zero);
    grey[2] = _mm_unpacklo_epi16(high, zero);
    grey[3] = _mm_unpackhi_epi16(high, zero);
    for (int j = 0; j < 4; ++j) smooth[j] = load(row.smooth + x0 + 4 * j);
    Transpose(smooth);
    Transpose(grey);
    const __m128i floorPaper = _mm_set1_epi32(kFloorPaper);
    __m128i darkness[4], own[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i floored = Max32(paper[k], floorPaper);
        alignas(16) int at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), floored);
        auto reciprocal = [&](int lane) {
            return row.reciprocal[std::min(at[lane], kReciprocals - 1)];
        };
        const __m128i r = _mm_set_epi32(reciprocal(3), reciprocal(2), reciprocal(1), reciprocal(0));
        darkness[k] = _mm_srai_epi32(MultiplyLow(_mm_sub_epi32(floored, smooth[k]), r), 16);
        own[k] =
            _mm_srai_epi32(MultiplyLow(_mm_sub_epi32(floored, _mm_slli_epi32(grey[k], 2)), r), 16);
    }
    alignas(16) int darkest[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(darkest),
                    Max32(Max32(own[0], own[1]), Max32(own[2], own[3])));
    Transpose(paper);
    Transpose(darkness);
    Transpose(own);
    const __m128i candidate = _mm_set1_epi32(row.strong - 1);
    const __m128i one = _mm_set1_epi8(1);
    for (int j = 0; j < 4; ++j) {
        const int group = first + j;
        if (!row.worked[group]) continue;
        const int x = x0 + 4 * j;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.paper + x), paper[j]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.darkness + x), darkness[j]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.own + x), own[j]);
        const __m128i flags = _mm_cmpgt_epi32(own[j], candidate);
        const __m128i packed = _mm_packs_epi16(_mm_packs_epi32(flags, flags), zero);
        const std::uint32_t four =
            static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_and_si128(packed, one)));
        std::memcpy(row.candidates + x, &four, sizeof four);
        row.darkest[group] = darkest[j];
    }
}

#endif

void Judge(const GroupMarks& m, int i, int high) {
    high = std::max(kFloorPaper, high);
    const int weak = m.weakShare * high;
    m.active[i] = static_cast<std::uint8_t>(((high - m.dark[i]) * 1024 >= weak) |
                                            ((high - 4 * m.lowest[i]) * 1024 >= weak) |
                                            (m.lowest[i] < m.floor));
}

void Near(const GroupMarks& m, int i) {
    std::uint8_t reached = m.active[i];
    for (int k = std::max(0, i - m.halo); k <= std::min(m.groups - 1, i + m.halo); ++k)
        reached |= m.active[k];
    m.worked[i] = reached;
}

#if defined(__SSE2__)

/// Groups `first` .. `first` + 3, none of them an end group.
void JudgeFour(const GroupMarks& m, int first) {
    auto load = [](const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const __m128i high = Max32(
        Max32(Max32(load(m.level + first - 1), load(m.level + first)), load(m.level + first + 1)),
        _mm_set1_epi32(kFloorPaper));
    // The paper is below 2^15: the product of its low half.
    const __m128i weak = _mm_madd_epi16(high, _mm_set1_epi32(m.weakShare));
    auto below = [&](__m128i darkest) {  // (high - darkest) x 1024 >= weak
        return _mm_cmpgt_epi32(weak, _mm_slli_epi32(_mm_sub_epi32(high, darkest), 10));
    };
    const __m128i lowest = load(m.lowest + first);
    const __m128i notActive = _mm_andnot_si128(
        _mm_cmpgt_epi32(_mm_set1_epi32(m.floor), lowest),
        _mm_and_si128(below(load(m.dark + first)), below(_mm_slli_epi32(lowest, 2))));
    const __m128i flags = _mm_andnot_si128(notActive, _mm_set1_epi32(1));
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(flags, flags), flags);
    const std::uint32_t four = static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes));
    std::memcpy(m.active + first, &four, sizeof four);
}

#endif

}  // namespace

void MeanBelow(const int* in, int* out, int n, int reach) {
    if (n <= 0) return;
    reach = std::max(0, reach);
    const int span = 2 * reach + 1;
    const int perSpan = ((1 << 16) + span - 1) / span;
    int sum = 0;
    for (int i = 0; i < std::min(n, reach); ++i) sum += in[i];
    auto clipped = [&](int i) {
        if (i + reach < n) sum += in[i + reach];
        if (i - reach - 1 >= 0) sum -= in[i - reach - 1];
        const int from = std::max(0, i - reach), to = std::min(n, i + reach + 1);
        const int mean = to - from == span ? (sum * perSpan) >> 16 : sum / (to - from);
        out[i] = std::min(in[i], mean);
    };
    // Away from the ends every window is whole: one multiplication, no tests.
    const int whole = std::max(reach + 1, 0), end = n - reach;
    int i = 0;
    for (; i < std::min(whole, n); ++i) clipped(i);
#if defined(__SSE2__)
    // Four at a time: the changes of the sum summed up within the vector, on top of the sum
    // before them. Sums lie below 2^15 and the reciprocal within 2^16: the products fit.
    const __m128i factor = _mm_set1_epi32(perSpan);
    const bool narrowFactor = perSpan < (1 << 16);
    __m128i running = _mm_set1_epi32(sum);
    for (; i + 4 <= end; i += 4) {
        auto load = [](const int* p) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        };
        const __m128i change =
            RunningSums(_mm_sub_epi32(load(in + i + reach), load(in + i - reach - 1)));
        const __m128i sums = _mm_add_epi32(running, change);
        running = LastLane(sums);
        // Within 16 bits each (a window of more than one), the high word of the product is
        // the mean.
        const __m128i mean = narrowFactor ? _mm_mulhi_epu16(sums, factor)
                                          : _mm_srli_epi32(MultiplyLow(sums, factor), 16);
        const __m128i own = load(in + i);
        const __m128i greater = _mm_cmpgt_epi32(own, mean);
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(out + i),
            _mm_or_si128(_mm_and_si128(greater, mean), _mm_andnot_si128(greater, own)));
    }
    sum = _mm_cvtsi128_si32(running);
#endif
    for (; i < end; ++i) {
        sum += in[i + reach] - in[i - reach - 1];
        out[i] = std::min(in[i], (sum * perSpan) >> 16);
    }
    for (; i < n; ++i) clipped(i);
}

void MarkWorkedGroups(const GroupMarks& m) {
    const int groups = m.groups;
    if (groups <= 0) return;
    const int* const level = m.level;
    // A pixel's paper lies between the levels of its group and a neighbour; darkness grows with
    // the paper, so the highest of the three bounds it.
    Judge(m, 0, std::max(level[0], level[std::min(groups - 1, 1)]));
    int i = 1;
#if defined(__SSE2__)
    for (; i + 4 < groups; i += 4) JudgeFour(m, i);
#endif
    for (; i + 1 < groups; ++i)
        Judge(m, i, std::max(std::max(level[i - 1], level[i]), level[i + 1]));
    if (groups > 1) Judge(m, groups - 1, std::max(level[groups - 2], level[groups - 1]));
    const int halo = std::max(0, m.halo);
    i = 0;
#if defined(__SSE2__)
    for (; i < std::min(halo, groups); ++i) Near(m, i);
    for (; i + halo + 16 <= groups; i += 16) {
        __m128i reached = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.active + i));
        for (int k = 1; k <= halo; ++k) {
            reached = _mm_or_si128(
                reached, _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.active + i - k)));
            reached = _mm_or_si128(
                reached, _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.active + i + k)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m.worked + i), reached);
    }
#endif
    for (; i < groups; ++i) Near(m, i);
}

void WindowShares(const int* counted, int n, int reach, int* share) {
    // The quotients in single precision: numerators up to 1024 (2 x 4096 + 1) and windows are
    // exact there, and a quotient that is not whole lies at least 1 / window from the next whole
    // number, far more than the rounding moves it.
    auto one = [&](int x) {
        const int from = std::max(0, x - reach), to = std::min(n, x + reach + 1);
        share[x] = static_cast<int>(static_cast<float>((counted[to] - counted[from]) * 1024) /
                                    static_cast<float>(to - from));
    };
    int x = 0;
#if defined(__SSE2__)
    for (; x < std::min(n, reach); ++x) one(x);
    const __m128 window = _mm_set1_ps(static_cast<float>(2 * reach + 1));
    for (; x + 4 <= n - reach; x += 4) {
        const __m128i later =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(counted + x + reach + 1));
        const __m128i earlier =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(counted + x - reach));
        const __m128 part = _mm_cvtepi32_ps(_mm_slli_epi32(_mm_sub_epi32(later, earlier), 10));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(share + x),
                         _mm_cvttps_epi32(_mm_div_ps(part, window)));
    }
#endif
    for (; x < n; ++x) one(x);
}

void CountFarBelow(const int* paper, const int* level, int n, int share, int* counted) {
    auto below = [&](int x) { return (paper[x] - level[x]) * 2048 >= level[x] * share ? 1 : 0; };
    counted[0] = 0;
    int x = 0;
#if defined(__SSE2__)
    // Levels and the share are below 2^15: their products are those of the low halves.
    const __m128i perLevel = _mm_set1_epi32(share);
    __m128i total = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + x));
        const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paper + x));
        const __m128i margin = _mm_slli_epi32(_mm_sub_epi32(p, l), 11);
        // Each lane -1 when the pixel is below by less; the counts rise where it is not.
        const __m128i less = _mm_cmpgt_epi32(_mm_madd_epi16(l, perLevel), margin);
        total = _mm_add_epi32(total, RunningSums(_mm_andnot_si128(less, _mm_set1_epi32(1))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(counted + x + 1), total);
        total = LastLane(total);
    }
#endif
    for (; x < n; ++x) counted[x + 1] = counted[x] + below(x);
}

int CountMayBeFarBelow(const int* paper, const int* dark, int groups, int share) {
    auto may = [&](int i) {
        const int highest =
            std::max({paper[std::max(0, i - 1)], paper[i], paper[std::min(groups - 1, i + 1)]});
        return (highest - dark[i]) * 2048 >= dark[i] * share ? 1 : 0;
    };
    if (groups <= 0) return 0;
    int count = may(0), i = 1;
#if defined(__SSE2__)
    // Papers, levels and the share are below 2^15: maxima and products are those of the low
    // halves.
    const __m128i perLevel = _mm_set1_epi32(share);
    __m128i counts = _mm_setzero_si128();
    for (; i + 5 <= groups; i += 4) {
        const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paper + i - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paper + i));
        const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(paper + i + 1));
        const __m128i highest = _mm_max_epi16(_mm_max_epi16(before, here), after);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + i));
        const __m128i margin = _mm_slli_epi32(_mm_sub_epi32(highest, d), 11);
        const __m128i less = _mm_cmpgt_epi32(_mm_madd_epi16(d, perLevel), margin);
        counts = _mm_add_epi32(counts, _mm_andnot_si128(less, _mm_set1_epi32(1)));
    }
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), counts);
    count += lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
    for (; i < groups; ++i) count += may(i);
    return count;
}

#if defined(__SSE2__)

namespace {

__m128i Load4(const int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

/// The smaller of each pair, as `Max32`.
__m128i Min32(__m128i a, __m128i b) { return _mm_min_epi16(a, b); }

int Lane(__m128i v, int lane) {
    alignas(16) int at[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(at), v);
    return at[lane];
}

/// Two bits for each of the eight values from `in` that lie above `limit`: 0 when none does,
/// 0xFFFF when all do.
int AboveMaskOfEight(const int* in, __m128i limit) {
    return _mm_movemask_epi8(
        _mm_packs_epi32(_mm_cmpgt_epi32(Load4(in), limit), _mm_cmpgt_epi32(Load4(in + 4), limit)));
}

}  // namespace

#endif

void RangeOf(const int* in, int n, int* low, int* high) {
    int lo = in[0], hi = in[0], x = 1;
#if defined(__SSE2__)
    if (n >= 4) {
        __m128i l = Load4(in), h = l;
        for (x = 4; x + 4 <= n; x += 4) {
            const __m128i v = Load4(in + x);
            l = Min32(l, v);
            h = Max32(h, v);
        }
        for (int lane = 0; lane < 4; ++lane) {
            lo = std::min(lo, Lane(l, lane));
            hi = std::max(hi, Lane(h, lane));
        }
    }
#endif
    for (; x < n; ++x) {
        lo = std::min(lo, in[x]);
        hi = std::max(hi, in[x]);
    }
    *low = lo;
    *high = hi;
}

int CountBelow(const int* in, int n, int bound) {
    int count = 0, x = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi32(bound);
    __m128i counts = _mm_setzero_si128();
    for (; x + 4 <= n; x += 4)
        counts = _mm_sub_epi32(counts, _mm_cmpgt_epi32(limit, Load4(in + x)));
    for (int lane = 0; lane < 4; ++lane) count += Lane(counts, lane);
#endif
    for (; x < n; ++x) count += in[x] < bound;
    return count;
}

bool AnyAtLeast(const int* in, int n, int bound) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi32(bound - 1);
    for (; x + 16 <= n; x += 16) {
        const __m128i a = _mm_or_si128(_mm_cmpgt_epi32(Load4(in + x), limit),
                                       _mm_cmpgt_epi32(Load4(in + x + 4), limit));
        const __m128i b = _mm_or_si128(_mm_cmpgt_epi32(Load4(in + x + 8), limit),
                                       _mm_cmpgt_epi32(Load4(in + x + 12), limit));
        if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) return true;
    }
#endif
    for (; x < n; ++x)
        if (in[x] >= bound) return true;
    return false;
}

#if defined(__SSE2__)

/// How many of `n` bytes are at most `bound`.
int CountAtMost(const std::uint8_t* in, int n, int bound) {
    const __m128i limit = _mm_set1_epi8(static_cast<char>(bound));
    const __m128i zero = _mm_setzero_si128();
    __m128i total = zero;  // two 64-bit sums
    int x = 0;
    while (x + 16 <= n) {
        // Each byte of `counts` counts up to 255 vectors before it is added to the total.
        __m128i counts = zero;
        for (int v = 0; v < 255 && x + 16 <= n; ++v, x += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + x));
            const __m128i atMost = _mm_cmpeq_epi8(_mm_min_epu8(bytes, limit), bytes);
            counts = _mm_sub_epi8(counts, atMost);
        }
        total = _mm_add_epi64(total, _mm_sad_epu8(counts, zero));
    }
    int count = _mm_cvtsi128_si32(total) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(total, total));
    for (; x < n; ++x) count += in[x] <= bound;
    return count;
}

#endif

int MedianSpreadShare(const int* paper, const int* level, const int* dark, int groups,
                      const int* reciprocal, int bins, std::uint8_t* shares, int guess) {
    constexpr int kMostBins = 256;
    bins = std::clamp(bins, 1, kMostBins);
    auto share = [&](int i) {
        const int p = std::clamp(paper[i], kFloorPaper, kReciprocals - 1);
        const int spread = std::max(0, level[i] - dark[i]);
        return std::min(bins - 1, (spread * reciprocal[p]) >> 16);  // below 2^31
    };
#if defined(__SSE2__)
    // The shares as bytes, then the median by halving the range it lies in: counting the bytes
    // at most some share takes a few instructions per sixteen groups, where a table of counts
    // takes a dependent load and store per group.
    int i = 0;
    const __m128i floorPaper = _mm_set1_epi32(kFloorPaper);
    const __m128i topPaper = _mm_set1_epi32(kReciprocals - 1);
    const __m128i lastBin = _mm_set1_epi32(bins - 1);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 4 <= groups; i += 4) {
        const __m128i p = Min32(Max32(Load4(paper + i), floorPaper), topPaper);
        const __m128i spread = Max32(_mm_sub_epi32(Load4(level + i), Load4(dark + i)), zero);
        alignas(16) int at[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(at), p);
        const __m128i r = _mm_set_epi32(reciprocal[at[3]], reciprocal[at[2]], reciprocal[at[1]],
                                        reciprocal[at[0]]);
        // Spreads within 0 .. 1020, reciprocals below 2^21.
        const __m128i four = Min32(ProductOver65536(spread, r), lastBin);
        const __m128i words = _mm_packs_epi32(four, four);
        const int bytes = _mm_cvtsi128_si32(_mm_packus_epi16(words, words));
        std::memcpy(shares + i, &bytes, 4);
    }
    for (; i < groups; ++i) shares[i] = static_cast<std::uint8_t>(share(i));
    // The smallest m for which at least half the groups have a share of at most m lies in
    // [low, high]; every share is at most bins - 1. The median of a row is mostly that of the
    // row above or next to it: steps that double from there find a narrow range to halve.
    auto enough = [&](int m) { return 2 * CountAtMost(shares, groups, m) >= groups; };
    int low = 0, high = bins - 1;
    if (guess >= 0 && guess < bins - 1) {
        if (enough(guess)) {
            high = guess;
            for (int step = 1; high > 0; step *= 2) {
                const int below = std::max(0, high - step);
                if (!enough(below)) {
                    low = below + 1;
                    break;
                }
                high = below;
            }
        } else {
            low = guess + 1;
            for (int step = 1; low < bins - 1; step *= 2) {
                const int above = std::min(bins - 1, low + step - 1);
                if (enough(above)) {
                    high = above;
                    break;
                }
                low = above + 1;
            }
        }
    }
    while (low < high) {
        const int middle = (low + high) / 2;
        if (enough(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return low;
#else
    (void)shares;
    (void)guess;
    // On even paper most groups fall in one bin: counted in one table, each count would wait for
    // the one before it. Four tables take turns.
    std::uint32_t counts[4][kMostBins];
    for (auto& table : counts) std::fill_n(table, bins, 0u);
    int i = 0;
    for (; i + 4 <= groups; i += 4)
        for (int lane = 0; lane < 4; ++lane) ++counts[lane][share(i + lane)];
    for (; i < groups; ++i) ++counts[0][share(i)];
    int median = 0;
    for (std::uint32_t seen = 0; median < bins - 1; ++median) {
        seen += counts[0][median] + counts[1][median] + counts[2][median] + counts[3][median];
        if (2 * seen >= static_cast<std::uint32_t>(groups)) break;
    }
    return median;
#endif
}

void AddLaggedProducts(std::int64_t* products, const std::int64_t* before, std::int64_t value,
                       int lags) {
    int lag = 1;
#if defined(__SSE2__)
    // Two lags at a time: the values lie in the low halves of their 64-bit lanes, whose
    // products the unsigned 32-bit multiply makes whole.
    const __m128i factor = _mm_set1_epi64x(value);
    for (; lag + 1 <= lags; lag += 2) {
        // before[-lag - 1] and before[-lag], turned to the order of the lags.
        const __m128i pair =
            _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(before - lag - 1)),
                              _MM_SHUFFLE(1, 0, 3, 2));
        auto* at = reinterpret_cast<__m128i*>(products + lag);
        _mm_storeu_si128(at, _mm_add_epi64(_mm_loadu_si128(at), _mm_mul_epu32(pair, factor)));
    }
#endif
    for (; lag <= lags; ++lag) products[lag] += value * before[-lag];
}

void SubtractLaggedProducts(std::int64_t* products, const std::int64_t* after, std::int64_t value,
                            int lags) {
    int lag = 1;
#if defined(__SSE2__)
    const __m128i factor = _mm_set1_epi64x(value);
    for (; lag + 1 <= lags; lag += 2) {
        const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(after + lag));
        auto* at = reinterpret_cast<__m128i*>(products + lag);
        _mm_storeu_si128(at, _mm_sub_epi64(_mm_loadu_si128(at), _mm_mul_epu32(pair, factor)));
    }
#endif
    for (; lag <= lags; ++lag) products[lag] -= value * after[lag];
}

void MaxOfFours(const int* in, int n, int* out) {
    int b = 0;
#if defined(__SSE2__)
    // Four blocks at a time: each vector holds a block, turned so that each holds a place of
    // the four blocks.
    for (; 4 * b + 16 <= n; b += 4) {
        __m128i v[4] = {Load4(in + 4 * b), Load4(in + 4 * b + 4), Load4(in + 4 * b + 8),
                        Load4(in + 4 * b + 12)};
        Transpose(v);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + b),
                         Max32(Max32(v[0], v[1]), Max32(v[2], v[3])));
    }
#endif
    for (; 4 * b < n; ++b) out[b] = *std::max_element(in + 4 * b, in + std::min(n, 4 * b + 4));
}

void PaperBeforeBlocks(const int* level, const int* dark, int groups, int paperLevel, int topLevel,
                       int* before) {
    const int blocks = (groups + kGroup - 1) / kGroup;
    auto count = [&](int i) {
        const int paper = level[i] >= paperLevel ? 1 : 0;
        return paper + (dark[i] >= topLevel ? paper << 16 : 0);
    };
    before[0] = 0;
    int b = 0;
#if defined(__SSE2__)
    // Four blocks of four groups at a time: each vector a block, turned so that their sums are
    // the sums of four vectors, then summed up in turn on top of the count before them.
    const __m128i paperBelow = _mm_set1_epi32(paperLevel - 1),
                  topBelow = _mm_set1_epi32(topLevel - 1);
    const __m128i one = _mm_set1_epi32(1), white = _mm_set1_epi32(1 << 16);
    __m128i running = _mm_setzero_si128();
    for (; 4 * b + 16 <= groups; b += 4) {
        __m128i v[4];
        for (int k = 0; k < 4; ++k) {
            const int i = 4 * (b + k);
            const __m128i paper = _mm_cmpgt_epi32(Load4(level + i), paperBelow);
            const __m128i flat = _mm_and_si128(paper, _mm_cmpgt_epi32(Load4(dark + i), topBelow));
            v[k] = _mm_or_si128(_mm_and_si128(paper, one), _mm_and_si128(flat, white));
        }
        Transpose(v);
        const __m128i sums = _mm_add_epi32(
            running,
            RunningSums(_mm_add_epi32(_mm_add_epi32(v[0], v[1]), _mm_add_epi32(v[2], v[3]))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(before + b + 1), sums);
        running = LastLane(sums);
    }
#endif
    for (; b < blocks; ++b) {
        int sum = 0;
        for (int i = 4 * b; i < std::min(groups, 4 * b + 4); ++i) sum += count(i);
        before[b + 1] = before[b] + sum;
    }
}

void SetBitsOfGroupsAtMost(const std::uint8_t* rows, int bound, int start, int end,
                           std::uint8_t* bits) {
    auto one = [&](int x) {
        if (rows[x / kGroup] <= bound) bits[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    };
    int x = start;
    for (; x < end && (x & 7) != 0; ++x) one(x);
    // Whole bytes: the two groups of each, a half of it each.
    static_assert(kGroup == 4, "a byte holds two groups");
    for (; x + 8 <= end; x += 8) {
        const int group = x / kGroup;
        bits[x >> 3] |= static_cast<std::uint8_t>((rows[group] <= bound ? 0xF0 : 0) |
                                                  (rows[group + 1] <= bound ? 0x0F : 0));
    }
    for (; x < end; ++x) one(x);
}

void FadeInto(const int* in, int n, int top, int step, int* held) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_setzero_si128(), high = _mm_set1_epi32(top),
                  fade = _mm_set1_epi32(step);
    for (; i + 4 <= n; i += 4) {
        const __m128i clipped = Min32(Max32(Load4(in + i), low), high);
        auto* const at = reinterpret_cast<__m128i*>(held + i);
        _mm_storeu_si128(at, Max32(clipped, _mm_sub_epi32(_mm_loadu_si128(at), fade)));
    }
#endif
    for (; i < n; ++i) held[i] = std::max(std::clamp(in[i], 0, top), held[i] - step);
}

void CountRowsAtMost(const int* level, int n, int bound, std::uint8_t* rows) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi32(bound);
    for (; i + 16 <= n; i += 16) {
        // Each lane 0 where the level is at most the bound, -1 where it is above.
        const __m128i above =
            _mm_packs_epi16(_mm_packs_epi32(_mm_cmpgt_epi32(Load4(level + i), limit),
                                            _mm_cmpgt_epi32(Load4(level + i + 4), limit)),
                            _mm_packs_epi32(_mm_cmpgt_epi32(Load4(level + i + 8), limit),
                                            _mm_cmpgt_epi32(Load4(level + i + 12), limit)));
        auto* const at = reinterpret_cast<__m128i*>(rows + i);
        const __m128i more = _mm_adds_epu8(_mm_loadu_si128(at), _mm_set1_epi8(1));
        _mm_storeu_si128(at, _mm_andnot_si128(above, more));
    }
#endif
    for (; i < n; ++i)
        rows[i] = level[i] <= bound ? static_cast<std::uint8_t>(rows[i] + (rows[i] < 255)) : 0;
}

int FirstNonZero(const std::uint8_t* in, int from, int n) {
    int x = from;
    for (; x + 8 <= n; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, in + x, sizeof eight);
        if (eight != 0) break;
    }
    for (; x < n; ++x)
        if (in[x] != 0) return x;
    return n;
}

int FirstAbove(const int* in, int from, int n, int bound) {
    int x = from;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi32(bound);
    while (x + 8 <= n && AboveMaskOfEight(in + x, limit) == 0) x += 8;
#endif
    while (x < n && in[x] <= bound) ++x;
    return x;
}

int FirstAtMost(const int* in, int from, int n, int bound) {
    int x = from;
#if defined(__SSE2__)
    const __m128i limit = _mm_set1_epi32(bound);
    while (x + 8 <= n && AboveMaskOfEight(in + x, limit) == 0xFFFF) x += 8;
#endif
    while (x < n && in[x] > bound) ++x;
    return x;
}

bool HasRunAtMost(const int* in, int n, int bound, int length) {
    int run = 0, x = 0;
#if defined(__SSE2__)
    // Four at a time where they are all at most the bound or all above it, one by one elsewhere.
    const __m128i limit = _mm_set1_epi32(bound);
    for (; x + 4 <= n; x += 4) {
        const int above = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(Load4(in + x), limit)));
        if (above == 0) {
            run += 4;
        } else if (above == 0xF) {
            run = 0;
        } else {
            for (int k = 0; k < 4; ++k) {
                run = (above >> k) & 1 ? 0 : run + 1;
                if (run >= length) return true;
            }
        }
        if (run >= length) return true;
    }
#endif
    for (; x < n; ++x) {
        run = in[x] <= bound ? run + 1 : 0;
        if (run >= length) return true;
    }
    return false;
}

void PaperOfPixels(const int* level, int n, int* paper) {
    const int groups = (n + kGroup - 1) / kGroup;
    int i = 0;
    auto group = [&](int g) {
        const int here = level[g], previous = level[std::max(0, g - 1)];
        const int next = level[std::min(groups - 1, g + 1)];
        for (int x = g * kGroup; x < std::min(n, (g + 1) * kGroup); ++x) {
            const int f = 2 * (x - g * kGroup) + 1 - kGroup;
            paper[x] = f < 0 ? (previous * -f + here * (2 * kGroup + f)) / (2 * kGroup)
                             : (here * (2 * kGroup - f) + next * f) / (2 * kGroup);
        }
    };
#if defined(__SSE2__)
    if (groups > 0) group(0);
    for (i = 1; i + 4 < groups; i += 4) {
        __m128i four[4];
        FourGroupsPaper(level, i, four);
        Transpose(four);
        for (int j = 0; j < 4; ++j)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(paper + (i + j) * kGroup), four[j]);
    }
#endif
    for (; i < groups; ++i) group(i);
}

void DarknessOfWorkedGroups(const PaperRow& row) {
    const int groups = (row.n + kGroup - 1) / kGroup;
    int i = 0;
#if defined(__SSE2__)
    // The first group and the last (which may be short) have a neighbour of their own only on
    // one side: they go one by one.
    if (groups > 0 && row.worked[0]) GroupAgainstPaper(row, 0, groups);
    for (i = 1; i + 4 < groups; i += 4) {
        std::uint32_t four;
        std::memcpy(&four, row.worked + i, sizeof four);
        if (four != 0) FourGroupsAgainstPaper(row, i);
    }
#endif
    for (; i < groups; ++i)
        if (row.worked[i]) GroupAgainstPaper(row, i, groups);
}

void RunningMax(const int* in, int* out, int n, int reach, int* forward, int* backward) {
    RunningExtreme<true>(in, out, n, reach, forward, backward);
}

void RunningMin(const int* in, int* out, int n, int reach, int* forward, int* backward) {
    RunningExtreme<false>(in, out, n, reach, forward, backward);
}

namespace {

/// `SmoothRow`, with `smooth` and `lowest` left out where they are null.
void SmoothAndGroups(const std::uint8_t* grey, int n, int* smooth, int* level, int* dark,
                     int* lowest) {
    const int groups = (n + kGroup - 1) / kGroup;
    int group = 0;
#if defined(__SSE2__)
    // Sixteen pixels (four groups) at a time from the fifth group on, while their right
    // neighbours lie in the row; the first four groups and the rest one by one.
    group = std::min(groups, 4);
    GroupsScalar(grey, n, smooth, level, dark, lowest, 0, group);
    const __m128i zero = _mm_setzero_si128();
    for (; group >= 4 && (group + 4) * kGroup + 1 <= n; group += 4) {
        const int x = group * kGroup;
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x - 1));
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x + 1));
        __m128i sums[2];
        for (int half = 0; half < 2; ++half) {
            auto widen = [&](__m128i v) {
                return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
            };
            const __m128i centre = widen(here);
            sums[half] = _mm_add_epi16(_mm_add_epi16(widen(left), widen(right)),
                                       _mm_add_epi16(centre, centre));
            if (smooth != nullptr) {
                int* const o = smooth + x + 8 * half;
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                                 _mm_unpacklo_epi16(sums[half], zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 4),
                                 _mm_unpackhi_epi16(sums[half], zero));
            }
        }
        const GroupWords words(sums[0], sums[1]);
        const __m128i lightest =
            words.Over([](__m128i u, __m128i v) { return _mm_max_epi16(u, v); });
        const __m128i darkest =
            words.Over([](__m128i u, __m128i v) { return _mm_min_epi16(u, v); });
        const __m128i sum = words.Over([](__m128i u, __m128i v) { return _mm_add_epi16(u, v); });
        // All non-negative: the halvings are shifts.
        const __m128i mean = _mm_srli_epi16(_mm_add_epi16(lightest, _mm_srli_epi16(sum, 2)), 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(level + group), _mm_unpacklo_epi16(mean, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dark + group),
                         _mm_unpacklo_epi16(darkest, zero));
        if (lowest != nullptr) {
            // The darkest of each four bytes, in the low byte of their lane.
            const __m128i pairs = _mm_min_epu8(here, _mm_srli_epi16(here, 8));
            const __m128i fours = _mm_min_epu8(pairs, _mm_srli_epi32(pairs, 16));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(lowest + group),
                             _mm_and_si128(fours, _mm_set1_epi32(0xFF)));
        }
    }
#endif
    GroupsScalar(grey, n, smooth, level, dark, lowest, group, groups);
}

}  // namespace

void SmoothRow(const std::uint8_t* grey, int n, int* smooth, int* level, int* dark, int* lowest) {
    SmoothAndGroups(grey, n, smooth, level, dark, lowest);
}

void GroupsOfRow(const std::uint8_t* grey, int n, int* level, int* dark) {
    SmoothAndGroups(grey, n, nullptr, level, dark, nullptr);
}

}  // namespace qx::imaging::kernels
