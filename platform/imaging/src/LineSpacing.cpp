#include "imaging/LineSpacing.h"

#include "TextKernels.h"

#include <algorithm>
#include <array>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::imaging {

namespace {

// A spacing stands out when the profile shifted by it matches itself by at least this much
// (the correlation of the two, from -1 to 1). Lines of text match by 0.8 and more; a photo, a
// table's ruled cells or a single line do not.
constexpr double kLeastMatch = 0.3;
// How well, as a share of the best match, the shortest spacing that counts must match.
constexpr double kNearlyAsWell = 0.85;

// A row between lines of print holds ink in at most this many groups (specks, the dot of an i),
// and a line has ended once this many such rows follow it. The fullest row of a line whose height
// counts holds ink in at least this many groups, and its core is at least this many rows high.
constexpr int kGapInk = 3;
// Lines are apart where the emptiest row of two spacings holds at most 1/`kSeparated` of the ink
// of the fullest.
constexpr int kSeparated = 4;
constexpr int kGapRows = 2;
constexpr int kLeastLineInk = 40;
constexpr int kLeastCore = 6;
// The rise of a line above its core tells a height where it is at least this many rows high (a
// line without tall letters has none, or only the dots of its i and j, and the first rows of a
// core may still be thin ascenders and dots) and the core has gone on for this many rows below it:
// at the core's start the most ink is still that of the rows just above.
constexpr int kLeastRise = 4;
constexpr int kSettledCore = 3;

}  // namespace

int CountInkedGroups(const int* level, const int* dark, int groups) {
    // (level - dark) x 32 >= level x 5, four groups at a time; levels are at most 1020.
    int inked = 0, i = 0;
#if defined(__SSE2__)
    __m128i below = _mm_setzero_si128();  // -1 for each group that is not inked
    for (; i + 4 <= groups; i += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + i));
        const __m128i spread = _mm_slli_epi32(_mm_sub_epi32(l, d), 5);
        const __m128i need = _mm_add_epi32(_mm_slli_epi32(l, 2), l);
        below = _mm_add_epi32(below, _mm_cmpgt_epi32(need, spread));
    }
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), below);
    inked = i + lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
    for (; i < groups; ++i) inked += (level[i] - dark[i]) * 32 >= level[i] * 5;
    return inked;
}

int CountFaintGroups(const int* level, const int* dark, int groups) {
    // (level - dark) x 16 >= level, four groups at a time; levels are at most 1020.
    int faint = 0, i = 0;
#if defined(__SSE2__)
    __m128i above = _mm_setzero_si128();  // -1 for each group that holds no faint ink
    for (; i + 4 <= groups; i += 4) {
        const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(level + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dark + i));
        const __m128i spread = _mm_slli_epi32(_mm_sub_epi32(l, d), 4);
        above = _mm_add_epi32(above, _mm_cmpgt_epi32(l, spread));
    }
    alignas(16) int lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), above);
    faint = i + lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
    for (; i < groups; ++i) faint += (level[i] - dark[i]) * 16 >= level[i];
    return faint;
}

LineSpacing::LineSpacing() : m_ink(2 * kRows, 0), m_products(kLongest + 1, 0) {}

void LineSpacing::Add(int ink) {
    const std::int64_t value = std::clamp(ink, 0, 1 << 20);
    // The ring is kept twice over, so that the rows above the newest lie in one piece before it.
    if (m_count == kRows) {
        // The oldest row leaves, and with it its products with the rows after it.
        const std::int64_t* const oldest = &m_ink[m_newest + 1];
        const std::int64_t old = *oldest;
        kernels::SubtractLaggedProducts(m_products.data(), oldest, old, kLongest);
        m_sum -= old;
        m_squares -= old * old;
        m_overGap -= old > kGapInk;
        m_asLines -= old >= kLeastLineInk;
        --m_count;
    }
    m_newest = (m_newest + 1) % kRows;
    m_ink[m_newest] = m_ink[m_newest + kRows] = value;
    ++m_count;
    const std::int64_t* const newest = &m_ink[m_newest + kRows];
    const int lags = std::min(kLongest, m_count - 1);
    kernels::AddLaggedProducts(m_products.data(), newest, value, lags);
    m_sum += value;
    m_squares += value * value;
    m_overGap += value > kGapInk;
    m_asLines += value >= kLeastLineInk;
}

int LineSpacing::Spacing() const {
    const int n = m_count;
    if (n < 2 * kShortest) return 0;
    const double mean = static_cast<double>(m_sum) / n;
    const double variance = static_cast<double>(m_squares) / n - mean * mean;
    if (variance <= 0) return 0;
    // The covariance of the rows `lag` apart, over the pairs that lie in the window: the later
    // of each pair are all rows but the oldest `lag`, the earlier all but the newest `lag`.
    // A spacing needs two whole lines and a half in view.
    const int longest = std::min(kLongest, n * 2 / 5);
    const std::int64_t* const newest = &m_ink[m_newest + kRows];
    const std::int64_t* const oldest = newest - (n - 1);
    // Once the window is full, the pairs of each lag are always as many.
    static const std::array<double, kLongest + 2> kPerFullPairs = [] {
        std::array<double, kLongest + 2> t{};
        for (int lag = 0; lag <= kLongest + 1; ++lag) t[lag] = 1.0 / (kRows - lag);
        return t;
    }();
    std::array<double, kLongest + 2> matches{};
    std::int64_t newestSum = 0, oldestSum = 0;  // of the newest and the oldest `lag` rows
    for (int lag = 0; lag < kShortest - 1; ++lag) {
        newestSum += newest[-lag];
        oldestSum += oldest[lag];
    }
    for (int lag = kShortest - 1; lag <= longest; ++lag) {
        const double perPair = n == kRows ? kPerFullPairs[lag] : 1.0 / (n - lag);
        const double later = static_cast<double>(m_sum - oldestSum);
        const double earlier = static_cast<double>(m_sum - newestSum);
        matches[lag] = (static_cast<double>(m_products[lag]) - mean * (later + earlier)) * perPair +
                       mean * mean;
        newestSum += newest[-lag];
        oldestSum += oldest[lag];
    }
    // Lines that repeat every so many rows also match at two and three times that: the
    // spacing is the shortest lag that matches nearly as well as the best one.
    auto peak = [&](int lag) {
        return matches[lag] >= matches[lag - 1] && matches[lag] >= matches[lag + 1];
    };
    double top = kLeastMatch * variance;
    for (int lag = kShortest; lag < longest; ++lag)
        if (peak(lag)) top = std::max(top, matches[lag]);
    for (int lag = kShortest; lag < longest; ++lag)
        if (peak(lag) && matches[lag] >= top * kNearlyAsWell) return Separated(lag) ? lag : 0;
    return 0;
}

bool LineSpacing::Separated(int spacing) const {
    // Lines of text are apart: over two spacings, the emptiest row between them holds a small
    // share of the ink of the fullest. The strokes of a large heading, drawn through all its
    // rows, change from row to row by far less.
    const std::int64_t* const newest = &m_ink[m_newest + kRows];
    const int rows = std::min(m_count, 2 * spacing);
    std::int64_t least = newest[0], most = newest[0];
    for (int back = 1; back < rows; ++back) {
        least = std::min(least, newest[-back]);
        most = std::max(most, newest[-back]);
    }
    return least * kSeparated <= most;
}

int LineSpacing::CoreHeight() const {
    const int n = m_count;
    const std::int64_t* const newest = &m_ink[m_newest + kRows];
    auto gap = [&](int back) { return newest[-back] <= kGapInk; };
    // Back from the newest row: past the line in progress and the gap above it, over the line
    // before, which counts only when the gap below it is wide enough to have ended it and a gap
    // above it lies in view too.
    int back = 0;
    while (back < n && !gap(back)) ++back;
    const int gapFrom = back;
    while (back < n && gap(back)) ++back;
    if (back - gapFrom < kGapRows) return 0;
    const int lineFrom = back;
    std::int64_t most = 0;
    for (; back < n && !gap(back); ++back) most = std::max(most, newest[-back]);
    if (back >= n || most < kLeastLineInk) return 0;
    // The core is one run of rows: faint or broken print, whose fullest rows come and go, tells
    // no height.
    int first = -1, end = -1, core = 0;
    for (int k = lineFrom; k < back; ++k)
        if (2 * newest[-k] >= most) {
            if (first < 0) first = k;
            end = k + 1;
            ++core;
        }
    return core == end - first && core >= kLeastCore ? core : 0;
}

int LineSpacing::RiseHeight() const {
    const int n = m_count;
    if (n == 0) return 0;
    const std::int64_t* const newest = &m_ink[m_newest + kRows];
    auto gap = [&](int back) { return newest[-back] <= kGapInk; };
    // Up from the newest row to the top of the line in progress, which counts only when a gap
    // wide enough to have ended the line before lies above it in view.
    int top = 0;
    while (top < n && !gap(top)) ++top;
    if (top == 0 || top + kGapRows > n) return 0;
    for (int k = top; k < top + kGapRows; ++k)
        if (!gap(k)) return 0;
    std::int64_t most = 0;
    for (int k = 0; k < top; ++k) most = std::max(most, newest[-k]);
    if (most < kLeastLineInk) return 0;
    // Down from the line's first row to the first of its core.
    int rise = 0;
    while (2 * newest[-(top - 1 - rise)] < most) ++rise;
    return rise >= kLeastRise && top - rise >= kSettledCore ? rise : 0;
}

bool LineSpacing::FaintOnly() const { return m_overGap > 0 && m_asLines == 0; }

}  // namespace qx::imaging
