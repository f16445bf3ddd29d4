#include "enrollui/twain/ImageRecords.h"

#include <algorithm>
#include <cstring>

namespace lmr {
namespace {
constexpr std::int64_t kLargestBlock = 0x7FFFFFFF;
}

std::optional<std::uint32_t> PaddedRowBytes(std::int64_t bitsPerPixel, std::int64_t width) {
    if (bitsPerPixel < 0 || width < 0 || bitsPerPixel > 64) return std::nullopt;
    const std::int64_t bytes = (bitsPerPixel * width + 31) / 32 * 4;
    if (bytes > kLargestBlock) return std::nullopt;
    return static_cast<std::uint32_t>(bytes);
}

std::optional<std::uint32_t> ImageBytes(std::uint32_t rowBytes, std::int64_t rows) {
    if (rows < 0) return std::nullopt;
    const std::int64_t bytes = static_cast<std::int64_t>(rowBytes) * rows;
    if (bytes > kLargestBlock) return std::nullopt;
    return static_cast<std::uint32_t>(bytes);
}

void CopyRowReversingTriples(std::span<const std::uint8_t> source, std::span<std::uint8_t> target) {
    const std::size_t pixels = std::min(source.size(), target.size()) / 3;
    const std::uint8_t* in = source.data();
    std::uint8_t* out = target.data();
    // Both ends of a triple are read before either is written, so the row may be its own target.
    for (std::size_t i = 0; i < pixels; ++i, in += 3, out += 3) {
        const std::uint8_t first = in[0];
        const std::uint8_t last = in[2];
        out[1] = in[1];
        out[0] = last;
        out[2] = first;
    }
}

}  // namespace lmr
