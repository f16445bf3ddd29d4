#pragma once
// Paper of real pages as the ground of drawn sheets: a crop of a real page's blank paper, read
// from the test data (binary PPM) and laid as tiles that mirror each other, so that the grain
// goes on across the tiles' edges without a seam.

#include <cstdint>
#include <string>
#include <vector>

namespace qx::quality {

class Grain {
public:
    /// Reads `file` from the folder of the crops. Throws std::runtime_error when it cannot.
    explicit Grain(const std::string& file);
    /// Reflectance 0..1 of `channel` (0 red, 1 green, 2 blue) at pixel (x, y) of a sheet at
    /// `dpi`; the crops are 300 dpi.
    double At(double x, double y, int dpi, int channel) const;

private:
    int m_width = 0, m_height = 0;
    std::vector<std::uint8_t> m_rgb;
};

}  // namespace qx::quality
