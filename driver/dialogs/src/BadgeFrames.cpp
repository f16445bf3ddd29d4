// The four frames of the certification badge: a seal with a check mark and a gleam that runs
// round its ring, 130 x 79 pixels at 8 bits with a colour table, made once and kept.

#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dialogs/Displays.h"

namespace sdk {
namespace {

constexpr int kWidth = 130, kHeight = 79;
constexpr int kStride = (kWidth + 3) & ~3;

enum Colour : std::uint8_t { kPaper, kRing, kInside, kCheck, kGleam, kShade, kColours };

struct Frame {
    BITMAPINFOHEADER header;
    RGBQUAD table[256];
    std::uint8_t pixels[kStride * kHeight];
};

void Draw(Frame& frame, int step) {
    frame.header = {sizeof(BITMAPINFOHEADER), kWidth, kHeight, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
    const RGBQUAD colours[kColours] = {{255, 255, 255, 0}, {160, 96, 32, 0},   {240, 224, 200, 0},
                                       {48, 160, 48, 0},   {220, 250, 255, 0}, {200, 200, 200, 0}};
    for (int i = 0; i < 256; ++i) frame.table[i] = i < kColours ? colours[i] : RGBQUAD{0, 0, 0, 0};
    const double cx = 39.5, cy = 39, gleam = step * 3.14159265358979 / 2;
    for (int row = 0; row < kHeight; ++row) {
        const int y = kHeight - 1 - row;  // rows are stored from the bottom up
        for (int x = 0; x < kStride; ++x) {
            std::uint8_t colour = kPaper;
            const double dx = x - cx, dy = y - cy, r = std::sqrt(dx * dx + dy * dy);
            if (r < 36 && r >= 30) {
                const double angle = std::atan2(dy, dx);
                const double apart = std::fabs(std::remainder(angle - gleam, 2 * 3.14159265358979));
                colour = apart < 0.35 ? kGleam : kRing;
            } else if (r < 30) {
                colour = kInside;
                // The check mark: a short stroke down to the right, a long one up.
                const bool shortStroke = x >= 24 && x <= 36 && std::abs((y - 40) - (x - 24)) <= 2;
                const bool longStroke = x >= 36 && x <= 56 && std::abs((y - 52) + (x - 36)) <= 2;
                if (shortStroke || longStroke) colour = kCheck;
            } else if (x > 84 && x < 124 && y > 20 && y < 60 && (x + y) % 7 == 0) {
                colour = kShade;  // a hatch beside the seal
            }
            frame.pixels[row * kStride + x] = x < kWidth ? colour : std::uint8_t{kPaper};
        }
    }
}

}  // namespace

const BITMAPINFOHEADER* const* SDKBadgeFrames() {
    static const std::vector<Frame> frames = [] {
        std::vector<Frame> made(4);
        for (int i = 0; i < 4; ++i) Draw(made[static_cast<std::size_t>(i)], i);
        return made;
    }();
    static const std::array<const BITMAPINFOHEADER*, 4> pointers = {
        &frames[0].header, &frames[1].header, &frames[2].header, &frames[3].header};
    return pointers.data();
}

}  // namespace sdk
