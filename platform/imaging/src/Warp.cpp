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

template <int Channels>
void WarpLine8(const ImageRef& src, std::uint8_t* out, int count, Walk w, Outside outside) {
    const int maxX = src.width - 1, maxY = src.height - 1;
    for (int i = 0; i < count; ++i, w.x += w.dx, w.y += w.dy, out += Channels) {
        const int ix = static_cast<int>(w.x >> 16), iy = static_cast<int>(w.y >> 16);
        if (outside == Outside::White && (w.x + 0x8000 < 0 || w.y + 0x8000 < 0 ||
                                          w.x + 0x8000 >= (std::int64_t{maxX} + 1) << 16 ||
                                          w.y + 0x8000 >= (std::int64_t{maxY} + 1) << 16)) {
            for (int c = 0; c < Channels; ++c) out[c] = 255;
            continue;
        }
        const int fx = static_cast<int>((w.x >> 8) & 0xFF),
                  fy = static_cast<int>((w.y >> 8) & 0xFF);
        const int x0 = std::clamp(ix, 0, maxX), x1 = std::clamp(ix + 1, 0, maxX);
        const int y0 = std::clamp(iy, 0, maxY), y1 = std::clamp(iy + 1, 0, maxY);
        const std::uint8_t* r0 = src.Row(y0);
        const std::uint8_t* r1 = src.Row(y1);
        for (int c = 0; c < Channels; ++c) {
            const int a = r0[x0 * Channels + c], b = r0[x1 * Channels + c];
            const int d = r1[x0 * Channels + c], e = r1[x1 * Channels + c];
            const int top = a * 256 + (b - a) * fx;
            const int bottom = d * 256 + (e - d) * fx;
            out[c] = static_cast<std::uint8_t>((top * 256 + (bottom - top) * fy + 32768) >> 16);
        }
    }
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
