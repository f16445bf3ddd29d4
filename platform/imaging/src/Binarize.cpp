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

TextSettings TextSettingsFor(int contrast, int slice, int dpi) {
    contrast = std::clamp(contrast, 1, 7);
    slice = std::clamp(slice, 1, 255);
    TextSettings s;
    const int scale = 384 - slice;  // 256 at the usual slice 128
    s.rawMargin = std::max(8, (48 - 4 * contrast) * scale / 256);
    s.smoothMargin = std::max(4, s.rawMargin * 3 / 8);
    s.darkFloor = slice * 3 / 8;
    s.window = std::clamp(dpi > 0 ? dpi / 10 : 30, 4, 120);
    return s;
}

TextBinarizer::TextBinarizer(int width, const TextSettings& settings)
    : m_width(width),
      m_settings(settings),
      m_paper(width, 0),
      m_average(width, 0),
      m_prefix(width + 1, 0),
      m_previous(width + 2, 0),
      m_current(width + 2, 0) {}

void TextBinarizer::StartPaper(const std::uint8_t* grey) {
    // The first guess of a column's paper is the mean of the lighter half of the levels near it,
    // which print does not pull down and noise does not push up much.
    const int w = m_settings.window;
    for (int x = 0; x < m_width; ++x) {
        const int from = std::max(0, x - w);
        const int to = std::min(m_width - 1, x + w);
        int sum = 0;
        for (int i = from; i <= to; ++i) sum += grey[i];
        const int mean = sum / (to - from + 1);
        int upper = 0, count = 0;
        for (int i = from; i <= to; ++i) {
            if (grey[i] >= mean) {
                upper += grey[i];
                ++count;
            }
        }
        m_paper[x] = upper * 16 / count;
    }
    std::memcpy(m_previous.data() + 1, grey, m_width);
    m_previous[0] = grey[0];
    m_previous[m_width + 1] = grey[m_width - 1];
    m_started = true;
}

void TextBinarizer::AverageAcross() {
    for (int x = 0; x < m_width; ++x) m_prefix[x + 1] = m_prefix[x] + m_paper[x];
    const int w = m_settings.window;
    for (int x = 0; x < m_width; ++x) {
        const int from = std::max(0, x - w);
        const int to = std::min(m_width, x + w + 1);
        m_average[x] = static_cast<int>((m_prefix[to] - m_prefix[from]) / ((to - from) * 16));
    }
}

void TextBinarizer::FollowPaper(const std::uint8_t* grey) {
    const int below = m_settings.rawMargin * 16;
    for (int x = 0; x < m_width; ++x) {
        const int level = grey[x] * 16;
        const int diff = level - m_paper[x];
        // Under print the estimate sinks slowly, so that strokes do not become paper.
        m_paper[x] += diff > -below ? diff / 8 : diff / 128;
    }
}

void TextBinarizer::Row(const std::uint8_t* grey, std::uint8_t* bits) {
    if (m_width <= 0) return;
    if (!m_started) StartPaper(grey);
    AverageAcross();

    std::memcpy(m_current.data() + 1, grey, m_width);
    m_current[0] = grey[0];
    m_current[m_width + 1] = grey[m_width - 1];
    const std::uint8_t* cur = m_current.data() + 1;
    const std::uint8_t* prev = m_previous.data() + 1;
    std::memset(bits, 0, (m_width + 7) / 8);
    for (int x = 0; x < m_width; ++x) {
        const int paper = m_average[x];
        const int value = cur[x];
        bool black = value < m_settings.darkFloor;
        if (!black && value < paper - m_settings.rawMargin) {
            const int around =
                cur[x - 1] + cur[x] + cur[x + 1] + prev[x - 1] + prev[x] + prev[x + 1];
            black = around < 6 * (paper - m_settings.smoothMargin);
        }
        if (black) bits[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
    }
    FollowPaper(grey);
    m_previous.swap(m_current);
}

}  // namespace qx::imaging
