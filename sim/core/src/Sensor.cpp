/*
 * Computes how strongly each pixel of one sensor side and colour plane answers to light, as a
 * straight line with a slope for each pixel and one dark level. FromAdjust decodes gain, offset
 * and LED drives from the adjust bytes. PlaneResponse combines them with the resolution and light
 * factor, and asks Profile for the falloff along the sensor. Profile scales the raw curve of Shape
 * by the extremes that ShapeRange finds.
 */
#include "simcore/Sensor.h"

#include <algorithm>
#include <cmath>

#include "simcore/Bytes.h"

namespace simcore {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The uneven shape of the light along the sensor, before it is scaled into 0.7 .. 1: a broad sag
// towards one end, a ripple from the LED spacing and a dip at the segment joints.
double Shape(int side, int plane, double f) {
    const double phase = side == 0 ? 0.0 : 0.37;
    const double tilt = side == 0 ? 0.6 : -0.5;
    double s = 0.55 * std::cos(2.0 * kPi * (0.8 * f + phase)) + tilt * f;
    s += 0.12 * std::cos(2.0 * kPi * (f * 23.0 + 0.1 * plane));
    for (double joint : {1.0 / 3.0, 2.0 / 3.0}) {
        const double d = (f - joint) * 60.0;
        s -= 0.25 * std::exp(-d * d);
    }
    return s;
}

struct Range {
    double low, high;
};

Range ShapeRange(int side, int plane) {
    Range r{1e9, -1e9};
    for (int i = 0; i <= 4096; ++i) {
        const double s = Shape(side, plane, i / 4096.0);
        r.low = std::min(r.low, s);
        r.high = std::max(r.high, s);
    }
    return r;
}

}  // namespace

// Side 0 starts at byte 0, any other side at byte 16. Gain sits at +0, offset at +2 and the
// big-endian drives at +4, +6 and +8. A gain or offset beyond the end of the data reads as 0.
Analog Analog::FromAdjust(std::span<const std::uint8_t> adjust, int side) {
    const std::size_t base = side == 0 ? 0 : 16;
    Analog a;
    a.gain = base < adjust.size() ? adjust[base] : 0;
    a.offset = base + 2 < adjust.size() ? adjust[base + 2] : 0;
    for (int k = 0; k < 3; ++k) a.drive[k] = GetBE16(adjust, base + 4 + 2 * k);
    return a;
}

double Profile(int side, int plane, int x, int pixels) {
    static const Range ranges[2][3] = {{ShapeRange(0, 0), ShapeRange(0, 1), ShapeRange(0, 2)},
                                       {ShapeRange(1, 0), ShapeRange(1, 1), ShapeRange(1, 2)}};
    side = side ? 1 : 0;
    plane = std::clamp(plane, 0, 2);
    const Range& r = ranges[side][plane];
    const double f = pixels > 1 ? static_cast<double>(x) / (pixels - 1) : 0.0;
    // The extremes come from 4097 sample points, so a pixel between two of them can lie slightly
    // outside; the clamp keeps the result within 0.7 .. 1.
    const double s = std::clamp((Shape(side, plane, f) - r.low) / (r.high - r.low), 0.0, 1.0);
    return 0.7 + 0.3 * s;
}

PlaneResponse::PlaneResponse(int side, int plane, int pixels, int xResolution, const Analog& analog,
                             int drive, LightFactor m)
    : m_slope(static_cast<std::size_t>(std::max(pixels, 1))) {
    // The clamp keeps the divisor below at 96 or more. Gain 60 gives 836 / 291, about 2.87.
    const int gain = std::clamp(analog.gain, 0, 255);
    const double a = (3.0 * gain + 656.0) / (351.0 - gain);
    const double r = xResolution == 600 ? 1600.0 : 800.0;
    const double light = drive * 1150.0 / r * m.numerator / m.denominator;
    // Reflectance arrives in 1/4096 and the result is taken in 1/65536: scale by 16.
    for (int x = 0; x < pixels; ++x) {
        m_slope[static_cast<std::size_t>(x)] =
            std::llround(a * light * Profile(side, plane, x, pixels) * 16.0);
    }
    // With gain 60 and offset 88 the dark level is about 88.4 before scaling. The added 32768 is
    // half a unit, so dropping the low 16 bits rounds to nearest.
    m_dark = std::llround(a * (100.0 - analog.offset) * 400.0 / 156.0 * 65536.0) + 32768;
}

}  // namespace simcore
