#pragma once
// What the direction pages are drawn on: ink coverage per pixel, drawn with a round pen, and a
// picture's darkness where a page holds one.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "StrokeFont.h"

namespace qx::quality::direction {

class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed * 2654435761u + 0x2545F491u) {}
    double Uniform() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return (m_state & 0xFFFFFF) / double(0x1000000);
    }
    double Between(double a, double b) { return a + (b - a) * Uniform(); }
    int Below(int n) { return std::min(n - 1, static_cast<int>(Uniform() * n)); }
    bool Chance(double p) { return Uniform() < p; }
    double Normal() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * 1.732; }

private:
    std::uint32_t m_state;
};

struct Canvas {
    Canvas(int w, int h, int d)
        : width(w),
          height(h),
          dpi(d),
          ink(static_cast<std::size_t>(w) * h, 0.0f),
          picture(static_cast<std::size_t>(w) * h, -1.0f) {}

    /// A round pen of radius `r` pixels along a polyline, anti-aliased by the distance of each
    /// pixel centre to the line.
    void Stroke(const std::vector<FontPoint>& line, double r) {
        for (std::size_t i = 0; i + 1 < line.size(); ++i) Segment(line[i], line[i + 1], r);
        if (line.size() == 1) Segment(line[0], line[0], r);
    }
    void Segment(FontPoint a, FontPoint b, double r) {
        const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - r - 1)));
        const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + r + 1)));
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - r - 1)));
        const int y1 =
            std::min(height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + r + 1)));
        const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
                const double t =
                    length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
                const double d = std::hypot(px - t * dx, py - t * dy);
                const float c = static_cast<float>(std::clamp(r + 0.5 - d, 0.0, 1.0));
                float& v = ink[static_cast<std::size_t>(y) * width + x];
                v = std::max(v, c);
            }
        }
    }

    int width, height, dpi;
    std::vector<float> ink;      ///< 0 paper .. 1 full ink
    std::vector<float> picture;  ///< darkness 0..1 of a picture, negative where there is none
};

/// Points in a script's own units (baseline 0, y up) placed on the page: `unit` pixels a unit,
/// origin at (`x`, `baseline`).
inline FontPoint Place(FontPoint p, double x, double baseline, double unit) {
    return {x + p.x * unit, baseline - p.y * unit};
}

/// A word of the joined right-to-left script, its right end at `right`; answers its width in
/// pixels. `unit` is the script's core height in pixels, `pen` the pen's radius.
double JoinedWord(Canvas& canvas, Random& random, double right, double baseline, double unit,
                  double pen);

/// One sign of the square script in the box of side `size` at (`left`, `top`).
void SquareSign(Canvas& canvas, Random& random, double left, double top, double size, double pen);

}  // namespace qx::quality::direction
