// Pixel operations of CImageInfo: photometric sense, filling, line layout, cutting, flipping.

#include "VlmClassLib/BitLines.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <cstring>

namespace vlm {
namespace {

constexpr const char* kSourceName = "cimginf";

bool IsLineOrder(const CImageInfo& image) {
    return image.RGBOrder() == static_cast<int>(LINE_ORDER);
}

// Negative dimensions count as 0, which keeps them from becoming huge sizes in the address
// arithmetic below.
std::size_t Bytes(int value) { return value < 0 ? 0 : static_cast<std::size_t>(value); }

// Plane lines of the buffer, `pitch` bytes apart: height x spp in line order, else height.
std::size_t PlaneLines(const CImageInfo& image) {
    return Bytes(image.Height()) * (IsLineOrder(image) ? Bytes(image.Spp()) : 1u);
}

// Bits of one plane line: width x bps in line order, width x bps x spp otherwise.
std::size_t PlaneLineBits(const CImageInfo& image) {
    return Bytes(image.Width()) * Bytes(image.Bps()) *
           (IsLineOrder(image) ? 1u : Bytes(image.Spp()));
}

// Byte at which a re-laid line starts: sample x, counted three times in pixel-order colour.
std::size_t StartByte(const CImageInfo& image, int x) {
    // Rounds down to a whole byte, so at 1 bit x = 10 starts at byte 1, which is pixel 8. In 8-bit
    // pixel-order colour the same x gives byte 30.
    const std::size_t samples = Bytes(x) * (IsLineOrder(image) ? 1u : Bytes(image.Spp()));
    return samples * Bytes(image.Bps()) / 8;
}

}  // namespace

// Changes the pixels only. SetInvert pairs it with m_inverted, and a direct call leaves that flag
// as it was.
void CImageInfo::InvertBuffer() { InvertBytes(Data(), DataSize()); }

// Inverts only when the wanted state differs from the present one, so repeating a call does not
// flip the pixels back. Returns the resulting state.
int CImageInfo::SetInvert(int want) {
    if ((want != 0) != IsInverted()) {
        InvertBuffer();
        m_inverted = m_inverted ? 0 : 1;
    }
    return m_inverted;
}

// The opposite view of the same flag: a nonzero want asks SetInvert for 0, and the 0 it returns is
// reported as 1, meaning normal.
int CImageInfo::SetNormal(int want) { return SetInvert(want ? 0 : 1) ? 0 : 1; }

void CImageInfo::FillColumn(int x, int y, int count, std::uint32_t value) {
    if (x < 0 || x >= Width() || y < 0) return;
    const int last = std::min(Height(), y + std::max(count, 0));
    const std::size_t pitch = Bytes(LineBytes());
    // The value holds red, green and blue from high to low: 0x112233 gives 0x11, 0x22 and 0x33.
    // Grey images take the lowest byte.
    const auto red = static_cast<Byte>(value >> 16);
    const auto green = static_cast<Byte>(value >> 8);
    const auto blue = static_cast<Byte>(value);
    if (Bps() == 1 && Spp() == 1) {
        // The value is not looked at: the pixel is set.
        for (int line = y; line < last; ++line)
            SetBitColumn(Buffer() + line * pitch, Bytes(x), pitch, 1);
    } else if (Bps() == 8 && Spp() == 1) {
        for (int line = y; line < last; ++line) Buffer()[line * pitch + Bytes(x)] = blue;
    } else if (Bps() == 8 && Spp() == 3 && IsLineOrder(*this)) {
        // The three samples of a pixel lie one sync apart, as each row holds its red, green and
        // blue lines in turn.
        const std::size_t sync = Bytes(Sync());
        for (int line = y; line < last; ++line) {
            Byte* p = Buffer() + line * pitch + Bytes(x);
            p[0] = red;
            p[sync] = green;
            p[2 * sync] = blue;
        }
    } else if (Bps() == 8 && Spp() == 3 && RGBOrder() == static_cast<int>(PIXEL_ORDER)) {
        for (int line = y; line < last; ++line) {
            Byte* p = Buffer() + line * pitch + 3 * Bytes(x);
            p[0] = red;
            p[1] = green;
            p[2] = blue;
        }
    } else if (Bps() == 1 || Bps() == 8) {
        NoCodeHere(kSourceName, __LINE__);
    }
}

// Removes line padding in place, down to whole bytes, starting each line at sample x. It never
// widens a line, and the width in the record stays.
void CImageInfo::PackLines(int x) {
    const std::size_t newSync = (PlaneLineBits(*this) + 7) / 8;
    const std::size_t oldSync = Bytes(Sync());
    if (newSync == oldSync || Height() == 0 || newSync > oldSync) return;
    // The start is capped so that a full new line still fits in the old one. With oldSync 32 and
    // newSync 30, a start of 30 becomes 2.
    const std::size_t start = std::min(StartByte(*this, x), oldSync - newSync);
    Byte* data = Buffer();
    const std::size_t lines = PlaneLines(*this);
    // Going upwards is essential: each target ends no later than its own old line does, so lines
    // not yet read stay intact. A line may overlap its own source, hence memmove.
    for (std::size_t i = 0; i < lines; ++i)
        std::memmove(data + i * newSync, data + i * oldSync + start, newSync);
    SetSync(static_cast<int>(newSync));
}

// Re-lays the lines so that each takes a multiple of n bytes, starting at sample x. Shorter lines
// are moved in place; longer ones need a new buffer.
void CImageInfo::SetLineAlignment(int n, int x) {
    if (n <= 0) return;
    const std::size_t unitBits = 8 * Bytes(n);
    // Rounds up to whole units: 240 bits with n = 4 make 8 units of 32 bits, so 32 bytes.
    const std::size_t newSync = (PlaneLineBits(*this) + unitBits - 1) / unitBits * Bytes(n);
    const std::size_t oldSync = Bytes(Sync());
    if (newSync == oldSync) return;
    const std::size_t start = std::min(StartByte(*this, x), oldSync);
    const std::size_t lines = PlaneLines(*this);
    Byte* data = Buffer();
    if (newSync < oldSync) {
        // Limits the read to what is left of the old line after start, so it does not run into the
        // next one.
        const std::size_t take = std::min(newSync, oldSync - start);
        for (std::size_t i = 0; i < lines; ++i)
            std::memmove(data + i * newSync, data + i * oldSync + start, take);
    } else {
        const std::size_t bytes = lines * newSync;
        // Dividing back shows whether the multiplication wrapped; a wrapped size would give a
        // block too small for the loop below.
        if (lines != 0 && bytes / lines != newSync) throw kErrNoMemory;
        // The new block is of the same kind as the old, and the flag goes on to TakeBuffer so that
        // it is later freed by the matching call.
        const bool paged = IsPagedBuffer();
        // Each new line is written whole below.
        auto* fresh =
            static_cast<Byte*>(paged ? AllocateUnfilledPages(std::max<std::size_t>(bytes, 1))
                                     : AllocateHeap(std::max<std::size_t>(bytes, 1)));
        if (!fresh) throw kErrNoMemory;
        // With oldSync 30, newSync 32 and start 0, each line gets 30 old bytes and 2 zeros.
        const std::size_t take = oldSync - start;
        for (std::size_t i = lines; i-- > 0;) {
            Byte* line = fresh + i * newSync;
            std::memcpy(line, data + i * oldSync + start, take);
            std::memset(line + take, 0, newSync - take);
        }
        // Only now may the old buffer go, since the loop was reading from it. A borrowed one is
        // left to its owner, and the image owns the new block from here on.
        TakeBuffer(fresh, paged);
    }
    SetSync(static_cast<int>(newSync));
}

// Drops n pixels at the left by moving data, with sync unchanged. n may equal the width, which
// leaves a width of 0 except at 1 bit, where the width stays.
void CImageInfo::CropLeft(int n) {
    if (n <= 0 || n > Width()) return;
    if (Bps() == 1) {
        // The width stays: the right end of each line fills with zeros.
        const std::size_t bytes = (Bytes(Width()) + 7) / 8;
        const std::size_t pitch = Bytes(LineBytes());
        for (int y = 0; y < Height(); ++y) ShiftBitsLine(Buffer() + y * pitch, -n, bytes);
        return;
    }
    // k is the number of bytes that n pixels take at the start of a line.
    std::size_t k = 0;
    if (Bps() == 8 && (Spp() == 1 || (Spp() == 3 && IsLineOrder(*this)))) {
        k = Bytes(n);
    } else if (Bps() == 8 && Spp() == 3 && RGBOrder() == static_cast<int>(PIXEL_ORDER)) {
        k = 3 * Bytes(n);
    } else if (Bps() == 12) {
        // Two 12-bit samples share three bytes, so only an even n ends on a byte boundary: n = 4
        // gives k = 6, while an odd n would start in the middle of a byte.
        if (n % 2) {
            NoCodeHere(kSourceName, __LINE__);
            return;
        }
        k = 3 * Bytes(n) / 2;
    } else if (Bps() == 16) {
        k = 2 * Bytes(n);
    } else if (Bps() == 8) {
        NoCodeHere(kSourceName, __LINE__);
        return;
    } else {
        return;
    }
    // One move of the whole block; the bytes past the new width of each line are left as they are.
    const std::size_t size = DataSize();
    // As the pitch stays the same, moving everything down by k puts byte k of each line at that
    // line's start, in every plane at once.
    if (k < size) std::memmove(Data(), Data() + k, size - k);
    SetWidth(Width() - n);
}

void CImageInfo::CropLeftRight(int left, int right) {
    if (right < 1) return;
    CropLeft(left);
    // The right edge needs no move: narrowing the width is enough, because sync still gives the
    // line distance.
    SetWidth(Width() - right);
}

void CImageInfo::Shift(int n) {
    if (n < 0) {
        CropLeft(-n);
    } else {
        NoCodeHere(kSourceName, __LINE__);
    }
}

void CImageInfo::DeleteLines(int first, int count) {
    // The range is met with the image; an empty meeting deletes nothing.
    const long long begin = std::max<long long>(first, 0);
    const long long end =
        std::min<long long>(static_cast<long long>(first) + std::max(count, 0), Height());
    if (begin >= end) return;
    const std::size_t pitch = Bytes(LineBytes());
    Byte* data = Buffer();
    // Closes the gap with the lines below it. If the range reaches the bottom, nothing is moved
    // and only the height falls. SetHeight then lowers the recorded size; the block itself is not
    // reallocated.
    std::memmove(data + begin * pitch, data + end * pitch, (Height() - end) * pitch);
    SetHeight(Height() - static_cast<int>(end - begin));
}

// Makes the image a view of part of its pixels, without copying or clipping, so the rectangle must
// lie inside. SetBuffer moves the start only when the buffer is borrowed; an owned block has to be
// freed by its original address.
void CImageInfo::SetWindow(int x, int y, int width, int height) {
    SetWidth(width);
    SetHeight(height);
    SetBuffer(PixelAddress(x, y));
}

void CImageInfo::CropCenter(double fraction) {
    // Written as a negated range so that NaN is refused too, since every comparison with it is
    // false.
    if (!(fraction >= 0.0 && fraction < 1.0)) return;
    // The margin is truncated and taken off both sides: width 101 with fraction 0.5 gives dx = 25
    // and a new width of 51.
    const int dx = static_cast<int>(Width() * (1.0 - fraction) / 2);
    const int dy = static_cast<int>(Height() * (1.0 - fraction) / 2);
    SetWindow(dx, dy, Width() - 2 * dx, Height() - 2 * dy);
}

// Builds the flipped image in a new block. Without data or memory it returns false and the image
// is unchanged.
bool CImageInfo::FlipVertical() {
    const std::size_t size = DataSize();
    if (size == 0) return false;
    auto* fresh = static_cast<Byte*>(AllocateUnfilledPages(size));
    if (!fresh) return false;
    // The pitch covers all planes of a row, so in line order the colour lines of a row move
    // together and keep their sequence.
    const std::size_t pitch = Bytes(LineBytes());
    // Height is capped by the lines the data really holds, so a short buffer is not overrun; a
    // pitch of 0 gives no lines and avoids the division.
    const std::size_t lines = std::min(Bytes(Height()), pitch ? size / pitch : 0);
    const Byte* data = Buffer();
    for (std::size_t y = 0; y < lines; ++y)
        std::memcpy(fresh + y * pitch, data + (lines - 1 - y) * pitch, pitch);
    std::memset(fresh + lines * pitch, 0, size - lines * pitch);  // what no line reaches
    // Releases the old pixels if they were owned. A borrowed buffer stays unflipped with its
    // owner, and the image now owns a paged block.
    TakeBuffer(fresh, true);
    return true;
}

// Reverses each line in place, without a new buffer. Formats outside the three branches return
// false with their pixels unchanged.
bool CImageInfo::Mirror() {
    DebugAssert(Buffer() != nullptr && BufferSize() != 0, "Buffer() && BufferSize()");
    if (!Buffer() || BufferSize() == 0) return false;
    const std::size_t width = Bytes(Width());
    const std::size_t pitch = Bytes(LineBytes());
    if (Bps() == 8 && Spp() == 3 && RGBOrder() == static_cast<int>(PIXEL_ORDER)) {
        for (int y = 0; y < Height(); ++y) ReverseTriples(Buffer() + y * pitch, 3 * width);
    } else if (Bps() == 8 && (Spp() == 1 || (Spp() == 3 && IsLineOrder(*this)))) {
        // Each plane line is reversed by itself, sync bytes apart, over the width only, so padding
        // stays at the end.
        const std::size_t sync = Bytes(Sync());
        const std::size_t lines = PlaneLines(*this);
        for (std::size_t i = 0; i < lines; ++i) ReverseBytes(Buffer() + i * sync, width);
    } else if (Bps() == 1 && Spp() == 1) {
        const std::size_t bytes = (width + 7) / 8;
        // Reversing whole bytes brings the unused end bits to the front. At width 10, 2 bytes hold
        // 16 bits, so pad is 6 and each line is shifted left by 6 to start at its first pixel
        // again.
        const auto pad = static_cast<std::ptrdiff_t>(bytes * 8 - width);
        MirrorBitLines(Buffer(), bytes, pitch, Bytes(Height()));
        if (pad) {
            for (int y = 0; y < Height(); ++y) ShiftBitsLine(Buffer() + y * pitch, -pad, bytes);
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace vlm
