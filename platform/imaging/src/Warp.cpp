#include "imaging/Warp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <exception>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qx::imaging {
namespace {

constexpr double kOne = 65536.0;  // one pixel in the fixed-point walk

// Fixed-point walk along a destination line, in 1/65536 pixel, shifted by half a pixel so that
// the integer part names the upper left of the four neighbours.
struct Walk {
    std::int64_t x, y, dx, dy;
};

/// std::llround (halves away from zero) for the values a walk takes, well inside 2^52, where the
/// library's own call costs more than the rest of a line's start.
std::int64_t Nearest(double v) {
    constexpr double kLargest = 4503599627370496.0;  // 2^52: every double beyond is whole
    if (!(std::abs(v) < kLargest)) return std::llround(v);
    const auto whole = static_cast<std::int64_t>(v);     // toward zero, exact
    const double rest = v - static_cast<double>(whole);  // exact below 2^52
    if (rest >= 0.5) return whole + 1;
    if (rest <= -0.5) return whole - 1;
    return whole;
}

Walk StartOfLine(const AffineMap& m, int u0, int v) {
    const double sx = m.originX + (u0 + 0.5) * m.uX + (v + 0.5) * m.vX - 0.5;
    const double sy = m.originY + (u0 + 0.5) * m.uY + (v + 0.5) * m.vY - 0.5;
    return {Nearest(sx * kOne), Nearest(sy * kOne), Nearest(m.uX * kOne), Nearest(m.uY * kOne)};
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

/// Narrows [lo, hi) to the steps i at which start + i * step lies in [0, limit).
void Inside(std::int64_t start, std::int64_t step, std::int64_t limit, int count, int& lo,
            int& hi) {
    std::int64_t from = 0, to = count;
    if (step > 0) {
        from = CeilDiv(-start, step);
        to = CeilDiv(limit - start, step);
    } else if (step < 0) {
        to = FloorDiv(start, -step) + 1;
        from = FloorDiv(start - limit, -step) + 1;
    } else if (start < 0 || start >= limit) {
        to = 0;
    }
    lo = static_cast<int>(std::clamp<std::int64_t>(std::max<std::int64_t>(lo, from), 0, count));
    hi = static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(hi, to), 0, count));
    if (hi < lo) hi = lo;
}

/// Bilinear blend of one sample: the neighbours a, b above and d, e below, weights in 1/256.
inline std::uint8_t Blend(int a, int b, int d, int e, int fx, int fy) {
    const int top = a * 256 + (b - a) * fx;
    const int bottom = d * 256 + (e - d) * fx;
    return static_cast<std::uint8_t>((top * 256 + (bottom - top) * fy + 32768) >> 16);
}

/// Pixels [lo, hi) of a line whose four neighbours all lie inside the source, the walk at pixel
/// `lo` given by `x`, `y`.
template <int Channels, typename Position>
void PlainRun(const ImageRef& src, std::uint8_t* out, int lo, int hi, Position x, Position y,
              Position dx, Position dy) {
    for (int i = lo; i < hi; ++i, x += dx, y += dy) {
        const std::uint8_t* r0 = src.data + static_cast<std::ptrdiff_t>(y >> 16) * src.sync;
        const std::uint8_t* a = r0 + Channels * static_cast<std::ptrdiff_t>(x >> 16);
        const int fx = static_cast<int>((x >> 8) & 0xFF), fy = static_cast<int>((y >> 8) & 0xFF);
        for (int c = 0; c < Channels; ++c)
            out[Channels * i + c] =
                Blend(a[c], a[Channels + c], a[src.sync + c], a[src.sync + Channels + c], fx, fy);
    }
}

/// The same in 32 bits, where positions fit: the source is at most 16384 pixels on each side and
/// a step less than 256 pixels, so that no position of the run or just past it reaches 2^31.
template <int Channels>
void InsideRun(const ImageRef& src, std::uint8_t* out, int lo, int hi, std::int32_t x,
               std::int32_t y, std::int32_t dx, std::int32_t dy);

#if defined(__SSE2__)

/// Weights of four pixels in pairs (256 - f, f), f the 1/256 fraction of each position in `at`.
inline __m128i WeightPairs(__m128i at) {
    const __m128i f = _mm_and_si128(_mm_srli_epi32(at, 8), _mm_set1_epi32(0xFF));
    return _mm_or_si128(_mm_sub_epi32(_mm_set1_epi32(256), f), _mm_slli_epi32(f, 16));
}

/// Four blends from their horizontal sums above (`top`) and below (`bottom`), each the sum in
/// 1/256 of a sample, and the vertical weight pairs: (top (256 - fy) + bottom fy + 32768) >> 16.
inline __m128i VerticalBlend(__m128i top, __m128i bottom, __m128i weights) {
    // Both sums fit 16 bits; offset by 32768 they are signed, and the offset comes back as
    // 32768 * 256 since the weights add up to 256.
    const __m128i pairs = _mm_xor_si128(_mm_or_si128(top, _mm_slli_epi32(bottom, 16)),
                                        _mm_set1_epi32(static_cast<int>(0x80008000u)));
    return _mm_srli_epi32(
        _mm_add_epi32(_mm_madd_epi16(pairs, weights), _mm_set1_epi32(32768 * 256 + 32768)), 16);
}

inline std::uint16_t Pair(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint32_t Quad(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

/// The neighbour pairs (s[x], s[x + 1]) of eight pixels at consecutive x from `p` on, one 16-bit
/// lane each; reads p[0] to p[8] and nothing beyond.
inline __m128i ConsecutivePairs(const std::uint8_t* p) {
    const __m128i left = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    const __m128i right = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 1));
    return _mm_unpacklo_epi8(left, right);
}

/// Lanes of `b` where `mask` is set, else of `a`.
inline __m128i Select(__m128i mask, __m128i a, __m128i b) {
    return _mm_or_si128(_mm_and_si128(mask, b), _mm_andnot_si128(mask, a));
}

/// Weight pairs (256 - f, f) of four pixels, f their fractions in 1/256: `fractions` holds
/// those of eight pixels in 16-bit lanes; `High` takes the last four.
template <bool High>
inline __m128i FractionPairs(__m128i fractions) {
    const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(256), fractions);
    return High ? _mm_unpackhi_epi16(rest, fractions) : _mm_unpacklo_epi16(rest, fractions);
}

template <>
void InsideRun<1>(const ImageRef& src, std::uint8_t* out, int lo, int hi, std::int32_t x,
                  std::int32_t y, std::int32_t dx, std::int32_t dy) {
    const std::uint8_t* data = src.data;
    const std::ptrdiff_t sync = src.sync;
    const __m128i zero = _mm_setzero_si128();
    // The positions' parts below one pixel, of eight pixels at a time, walked in 16-bit lanes:
    // the weights need no more of them.
    const auto low = [](std::int32_t v) { return static_cast<short>(v & 0xFFFF); };
    __m128i partsX =
        _mm_setr_epi16(low(x), low(x + dx), low(x + 2 * dx), low(x + 3 * dx), low(x + 4 * dx),
                       low(x + 5 * dx), low(x + 6 * dx), low(x + 7 * dx));
    __m128i partsY =
        _mm_setr_epi16(low(y), low(y + dy), low(y + 2 * dy), low(y + 3 * dy), low(y + 4 * dy),
                       low(y + 5 * dy), low(y + 6 * dy), low(y + 7 * dy));
    const __m128i groupX = _mm_set1_epi16(low(8 * dx)), groupY = _mm_set1_epi16(low(8 * dy));
    const __m128i sign = _mm_set1_epi16(static_cast<short>(0x8000));
    // Eight pixels span less than one line, so that a part below one line wraps at most once.
    const bool shallow = 7 * std::abs(static_cast<std::int64_t>(dy)) < 65536;
    int i = lo;
    for (; i + 8 <= hi; i += 8) {
        // The pairs of neighbours above and below of eight pixels, one 16-bit lane each.
        __m128i above, below;
        const int firstX = x >> 16, firstY = y >> 16;
        const int lastX = (x + 7 * dx) >> 16, lastY = (y + 7 * dy) >> 16;
        if (shallow && lastX - firstX == 7) {
            // A sheet turned by a small angle: the eight pixels lie on consecutive source
            // pixels (each step's whole part is one, as the steps of a line are alike) and
            // cross at most one line, so that their pairs are loaded whole from three lines.
            const int top = std::min(firstY, lastY);
            const std::uint8_t* p = data + static_cast<std::ptrdiff_t>(top) * sync + firstX;
            const __m128i upper = ConsecutivePairs(p);
            const __m128i middle = ConsecutivePairs(p + sync);
            if (firstY == lastY) {
                above = upper;
                below = middle;
            } else {
                // A pixel has crossed into the next line where its part below one line has
                // wrapped past the first pixel's (downwards: fallen below it, upwards: risen
                // above it); downwards the crossed ones lie on the lower line, upwards the others.
                // Unsigned 16-bit order, as signed order with the top bit flipped.
                const __m128i parts = _mm_xor_si128(partsY, sign);
                const __m128i first = _mm_shufflelo_epi16(parts, 0);
                const __m128i firstAll = _mm_unpacklo_epi64(first, first);
                const __m128i down =
                    lastY > firstY
                        ? _mm_cmplt_epi16(parts, firstAll)
                        : _mm_xor_si128(_mm_cmpgt_epi16(parts, firstAll), _mm_set1_epi32(-1));
                const __m128i lower = ConsecutivePairs(p + 2 * sync);
                above = Select(down, upper, middle);
                below = Select(down, middle, lower);
            }
        } else {
            above = zero;
            below = zero;
            std::int32_t px = x, py = y;
            const std::uint8_t* p;
#define QX_WARP_GATHER(k)                                                 \
    p = data + static_cast<std::ptrdiff_t>(py >> 16) * sync + (px >> 16); \
    above = _mm_insert_epi16(above, Pair(p), k);                          \
    below = _mm_insert_epi16(below, Pair(p + sync), k);                   \
    px += dx;                                                             \
    py += dy;
            QX_WARP_GATHER(0)
            QX_WARP_GATHER(1)
            QX_WARP_GATHER(2)
            QX_WARP_GATHER(3)
            QX_WARP_GATHER(4)
            QX_WARP_GATHER(5)
            QX_WARP_GATHER(6)
            QX_WARP_GATHER(7)
#undef QX_WARP_GATHER
        }
        const __m128i fx = _mm_srli_epi16(partsX, 8), fy = _mm_srli_epi16(partsY, 8);
        const __m128i wx0 = FractionPairs<false>(fx), wx1 = FractionPairs<true>(fx);
        const __m128i top0 = _mm_madd_epi16(_mm_unpacklo_epi8(above, zero), wx0);
        const __m128i top1 = _mm_madd_epi16(_mm_unpackhi_epi8(above, zero), wx1);
        const __m128i bottom0 = _mm_madd_epi16(_mm_unpacklo_epi8(below, zero), wx0);
        const __m128i bottom1 = _mm_madd_epi16(_mm_unpackhi_epi8(below, zero), wx1);
        const __m128i v0 = VerticalBlend(top0, bottom0, FractionPairs<false>(fy));
        const __m128i v1 = VerticalBlend(top1, bottom1, FractionPairs<true>(fy));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(v0, v1), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), bytes);
        x += 8 * dx;
        y += 8 * dy;
        partsX = _mm_add_epi16(partsX, groupX);
        partsY = _mm_add_epi16(partsY, groupY);
    }
    PlainRun<1>(src, out, i, hi, x, y, dx, dy);
}

template <>
void InsideRun<3>(const ImageRef& src, std::uint8_t* out, int lo, int hi, std::int32_t x,
                  std::int32_t y, std::int32_t dx, std::int32_t dy) {
    const std::uint8_t* data = src.data;
    const std::ptrdiff_t sync = src.sync;
    const __m128i zero = _mm_setzero_si128();
    // The three samples of the left neighbour interleaved with those of the right one, as 16-bit
    // lanes: a 32-bit load at the left pixel and one at its last sample, shifted by a byte, so
    // that nothing beyond the right neighbour is read.
    auto neighbours = [&](const std::uint8_t* p) {
        const __m128i left = _mm_cvtsi32_si128(static_cast<int>(Quad(p)));
        const __m128i right = _mm_cvtsi32_si128(static_cast<int>(Quad(p + 2) >> 8));
        return _mm_unpacklo_epi8(_mm_unpacklo_epi8(left, right), zero);
    };
    // One pixel from its weight pairs, which the caller takes for four pixels at a time.
    auto pixel = [&](std::int32_t px, std::int32_t py, __m128i wx, __m128i wy) {
        const std::uint8_t* p =
            data + static_cast<std::ptrdiff_t>(py >> 16) * sync + 3 * (px >> 16);
        const __m128i top = _mm_madd_epi16(neighbours(p), wx);
        const __m128i bottom = _mm_madd_epi16(neighbours(p + sync), wx);
        return VerticalBlend(top, bottom, wy);  // red, green, blue and a lane of no meaning
    };
    const __m128i stepsX = _mm_setr_epi32(0, dx, 2 * dx, 3 * dx);
    const __m128i stepsY = _mm_setr_epi32(0, dy, 2 * dy, 3 * dy);
    int i = lo;
    // Four pixels at a time; the first three are written as four bytes each, the last of which
    // the next pixel overwrites.
    for (; i + 4 <= hi; i += 4) {
        const __m128i wx = WeightPairs(_mm_add_epi32(_mm_set1_epi32(x), stepsX));
        const __m128i wy = WeightPairs(_mm_add_epi32(_mm_set1_epi32(y), stepsY));
        const __m128i p0 = pixel(x, y, _mm_shuffle_epi32(wx, 0x00), _mm_shuffle_epi32(wy, 0x00));
        const __m128i p1 =
            pixel(x + dx, y + dy, _mm_shuffle_epi32(wx, 0x55), _mm_shuffle_epi32(wy, 0x55));
        const __m128i p2 =
            pixel(x + 2 * dx, y + 2 * dy, _mm_shuffle_epi32(wx, 0xAA), _mm_shuffle_epi32(wy, 0xAA));
        const __m128i p3 =
            pixel(x + 3 * dx, y + 3 * dy, _mm_shuffle_epi32(wx, 0xFF), _mm_shuffle_epi32(wy, 0xFF));
        alignas(16) std::uint8_t bytes[16];
        _mm_store_si128(reinterpret_cast<__m128i*>(bytes),
                        _mm_packus_epi16(_mm_packs_epi32(p0, p1), _mm_packs_epi32(p2, p3)));
        std::uint8_t* to = out + 3 * i;
        std::memcpy(to, bytes, 4);
        std::memcpy(to + 3, bytes + 4, 4);
        std::memcpy(to + 6, bytes + 8, 4);
        std::memcpy(to + 9, bytes + 12, 3);
        x += 4 * dx;
        y += 4 * dy;
    }
    PlainRun<3>(src, out, i, hi, x, y, dx, dy);
}

#else

template <int Channels>
void InsideRun(const ImageRef& src, std::uint8_t* out, int lo, int hi, std::int32_t x,
               std::int32_t y, std::int32_t dx, std::int32_t dy) {
    PlainRun<Channels>(src, out, lo, hi, x, y, dx, dy);
}

#endif

template <int Channels>
void WarpLine8(const ImageRef& src, std::uint8_t* out, int count, Walk w, Outside outside) {
    const int maxX = src.width - 1, maxY = src.height - 1;
    // Near and beyond the border each pixel is checked; in between, the four neighbours are
    // always inside the source.
    auto careful = [&](int i) {
        const std::int64_t x = w.x + i * w.dx, y = w.y + i * w.dy;
        std::uint8_t* to = out + i * Channels;
        if (outside == Outside::White &&
            (x + 0x8000 < 0 || y + 0x8000 < 0 || x + 0x8000 >= (std::int64_t{maxX} + 1) << 16 ||
             y + 0x8000 >= (std::int64_t{maxY} + 1) << 16)) {
            for (int c = 0; c < Channels; ++c) to[c] = 255;
            return;
        }
        const int ix = static_cast<int>(x >> 16), iy = static_cast<int>(y >> 16);
        const int fx = static_cast<int>((x >> 8) & 0xFF), fy = static_cast<int>((y >> 8) & 0xFF);
        const std::uint8_t* r0 = src.Row(std::clamp(iy, 0, maxY));
        const std::uint8_t* r1 = src.Row(std::clamp(iy + 1, 0, maxY));
        const int x0 = std::clamp(ix, 0, maxX) * Channels,
                  x1 = std::clamp(ix + 1, 0, maxX) * Channels;
        for (int c = 0; c < Channels; ++c)
            to[c] = Blend(r0[x0 + c], r0[x1 + c], r1[x0 + c], r1[x1 + c], fx, fy);
    };
    int lo = 0, hi = count;
    Inside(w.x, w.dx, std::int64_t{maxX} << 16, count, lo, hi);
    Inside(w.y, w.dy, std::int64_t{maxY} << 16, count, lo, hi);
    for (int i = 0; i < lo; ++i) careful(i);
    const std::int64_t x = w.x + lo * w.dx, y = w.y + lo * w.dy;
    constexpr std::int64_t kLongestStep = std::int64_t{256} << 16;
    constexpr int kLongestSide = 16384;
    if (lo >= hi) {
    } else if (src.width <= kLongestSide && src.height <= kLongestSide &&
               std::abs(w.dx) < kLongestStep && std::abs(w.dy) < kLongestStep) {
        InsideRun<Channels>(src, out, lo, hi, static_cast<std::int32_t>(x),
                            static_cast<std::int32_t>(y), static_cast<std::int32_t>(w.dx),
                            static_cast<std::int32_t>(w.dy));
    } else {
        PlainRun<Channels>(src, out, lo, hi, x, y, w.dx, w.dy);
    }
    for (int i = std::max(hi, lo); i < count; ++i) careful(i);
}

/// Bits [lo, hi) of a line whose nearest source pixels all lie inside the source, the walk at bit
/// `lo` given by `x`, `y` (already rounded to the nearest pixel by half a pixel). Whole bytes of
/// the destination are put together and stored at once; the bits beside the run keep their values.
template <typename Position>
void NearestRun(const ImageRef& src, std::uint8_t* out, int x0, int lo, int hi, Position x,
                Position y, Position dx, Position dy) {
    auto take = [&] {
        const int bit = GetBit(src.Row(static_cast<int>(y >> 16)), static_cast<int>(x >> 16));
        x += dx;
        y += dy;
        return bit;
    };
    int i = lo;
    for (; i < hi && ((x0 + i) & 7) != 0; ++i) SetBit(out, x0 + i, take() != 0);
    for (; i + 8 <= hi; i += 8) {
        unsigned byte = 0;
        for (int k = 0; k < 8; ++k) byte = (byte << 1) | static_cast<unsigned>(take());
        out[(x0 + i) >> 3] = static_cast<std::uint8_t>(byte);
    }
    for (; i < hi; ++i) SetBit(out, x0 + i, take() != 0);
}

void WarpLine1(const ImageRef& src, std::uint8_t* out, int x0, int count, Walk w, Outside outside,
               bool whiteBit) {
    auto careful = [&](int i) {
        const std::int64_t x = w.x + i * w.dx, y = w.y + i * w.dy;
        int ix = static_cast<int>((x + 0x8000) >> 16), iy = static_cast<int>((y + 0x8000) >> 16);
        if (ix < 0 || iy < 0 || ix >= src.width || iy >= src.height) {
            if (outside == Outside::White) {
                SetBit(out, x0 + i, whiteBit);
                return;
            }
            ix = std::clamp(ix, 0, src.width - 1);
            iy = std::clamp(iy, 0, src.height - 1);
        }
        SetBit(out, x0 + i, GetBit(src.Row(iy), ix));
    };
    // The bits whose nearest pixel lies inside the source, rounded by half a pixel.
    const std::int64_t rx = w.x + 0x8000, ry = w.y + 0x8000;
    int lo = 0, hi = count;
    Inside(rx, w.dx, std::int64_t{src.width} << 16, count, lo, hi);
    Inside(ry, w.dy, std::int64_t{src.height} << 16, count, lo, hi);
    for (int i = 0; i < lo; ++i) careful(i);
    if (lo < hi) {
        const std::int64_t x = rx + lo * w.dx, y = ry + lo * w.dy;
        constexpr std::int64_t kLongestStep = std::int64_t{256} << 16;
        constexpr int kLongestSide = 16384;
        if (src.width <= kLongestSide && src.height <= kLongestSide &&
            std::abs(w.dx) < kLongestStep && std::abs(w.dy) < kLongestStep) {
            NearestRun<std::int32_t>(src, out, x0, lo, hi, static_cast<std::int32_t>(x),
                                     static_cast<std::int32_t>(y), static_cast<std::int32_t>(w.dx),
                                     static_cast<std::int32_t>(w.dy));
        } else {
            NearestRun<std::int64_t>(src, out, x0, lo, hi, x, y, w.dx, w.dy);
        }
    }
    for (int i = std::max(hi, lo); i < count; ++i) careful(i);
}

}  // namespace

AffineMap RotationAbout(double radians, double srcCentreX, double srcCentreY, double dstCentreX,
                        double dstCentreY) {
    // Clockwise on screen (y down) forward; the map needs the inverse turn.
    const double c = std::cos(radians), s = std::sin(radians);
    AffineMap m;
    m.uX = c;
    m.uY = -s;
    m.vX = s;
    m.vY = c;
    m.originX = srcCentreX - (c * dstCentreX + s * dstCentreY);
    m.originY = srcCentreY - (-s * dstCentreX + c * dstCentreY);
    return m;
}

AffineMap Upright(double leftTopX, double leftTopY, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    AffineMap m;
    m.originX = leftTopX;
    m.originY = leftTopY;
    m.uX = c;
    m.uY = s;
    m.vX = -s;
    m.vY = c;
    return m;
}

namespace {

/// Lines [first, last) of the rectangle that Warp fills, checked by the caller.
void FillLines(const ImageRef& src, const ImageRef& dst, int dstX, int dstY, int width,
               const AffineMap& map, Outside outside, bool whiteBit, int first, int last) {
    const bool binary = src.IsBinary(), grey = src.IsGrey8();
    for (int v = first; v < last; ++v) {
        const Walk w = StartOfLine(map, 0, v);
        std::uint8_t* line = dst.Row(dstY + v);
        if (binary) {
            WarpLine1(src, line, dstX, width, w, outside, whiteBit);
        } else if (grey) {
            WarpLine8<1>(src, line + dstX, width, w, outside);
        } else {
            WarpLine8<3>(src, line + dstX * 3, width, w, outside);
        }
    }
}

/// The rectangle within the destination, or false for formats that Warp does not turn.
bool Fits(const ImageRef& src, const ImageRef& dst, int dstX, int dstY, int& width, int& height) {
    if (src.bps != dst.bps || src.spp != dst.spp || src.width <= 0 || src.height <= 0) return false;
    const bool colour =
        src.IsColour8() && src.order == SampleOrder::Pixel && dst.order == SampleOrder::Pixel;
    if (!src.IsBinary() && !src.IsGrey8() && !colour) return false;
    width = std::min(width, dst.width - dstX);
    height = std::min(height, dst.height - dstY);
    return dstX >= 0 && dstY >= 0;
}

}  // namespace

bool Warp(const ImageRef& src, const ImageRef& dst, int dstX, int dstY, int width, int height,
          const AffineMap& map, Outside outside, bool whiteBit) {
    if (!Fits(src, dst, dstX, dstY, width, height)) return false;
    FillLines(src, dst, dstX, dstY, width, map, outside, whiteBit, 0, height);
    return true;
}

bool WarpOnThreads(const ImageRef& src, const ImageRef& dst, int dstX, int dstY, int width,
                   int height, const AffineMap& map, Outside outside, bool whiteBit, int threads) {
    if (!Fits(src, dst, dstX, dstY, width, height)) return false;
    constexpr int kFewestLines = 64;  // fewer are not worth a thread
    threads = std::clamp(threads, 1, std::max(1, height / kFewestLines));
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));  // no growth once one runs
    int first = 0;
    for (int k = 1; k < threads; ++k) {
        const int last = static_cast<int>(static_cast<std::int64_t>(height) * k / threads);
        try {
            helpers.emplace_back(FillLines, std::cref(src), std::cref(dst), dstX, dstY, width,
                                 std::cref(map), outside, whiteBit, first, last);
        } catch (const std::exception&) {
            break;  // no thread to be had (none left, or no memory for one): this one does the rest
        }
        first = last;
    }
    FillLines(src, dst, dstX, dstY, width, map, outside, whiteBit, first, height);
    for (std::thread& helper : helpers) helper.join();
    return true;
}

}  // namespace qx::imaging
