#include "Levels.h"

#include <algorithm>
#include <cstring>

namespace vlmip {

namespace {
int Sample(const std::uint8_t* row, int index, int bps, bool wide) {
    if (bps == 8) {
        const int v = row[index];
        return v * 16 + v / 16;
    }
    std::uint16_t v;
    std::memcpy(&v, row + 2 * index, 2);
    return wide ? v >> 4 : std::min<int>(v, 4095);
}
}  // namespace

void LevelRow(const qx::imaging::ImageRef& image, int y, bool wide,
              std::vector<std::uint16_t>& levels) {
    levels.assign(image.width, 0);
    if (image.bps == 1) {
        const std::uint8_t* row = image.Row(y);
        for (int x = 0; x < image.width; ++x) levels[x] = qx::imaging::GetBit(row, x) ? 0 : 4095;
        return;
    }
    for (int p = 0; p < image.Planes(); ++p) {
        const std::uint8_t* row = image.Row(y, p);
        const int channels = image.Channels();
        for (int x = 0; x < image.width; ++x) {
            int best = levels[x];
            for (int c = 0; c < channels; ++c)
                best = std::max(best, Sample(row, x * channels + c, image.bps, wide));
            levels[x] = static_cast<std::uint16_t>(best);
        }
    }
}

bool UsesSixteenBits(const qx::imaging::ImageRef& image) {
    if (image.bps != 16) return false;
    for (int y = 0; y < image.height; ++y) {
        for (int p = 0; p < image.Planes(); ++p) {
            const std::uint8_t* row = image.Row(y, p);
            for (int i = 0; i < image.width * image.Channels(); ++i) {
                std::uint16_t v;
                std::memcpy(&v, row + 2 * i, 2);
                if (v > 4095) return true;
            }
        }
    }
    return false;
}

}  // namespace vlmip
