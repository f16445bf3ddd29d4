#include "imaging/Binarize.h"

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::imaging {

namespace {

// Bits of a byte in the opposite order: SSE2 gathers the leftmost pixel into the lowest bit.
constexpr std::array<std::uint8_t, 256> kReversed = [] {
    std::array<std::uint8_t, 256> t{};
    for (int i = 0; i < 256; ++i) {
        int r = 0;
        for (int b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
        t[i] = static_cast<std::uint8_t>(r);
    }
    return t;
}();

}  // namespace

void ThresholdRow(const std::uint8_t* grey, int width, int slice, std::uint8_t* bits) {
    int x = 0;
#if defined(__SSE2__)
    if (slice >= 1 && slice <= 256) {
        // Black where min(grey, slice - 1) == grey, sixteen pixels at a time.
        const __m128i below = _mm_set1_epi8(static_cast<char>(slice - 1));
        for (; x + 16 <= width; x += 16) {
            const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + x));
            const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(g, below), g));
            bits[x / 8] = kReversed[mask & 0xFF];
            bits[x / 8 + 1] = kReversed[(mask >> 8) & 0xFF];
        }
    }
#endif
    for (; x + 8 <= width; x += 8) {
        const std::uint8_t* g = grey + x;
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k) byte = (byte << 1) | (g[k] < slice ? 1u : 0u);
        bits[x / 8] = static_cast<std::uint8_t>(byte);
    }
    if (const int rest = width - x; rest > 0) {
        unsigned byte = 0;
        for (int k = 0; k < rest; ++k) byte |= (grey[x + k] < slice ? 0x80u : 0u) >> k;
        bits[x / 8] = static_cast<std::uint8_t>(byte);
    }
}

ErrorDiffusion::ErrorDiffusion(int width) : m_width(width), m_error(width > 0 ? width + 1 : 1, 0) {}

void ErrorDiffusion::Row(const std::uint8_t* grey, int slice, std::uint8_t* bits) {
    // One walk along the row: what the row below owes a pixel is complete once the pixel to its
    // right is done, so it replaces the entry just read (the first pixel's share to its left
    // falls into a spare entry). The sums are kept in 1/16 level, taken in whole levels.
    int* error = m_error.data() + 1;
    const int width = m_width;
    int ahead = 0;  // 7/16 of the pixel to the left, whole levels
    int left = 0;   // owed so far by the row below to the pixel before this one
    int here = 0;   // ... and to this one
    auto pixel = [&](int x) {
        const int value = grey[x] + error[x] + ahead;
        // All ones where black. Masks, not branches: the outcome is as likely one way as the
        // other, and the next pixel waits on it.
        const int black = (value - slice) >> 31;
        const int residual = value - 255 + (255 & black);
        ahead = (value * 7 - 7 * 255 + (7 * 255 & black)) >> 4;
        error[x - 1] = (left + residual * 3) >> 4;
        left = here + residual * 5;
        here = residual;
        return static_cast<unsigned>(black & 1);
    };
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k) byte = (byte << 1) | pixel(x + k);
        bits[x >> 3] = static_cast<std::uint8_t>(byte);
    }
    if (x < width) {
        unsigned byte = 0;
        for (int k = 0; x + k < width; ++k) byte |= pixel(x + k) << (7 - k);
        bits[x >> 3] = static_cast<std::uint8_t>(byte);
    }
    if (width > 0) error[width - 1] = left >> 4;
}

}  // namespace qx::imaging
