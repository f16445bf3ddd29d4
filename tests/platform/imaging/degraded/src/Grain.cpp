/*
 * Loads a paper crop once in the constructor and afterwards only looks it up: a sheet pixel is
 * scaled to the crop's resolution, folded back into the crop by mirroring, and its sample divided
 * by 255.
 */
#include "Grain.h"

#include <cmath>
#include <fstream>
#include <stdexcept>

namespace qx::quality {
namespace {

constexpr int kGrainDpi = 300;

/// Index into a row of `n` pixels tiled with mirror images of itself.
int Mirror(int i, int n) {
    // With n = 4 the indices 3, 4, 5 give 3, 3, 2, and -1 becomes 7 and then 0, so an edge pixel
    // is repeated once.
    const int period = 2 * n;
    i %= period;
    if (i < 0) i += period;
    return i < n ? i : period - 1 - i;
}

}  // namespace

Grain::Grain(const std::string& file) {
    const std::string path = std::string(QX_GRAIN_FOLDER) + "/" + file;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> m_width >> m_height >> maxValue;
    in.get();  // the one white space before the samples
    if (!in || magic != "P6" || maxValue != 255 || m_width <= 0 || m_height <= 0 ||
        m_width > 10000 || m_height > 10000)
        throw std::runtime_error(path + ": not an 8-bit binary PPM");
    m_rgb.resize(static_cast<std::size_t>(m_width) * m_height * 3);
    if (!in.read(reinterpret_cast<char*>(m_rgb.data()), static_cast<std::streamsize>(m_rgb.size())))
        throw std::runtime_error(path + ": cut short");
}

double Grain::At(double x, double y, int dpi, int channel) const {
    const double scale = static_cast<double>(kGrainDpi) / dpi;
    // There is no interpolation: at 600 dpi two neighbouring sheet pixels share one sample.
    const int gx = Mirror(static_cast<int>(std::floor(x * scale)), m_width);
    const int gy = Mirror(static_cast<int>(std::floor(y * scale)), m_height);
    return m_rgb[(static_cast<std::size_t>(gy) * m_width + gx) * 3 + channel] / 255.0;
}

}  // namespace qx::quality
