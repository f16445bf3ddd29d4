#include "ImageSteps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif

namespace vscan {

SensorLayout LayoutFor(int xres, int groups) {
    if (xres == 600) return {groups, 22, 468, 22};
    return {groups, 11, 234, 11};
}

int SensorMargin(int xres) { return xres == 600 ? 512 : 256; }

namespace {

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define QX_VSCAN_SHUFFLES 1
#endif

#if defined(QX_VSCAN_SHUFFLES)
// Whether bytes can be gathered with byte shuffles; asked of the processor once.
bool UseSsse3() {
    static const bool available = __builtin_cpu_supports("ssse3");
    return available;
}

/// For sixteen samples `Stride` bytes apart, in the order they are stored (backwards), which byte
/// of each of the `Stride` 16-byte loads that hold them goes to each place; 0x80 takes none.
template <int Stride>
struct GatherMasks {
    std::uint8_t mask[Stride][16];
    constexpr GatherMasks() : mask{} {
        for (int q = 0; q < Stride; ++q)
            for (int p = 0; p < 16; ++p) mask[q][p] = 0x80;
        for (int p = 0; p < 16; ++p) {
            const int at = (15 - p) * Stride;
            mask[at / 16][p] = static_cast<std::uint8_t>(at % 16);
        }
    }
};

/// The 8-bit form of Segment below, sixteen samples at a time from `Stride` loads, as long as they
/// lie before `end`; answers how many samples it wrote.
template <int Stride>
__attribute__((target("ssse3"))) int GatherBackwards(const std::uint8_t* in,
                                                     const std::uint8_t* end, std::uint8_t* last,
                                                     int count) {
    static constexpr GatherMasks<Stride> kMasks;
    __m128i masks[Stride];
    for (int q = 0; q < Stride; ++q)
        masks[q] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMasks.mask[q]));
    int j = 0;
    for (; j + 16 <= count && end - (in + j * Stride) >= 16 * Stride; j += 16) {
        const auto* block = reinterpret_cast<const __m128i*>(in + j * Stride);
        __m128i out = _mm_shuffle_epi8(_mm_loadu_si128(block), masks[0]);
        for (int q = 1; q < Stride; ++q)
            out = _mm_or_si128(out, _mm_shuffle_epi8(_mm_loadu_si128(block + q), masks[q]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(last - j - 15), out);
    }
    return j;
}
#endif

/// `count` samples `Stride` apart from `in` on, written from `last` backwards: each segment of the
/// sensor is read from its right end towards its left end. A stride known to the compiler lets it
/// walk both pointers without multiplying; nothing at or after `end` is read.
template <int Stride, typename T>
void Segment(const T* in, const T* end, int stride, T* last, int count) {
    const int step = Stride > 0 ? Stride : stride;
    int j = 0;
#if defined(QX_VSCAN_SHUFFLES)
    if constexpr (std::is_same_v<T, std::uint8_t> && Stride > 0) {
        if (UseSsse3()) j = GatherBackwards<Stride>(in, end, last, count);
    }
#endif
    (void)end;
    for (; j < count; ++j) last[-j] = in[j * step];
}

template <int Stride, typename T>
void Segments(std::span<const T> raw, T* dst, const SensorLayout& l, const Streams& s) {
    const int n = l.Pixels();
    const T* in = raw.data();
    const T* end = raw.data() + raw.size();
    Segment<Stride>(in + l.b * s.stride + s.right, end, s.stride, dst + n - 1, l.groups - l.d);
    Segment<Stride>(in + s.middle, end, s.stride, dst + n - (l.groups - l.d) - 1, l.groups - l.c);
    Segment<Stride>(in + s.left, end, s.stride, dst + l.groups - l.b - 1, l.groups - l.b);
}

template <typename T>
bool Collect(std::span<const T> raw, std::span<T> out, const SensorLayout& l, const Streams& s) {
    const int n = l.Pixels();
    if (n <= 0 || static_cast<std::size_t>(l.groups) * s.stride > raw.size() ||
        out.size() < static_cast<std::size_t>(n)) {
        return false;
    }
    if (s.stride == 6) {
        Segments<6>(raw, out.data(), l, s);
    } else if (s.stride == 3) {
        Segments<3>(raw, out.data(), l, s);
    } else {
        Segments<0>(raw, out.data(), l, s);
    }
    return true;
}

inline std::uint8_t Clamp255(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

}  // namespace

bool CollectLine(std::span<const std::uint8_t> raw, std::span<std::uint8_t> out,
                 const SensorLayout& layout, const Streams& streams) {
    return Collect(raw, out, layout, streams);
}

bool CollectLine16(std::span<const std::uint16_t> raw, std::span<std::uint16_t> out,
                   const SensorLayout& layout, const Streams& streams) {
    return Collect(raw, out, layout, streams);
}

void Unpack12(std::span<const std::uint8_t> packed, std::span<std::uint16_t> out) {
    const std::size_t count = out.size();
    std::size_t i = 0;
    std::size_t p = 0;
    for (; i + 1 < count && p + 2 < packed.size(); i += 2, p += 3) {
        out[i] = static_cast<std::uint16_t>(packed[p] | ((packed[p + 1] & 0x0F) << 8));
        out[i + 1] = static_cast<std::uint16_t>((packed[p + 1] >> 4) | (packed[p + 2] << 4));
    }
    if (i < count && p + 1 < packed.size()) {
        out[i] = static_cast<std::uint16_t>(packed[p] | ((packed[p + 1] & 0x0F) << 8));
    }
}

namespace {

// Whether eight 8-bit samples can be shaded at a time; asked of the processor once.
bool UseSse2() {
#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
    static const bool available = __builtin_cpu_supports("sse2");
    return available;
#else
    return false;
#endif
}

// ((s - k) x 16 x g) >> 16 equals ((s - k) x g) >> 12; with s - k below 256 the product's high
// half never exceeds 4079, so packing it with unsigned saturation clamps to 255 as the scalar rule
// does, and a saturating subtraction gives 0 where s is not above k.
std::size_t ShadeEights(const std::uint8_t* in, const std::uint16_t* black,
                        const std::uint16_t* gain, std::uint8_t* out, std::size_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        const __m128i s =
            _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + i)), zero);
        const __m128i k = _mm_loadu_si128(reinterpret_cast<const __m128i*>(black + i));
        const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(gain + i));
        const __m128i v = _mm_mulhi_epu16(_mm_slli_epi16(_mm_subs_epu16(s, k), 4), g);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(v, zero));
    }
#else
    (void)in, (void)black, (void)gain, (void)out, (void)n;
#endif
    return i;
}

}  // namespace

void ShadeLine8(std::span<const std::uint8_t> in, std::span<const std::uint16_t> black,
                std::span<const std::uint16_t> gain, std::span<std::uint8_t> out) {
    const std::size_t n = std::min({in.size(), black.size(), gain.size(), out.size()});
    std::size_t i =
        UseSse2() ? ShadeEights(in.data(), black.data(), gain.data(), out.data(), n) : 0;
    for (; i < n; ++i) {
        const int s = in[i];
        const int k = black[i];
        out[i] = s > k ? static_cast<std::uint8_t>(std::min<std::uint32_t>(
                             255, (static_cast<std::uint32_t>(s - k) * gain[i]) >> 12))
                       : 0;
    }
}

void ShadeLine16(std::span<const std::uint16_t> in, std::span<const std::uint16_t> black,
                 std::span<const std::uint16_t> gain, std::span<std::uint8_t> out) {
    const std::size_t n = std::min({in.size(), black.size(), gain.size(), out.size()});
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = Shade12(in[i], black[i], gain[i]);
    }
}

void ShadePlanes8(std::span<const std::uint8_t> r, std::span<const std::uint8_t> g,
                  std::span<const std::uint8_t> b, std::span<const std::uint16_t> black,
                  const PlaneGains& gains, std::span<std::uint8_t> out) {
    const std::size_t n = std::min({r.size(), g.size(), b.size(), black.size(), gains.r.size(),
                                    gains.g.size(), gains.b.size(), out.size() / 3});
    // Each plane is shaded a stretch at a time into a small buffer, then the three are
    // interleaved.
    constexpr std::size_t kStretch = 512;
    std::uint8_t shaded[3][kStretch];
    for (std::size_t at = 0; at < n; at += kStretch) {
        const std::size_t len = std::min(kStretch, n - at);
        const auto k = black.subspan(at, len);
        ShadeLine8(r.subspan(at, len), k, gains.r.subspan(at, len), {shaded[0], len});
        ShadeLine8(g.subspan(at, len), k, gains.g.subspan(at, len), {shaded[1], len});
        ShadeLine8(b.subspan(at, len), k, gains.b.subspan(at, len), {shaded[2], len});
        std::uint8_t* dst = out.data() + 3 * at;
        for (std::size_t i = 0; i < len; ++i) {
            dst[3 * i] = shaded[0][i];
            dst[3 * i + 1] = shaded[1][i];
            dst[3 * i + 2] = shaded[2][i];
        }
    }
}

void InterleavePlanes8(std::span<const std::uint8_t> r, std::span<const std::uint8_t> g,
                       std::span<const std::uint8_t> b, std::span<std::uint8_t> out) {
    const std::size_t n = std::min({r.size(), g.size(), b.size(), out.size() / 3});
    for (std::size_t i = 0; i < n; ++i) {
        out[3 * i] = r[i];
        out[3 * i + 1] = g[i];
        out[3 * i + 2] = b[i];
    }
}

namespace {

#if defined(__SSE2__)
// Sixteen pixels of pixel-ordered colour (48 bytes in three registers) and their three planes.
// One round interleaves the low half of the first register with the high half of the second, and
// so on round the three; four rounds sort the bytes into planes. The way back splits even and odd
// bytes, one round undone at a time.
inline void SpreadRound(__m128i& a, __m128i& b, __m128i& c) {
    const __m128i na = _mm_unpacklo_epi8(a, _mm_unpackhi_epi64(b, b));
    const __m128i nb = _mm_unpacklo_epi8(_mm_unpackhi_epi64(a, a), c);
    const __m128i nc = _mm_unpacklo_epi8(b, _mm_unpackhi_epi64(c, c));
    a = na, b = nb, c = nc;
}

inline void GatherRound(__m128i& a, __m128i& b, __m128i& c) {
    const __m128i even = _mm_set1_epi16(0x00FF);
    const __m128i na = _mm_packus_epi16(_mm_and_si128(a, even), _mm_and_si128(b, even));
    const __m128i nb = _mm_packus_epi16(_mm_and_si128(c, even), _mm_srli_epi16(a, 8));
    const __m128i nc = _mm_packus_epi16(_mm_srli_epi16(b, 8), _mm_srli_epi16(c, 8));
    a = na, b = nb, c = nc;
}

/// One output channel of sixteen pixels: (m0 r + m1 g + m2 b + 512) >> 10, clamped to 0..255, from
/// the (r, g) and (b, 1) pairs of the pixels in 16-bit lanes, four pixels to a register.
inline __m128i ChannelOf16(const __m128i (&rg)[4], const __m128i (&b1)[4], __m128i wRg,
                           __m128i wB) {
    __m128i v[4];
    for (int k = 0; k < 4; ++k)
        v[k] = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(rg[k], wRg), _mm_madd_epi16(b1[k], wB)),
                              10);
    // The sums lie far inside 16 bits after the shift, so only the final pack clamps.
    return _mm_packus_epi16(_mm_packs_epi32(v[0], v[1]), _mm_packs_epi32(v[2], v[3]));
}

/// Pixels converted sixteen at a time from the start of `p`; answers how many.
std::size_t ConvertSrgb16s(std::uint8_t* p, std::size_t pixels, const ColorMatrix& m) {
    __m128i wRg[3], wB[3];
    for (int c = 0; c < 3; ++c) {
        wRg[c] = _mm_set1_epi32((m[c][0] & 0xFFFF) | (m[c][1] << 16));
        wB[c] = _mm_set1_epi32((m[c][2] & 0xFFFF) | (512 << 16));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i one = _mm_set1_epi16(1);
    std::size_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        auto* at = reinterpret_cast<__m128i*>(p + 3 * i);
        __m128i r = _mm_loadu_si128(at), g = _mm_loadu_si128(at + 1), b = _mm_loadu_si128(at + 2);
        for (int round = 0; round < 4; ++round) SpreadRound(r, g, b);
        const __m128i r16[2] = {_mm_unpacklo_epi8(r, zero), _mm_unpackhi_epi8(r, zero)};
        const __m128i g16[2] = {_mm_unpacklo_epi8(g, zero), _mm_unpackhi_epi8(g, zero)};
        const __m128i b16[2] = {_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
        const __m128i rg[4] = {
            _mm_unpacklo_epi16(r16[0], g16[0]), _mm_unpackhi_epi16(r16[0], g16[0]),
            _mm_unpacklo_epi16(r16[1], g16[1]), _mm_unpackhi_epi16(r16[1], g16[1])};
        const __m128i b1[4] = {_mm_unpacklo_epi16(b16[0], one), _mm_unpackhi_epi16(b16[0], one),
                               _mm_unpacklo_epi16(b16[1], one), _mm_unpackhi_epi16(b16[1], one)};
        __m128i outR = ChannelOf16(rg, b1, wRg[0], wB[0]);
        __m128i outG = ChannelOf16(rg, b1, wRg[1], wB[1]);
        __m128i outB = ChannelOf16(rg, b1, wRg[2], wB[2]);
        for (int round = 0; round < 4; ++round) GatherRound(outR, outG, outB);
        _mm_storeu_si128(at, outR);
        _mm_storeu_si128(at + 1, outG);
        _mm_storeu_si128(at + 2, outB);
    }
    return i;
}
#endif

/// Whether every coefficient fits the 16-bit lanes of the vector form.
bool FitsSixteenBits(const ColorMatrix& m) {
    for (const auto& row : m)
        for (int v : row)
            if (v < -32768 || v > 32767) return false;
    return true;
}

}  // namespace

void ConvertSrgbLine(std::span<std::uint8_t> rgb, const ColorMatrix& matrix) {
    // A copy: written bytes could otherwise alias the matrix, and every coefficient would be read
    // again for each sample.
    const ColorMatrix m = matrix;
    // Truncating v / 1024 and an arithmetic shift differ only for negative v, which both clamp
    // to 0.
    auto channel = [](int v) { return Clamp255((v + 512) >> 10); };
    std::uint8_t* p = rgb.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    if (UseSse2() && FitsSixteenBits(m)) i = 3 * ConvertSrgb16s(p, rgb.size() / 3, m);
#endif
    for (; i + 2 < rgb.size(); i += 3) {
        const int r = p[i], g = p[i + 1], b = p[i + 2];
        p[i] = channel(m[0][0] * r + m[0][1] * g + m[0][2] * b);
        p[i + 1] = channel(m[1][0] * r + m[1][1] * g + m[1][2] * b);
        p[i + 2] = channel(m[2][0] * r + m[2][1] * g + m[2][2] * b);
    }
}

void ColorToGrayLine(std::span<const std::uint8_t> rgb, std::span<std::uint8_t> gray) {
    const std::size_t n = std::min(rgb.size() / 3, gray.size());
    for (std::size_t i = 0; i < n; ++i) {
        gray[i] = static_cast<std::uint8_t>(
            (rgb[3 * i] * 299 + rgb[3 * i + 1] * 587 + rgb[3 * i + 2] * 114) / 1000);
    }
}

ToneTable MakeToneTable(ToneKind kind, int brightness, int contrastIndex) {
    static constexpr double kFactor[7] = {0.85, 0.9, 0.95, 1.0, 1.05, 1.1, 1.15};
    static constexpr double kExponent[7] = {0.3, 0.5, 0.7, 1.0, 1.5, 2.0, 3.0};
    static constexpr double kOffset[7] = {0, 0, 0, 0, -10, -10, -10};
    const int c = std::clamp(contrastIndex, 1, 7) - 1;
    const double b = std::clamp(brightness, 0, 255);
    ToneTable table{};
    for (int i = 0; i < 256; ++i) {
        const double x = i / 255.0;
        double v = i;
        switch (kind) {
        case ToneKind::Curve:
            v = std::pow(x, 1 / 2.2) * 347 * kFactor[c] + (b - 128) * 128 / 127 - 55;
            break;
        case ToneKind::Linear:
            v = 32 + (b - 128) * (b < 128 ? 96 : 160) / 127 + 290 * kFactor[c] * x;
            break;
        case ToneKind::Gamma:
            v = std::pow(x, 1 / kExponent[c]) * 280 + kOffset[c];
            break;
        case ToneKind::Identity:
            v = i;
            break;
        }
        table[i] = static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
    }
    return table;
}

void ApplyTable(std::span<std::uint8_t> samples, const ToneTable& table) {
    for (auto& s : samples) s = table[s];
}

PairToneTable::PairToneTable(const ToneTable& table) : m_single(table), m_pairs(1u << 16) {
    // Indexed by two samples as one 16-bit word, whichever byte order the machine has: the low
    // byte's value and the high byte's value each go back where they came from.
    for (std::size_t i = 0; i < m_pairs.size(); ++i)
        m_pairs[i] = static_cast<std::uint16_t>(table[i & 0xFF] | (table[i >> 8] << 8));
}

void PairToneTable::Apply(std::span<std::uint8_t> samples) const {
    if (m_pairs.empty()) return;
    std::uint8_t* p = samples.data();
    const std::size_t n = samples.size();
    std::size_t i = 0;
    for (; i + 2 <= n; i += 2) {
        std::uint16_t pair;
        std::memcpy(&pair, p + i, sizeof pair);
        pair = m_pairs[pair];
        std::memcpy(p + i, &pair, sizeof pair);
    }
    if (i < n) p[i] = m_single[p[i]];
}

void ApplyTables3(std::span<std::uint8_t> rgb, const ToneTable& r, const ToneTable& g,
                  const ToneTable& b) {
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        rgb[i] = r[rgb[i]];
        rgb[i + 1] = g[rgb[i + 1]];
        rgb[i + 2] = b[rgb[i + 2]];
    }
}

void BinarizeLine(std::span<const std::uint8_t> gray, std::span<std::uint8_t> bits, int threshold) {
    std::fill(bits.begin(), bits.end(), std::uint8_t{0});
    const std::size_t n = std::min(gray.size(), bits.size() * 8);
    for (std::size_t i = 0; i < n; ++i) {
        if (gray[i] < threshold) bits[i >> 3] |= static_cast<std::uint8_t>(0x80 >> (i & 7));
    }
}

std::uint8_t BrightnessToThreshold(int brightness) {
    static constexpr std::uint8_t kTable[256] = {
        245, 244, 243, 242, 241, 240, 239, 238, 237, 237, 236, 235, 234, 233, 232, 231, 230, 229,
        229, 228, 227, 226, 225, 224, 223, 222, 222, 221, 220, 219, 218, 217, 216, 215, 214, 214,
        213, 212, 211, 210, 209, 208, 207, 207, 206, 205, 204, 203, 202, 201, 200, 199, 199, 198,
        197, 196, 195, 194, 193, 192, 192, 191, 190, 189, 188, 187, 186, 185, 184, 184, 183, 182,
        181, 180, 179, 178, 177, 177, 176, 175, 174, 173, 172, 171, 170, 169, 169, 168, 167, 166,
        165, 164, 163, 162, 162, 161, 160, 159, 158, 157, 156, 155, 154, 154, 153, 152, 151, 150,
        149, 148, 147, 147, 146, 145, 144, 143, 142, 141, 140, 139, 139, 138, 137, 136, 135, 134,
        133, 132, 132, 131, 130, 129, 128, 128, 127, 126, 125, 125, 124, 123, 122, 122, 121, 120,
        119, 119, 118, 117, 116, 116, 115, 114, 113, 113, 112, 111, 110, 110, 109, 108, 107, 106,
        106, 105, 104, 103, 103, 102, 101, 100, 100, 99,  98,  97,  97,  96,  95,  94,  94,  93,
        92,  91,  91,  90,  89,  88,  88,  87,  86,  85,  85,  84,  83,  82,  81,  81,  80,  79,
        78,  78,  77,  76,  75,  75,  74,  73,  72,  72,  71,  70,  69,  69,  68,  67,  66,  66,
        65,  64,  63,  63,  62,  61,  60,  60,  59,  58,  57,  56,  56,  55,  54,  53,  53,  52,
        51,  50,  50,  49,  48,  47,  47,  46,  45,  44,  44,  43,  42,  41,  41,  40,  39,  38,
        38,  37,  36,  35};
    return kTable[std::clamp(brightness, 0, 255)];
}

}  // namespace vscan
