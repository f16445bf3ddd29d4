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
    void Segment(FontPoint a, FontPoint b, double r) { CoverSegment(ink, width, height, a, b, r); }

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
