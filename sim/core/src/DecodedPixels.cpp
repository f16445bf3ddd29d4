/*
 * Turns decoded pixels of several layouts into tightly packed RGB, three bytes a pixel, top row
 * first as stored. NeededBytes both checks the description and sizes it, so 0 means it cannot be
 * used. ToFaceRgb asks it first and touches no row until the buffer is known to be large enough.
 * Colours that carry alpha, palette entries included, are blended over white on the way.
 */
#include "simcore/DecodedPixels.h"

#include <utility>

namespace simcore {

namespace {

bool IsPacked(PixelLayout layout) {
    return layout == PixelLayout::Gray || layout == PixelLayout::Indexed;
}

int BitsFor(PixelLayout layout) {
    switch (layout) {
    case PixelLayout::Bgr:
    case PixelLayout::Rgb:
        return 24;
    case PixelLayout::Bgrx:
    case PixelLayout::Bgra:
        return 32;
    default:
        return 0;
    }
}

std::uint8_t Over(std::uint8_t colour, std::uint8_t alpha) {
    // Straight alpha over white paper.
    return static_cast<std::uint8_t>((colour * alpha + 255 * (255 - alpha) + 127) / 255);
}

}  // namespace

std::size_t NeededBytes(const DecodedPixels& p) {
    if (p.width <= 0 || p.height <= 0) return 0;
    const bool packed = IsPacked(p.layout);
    const int bits = p.bitsPerPixel;
    if (packed ? (bits != 1 && bits != 2 && bits != 4 && bits != 8) : bits != BitsFor(p.layout))
        return 0;
    const std::size_t rowBytes = (static_cast<std::size_t>(p.width) * bits + 7) / 8;
    if (p.stride < rowBytes) return 0;
    // The last row needs no padding after it. Ten 1-bit pixels take 2 bytes, so three rows at
    // stride 4 need 4 * 2 + 2 = 10 bytes, not 12.
    return p.stride * (static_cast<std::size_t>(p.height) - 1) + rowBytes;
}

bool ToFaceRgb(const DecodedPixels& p, std::vector<std::uint8_t>& rgb) {
    rgb.clear();
    const std::size_t needed = NeededBytes(p);
    if (needed == 0 || p.rows.size() < needed) return false;
    const std::size_t width = static_cast<std::size_t>(p.width);
    // Built aside and moved out only at the end, so a failure halfway leaves the caller's vector
    // empty.
    std::vector<std::uint8_t> out(width * static_cast<std::size_t>(p.height) * 3);
    const unsigned largest = (1u << (IsPacked(p.layout) ? p.bitsPerPixel : 8)) - 1;
    std::uint8_t* to = out.data();
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.rows.data() + p.stride * static_cast<std::size_t>(y);
        for (std::size_t x = 0; x < width; ++x, to += 3) {
            switch (p.layout) {
            case PixelLayout::Gray:
            case PixelLayout::Indexed: {
                const std::size_t bit = x * static_cast<std::size_t>(p.bitsPerPixel);
                // The leftmost pixel sits in the highest bits. At 2 bits, pixel 5 starts at bit
                // 10, which is byte 1 with a shift of 8 - 2 - 2 = 4.
                const unsigned shift = 8 - p.bitsPerPixel - static_cast<unsigned>(bit % 8);
                const unsigned value = (row[bit / 8] >> shift) & largest;
                if (p.layout == PixelLayout::Gray) {
                    // Stretches the range so that the largest value becomes 255: at 2 bits, 1
                    // becomes 85 and 3 becomes 255.
                    to[0] = to[1] = to[2] = static_cast<std::uint8_t>(value * 255 / largest);
                    break;
                }
                if (value >= p.colours.size()) return false;
                const std::uint32_t c = p.colours[value];
                const auto alpha = static_cast<std::uint8_t>(c >> 24);
                to[0] = Over(static_cast<std::uint8_t>(c >> 16), alpha);
                to[1] = Over(static_cast<std::uint8_t>(c >> 8), alpha);
                to[2] = Over(static_cast<std::uint8_t>(c), alpha);
                break;
            }
            case PixelLayout::Bgr:
                to[0] = row[x * 3 + 2], to[1] = row[x * 3 + 1], to[2] = row[x * 3];
                break;
            case PixelLayout::Rgb:
                to[0] = row[x * 3], to[1] = row[x * 3 + 1], to[2] = row[x * 3 + 2];
                break;
            case PixelLayout::Bgrx:
                to[0] = row[x * 4 + 2], to[1] = row[x * 4 + 1], to[2] = row[x * 4];
                break;
            case PixelLayout::Bgra: {
                const std::uint8_t alpha = row[x * 4 + 3];
                to[0] = Over(row[x * 4 + 2], alpha);
                to[1] = Over(row[x * 4 + 1], alpha);
                to[2] = Over(row[x * 4], alpha);
                break;
            }
            }
        }
    }
    rgb = std::move(out);
    return true;
}

}  // namespace simcore
