#include "imaging/Warp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qx::imaging {
namespace {

constexpr double kOne = 65536.0;  // one pixel in the fixed-point walk

// Fixed-point walk along a destination line, in 1/65536 pixel, shifted by half a pixel so that
// the integer part names the upper left of the four neighbours.
struct Walk {
    std::int64_t x, y, dx, dy;
};

Walk StartOfLine(const AffineMap& m, int u0, int v) {
    const double sx = m.originX + (u0 + 0.5) * m.uX + (v + 0.5) * m.vX - 0.5;
    const double sy = m.originY + (u0 + 0.5) * m.uY + (v + 0.5) * m.vY - 0.5;
    return {std::llround(sx * kOne), std::llround(sy * kOne), std::llround(m.uX * kOne),
            std::llround(m.uY * kOne)};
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

template <int Channels>
void WarpLine8(const ImageRef& src, std::uint8_t* out, int count, Walk w, Outside outside) {
    const int maxX = src.width - 1, maxY = src.height - 1;
    auto blend = [](const std::uint8_t* r0, const std::uint8_t* r1, int x0, int x1, int fx, int fy,
                    std::uint8_t* to) {
        for (int c = 0; c < Channels; ++c) {
            const int a = r0[x0 * Channels + c], b = r0[x1 * Channels + c];
            const int d = r1[x0 * Channels + c], e = r1[x1 * Channels + c];
            const int top = a * 256 + (b - a) * fx;
            const int bottom = d * 256 + (e - d) * fx;
            to[c] = static_cast<std::uint8_t>((top * 256 + (bottom - top) * fy + 32768) >> 16);
        }
    };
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
        blend(src.Row(std::clamp(iy, 0, maxY)), src.Row(std::clamp(iy + 1, 0, maxY)),
              std::clamp(ix, 0, maxX), std::clamp(ix + 1, 0, maxX), fx, fy, to);
    };
    int lo = 0, hi = count;
    Inside(w.x, w.dx, std::int64_t{maxX} << 16, count, lo, hi);
    Inside(w.y, w.dy, std::int64_t{maxY} << 16, count, lo, hi);
    for (int i = 0; i < lo; ++i) careful(i);
    std::int64_t x = w.x + lo * w.dx, y = w.y + lo * w.dy;
    for (int i = lo; i < hi; ++i, x += w.dx, y += w.dy) {
        const int ix = static_cast<int>(x >> 16), iy = static_cast<int>(y >> 16);
        const std::uint8_t* r0 = src.data + iy * src.sync;
        blend(r0, r0 + src.sync, ix, ix + 1, static_cast<int>((x >> 8) & 0xFF),
              static_cast<int>((y >> 8) & 0xFF), out + i * Channels);
    }
    for (int i = std::max(hi, lo); i < count; ++i) careful(i);
}

void WarpLine1(const ImageRef& src, std::uint8_t* out, int x0, int count, Walk w, Outside outside,
               bool whiteBit) {
    for (int i = 0; i < count; ++i, w.x += w.dx, w.y += w.dy) {
        int ix = static_cast<int>((w.x + 0x8000) >> 16),
            iy = static_cast<int>((w.y + 0x8000) >> 16);
        bool bit;
        if (ix < 0 || iy < 0 || ix >= src.width || iy >= src.height) {
            if (outside == Outside::White) {
                SetBit(out, x0 + i, whiteBit);
                continue;
            }
            ix = std::clamp(ix, 0, src.width - 1);
            iy = std::clamp(iy, 0, src.height - 1);
        }
        bit = GetBit(src.Row(iy), ix);
        SetBit(out, x0 + i, bit);
    }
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

bool Warp(const ImageRef& src, const ImageRef& dst, int dstX, int dstY, int width, int height,
          const AffineMap& map, Outside outside, bool whiteBit) {
    if (src.bps != dst.bps || src.spp != dst.spp || src.width <= 0 || src.height <= 0) return false;
    const bool binary = src.IsBinary();
    const bool grey = src.IsGrey8();
    const bool colour =
        src.IsColour8() && src.order == SampleOrder::Pixel && dst.order == SampleOrder::Pixel;
    if (!binary && !grey && !colour) return false;
    width = std::min(width, dst.width - dstX);
    height = std::min(height, dst.height - dstY);
    if (dstX < 0 || dstY < 0) return false;
    for (int v = 0; v < height; ++v) {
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
    return true;
}

}  // namespace qx::imaging
