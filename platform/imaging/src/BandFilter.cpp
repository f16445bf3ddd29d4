#include "imaging/BandFilter.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::imaging {
namespace {

inline void Order(int& a, int& b) {
    if (a > b) std::swap(a, b);
}

// Median of nine by the classic exchange network.
int Median9(int p[9]) {
    Order(p[1], p[2]);
    Order(p[4], p[5]);
    Order(p[7], p[8]);
    Order(p[0], p[1]);
    Order(p[3], p[4]);
    Order(p[6], p[7]);
    Order(p[1], p[2]);
    Order(p[4], p[5]);
    Order(p[7], p[8]);
    Order(p[0], p[3]);
    Order(p[5], p[8]);
    Order(p[4], p[7]);
    Order(p[3], p[6]);
    Order(p[1], p[4]);
    Order(p[2], p[5]);
    Order(p[4], p[7]);
    Order(p[4], p[2]);
    Order(p[6], p[4]);
    Order(p[4], p[2]);
    return p[4];
}

void ColumnSums(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c,
                std::uint16_t* col, int samples) {
    int i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= samples; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i vc = _mm_loadu_si128(reinterpret_cast<const __m128i*>(c + i));
        const __m128i lo =
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(va, zero), _mm_unpacklo_epi8(vb, zero)),
                          _mm_unpacklo_epi8(vc, zero));
        const __m128i hi =
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(va, zero), _mm_unpackhi_epi8(vb, zero)),
                          _mm_unpackhi_epi8(vc, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(col + i + 8), hi);
    }
#endif
    for (; i < samples; ++i) col[i] = static_cast<std::uint16_t>(a[i] + b[i] + c[i]);
}

#if defined(__SSE2__)
/// (x * k + 32768) >> 16 of signed 16-bit lanes, exactly: the high half of the product plus the
/// top bit of its low half.
inline __m128i RoundedHigh(__m128i x, __m128i k) {
    return _mm_add_epi16(_mm_mulhi_epi16(x, k), _mm_srli_epi16(_mm_mullo_epi16(x, k), 15));
}

inline __m128i Sum3(const std::uint16_t* col, int i, int channels) {
    const auto at = [&](int j) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + j));
    };
    return _mm_add_epi16(_mm_add_epi16(at(i - channels), at(i)), at(i + channels));
}

/// Samples [from, end) of a sharpened row, eight at a time; answers where it stopped.
int SharpenInner(const std::uint8_t* b, const std::uint16_t* col, std::uint8_t* out, int from,
                 int end, int channels, int factor) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i nine = _mm_set1_epi16(9);
    const __m128i k = _mm_set1_epi16(static_cast<std::int16_t>(factor));  // at most 29120
    int i = from;
    for (; i + 8 <= end; i += 8) {
        const __m128i pixel =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(b + i)), zero);
        const __m128i detail = _mm_sub_epi16(_mm_mullo_epi16(pixel, nine), Sum3(col, i, channels));
        const __m128i v = _mm_add_epi16(pixel, RoundedHigh(detail, k));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
    return i;
}

/// Samples [from, end) of an averaged row, eight at a time; answers where it stopped.
int MeanInner(const std::uint16_t* col, std::uint8_t* out, int from, int end, int channels) {
    const __m128i k = _mm_set1_epi16(7282);
    int i = from;
    for (; i + 8 <= end; i += 8) {
        const __m128i sum = Sum3(col, i, channels);  // at most 2295: the product stays unsigned
        const __m128i v =
            _mm_add_epi16(_mm_mulhi_epu16(sum, k), _mm_srli_epi16(_mm_mullo_epi16(sum, k), 15));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, v));
    }
    return i;
}
#endif

void Row8(Neighbourhood kind, int strength, const std::uint8_t* a, const std::uint8_t* b,
          const std::uint8_t* c, std::uint8_t* out, int width, int channels,
          std::vector<std::uint16_t>& columns) {
    const int samples = width * channels;
    if (kind == Neighbourhood::Median) {
        for (int i = 0; i < samples; ++i) {
            const int l = i >= channels ? i - channels : i;
            const int r = i + channels < samples ? i + channels : i;
            int p[9] = {a[l], a[i], a[r], b[l], b[i], b[r], c[l], c[i], c[r]};
            out[i] = static_cast<std::uint8_t>(Median9(p));
        }
        return;
    }
    // Sums of three down each column, then of three columns across. The sums fit 16 bits, so
    // eight samples go through each step at once where the processor has SSE2.
    columns.resize(samples);
    std::uint16_t* col = columns.data();
    ColumnSums(a, b, c, col, samples);
    const int factor = strength * 1820;  // detail * strength / 36, in 16-bit fixed point
    const bool sharpen = kind == Neighbourhood::Sharpen;
    auto put = [&](int i, int sum) {
        if (sharpen) {
            const int detail = 9 * b[i] - sum;  // nine times the difference to the mean
            out[i] = ClampByte(b[i] + ((detail * factor + 32768) >> 16));
        } else {
            out[i] = static_cast<std::uint8_t>((sum * 7282 + 32768) >> 16);  // sum / 9, rounded
        }
    };
    auto sumAt = [&](int i) {
        const int l = i >= channels ? i - channels : i;
        const int r = i + channels < samples ? i + channels : i;
        return col[l] + col[i] + col[r];
    };
    const int edge = std::min(channels, samples);
    const int end = samples - channels;  // the samples that have a right neighbour
    for (int i = 0; i < edge; ++i) put(i, sumAt(i));
    int i = edge;
#if defined(__SSE2__)
    i = sharpen ? SharpenInner(b, col, out, i, end, channels, factor)
                : MeanInner(col, out, i, end, channels);
#endif
    for (; i < end; ++i) put(i, col[i - channels] + col[i] + col[i + channels]);
    for (i = std::max(edge, end); i < samples; ++i) put(i, sumAt(i));
}

bool OneIsBlack(Neighbourhood kind, int parameter) {
    return kind != Neighbourhood::EraseDot || parameter != 0;
}

void Row1(Neighbourhood kind, int parameter, const std::uint8_t* a, const std::uint8_t* b,
          const std::uint8_t* c, std::uint8_t* out, int width) {
    const bool oneIsBlack = OneIsBlack(kind, parameter);
    // Beyond the page's sides lies paper: a dot at the edge is as lone as one inside.
    auto black = [&](const std::uint8_t* row, int x) {
        return x >= 0 && x < width && GetBit(row, x) == oneIsBlack;
    };
    // The row is written after all its reads: `out` may be `b` itself only through the caller's
    // copy, so read from a, b, c and write out freely.
    for (int x = 0; x < width; ++x) {
        bool pixel = black(b, x);
        const int direct = black(a, x) + black(c, x) + black(b, x - 1) + black(b, x + 1);
        const int diagonal = black(a, x - 1) + black(a, x + 1) + black(c, x - 1) + black(c, x + 1);
        if (kind == Neighbourhood::EraseDot) {
            if (pixel && direct + diagonal == 0) pixel = false;
        } else {
            if ((parameter & BinCleanFlags::kSpeck) && pixel && direct + diagonal == 0) {
                pixel = false;
            } else if ((parameter & BinCleanFlags::kNotch) && !pixel && direct >= 3) {
                pixel = true;
            } else if ((parameter & BinCleanFlags::kThicken) && !pixel &&
                       ((black(b, x - 1) && !black(b, x - 2) && x >= 1) ||
                        (black(a, x) && !black(b, x + 1) && !black(c, x) && direct == 1))) {
                pixel = true;
            }
        }
        SetBit(out, x, pixel == oneIsBlack);
    }
}

}  // namespace

BandFilter::BandFilter(Neighbourhood kind, int parameter) : m_kind(kind), m_parameter(parameter) {
    if (kind == Neighbourhood::Sharpen) m_parameter = std::clamp(parameter, 0, 16);
}

int BandFilter::OutputLines(int lines, bool first, bool last) const {
    const bool holding = first ? false : m_holding;
    int out = lines + (holding ? 1 : 0);
    if (!last && out > 0) --out;  // the last line waits for the one below it
    return out;
}

bool BandFilter::Accepts(const ImageRef& image) const {
    const bool binaryKind = m_kind == Neighbourhood::BinClean || m_kind == Neighbourhood::EraseDot;
    if (binaryKind ? image.bps != 1 || image.spp != 1 : image.bps != 8) return false;
    if (image.spp != 1 && image.spp != 3) return false;
    if (m_width < 0) return true;
    return image.width == m_width && image.Planes() == m_planes && image.Channels() == m_channels;
}

void BandFilter::Emit(const std::uint8_t* above, const std::uint8_t* line,
                      const std::uint8_t* below, const ImageRef& dst, int y) const {
    for (int p = 0; p < m_planes; ++p) {
        const std::size_t offset = p * m_rowBytes;
        if (m_bps == 1) {
            Row1(m_kind, m_parameter, above + offset, line + offset, below + offset, dst.Row(y, p),
                 m_width);
        } else {
            Row8(m_kind, m_parameter, above + offset, line + offset, below + offset, dst.Row(y, p),
                 m_width, m_channels, m_columns);
        }
    }
}

int BandFilter::Run(const ImageRef& src, const ImageRef& dst, bool first, bool last) {
    if (first) {
        m_holding = false;
        m_haveAbove = false;
        m_width = -1;
    }
    if (src.height > 0 || m_width < 0) {
        if (src.height > 0 && !Accepts(src)) return -1;
        if (m_width < 0 && src.height > 0) {
            m_width = src.width;
            m_planes = src.Planes();
            m_channels = src.Channels();
            m_bps = src.bps;
            m_rowBytes = src.RowBytes();
            m_above.assign(m_rowBytes * m_planes, 0);
            m_held = m_above;
            m_incoming = m_above;
            // Above the first line and below the last of a 1-bit page lies paper; an 8-bit
            // page repeats its edge lines.
            m_paper.assign(m_bps == 1 ? m_above.size() : 0,
                           OneIsBlack(m_kind, m_parameter) ? 0x00 : 0xFF);
        }
    }
    if (m_width <= 0) return 0;  // an empty page
    // An empty last band still puts out the held line, so the destination is checked on its own.
    const int needed = OutputLines(src.height, false, last);
    if (needed > 0 &&
        (dst.data == nullptr || dst.height < needed || dst.width != m_width || dst.bps != m_bps ||
         dst.Planes() != m_planes || dst.Channels() != m_channels)) {
        return -1;
    }
    int out = 0;
    for (int y = 0; y < src.height; ++y) {
        for (int p = 0; p < m_planes; ++p) {
            std::memcpy(m_incoming.data() + p * m_rowBytes, src.Row(y, p), m_rowBytes);
        }
        if (m_holding) {
            Emit(m_haveAbove ? m_above.data() : Edge(), m_held.data(), m_incoming.data(), dst,
                 out++);
            m_above.swap(m_held);
            m_haveAbove = true;
        }
        m_held.swap(m_incoming);
        m_holding = true;
    }
    if (last && m_holding) {
        Emit(m_haveAbove ? m_above.data() : Edge(), m_held.data(), Edge(), dst, out++);
        m_holding = false;
        m_haveAbove = false;
    }
    return out;
}

}  // namespace qx::imaging
