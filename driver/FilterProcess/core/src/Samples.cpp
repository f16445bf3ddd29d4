/*
 * Converts raw samples between layouts: colour to grey, packed 12-bit to 16-bit, and interleaved
 * lines to even samples followed by odd ones. The unpackers share SampleAt and the two in-place
 * splits share one template. Apart from ColourToGrey, the functions trust the caller's counts and
 * buffer sizes.
 */
#include "FilterProcess/Samples.h"

#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageRecord.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace vlm::filter {
namespace {

std::size_t Sz(int v) { return v < 0 ? 0 : static_cast<std::size_t>(v); }

std::uint8_t Luma(unsigned r, unsigned g, unsigned b) {
    // The weights add up to 65536, so white stays 255 and the shift divides the sum back.
    // Fractions are cut off: pure red gives 76.
    return static_cast<std::uint8_t>(std::min(255u, (19661u * r + 38666u * g + 7209u * b) >> 16));
}

std::uint16_t SampleAt(const std::uint8_t* source, int i) {
    // Two samples share three bytes, low bits first: 0x34 0x52 0x67 holds 0x234 and 0x675.
    const std::uint8_t* p = source + Sz(i / 2) * 3;
    return i % 2 == 0 ? static_cast<std::uint16_t>(p[0] | (p[1] & 0x0F) << 8)
                      : static_cast<std::uint16_t>((p[1] >> 4) | p[2] << 4);
}

template <typename T>
bool SplitEvenOdd(T* buffer, int samples, int lines) {
    const std::size_t n = Sz(samples), half = n / 2;
    // The extra element keeps the allocation non-empty for lines of 0 or 1 samples. If it fails,
    // the buffer is still untouched.
    std::unique_ptr<T[]> odd(new (std::nothrow) T[half + 1]);
    if (!odd) return false;
    for (int y = 0; y < lines; ++y) {
        T* line = buffer + Sz(y) * n;
        std::size_t even = 0, odds = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (i % 2 == 0) {
                // The write position never passes the read position, so even samples can be packed
                // in place while odd ones wait aside: a b c d e becomes a c e b d.
                line[even++] = line[i];
            } else {
                odd[odds++] = line[i];
            }
        }
        std::memcpy(line + even, odd.get(), odds * sizeof(T));
    }
    DriverLogLine("delete [] lpTemp");
    return true;
}

}  // namespace

void ColourToGrey(const CImageInfo& colour, CImageInfo& grey) {
    const int w = colour.Width(), h = colour.Height();
    const std::size_t from = Sz(colour.LineBytes()), to = Sz(grey.LineBytes());
    const bool planes = colour.RGBOrder() == static_cast<int>(LINE_ORDER);
    const std::size_t sync = Sz(colour.Sync());
    // In line order the third plane starts two syncs in and needs only its width there.
    const std::size_t need = planes ? 2 * sync + Sz(w) : 3 * Sz(w);
    if (h > 0 && ((Sz(h) - 1) * from + need > colour.BufferSize() || from < need ||
                  (Sz(h) - 1) * to + Sz(w) > grey.BufferSize()))
        throw kErrSoftware;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* in = colour.Buffer() + Sz(y) * from;
        std::uint8_t* out = grey.Buffer() + Sz(y) * to;
        if (planes) {
            for (int x = 0; x < w; ++x)
                out[x] = Luma(in[x], in[sync + Sz(x)], in[2 * sync + Sz(x)]);
        } else {
            for (int x = 0; x < w; ++x, in += 3) out[x] = Luma(in[0], in[1], in[2]);
        }
    }
}

void UnpackPacked12(std::uint16_t* destination, const std::uint8_t* source, int count) {
    for (int i = 0; i < count; ++i) destination[i] = SampleAt(source, i);
}

void UnpackPacked12Split(std::uint16_t* destination, const std::uint8_t* source, int count) {
    // The odd samples start after all even ones, also for an odd count.
    const std::size_t half = (Sz(count) + 1) / 2;
    // For a count of 5, half is 3: even samples fill 0 to 2, odd ones 3 and 4.
    for (int i = 0; i < count; ++i)
        destination[i % 2 == 0 ? Sz(i / 2) : half + Sz(i / 2)] = SampleAt(source, i);
}

bool SplitEvenOdd8(std::uint8_t* buffer, int lineBytes, int lines) {
    return SplitEvenOdd(buffer, lineBytes, lines);
}

bool SplitEvenOdd16(std::uint16_t* buffer, int lineSamples, int lines) {
    return SplitEvenOdd(buffer, lineSamples, lines);
}

}  // namespace vlm::filter
