#pragma once
// Plain descriptions of image buffers, shared by every image function here. No function takes
// ownership of a buffer; a description only points into memory that its caller keeps alive.
//
// Conventions: grey 0 is black; colour samples are red, green, blue; in 1-bit rows the leftmost
// pixel is the top bit of the first byte.

#include <cstddef>
#include <cstdint>

namespace qx::imaging {

enum class SampleOrder { Pixel, Line };

/// An image of 1, 8 or 16 bits per sample and 1 or 3 samples per pixel. In line order a line
/// holds its planes one after another, `sync` bytes each.
struct ImageRef {
    std::uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t sync = 0;  ///< bytes from one line to the next within one plane
    int bps = 8;
    int spp = 1;
    SampleOrder order = SampleOrder::Pixel;
    int xResolution = 0;
    int yResolution = 0;

    int Planes() const { return order == SampleOrder::Line ? spp : 1; }
    /// Samples of one pixel that follow each other within a plane line.
    int Channels() const { return order == SampleOrder::Line ? 1 : spp; }
    std::ptrdiff_t LineBytes() const { return sync * Planes(); }
    /// Bytes of one plane line that hold pixels.
    std::size_t RowBytes() const {
        return (static_cast<std::size_t>(width) * bps * Channels() + 7) / 8;
    }
    std::uint8_t* Row(int y, int plane = 0) const { return data + y * LineBytes() + plane * sync; }
    bool IsGrey8() const { return bps == 8 && spp == 1; }
    bool IsColour8() const { return bps == 8 && spp == 3; }
    bool IsBinary() const { return bps == 1 && spp == 1; }
    /// The same image, lines `first` to `first + count - 1`.
    ImageRef Lines(int first, int count) const {
        ImageRef part = *this;
        part.data = Row(first);
        part.height = count;
        return part;
    }
};

/// A 1-bit view: pixel x of row y is bit (7 - x % 8) of byte x / 8.
inline bool GetBit(const std::uint8_t* row, int x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
inline void SetBit(std::uint8_t* row, int x, bool on) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (x & 7));
    if (on) {
        row[x >> 3] |= mask;
    } else {
        row[x >> 3] &= static_cast<std::uint8_t>(~mask);
    }
}

inline std::uint8_t ClampByte(int v) {
    return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

/// Luminance of an 8-bit red, green, blue triple, integer weights 299, 587, 114 (per 1024).
inline int Luma(int r, int g, int b) { return (r * 306 + g * 601 + b * 117 + 512) >> 10; }

}  // namespace qx::imaging
