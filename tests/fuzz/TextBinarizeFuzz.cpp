// The text binariser as its callers drive it: a grey area of any width, height and line stride,
// with either option set they use (the table output and the advanced engine give no resolution,
// the image library's text mode gives one), binarised whole and again as a band that starts at a
// row of the input, primed with the rows above it as a band of a page is. The band's bits must
// be the whole area's there, and the bits beyond the width must be 0.
//
// The grey comes from the input either byte for byte or drawn: paper (flat white, tinted or
// shaded, with or without grain) under boxes and lines of strokes, so that inputs reach rows
// that look like print, dark grounds and plain white paper.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "imaging/TextBinarize.h"

namespace {

using qx::imaging::TextBinarizer;
using qx::imaging::TextOptions;
using Bytes = std::vector<std::uint8_t>;

// What one input may binarise, so that an input stays quick under the sanitizers: the widest
// row, the most rows (enough for a band primed with its rows for the scale) and the most pixels.
constexpr int kMostWidth = 4096;
constexpr int kMostHeight = 720;
constexpr long kMostPixels = 1L << 17;
constexpr int kMostShapes = 24;

void Fail(const char* what, int row, int width, int height, int first) {
    std::fprintf(stderr, "%s at row %d (area %d x %d, band from row %d)\n", what, row, width,
                 height, first);
    std::abort();
}

/// A grey area: `height` rows of `width` samples, `stride` bytes apart, the first `offset` bytes
/// into the buffer; the bytes between the rows hold `filler`. The buffer ends with the last row's
/// last sample, so that a read beyond it is caught.
struct Area {
    int width = 0, height = 0, stride = 0, offset = 0;
    Bytes grey;

    Area(const Bytes& page, int w, int h, int s, int o, std::uint8_t filler)
        : width(w),
          height(h),
          stride(s),
          offset(o),
          grey(static_cast<std::size_t>(o) + static_cast<std::size_t>(s) * (h - 1) + w, filler) {
        for (int y = 0; y < h; ++y)
            std::memcpy(Row(y), &page[static_cast<std::size_t>(y) * w],
                        static_cast<std::size_t>(w));
    }
    std::uint8_t* Row(int y) { return grey.data() + offset + static_cast<std::size_t>(y) * stride; }
    const std::uint8_t* Row(int y) const {
        return grey.data() + offset + static_cast<std::size_t>(y) * stride;
    }
};

std::uint8_t Clamp(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

/// Grain of the paper: a hash of the place, -amplitude .. amplitude.
int Grain(int x, int y, int amplitude) {
    if (amplitude == 0) return 0;
    std::uint32_t h =
        static_cast<std::uint32_t>(x) * 0x9E3779B1u ^ static_cast<std::uint32_t>(y) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<int>(h % static_cast<std::uint32_t>(2 * amplitude + 1)) - amplitude;
}

/// The grey straight from the input, repeated over the area; paper white when there is none.
void FillRaw(fuzz::Input& in, Bytes& page, int width, int height) {
    const Bytes pattern = in.Vector(std::min<std::size_t>(in.Left(), page.size()));
    if (pattern.empty()) {
        std::fill(page.begin(), page.end(), 255);
        return;
    }
    for (std::size_t i = 0; i < static_cast<std::size_t>(width) * height; ++i)
        page[i] = pattern[i % pattern.size()];
}

/// Paper under shapes drawn from the input: boxes, and lines of strokes (x-height, with some
/// strokes rising above it as tall letters do), each at a grey level of its own.
void FillDrawn(fuzz::Input& in, Bytes& page, int width, int height) {
    const int paper = in.Pick(2) ? 255 : in.Byte();
    const int slopeX = static_cast<std::int8_t>(in.Byte());  // levels over the whole width
    const int slopeY = static_cast<std::int8_t>(in.Byte());
    const int grain = in.Pick(4) == 0 ? 0 : in.Pick(16);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            page[static_cast<std::size_t>(y) * width + x] =
                Clamp(paper + slopeX * x / width + slopeY * y / height + Grain(x, y, grain));
    auto put = [&](int x, int y, int level) {
        if (x >= 0 && x < width && y >= 0 && y < height)
            page[static_cast<std::size_t>(y) * width + x] = Clamp(level + Grain(x, y, grain));
    };
    for (int shape = 0; shape < kMostShapes && !in.Empty(); ++shape) {
        const int level = in.Byte();
        if (in.Pick(2) == 0) {
            const int x0 = in.Word() % width, y0 = in.Word() % height;
            const int w = 1 + in.Word() % width, h = 1 + in.Word() % height;
            for (int y = y0; y < y0 + h; ++y)
                for (int x = x0; x < x0 + w; ++x) put(x, y, level);
            continue;
        }
        const int top = in.Word() % height, pitch = 4 + in.Byte() % 140;
        const int xHeight = 1 + in.Byte() % pitch, rise = in.Byte() % (pitch - xHeight + 1);
        const int lines = 1 + in.Byte() % 16, left = in.Word() % width;
        const int strokeWidth = 1 + in.Pick(8), gap = 1 + in.Pick(24), tallEvery = 1 + in.Pick(5);
        for (int line = 0; line < lines && top + line * pitch < height; ++line) {
            const int base = top + line * pitch + rise + xHeight;
            int stroke = 0;
            for (int x0 = left; x0 < width; x0 += strokeWidth + gap, ++stroke) {
                const int from = base - xHeight - (stroke % tallEvery == 0 ? rise : 0);
                for (int y = from; y < std::min(base, height); ++y)
                    for (int x = x0; x < x0 + strokeWidth; ++x) put(x, y, level);
                // A bar across the foot of every other stroke, as of e, t or a rule.
                if (stroke % 2 == 0)
                    for (int x = x0; x < x0 + strokeWidth + gap; ++x) put(x, base - 1, level);
            }
        }
    }
}

/// The area's rows into `bits`, `lineBytes` apart, from row `first` on: the rows above it first
/// seen for the scale of the print and for their context, as a band of a page is. Each row is
/// written into a buffer of its own length filled with a pattern, so that a write beyond it or a
/// byte left unwritten shows.
void Binarise(TextBinarizer& text, const Area& area, int first, Bytes& bits) {
    const int lineBytes = (area.width + 7) / 8;
    const int context = std::max(0, first - text.ContextRows());
    for (int y = std::max(0, context - text.ScaleRows()); y < context; ++y)
        text.PrimeScale(area.Row(y));
    for (int y = context; y < first; ++y) text.Prime(area.Row(y), first - 1 - y);
    Bytes out(static_cast<std::size_t>(lineBytes));
    for (int y = first; y < area.height; ++y) {
        std::fill(out.begin(), out.end(), 0xA5);
        text.Row(area.Row(y), out.data());
        std::memcpy(&bits[static_cast<std::size_t>(y) * lineBytes], out.data(), out.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in(data, size);
    const int width = in.Pick(2) ? 1 + in.Byte() % 64 : 1 + in.Word() % kMostWidth;
    const int height = std::min<int>(1 + in.Word() % kMostHeight, kMostPixels / width);
    const int pad = in.Pick(4), left = in.Pick(8);
    const int first = in.Word() % height;
    // The option sets of the callers: no resolution, at the table output's level or as the
    // advanced engine; or the image library's text mode at its slice and resolution.
    TextOptions options;
    switch (in.Pick(3)) {
    case 0:
        options = qx::imaging::TableBinaOptions(static_cast<std::int8_t>(in.Byte()));
        break;
    case 1:
        options = qx::imaging::AdvancedOptions();
        break;
    default: {
        const int slice = in.Byte(), dpi = 100 + in.Word() % 501;
        options = qx::imaging::BinalizeTextOptions(slice, dpi);
    }
    }

    Bytes page(static_cast<std::size_t>(width) * height);
    if (in.Pick(4) == 0)
        FillRaw(in, page, width, height);
    else
        FillDrawn(in, page, width, height);

    // The whole area as ToneMap reads it: `left` samples into lines of a wider stride, whose
    // bytes outside the area differ from the band's; the band from lines of the area's width.
    const Area whole(page, width, height, left + width + pad, left, 0x3C);
    const Area band(page, width, height, width, 0, 0xC3);

    const int lineBytes = (width + 7) / 8;
    Bytes wholeBits(static_cast<std::size_t>(lineBytes) * height), bandBits(wholeBits.size());
    {
        // The image library keeps one binariser a plane, copied from one made for the page.
        std::vector<TextBinarizer> planes;
        planes.assign(1, TextBinarizer(width, options));
        Binarise(planes[0], whole, 0, wholeBits);
    }
    {
        TextBinarizer text(width, options);
        Binarise(text, band, first, bandBits);
    }

    const int tail = width % 8;
    for (int y = 0; y < height; ++y) {
        const std::size_t at = static_cast<std::size_t>(y) * lineBytes;
        if (tail != 0 && (wholeBits[at + lineBytes - 1] & (0xFF >> tail)) != 0)
            Fail("bits beyond the width", y, width, height, first);
        if (y >= first && std::memcmp(&wholeBits[at], &bandBits[at], lineBytes) != 0)
            Fail("the band differs from the whole area", y, width, height, first);
    }
    return 0;
}
