/*
 * Builds a table of glyphs out of straight lines and elliptic arcs, and inks thick segments into a
 * layer of coverage values. The table is made on the first lookup and stays unchanged from then
 * on. The two halves do not call each other: glyph points are in x-height units with y up, while
 * the inking works in pixels with y counting rows downwards. A caller therefore scales, flips and
 * places the points before passing them on segment by segment.
 */
#include "StrokeFont.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

namespace qx::quality {
namespace {

using Stroke = std::vector<FontPoint>;

Stroke Line(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y1}}; }

/// An elliptic arc from `from` to `to` degrees, counter-clockwise with y up.
Stroke Arc(double cx, double cy, double rx, double ry, double from, double to) {
    Stroke s;
    // One step per 15 degrees, at least four. Both ends are included, so a full turn gives 24
    // steps and 25 points, the last falling back on the first to close the ring.
    const int steps = std::max(4, static_cast<int>(std::abs(to - from) / 15));
    for (int i = 0; i <= steps; ++i) {
        // With `to` below `from` the arc runs clockwise: 180 to 0 passes through 90, the top of an
        // arch, while 180 to 360 passes through 270, the bottom of a cup.
        const double a = (from + (to - from) * i / steps) * std::numbers::pi / 180;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

// At the default `cx` it spans 0.05 to 0.95 across and 0 to 1 up, so a stem at x 0.05 or 0.95 just
// touches its side.
Stroke Bowl(double cx = 0.5) { return Arc(cx, 0.5, 0.45, 0.5, 0, 360); }

std::map<char, Glyph> MakeFont() {
    std::map<char, Glyph> f;
    auto add = [&](char c, double advance, std::vector<Stroke> strokes,
                   std::vector<FontPoint> dots = {}) {
        f[c] = {advance, std::move(strokes), dots};
    };
    add('a', 1.15, {Bowl(), Line(0.95, 0, 0.95, 1)});
    add('b', 1.1, {Line(0.05, 0, 0.05, 1.45), Bowl(0.5)});
    add('c', 1.0, {Arc(0.5, 0.5, 0.45, 0.5, 40, 320)});
    add('d', 1.1, {Bowl(0.5), Line(0.95, 0, 0.95, 1.45)});
    add('e', 1.05, {Arc(0.5, 0.5, 0.45, 0.5, 0, 320), Line(0.05, 0.5, 0.95, 0.5)});
    add('f', 0.75,
        {Line(0.3, 0, 0.3, 1.15), Arc(0.6, 1.15, 0.3, 0.3, 180, 45), Line(0.0, 1.0, 0.65, 1.0)});
    // The hook starts at 0 degrees, (0.95, -0.15), which is the foot of the stem; move one and the
    // other must follow.
    add('g', 1.15, {Bowl(), Line(0.95, 1, 0.95, -0.15), Arc(0.5, -0.15, 0.45, 0.3, 0, -170)});
    add('h', 1.1,
        {Line(0.05, 0, 0.05, 1.45), Arc(0.5, 0.55, 0.45, 0.45, 180, 0), Line(0.95, 0.55, 0.95, 0)});
    add('i', 0.45, {Line(0.15, 0, 0.15, 1)}, {{0.15, 1.35}});
    add('j', 0.55, {Line(0.35, 1, 0.35, -0.2), Arc(0.05, -0.2, 0.3, 0.25, 0, -150)},
        {{0.35, 1.35}});
    add('k', 1.0, {Line(0.05, 0, 0.05, 1.45), Line(0.9, 1, 0.05, 0.35), Line(0.35, 0.6, 0.95, 0)});
    add('l', 0.45, {Line(0.15, 0, 0.15, 1.45)});
    add('m', 1.7,
        {Line(0.05, 0, 0.05, 1), Arc(0.45, 0.6, 0.4, 0.4, 180, 0), Line(0.85, 0.6, 0.85, 0),
         Arc(1.25, 0.6, 0.4, 0.4, 180, 0), Line(1.65, 0.6, 1.65, 0)});
    add('n', 1.1,
        {Line(0.05, 0, 0.05, 1), Arc(0.5, 0.55, 0.45, 0.45, 180, 0), Line(0.95, 0.55, 0.95, 0)});
    add('o', 1.1, {Bowl()});
    add('p', 1.1, {Line(0.05, 1, 0.05, -0.45), Bowl(0.5)});
    add('q', 1.1, {Bowl(0.5), Line(0.95, 1, 0.95, -0.45)});
    add('r', 0.75, {Line(0.05, 0, 0.05, 1), Arc(0.5, 0.55, 0.45, 0.45, 180, 70)});
    // The upper arc ends at 270 degrees, (0.47, 0.5), where the lower begins at 90 degrees, so the
    // two join without a gap.
    add('s', 0.95, {Arc(0.47, 0.75, 0.38, 0.25, 20, 270), Arc(0.47, 0.25, 0.38, 0.25, 90, -160)});
    add('t', 0.75,
        {Line(0.3, 1.3, 0.3, 0.2), Arc(0.55, 0.2, 0.25, 0.2, 180, 300), Line(0.0, 1.0, 0.65, 1.0)});
    add('u', 1.1,
        {Line(0.05, 1, 0.05, 0.45), Arc(0.5, 0.45, 0.45, 0.45, 180, 360), Line(0.95, 1, 0.95, 0)});
    add('v', 1.0, {{{0.0, 1}, {0.5, 0}, {1.0, 1}}});
    add('w', 1.45, {{{0.0, 1}, {0.35, 0}, {0.72, 0.85}, {1.1, 0}, {1.45, 1}}});
    add('x', 1.0, {Line(0.05, 1, 0.95, 0), Line(0.05, 0, 0.95, 1)});
    add('y', 1.0, {Line(0.0, 1, 0.5, 0), Line(1.0, 1, 0.3, -0.45)});
    add('z', 0.95, {{{0.05, 1}, {0.9, 1}, {0.05, 0}, {0.95, 0}}});
    add('0', 1.0, {Arc(0.5, 0.7, 0.42, 0.7, 0, 360)});
    add('1', 0.75, {{{0.1, 1.1}, {0.45, 1.4}, {0.45, 0}}});
    add('2', 1.0, {Arc(0.5, 1.0, 0.4, 0.4, 160, -30), {{0.85, 0.8}, {0.05, 0}, {0.95, 0}}});
    add('3', 1.0, {Arc(0.5, 1.05, 0.38, 0.35, 150, -90), Arc(0.5, 0.35, 0.42, 0.35, 90, -150)});
    add('4', 1.0, {{{0.7, 0}, {0.7, 1.4}, {0.0, 0.4}, {0.95, 0.4}}});
    add('5', 1.0, {{{0.9, 1.4}, {0.15, 1.4}, {0.1, 0.8}}, Arc(0.5, 0.45, 0.42, 0.45, 140, -150)});
    add('7', 1.0, {{{0.05, 1.4}, {0.95, 1.4}, {0.35, 0}}});
    add('8', 1.0, {Arc(0.5, 1.07, 0.35, 0.33, 0, 360), Arc(0.5, 0.37, 0.42, 0.37, 0, 360)});
    add('A', 1.3, {{{0.0, 0}, {0.65, 1.4}, {1.3, 0}}, Line(0.25, 0.5, 1.05, 0.5)});
    add('E', 1.05, {{{0.95, 1.4}, {0.05, 1.4}, {0.05, 0}, {0.95, 0}}, Line(0.05, 0.7, 0.8, 0.7)});
    add('H', 1.2, {Line(0.05, 0, 0.05, 1.4), Line(1.15, 0, 1.15, 1.4), Line(0.05, 0.7, 1.15, 0.7)});
    add('L', 0.95, {{{0.05, 1.4}, {0.05, 0}, {0.9, 0}}});
    add('N', 1.25, {{{0.05, 0}, {0.05, 1.4}, {1.2, 0}, {1.2, 1.4}}});
    add('T', 1.1, {Line(0.0, 1.4, 1.1, 1.4), Line(0.55, 1.4, 0.55, 0)});
    add('.', 0.45, {}, {{0.15, 0.1}});
    add(',', 0.45, {Line(0.2, 0.05, 0.05, -0.3)}, {{0.17, 0.1}});
    add('-', 0.7, {Line(0.05, 0.5, 0.6, 0.5)});
    return f;
}

}  // namespace

const Glyph& GlyphOf(char c) {
    // Built once and not modified afterwards, so the references handed out stay valid until the
    // program ends.
    static const std::map<char, Glyph> font = MakeFont();
    static const Glyph space{0.5, {}, {}};
    const auto it = font.find(c);
    return it == font.end() ? space : it->second;
}

void CoverSegment(std::vector<float>& layer, int width, int height, FontPoint a, FontPoint b,
                  double r) {
    // The box reaches r + 1 beyond the segment, enough because coverage falls to 0 at r + 0.5.
    // Clipping to the layer leaves an empty range, and so no writes, for a segment wholly outside
    // it.
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - r - 1)));
    const int x1 = std::min(width - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + r + 1)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.y, b.y) - r - 1)));
    const int y1 = std::min(height - 1, static_cast<int>(std::ceil(std::max(a.y, b.y) + r + 1)));
    const double dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double px = x + 0.5 - a.x, py = y + 0.5 - a.y;
            // Clamping the projection to the segment gives round ends. A segment of no length
            // takes t = 0 and so becomes a disc, without dividing by zero.
            const double t = length2 > 0 ? std::clamp((px * dx + py * dy) / length2, 0.0, 1.0) : 0;
            const double d = std::hypot(px - t * dx, py - t * dy);
            // A ramp one pixel wide centred on the pen's edge: with r = 2, a distance of 1.5 gives
            // 1, 2 gives 0.5 and 2.5 gives 0.
            const float c = static_cast<float>(std::clamp(r + 0.5 - d, 0.0, 1.0));
            float& v = layer[static_cast<std::size_t>(y) * width + x];
            // Taking the maximum rather than a sum keeps joints and crossings from growing darker,
            // and makes the order of segments irrelevant.
            v = std::max(v, c);
        }
    }
}

}  // namespace qx::quality
