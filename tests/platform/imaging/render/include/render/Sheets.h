#pragma once
// Rendered test pages with known answers: sheets on a dark background, text-like strokes, noise.
// Everything is computed from the geometry given here, not from the code under test.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstdint>
#include <vector>

namespace qx::test {

/// A page of 8-bit samples, `channels` per pixel, lines `stride` bytes apart.
struct Page {
    int width = 0, height = 0, channels = 1;
    int stride = 0;
    int dpi = 300;
    std::vector<std::uint8_t> pixels;

    Page() = default;
    Page(int w, int h, int c = 1, std::uint8_t fill = 0, int pad = 0)
        : width(w),
          height(h),
          channels(c),
          stride(w * c + pad),
          pixels(static_cast<std::size_t>(stride) * h + 1, fill) {}
    std::uint8_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t* Row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * stride;
    }
    std::uint8_t& At(int x, int y, int c = 0) { return Row(y)[x * channels + c]; }
    std::uint8_t At(int x, int y, int c = 0) const { return Row(y)[x * channels + c]; }
};

/// Deterministic noise.
class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_state(seed * 2654435761u + 1) {}
    double Uniform() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return (m_state & 0xFFFFFF) / double(0x1000000);
    }
    /// About normal, mean 0, deviation 1 (sum of four uniforms).
    double Normal() { return (Uniform() + Uniform() + Uniform() + Uniform() - 2.0) * 1.732; }

private:
    std::uint32_t m_state;
};

inline std::uint8_t Clamp(double v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5);
}

struct SheetSpec {
    double widthMm = 210, heightMm = 297;
    double angleDeg = 0;              ///< clockwise
    double centreX = 0, centreY = 0;  ///< pixels (continuous)
    double background = 25, paper = 225, noise = 4;
    double foldMm = 0;      ///< the left top corner folded away, legs of this length
    int dustSpecks = 0;     ///< bright specks on the background
    double gainRipple = 0;  ///< unshaded sensor: gain varies by this share across the width
    std::uint32_t seed = 1;
};

/// The sheet's corners in continuous pixel coordinates: left top, right top, left bottom, right
/// bottom.
struct Corners {
    double x[4], y[4];
};

inline Corners SheetCorners(const SheetSpec& s, int dpi) {
    const double w = s.widthMm * dpi / 25.4, h = s.heightMm * dpi / 25.4;
    const double a = s.angleDeg * std::numbers::pi / 180, c = std::cos(a), sn = std::sin(a);
    const double ux[4] = {-w / 2, w / 2, -w / 2, w / 2}, uy[4] = {-h / 2, -h / 2, h / 2, h / 2};
    Corners k;
    for (int i = 0; i < 4; ++i) {
        k.x[i] = s.centreX + ux[i] * c - uy[i] * sn;
        k.y[i] = s.centreY + ux[i] * sn + uy[i] * c;
    }
    return k;
}

/// Grey page of a sheet on the background; edges anti-aliased by their distance to the pixel
/// centre.
inline Page RenderSheet(int width, int height, int dpi, const SheetSpec& s) {
    Page page(width, height, 1);
    page.dpi = dpi;
    Noise noise(s.seed);
    const double w = s.widthMm * dpi / 25.4, h = s.heightMm * dpi / 25.4;
    const double a = s.angleDeg * std::numbers::pi / 180, c = std::cos(a), sn = std::sin(a);
    const double fold = s.foldMm * dpi / 25.4;
    std::vector<std::pair<double, double>> dust;
    for (int i = 0; i < s.dustSpecks; ++i)
        dust.push_back({noise.Uniform() * width, noise.Uniform() * height});
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double px = x + 0.5 - s.centreX, py = y + 0.5 - s.centreY;
            const double u = px * c + py * sn, v = -px * sn + py * c;  // in the sheet's frame
            double inside = std::min({w / 2 - std::abs(u), h / 2 - std::abs(v)});
            if (fold > 0)
                inside = std::min(inside, ((u + w / 2) + (v + h / 2) - fold) / std::sqrt(2.0));
            const double cover = std::clamp(inside + 0.5, 0.0, 1.0);
            double level = s.background + (s.paper - s.background) * cover;
            for (const auto& d : dust) {
                if (cover == 0 && std::hypot(x - d.first, y - d.second) < dpi / 40.0)
                    level = s.paper;
            }
            const double gain = 1 + s.gainRipple * std::sin(x * 6.283 / 700.0);
            page.At(x, y) = Clamp(level * gain + noise.Normal() * s.noise);
        }
    }
    return page;
}

/// Paper of `paper` level (a function of x and y) with noise; strokes drawn by the caller.
template <typename Paper>
Page RenderPaper(int width, int height, Paper paper, double noiseLevel, std::uint32_t seed) {
    Page page(width, height, 1);
    Noise noise(seed);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            page.At(x, y) = Clamp(paper(x, y) + noise.Normal() * noiseLevel);
    }
    return page;
}

}  // namespace qx::test
