// Two scripts of our own shapes, for pages that are not Latin. The joined script is written
// right to left: its letters hang on a stroke along the baseline, some rise far above the core,
// some fall below it, many carry dots above or below, as in the cursive scripts of that kind.
// The square script sets each sign in a square of its own, built of bars, boxes and sweeps, with
// nothing above or below the line.

#include <numbers>

#include "Canvas.h"

namespace qx::quality::direction {
namespace {

enum class Letter { Tall, Tooth, Loop, Hump, Falling, Tail };

struct Shape {
    Letter letter;
    double width;  ///< core heights
    double share;  ///< how often it comes
};

constexpr Shape kShapes[] = {
    {Letter::Tall, 0.4, 0.2},   {Letter::Tooth, 0.4, 0.3},    {Letter::Loop, 0.55, 0.14},
    {Letter::Hump, 0.95, 0.08}, {Letter::Falling, 0.6, 0.16}, {Letter::Tail, 1.0, 0.12},
};

const Shape& Pick(Random& random, bool last) {
    for (;;) {
        double u = random.Uniform();
        for (const Shape& s : kShapes) {
            if ((u -= s.share) >= 0) continue;
            if (s.letter == Letter::Tail && !last) break;  // the tail only ends a word
            return s;
        }
    }
}

std::vector<FontPoint> Ellipse(double cx, double cy, double rx, double ry, double from, double to) {
    std::vector<FontPoint> s;
    const int steps = 16;
    for (int i = 0; i <= steps; ++i) {
        const double a = (from + (to - from) * i / steps) * std::numbers::pi / 180;
        s.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return s;
}

}  // namespace

double JoinedWord(Canvas& canvas, Random& random, double right, double baseline, double unit,
                  double pen) {
    const int letters = 2 + random.Below(6);
    double x = 0;            // right edge of the next letter, in core heights, growing to the left
    bool fromRight = false;  // joined to the letter on its right
    const auto draw = [&](std::vector<FontPoint> line) {
        for (FontPoint& p : line) p = Place(p, right, baseline, unit);
        canvas.Stroke(line, pen);
    };
    const double dotRadius = std::max(pen * 1.3, 0.1 * unit);
    for (int i = 0; i < letters; ++i) {
        const bool last = i == letters - 1;
        const Shape& s = Pick(random, last);
        const double r = x, l = x - s.width, c = (r + l) / 2;
        if (fromRight && s.letter != Letter::Tail)
            draw({{r, 0}, {s.letter == Letter::Falling ? r - 0.15 : c, 0}});
        switch (s.letter) {
        case Letter::Tall:
            draw({{c, 0}, {c, 1.55}});
            break;
        case Letter::Tooth:
            draw({{c, 0}, {c, 0.45}});
            break;
        case Letter::Loop:
            draw(Ellipse(c, 0.25, 0.2, 0.22, 0, 360));
            break;
        case Letter::Hump:
            draw(Ellipse(c, 0.28, s.width * 0.45, 0.28, 0, 360));
            break;
        case Letter::Falling:
            draw({{r - 0.05, 0.35}, {r - 0.15, 0.0}, {r - 0.3, -0.35}, {l, -0.6}});
            break;
        case Letter::Tail:
            draw(Ellipse(c, 0.05, s.width / 2, 0.6, 0, -180));
            draw({{l, 0.05}, {l + 0.05, 0.35}});
            break;
        }
        if ((s.letter == Letter::Tooth || s.letter == Letter::Loop) && random.Chance(0.55)) {
            const int dots = 1 + random.Below(3);
            const double y = random.Chance(0.6) ? 0.8 : -0.4;
            for (int d = 0; d < dots; ++d) {
                const FontPoint p = Place({c + (d - (dots - 1) / 2.0) * 0.25, y + (d == 2) * 0.22},
                                          right, baseline, unit);
                canvas.Segment(p, p, dotRadius);
            }
        }
        // A letter that falls below the line, or ends the word, joins nothing on its left.
        const bool joins = !last && s.letter != Letter::Falling && s.letter != Letter::Tail;
        if (joins) draw({{c, 0}, {l, 0}});
        fromRight = joins;
        x = l - (joins ? 0.0 : 0.25);
    }
    return -x * unit;
}

void SquareSign(Canvas& canvas, Random& random, double left, double top, double size, double pen) {
    const auto draw = [&](std::vector<FontPoint> line) {
        for (FontPoint& p : line) p = {left + p.x * size, top + p.y * size};
        canvas.Stroke(line, pen);
    };
    const double levels[] = {0.12, 0.3, 0.5, 0.7, 0.88};
    const double columns[] = {0.15, 0.5, 0.85};
    const int parts = 4 + random.Below(5);
    for (int i = 0; i < parts; ++i) {
        const double a = random.Between(0.08, 0.45), b = random.Between(0.55, 0.92);
        switch (random.Below(5)) {
        case 0:
        case 1: {
            const double y = levels[random.Below(5)];
            draw({{a, y}, {b, y}});
            break;
        }
        case 2: {
            const double xc = columns[random.Below(3)];
            draw({{xc, a}, {xc, b}});
            break;
        }
        case 3: {  // a box in one half of the square
            const double x0 = random.Chance(0.5) ? 0.1 : 0.5, y0 = random.Chance(0.5) ? 0.1 : 0.5;
            draw({{x0, y0}, {x0 + 0.4, y0}, {x0 + 0.4, y0 + 0.38}, {x0, y0 + 0.38}, {x0, y0}});
            break;
        }
        default:
            if (random.Chance(0.5))
                draw({{0.5, 0.4}, {0.3, 0.7}, {0.08, 0.92}});
            else
                draw({{0.5, 0.45}, {0.72, 0.72}, {0.92, 0.9}});
        }
    }
}

}  // namespace qx::quality::direction
