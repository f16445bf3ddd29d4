#include "Levels.h"

#include <algorithm>
#include <cstring>

namespace vlmip {

namespace {
// A 16-bit sample on the 0..4095 scale.
int Sample16(const std::uint8_t* row, int index, bool wide) {
    std::uint16_t v;
    std::memcpy(&v, row + 2 * index, 2);
    return wide ? v >> 4 : std::min<int>(v, 4095);
}

// An 8-bit sample on the 0..4095 scale.
std::uint16_t Scale8(int v) { return static_cast<std::uint16_t>(v * 16 + v / 16); }

// Raises each level to the brightest of the pixel's 8-bit samples. The scale only grows with the
// sample, so the brightest byte is found first and scaled once.
template <int kChannels>
void RaiseToBrightest8(const std::uint8_t* row, int width, std::uint16_t* levels) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t* pixel = row + static_cast<std::ptrdiff_t>(x) * kChannels;
        int brightest = pixel[0];
        for (int c = 1; c < kChannels; ++c) brightest = std::max<int>(brightest, pixel[c]);
        levels[x] = std::max(levels[x], Scale8(brightest));
    }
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
    const int channels = image.Channels();
    if (image.bps == 8) {
        for (int p = 0; p < image.Planes(); ++p) {
            const std::uint8_t* row = image.Row(y, p);
            if (channels == 3) {
                RaiseToBrightest8<3>(row, image.width, levels.data());
            } else if (channels == 1) {
                RaiseToBrightest8<1>(row, image.width, levels.data());
            } else {
                for (int x = 0; x < image.width; ++x)
                    for (int c = 0; c < channels; ++c)
                        levels[x] = std::max<std::uint16_t>(
                            levels[x], Scale8(row[static_cast<std::ptrdiff_t>(x) * channels + c]));
            }
        }
        return;
    }
    for (int p = 0; p < image.Planes(); ++p) {
        const std::uint8_t* row = image.Row(y, p);
        for (int x = 0; x < image.width; ++x) {
            int best = levels[x];
            for (int c = 0; c < channels; ++c)
                best = std::max(best, Sample16(row, x * channels + c, wide));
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
