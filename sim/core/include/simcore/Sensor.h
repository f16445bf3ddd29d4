#pragma once
// The analog side of the sensor: the model that the host's calibration inverts.
//
//   level = clamp(round(A * (light + (100 - offset) * 400 / 156)), 0, 4095)
//   A     = (3 * gain + 656) / (351 - gain)
//   light = reflectance * profile(x) * drive * 1150 / R * m
//
// Gain and offset are the analog front end's bytes, drive the LED value of the plane, R 800 at
// 300 dpi and 1600 at 600 dpi, m the light factor of the mode (1 colour or drop-out, 10/8 emphasis,
// 15/8 plain grey). profile(x) lies between 0.7 and 1 and differs by side, so that an unshaded
// image shows it; the dark level is the same on every plane.

#include <cstdint>
#include <span>
#include <vector>

namespace simcore {

/// The analog settings of one side, taken from the 32-byte adjust data.
struct Analog {
    int gain = 0;
    int offset = 0;
    int drive[3] = {0, 0, 0};  // red, green, blue

    /// Front values at bytes 0, 2 and the words at 4, 6, 8; the back's lie 16 bytes further.
    static Analog FromAdjust(std::span<const std::uint8_t> adjust, int side);
};

/// The light factor m of a mode, as a fraction.
struct LightFactor {
    int numerator = 1;
    int denominator = 1;
};

/// Relative light of the sensor at pixel x of an image line of `pixels`, for a side and plane.
double Profile(int side, int plane, int x, int pixels);

/// Turns reflectances (1/4096) of one plane of a line into 12-bit levels, with the profile and the
/// analog settings folded into a table per pixel: one multiply and add per sample.
class PlaneResponse {
public:
    PlaneResponse() = default;
    PlaneResponse(int side, int plane, int pixels, int xResolution, const Analog& analog, int drive,
                  LightFactor m);

    std::uint16_t Level(std::uint32_t reflectance4096, int x) const {
        const std::int64_t v =
            (static_cast<std::int64_t>(reflectance4096) * m_slope[x] + m_dark) >> 16;
        return static_cast<std::uint16_t>(v < 0 ? 0 : (v > 4095 ? 4095 : v));
    }
    /// The level where no light falls.
    std::uint16_t DarkLevel() const { return Level(0, 0); }

private:
    std::vector<std::int64_t> m_slope;  // A * profile * drive * 1150 / R * m, in 1/65536 per 1/4096
    std::int64_t m_dark = 0;            // A * (100 - offset) * 400 / 156 in 1/65536, plus one half
};

}  // namespace simcore
