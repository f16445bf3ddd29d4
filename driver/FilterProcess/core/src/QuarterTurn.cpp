/*
 * Turns an image by 90, 180 or 270 degrees into a destination the caller has already created.
 * RotateImage validates angle, formats and buffer sizes before it writes anything, then picks a
 * path by layout. Grey and colour go plane by plane through the byte turns, while bitonal images
 * are turned by combining a bit transposition with mirrored lines. The plane and line functions do
 * no size checks of their own and rely on those made up front.
 */
#include "FilterProcess/QuarterTurn.h"

#include "VlmClassLib/BitLines.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageRecord.h"

#include <algorithm>
#include <cstring>

namespace vlm::filter {
namespace {

using Byte = std::uint8_t;

// Tile edge of the byte turns: a tile of the source and of the destination stay in the cache.
constexpr int kTile = 64;

std::size_t Sz(int v) { return v < 0 ? 0 : static_cast<std::size_t>(v); }

template <int N>
void CopyPixel(Byte* to, const Byte* from) {
    if constexpr (N == 1) {
        *to = *from;
    } else {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
    }
}

// Destination line r, pixel c of a turn by 90 is source pixel (r, H - 1 - c); of a turn by 270
// source pixel (W - 1 - r, c). Walked tile by tile.
template <int N>
void TurnQuarter(const Plane& from, const Plane& to, bool clockwise) {
    const int w = from.width, h = from.height;
    for (int r0 = 0; r0 < w; r0 += kTile) {
        const int r1 = std::min(w, r0 + kTile);
        for (int c0 = 0; c0 < h; c0 += kTile) {
            const int c1 = std::min(h, c0 + kTile);
            for (int r = r0; r < r1; ++r) {
                Byte* out = to.data + Sz(r) * to.pitch + Sz(c0) * N;
                if (clockwise) {
                    const Byte* in = from.data + Sz(h - 1 - c0) * from.pitch + Sz(r) * N;
                    for (int c = c0; c < c1; ++c, out += N, in -= from.pitch) CopyPixel<N>(out, in);
                } else {
                    const Byte* in = from.data + Sz(c0) * from.pitch + Sz(w - 1 - r) * N;
                    for (int c = c0; c < c1; ++c, out += N, in += from.pitch) CopyPixel<N>(out, in);
                }
            }
        }
    }
}

// The 8 x 8 bit matrix of eight bytes (row i = byte i, column 0 = bit 0x80) transposed.
std::uint64_t Transpose8(std::uint64_t x) {
    // Each step swaps bits across the diagonal by exclusive or: first single bits within 2 x 2
    // squares, then 2 x 2 blocks, then 4 x 4 blocks. In the first step, row 0 column 1 (bit 62)
    // changes places with row 1 column 0 (bit 55), hence the shift by 7.
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

}  // namespace

void TurnPlaneQuarter(const Plane& from, const Plane& to, int pixelBytes, int angle) {
    // Anything but 90 is turned as 270, so the angle must be normalised beforehand.
    const bool clockwise = angle == 90;
    if (pixelBytes == 3) {
        TurnQuarter<3>(from, to, clockwise);
    } else {
        TurnQuarter<1>(from, to, clockwise);
    }
}

void TurnPlaneHalf(const Plane& from, const Plane& to, int pixelBytes) {
    const std::size_t bytes = Sz(from.width) * Sz(pixelBytes);
    for (int y = 0; y < from.height; ++y) {
        const Byte* in = from.data + Sz(y) * from.pitch;
        Byte* out = to.data + Sz(from.height - 1 - y) * to.pitch;
        if (pixelBytes == 3) {
            // Pixels move as whole triples; reversing the bytes, as for one-byte pixels, would
            // also reverse the sample order within each pixel.
            for (std::size_t x = 0; x < bytes; x += 3) CopyPixel<3>(out + bytes - 3 - x, in + x);
        } else {
            std::reverse_copy(in, in + bytes, out);
        }
    }
}

void TransposeBits(const Plane& from, const Plane& to) {
    const int columnBytes = (from.width + 7) / 8;
    for (int y0 = 0; y0 < from.height; y0 += 8) {
        // The last band may have fewer than 8 lines. Its missing rows stay zero in the block, so
        // the unused low bits of the last destination byte become zero.
        const int rows = std::min(8, from.height - y0);
        const std::size_t outByte = Sz(y0 / 8);
        for (int bx = 0; bx < columnBytes; ++bx) {
            std::uint64_t block = 0;
            for (int i = 0; i < rows; ++i)
                block |= std::uint64_t{from.data[Sz(y0 + i) * from.pitch + Sz(bx)]} << (56 - 8 * i);
            block = Transpose8(block);
            // Only real source columns become destination lines: for a width of 10, the second
            // byte column yields 2 lines, not 8.
            const int lines = std::min(8, from.width - 8 * bx);
            for (int k = 0; k < lines; ++k)
                to.data[Sz(8 * bx + k) * to.pitch + outByte] =
                    static_cast<Byte>(block >> (56 - 8 * k));
        }
    }
}

void MirrorBitLine(std::uint8_t* line, std::size_t bytes, int width) {
    if (!line || bytes == 0) return;
    std::reverse(line, line + bytes);
    for (std::size_t i = 0; i < bytes; ++i) line[i] = kBitReversal[line[i]];
    // After the reversal the padding sits in front of the pixels and has to be shifted out. A
    // width of 13 in 2 bytes has 3 such bits, so every byte moves left by 3 and takes the top 3
    // bits of its successor; the last is filled with zeros. Whole padding bytes occur only if the
    // line is passed longer than its width needs.
    const std::size_t pad = bytes * 8 - std::min(bytes * 8, Sz(width));
    if (pad == 0) return;
    const std::size_t whole = pad / 8;
    const unsigned bits = pad % 8;
    if (whole) std::memmove(line, line + whole, bytes - whole);
    if (bits) {
        const std::size_t n = bytes - whole;
        for (std::size_t i = 0; i + 1 < n; ++i)
            line[i] = static_cast<Byte>((line[i] << bits) | (line[i + 1] >> (8 - bits)));
        line[n - 1] = static_cast<Byte>(line[n - 1] << bits);
    }
}

namespace {

enum class Layout { Grey, Bits, ColourPixels, ColourLines };

Layout LayoutOf(const CImageInfo& image) {
    if (image.Spp() == 3) {
        // Three 16-bit samples would be turned as 3-byte pixels: refused instead.
        if (image.Bps() != 8) throw kErrSoftware;
        if (image.RGBOrder() == static_cast<int>(LINE_ORDER)) return Layout::ColourLines;
        if (image.RGBOrder() == static_cast<int>(PIXEL_ORDER)) return Layout::ColourPixels;
        throw kErrSoftware;
    }
    if (image.Spp() != 1) throw kErrSoftware;
    if (image.Bps() == 8) return Layout::Grey;
    if (image.Bps() == 1) return Layout::Bits;
    throw kErrSoftware;
}

int PixelBytes(Layout layout) { return layout == Layout::ColourPixels ? 3 : 1; }

// The bytes that a line of the image needs, for the check of its buffer.
std::size_t NeededLineBytes(const CImageInfo& image, Layout layout) {
    const std::size_t w = Sz(image.Width());
    switch (layout) {
    case Layout::Bits:
        return (w + 7) / 8;
    case Layout::ColourPixels:
        return 3 * w;
    case Layout::ColourLines:
        // The three planes' rows lie one sync apart within a line, and the last needs only its
        // pixels: sync 104 and width 100 give 308.
        return 2 * Sz(image.Sync()) + w;
    case Layout::Grey:
        break;
    }
    return w;
}

// An image whose buffer is smaller than its lines, or whose lines are shorter than its pixels.
void CheckHolds(const CImageInfo& image, Layout layout, int lines) {
    const std::size_t pitch = Sz(image.LineBytes());
    const std::size_t need = NeededLineBytes(image, layout);
    if (!image.Buffer() && lines > 0 && need > 0) throw kErrSoftware;
    if (layout == Layout::ColourLines ? Sz(image.Sync()) < Sz(image.Width()) : pitch < need)
        throw kErrSoftware;
    // The last line may end right after its pixels, so it is counted with need instead of the full
    // pitch.
    if (lines > 0 && (Sz(lines) - 1) * pitch + need > image.BufferSize()) throw kErrSoftware;
}

// Plane k of a line-ordered image starts k x sync bytes in; the others have plane 0 only.
Plane PlaneOf(const CImageInfo& image, int plane) {
    return Plane{image.Buffer() + Sz(plane) * Sz(image.Sync()), Sz(image.LineBytes()),
                 image.Width(), image.Height()};
}

int Planes(Layout layout) { return layout == Layout::ColourLines ? 3 : 1; }

void TurnBitsQuarter(CImageInfo& destination, CImageInfo& source, int angle) {
    const std::size_t sourceBytes = (Sz(source.Width()) + 7) / 8;
    // Mirroring the source lines before the transposition gives 270 degrees, mirroring the
    // destination lines after it gives 90. The 270 case works in place, so the source is left
    // mirrored.
    if (angle == 270) {
        for (int y = 0; y < source.Height(); ++y)
            MirrorBitLine(source.Buffer() + Sz(y) * Sz(source.LineBytes()), sourceBytes,
                          source.Width());
    }
    Plane to = PlaneOf(destination, 0);
    TransposeBits(PlaneOf(source, 0), to);
    // The destination may have been created with more lines than the turn yields; its height is
    // cut to the real count before the mirroring loop below uses it.
    destination.SetHeight(source.Width());
    if (angle == 90) {
        const std::size_t bytes = (Sz(destination.Width()) + 7) / 8;
        for (int y = 0; y < destination.Height(); ++y)
            MirrorBitLine(destination.Buffer() + Sz(y) * to.pitch, bytes, destination.Width());
    }
}

void TurnBitsHalf(CImageInfo& destination, const CImageInfo& source) {
    const std::size_t bytes = (Sz(source.Width()) + 7) / 8;
    const std::size_t from = Sz(source.LineBytes()), to = Sz(destination.LineBytes());
    const int h = source.Height();
    for (int y = 0; y < h; ++y) {
        Byte* out = destination.Buffer() + Sz(h - 1 - y) * to;
        std::memcpy(out, source.Buffer() + Sz(y) * from, bytes);
        MirrorBitLine(out, bytes, source.Width());
    }
}

}  // namespace

void RotateImage(CImageInfo& destination, CImageInfo& source, int angle) {
    // Brings the angle into 0 to 359: -90 becomes 270 and 450 becomes 90. A multiple of 360 ends
    // as 0 and is refused.
    angle %= 360;
    if (angle < 0) angle += 360;
    if (angle != 90 && angle != 180 && angle != 270) throw kErrSoftware;
    const Layout layout = LayoutOf(source);
    if (destination.Bps() != source.Bps() || destination.Spp() != source.Spp() ||
        LayoutOf(destination) != layout)
        throw kErrSoftware;
    const bool quarter = angle != 180;
    const int wantWidth = quarter ? source.Height() : source.Width();
    // A bitonal quarter turn demands a line count rounded up to 8: a source width of 10 needs a
    // destination of at least 16 lines, whose height is afterwards set to 10.
    const int wantLines =
        quarter ? (layout == Layout::Bits ? (source.Width() + 7) / 8 * 8 : source.Width())
                : source.Height();
    if (destination.Width() != wantWidth || destination.Height() < wantLines) throw kErrSoftware;
    CheckHolds(source, layout, source.Height());
    CheckHolds(destination, layout, wantLines);

    if (layout == Layout::Bits) {
        if (quarter) {
            TurnBitsQuarter(destination, source, angle);
        } else {
            TurnBitsHalf(destination, source);
        }
        return;
    }
    // Line-ordered colour is turned as three independent one-byte planes; the other layouts make a
    // single pass.
    for (int k = 0; k < Planes(layout); ++k) {
        const Plane from = PlaneOf(source, k);
        Plane to = PlaneOf(destination, k);
        if (quarter) {
            to.height = source.Width();
            TurnPlaneQuarter(from, to, PixelBytes(layout), angle);
        } else {
            TurnPlaneHalf(from, to, PixelBytes(layout));
        }
    }
}

}  // namespace vlm::filter
