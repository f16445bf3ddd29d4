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

ErrorDiffusion::ErrorDiffusion(int width)
    : m_width(width), m_error(width + 2, 0), m_next(width + 2, 0) {}

void ErrorDiffusion::Row(const std::uint8_t* grey, int slice, std::uint8_t* bits) {
    std::memset(bits, 0, (m_width + 7) / 8);
    std::fill(m_next.begin(), m_next.end(), 0);
    int* error = m_error.data() + 1;
    int* next = m_next.data() + 1;
    int carry = 0;  // 7/16 of the pixel to the left, in 1/16
    for (int x = 0; x < m_width; ++x) {
        const int value = grey[x] + ((error[x] * 16 + carry) >> 4);
        int residual;
        if (value < slice) {
            bits[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
            residual = value;
        } else {
            residual = value - 255;
        }
        carry = residual * 7;
        next[x - 1] += residual * 3;
        next[x] += residual * 5;
        next[x + 1] += residual;
    }
    // The next row's errors in whole levels; the rounding loss stays below one level per pixel.
    for (int x = 0; x < m_width; ++x) error[x] = next[x] >> 4;
}

}  // namespace qx::imaging
