// Single pixels, runs, rectangles, pasting and quarter turns of CImageInfo. Outside the image a
// read answers 0 and a write does nothing.

#include "VlmClassLib/BitLines.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace vlm {
namespace {

// Negative numbers become 0 here, because a plain cast would turn them into huge offsets and
// lengths.
std::size_t Bytes(int value) { return value < 0 ? 0 : static_cast<std::size_t>(value); }

// This is also the null buffer test of the pixel accessors, so they need no separate one.
bool Inside(const CImageInfo& image, int x, int y) {
    return image.Buffer() && x >= 0 && y >= 0 && x < image.Width() && y < image.Height();
}

// The rectangle met with the image; width or height 0 when they do not meet.
ImageRect Clip(const CImageInfo& image, const ImageRect& rect) {
    // For an image 10 wide, x = -5 and width 20 give left 0, right 10 and width 10. With x = 12
    // and width 5 the width is 0 but x stays 12, so callers must look at the size before they use
    // the position.
    const int left = std::max(rect.x, 0);
    const int top = std::max(rect.y, 0);
    const int right = std::min(rect.x + rect.width, image.Width());
    const int bottom = std::min(rect.y + rect.height, image.Height());
    return {left, top, std::max(right - left, 0), std::max(bottom - top, 0)};
}

// Whole-byte pixels in one run per line: grey, and colour in pixel order.
bool ByteAddressable(const CImageInfo& image) {
    return image.Bps() % 8 == 0 &&
           (image.Spp() == 1 || image.RGBOrder() == static_cast<int>(PIXEL_ORDER));
}

std::size_t PixelBytes(const CImageInfo& image) { return Bytes(image.BitsPerPixel()) / 8; }

// Nothing is checked here: the caller has clipped the position and knows that pixels are whole
// bytes lying together.
Byte* PixelAt(const CImageInfo& image, int x, int y) {
    return image.Buffer() + Bytes(y) * Bytes(image.LineBytes()) + Bytes(x) * PixelBytes(image);
}

void FillPixels(Byte* p, std::size_t count, std::size_t pixelBytes, std::uint32_t value) {
    if (pixelBytes == 1) {
        std::memset(p, static_cast<Byte>(value), count);
        return;
    }
    // Three-byte pixels take the value as 0xRRGGBB with red first in memory, so 0x112233 is stored
    // as 11 22 33. Two-byte pixels go low byte first: 0x1234 is stored as 34 12.
    const Byte rgb[3] = {static_cast<Byte>(value >> 16), static_cast<Byte>(value >> 8),
                         static_cast<Byte>(value)};
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t b = 0; b < pixelBytes; ++b) {
            p[i * pixelBytes + b] = pixelBytes == 3 ? rgb[b] : static_cast<Byte>(value >> (8 * b));
        }
    }
}

}  // namespace

int CImageInfo::GetBit(int x, int y) const {
    if (Bps() != 1 || !Inside(*this, x, y)) return 0;
    const Byte* line = Buffer() + Bytes(y) * Bytes(LineBytes());
    // Eight pixels share a byte: x = 10 tests mask 2 of byte 1.
    return (line[x / 8] & kSingleBit[x % 8]) ? 1 : 0;
}

void CImageInfo::SetBit(int x, int y, int value) {
    if (Bps() != 1 || !Inside(*this, x, y)) return;
    Byte* line = Buffer() + Bytes(y) * Bytes(LineBytes());
    if (value) {
        line[x / 8] |= kSingleBit[x % 8];
    } else {
        line[x / 8] &= static_cast<Byte>(~kSingleBit[x % 8]);
    }
}

int CImageInfo::GetByte(int x, int y) const {
    if (Bps() != 8 || !Inside(*this, x, y)) return 0;
    return *PixelAddress(x, y);
}

void CImageInfo::SetByte(int x, int y, int value) {
    if (Bps() != 8 || !Inside(*this, x, y)) return;
    *PixelAddress(x, y) = static_cast<Byte>(value);
}

int CImageInfo::GetWord(int x, int y) const {
    if (Bps() != 16 || !Inside(*this, x, y)) return 0;
    const Byte* p = PixelAddress(x, y);
    // The bytes are put together by hand, low byte first, so the result does not depend on the
    // byte order or alignment the processor wants. SetWord stores them the same way.
    return p[0] | (p[1] << 8);
}

void CImageInfo::SetWord(int x, int y, int value) {
    if (Bps() != 16 || !Inside(*this, x, y)) return;
    Byte* p = PixelAddress(x, y);
    p[0] = static_cast<Byte>(value);
    p[1] = static_cast<Byte>(value >> 8);
}

// Copies the whole stored line, with padding and, in line order, all planes; out must have room
// for LineBytes() bytes.
std::size_t CImageInfo::GetLine(int y, std::uint8_t* out) const {
    if (!out || !Inside(*this, 0, y)) return 0;
    const std::size_t bytes = Bytes(LineBytes());
    std::memcpy(out, Buffer() + Bytes(y) * bytes, bytes);
    return bytes;
}

// Packs one sample per line without gaps, so out needs Height() times the sample size. Colour and
// 1-bit images answer 0.
std::size_t CImageInfo::GetColumn(int x, std::uint8_t* out) const {
    if (!out || Spp() != 1 || (Bps() != 8 && Bps() != 16) || !Inside(*this, x, 0)) return 0;
    const std::size_t sample = Bytes(Bps()) / 8;
    for (int y = 0; y < Height(); ++y)
        std::memcpy(out + Bytes(y) * sample, PixelAddress(x, y), sample);
    return Bytes(Height()) * sample;
}

std::size_t CImageInfo::CopyRect(const ImageRect& rect, std::uint8_t* out) const {
    if (!out || !Buffer() || !ByteAddressable(*this)) return 0;
    // Only the part inside the image is copied, and its rows are packed to the clipped width. On a
    // 10 by 10 grey byte image, {-2, 0, 5, 4} yields rows of 3 bytes, 12 in all, so the caller
    // must go by the returned size rather than the one asked for.
    const ImageRect r = Clip(*this, rect);
    const std::size_t row = Bytes(r.width) * PixelBytes(*this);
    for (int y = 0; y < r.height; ++y)
        std::memcpy(out + Bytes(y) * row, PixelAt(*this, r.x, r.y + y), row);
    return row * Bytes(r.height);
}

int CImageInfo::Mean(const ImageRect& rect) const {
    const ImageRect r = Clip(*this, rect);
    // An empty intersection has to leave here, since the count below would otherwise be a zero
    // divisor.
    if (Bps() != 8 || Spp() != 1 || !Buffer() || r.width == 0 || r.height == 0) {
        ShowImageBox("Error");
        return 0;
    }
    std::uint64_t sum = 0;
    for (int y = 0; y < r.height; ++y) {
        const Byte* p = PixelAddress(r.x, r.y + y);
        for (int x = 0; x < r.width; ++x) sum += p[x];
    }
    const std::uint64_t count = std::uint64_t(r.width) * std::uint64_t(r.height);
    // Adding half the count rounds to nearest: samples 1 and 2 give (3 + 1) / 2 = 2.
    return static_cast<int>((sum + count / 2) / count);
}

// Clips first, so callers may pass runs that are empty or stick out. In 1-bit images any nonzero
// value sets the bits; for byte colour the value is 0xRRGGBB in either order. A layout that fits
// no branch is left unchanged.
void CImageInfo::FillRow(int x, int y, int count, std::uint32_t value) {
    const ImageRect r = Clip(*this, {x, y, count, 1});
    if (r.width == 0 || r.height == 0) return;
    if (Bps() == 1) {
        Byte* line = Buffer() + Bytes(r.y) * Bytes(LineBytes());
        if (value) {
            SetBitRun(line, Bytes(r.x), Bytes(r.width));
        } else {
            ClearBitRun(line, Bytes(r.x), Bytes(r.width));
        }
    } else if (ByteAddressable(*this)) {
        FillPixels(PixelAt(*this, r.x, r.y), Bytes(r.width), PixelBytes(*this), value);
    } else if (Bps() == 8 && Spp() == 3) {
        // In line order the three planes of a line lie Sync() bytes apart, red first, so one run
        // of pixels becomes three byte runs.
        Byte* p = Buffer() + Bytes(r.y) * Bytes(LineBytes()) + Bytes(r.x);
        const std::size_t sync = Bytes(Sync());
        std::memset(p, static_cast<Byte>(value >> 16), Bytes(r.width));
        std::memset(p + sync, static_cast<Byte>(value >> 8), Bytes(r.width));
        std::memset(p + 2 * sync, static_cast<Byte>(value), Bytes(r.width));
    }
}

void CImageInfo::FillRight(std::uint8_t value) {
    const bool lineOrder = RGBOrder() == static_cast<int>(LINE_ORDER);
    // The bytes a plane line uses: a pixel-order colour line holds three per pixel.
    const std::size_t used = Bytes(Width()) * (lineOrder ? 1u : Bytes(Spp()));
    const std::size_t sync = Bytes(Sync());
    // The last test also keeps sync - used from wrapping below zero when a line has no padding.
    if (Bps() != 8 || !Buffer() || used >= sync) return;
    // In line order each plane line has its own padding. Width 100, Sync() 104 and three samples
    // mean 4 bytes filled at the end of each of 3 * Height() plane lines.
    const std::size_t lines = Bytes(Height()) * (lineOrder ? Bytes(Spp()) : 1u);
    for (std::size_t i = 0; i < lines; ++i)
        std::memset(Buffer() + i * sync + used, value, sync - used);
}

void CImageInfo::FillRect(const ImageRect& rect, std::uint32_t value) {
    const ImageRect r = Clip(*this, rect);
    for (int y = r.y; y < r.y + r.height; ++y) FillRow(r.x, y, r.width, value);
}

// Fills everything outside the rectangle and leaves its inside alone. A rectangle that misses the
// image leaves nothing to keep, so the whole image is filled.
void CImageInfo::FillFrame(const ImageRect& rect, std::uint32_t value) {
    const ImageRect r = Clip(*this, rect);
    for (int y = 0; y < Height(); ++y) {
        if (y < r.y || y >= r.y + r.height || r.width == 0) {
            FillRow(0, y, Width(), value);
        } else {
            FillRow(0, y, r.x, value);
            // A rectangle touching the left or right edge gives a count of 0, which FillRow
            // ignores.
            FillRow(r.x + r.width, y, Width() - r.x - r.width, value);
        }
    }
}

// Both images need the same sample layout, and colour must be in line order on both sides. What
// sticks out is dropped, and the answer is true even when nothing overlaps; false means the
// formats or the position were refused.
bool CImageInfo::Paste(const CImageInfo& other, int x, int y) {
    if (!Buffer() || !other.Buffer() || Bps() != other.Bps() || Spp() != other.Spp()) return false;
    if (Bps() == 1 && x != 0) return false;
    if (Spp() == 3 && RGBOrder() != static_cast<int>(LINE_ORDER)) return false;
    if (Spp() == 3 && other.RGBOrder() != static_cast<int>(LINE_ORDER)) return false;
    const ImageRect r = Clip(*this, {x, y, other.Width(), other.Height()});
    const std::size_t planes = Spp() == 3 ? 3 : 1;
    for (int line = 0; line < r.height; ++line) {
        // A negative target position skips the start of the other image: y = -2 gives r.y = 0 and
        // a first source line of 2, and x = -3 gives sx = 3.
        const int sy = r.y - y + line;
        const int sx = r.x - x;
        for (std::size_t p = 0; p < planes; ++p) {
            Byte* to = Buffer() + Bytes(r.y + line) * Bytes(LineBytes()) + p * Bytes(Sync());
            const Byte* from =
                other.Buffer() + Bytes(sy) * Bytes(other.LineBytes()) + p * Bytes(other.Sync());
            const std::size_t bits = Bytes(r.width) * Bytes(Bps());
            CopyBits(to, Bytes(r.x) * Bytes(Bps()), from, Bytes(sx) * Bytes(Bps()), bits);
        }
    }
    return true;
}

// Turns clockwise: at 90 degrees the top left pixel of a 4 by 3 image lands at (2, 0), the top
// right of a 3 by 4 image. The caller owns the result; null means another angle, no buffer or a
// colour layout that is not in pixel order.
CImageInfo* CImageInfo::Rotate(int degrees) const {
    if (degrees != 90 && degrees != 180 && degrees != 270) return nullptr;
    if (!Buffer() || !(Bps() == 1 || ByteAddressable(*this))) return nullptr;
    const bool quarter = degrees != 180;
    const int w = Width();
    const int h = Height();
    auto turned =
        std::make_unique<CImageInfo>(quarter ? h : w, quarter ? w : h, Bps(), Spp(), RGBOrder());
    // A quarter turn swaps the axes, so the two resolutions change places with them.
    turned->SetResolution(quarter ? YResolution() : XResolution(),
                          quarter ? XResolution() : YResolution());
    turned->SetInvertedFlag(IsInverted());
    // The loop writes pixels only, so this gives the padding a fixed content.
    std::memset(turned->Buffer(), 0, turned->BufferSize());
    const std::size_t pixel = PixelBytes(*this);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            int tx = 0;
            int ty = 0;
            if (degrees == 90) {
                tx = h - 1 - y;
                ty = x;
            } else if (degrees == 180) {
                tx = w - 1 - x;
                ty = h - 1 - y;
            } else {
                tx = y;
                ty = w - 1 - x;
            }
            if (Bps() == 1) {
                turned->SetBit(tx, ty, GetBit(x, y));
            } else {
                std::memcpy(PixelAt(*turned, tx, ty), PixelAt(*this, x, y), pixel);
            }
        }
    }
    return turned.release();
}

}  // namespace vlm
