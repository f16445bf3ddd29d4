/*
 * Resizes 8-bit grey images, repeating pixels to grow and averaging them to shrink. StretchPage
 * checks the page, allocates the target and hands both buffers to StretchPlane, which decides for
 * width and height separately. CountDistribution tells for each axis how many pixels of the larger
 * side belong to each pixel of the smaller one, and GrowLine and ShrinkLine follow these counts.
 */
#include "FilterProcess/Stretch.h"

#include "FilterProcess/FilterTrace.h"

#include "VlmClassLib/DriverLog.h"
#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageRecord.h"
#include "VlmClassLib/Platform.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace vlm::filter {
namespace {

// A negative value becomes 0 instead of a huge size.
std::size_t Sz(int v) { return v < 0 ? 0 : static_cast<std::size_t>(v); }

// Replicates each source pixel j counts[j] times.
void GrowLine(const std::uint8_t* in, std::uint8_t* out, const std::vector<int>& counts) {
    for (std::size_t j = 0; j < counts.size(); ++j) {
        std::memset(out, in[j], Sz(counts[j]));
        out += counts[j];
    }
}

// Each output pixel m is the rounded mean of the next counts[m] sums, divided again by `lines`
// with rounding.
void ShrinkLine(const std::uint32_t* sums, std::uint8_t* out, const std::vector<int>& counts,
                std::uint32_t lines) {
    for (std::size_t m = 0; m < counts.size(); ++m) {
        const auto n = static_cast<std::uint32_t>(counts[m]);
        std::uint32_t total = 0;
        for (std::uint32_t i = 0; i < n; ++i) total += *sums++;
        const std::uint32_t h = (total + n / 2) / n;
        out[m] = static_cast<std::uint8_t>((h + lines / 2) / lines);
    }
}

}  // namespace

// Spreads total over the entries like a stepped straight line: 5 over 3 gives 2, 2, 1, and 5 over
// 4 gives 2, 1, 1, 1. The counts add up to total and each is at least 1. With total below entries
// all stay 0, so callers pass the smaller side as entries.
std::vector<int> CountDistribution(int entries, int total) {
    std::vector<int> counts(Sz(entries), 0);
    if (entries < 1 || total < entries) return counts;
    const long long n = entries - 1, c = total - 1;
    const bool diagonal = n < c && c < 2 * n;
    counts[0] = 1;
    std::size_t current = 0;
    // a grows by c for each move to the next entry, b by n for each added count. The smaller one
    // advances, which keeps the steps close to the line.
    long long a = 0, b = 0;
    long long steps = n + c;
    auto next = [&] {
        if (current + 1 < counts.size()) ++current;
    };
    while (steps-- > 0) {
        if (a > b) {
            ++counts[current];
            b += n;
        } else if (a < b) {
            a += c;
            next();
        } else if (n < c) {
            ++counts[current];
            b += n;
            // Below a factor of about two, a tie moves both ways at once and so uses up two steps.
            if (diagonal) {
                a += c;
                next();
                --steps;
            }
        } else {
            next();
            --steps;
            ++counts[current];
        }
    }
    return counts;
}

void StretchPlane(const Plane& from, const Plane& to) {
    if (from.width < 1 || from.height < 1 || to.width < 1 || to.height < 1) throw kErrSoftware;
    // Equal sizes count as growing; the counts are then all 1 and the pixels are copied.
    const bool growX = to.width >= from.width, growY = to.height >= from.height;
    std::vector<int> columns, lines;
    std::vector<std::uint32_t> sums;
    std::vector<std::uint8_t> wide;
    try {
        columns = growX ? CountDistribution(from.width, to.width)
                        : CountDistribution(to.width, from.width);
        lines = growY ? CountDistribution(from.height, to.height)
                      : CountDistribution(to.height, from.height);
        // Lines are summed at the wider of the two widths: after widening when the width grows,
        // before ShrinkLine otherwise.
        sums.resize(Sz(growX ? to.width : from.width));
        if (growX && !growY) wide.resize(Sz(to.width));
    } catch (const std::bad_alloc&) {
        throw kErrNoMemory;
    }
    const std::size_t outBytes = Sz(to.width);
    if (growY) {
        // Each source line makes one scaled line, copied whole into the lines that repeat it.
        std::size_t y = 0;
        for (int i = 0; i < from.height; ++i) {
            const std::uint8_t* in = from.data + Sz(i) * from.pitch;
            std::uint8_t* out = to.data + y * to.pitch;
            if (growX) {
                GrowLine(in, out, columns);
            } else {
                for (int j = 0; j < from.width; ++j) sums[Sz(j)] = in[j];
                ShrinkLine(sums.data(), out, columns, 1);
            }
            for (int r = 1; r < lines[Sz(i)]; ++r)
                std::memcpy(out + Sz(r) * to.pitch, out, outBytes);
            y += Sz(lines[Sz(i)]);
        }
        return;
    }
    // Shrinking lines: sum the source lines of each output line, widened first when the width
    // grows.
    std::size_t source = 0;
    for (int k = 0; k < to.height; ++k) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (int r = 0; r < lines[Sz(k)]; ++r, ++source) {
            const std::uint8_t* in = from.data + source * from.pitch;
            if (growX) {
                GrowLine(in, wide.data(), columns);
                in = wide.data();
            }
            for (std::size_t j = 0; j < sums.size(); ++j) sums[j] += in[j];
        }
        std::uint8_t* out = to.data + Sz(k) * to.pitch;
        const auto n = static_cast<std::uint32_t>(lines[Sz(k)]);
        if (growX) {
            for (std::size_t j = 0; j < outBytes; ++j)
                out[j] = static_cast<std::uint8_t>((sums[j] + n / 2) / n);
        } else {
            ShrinkLine(sums.data(), out, columns, n);
        }
    }
}

// Past the two early returns the function owns the image. The caller must go on with the returned
// pointer; if an error is thrown, the image it passed in is deleted.
CImageInfo* StretchPage(CImageInfo* image, FLTPARAM& block, std::uint32_t flags) {
    if (!image || !IsWhole(flags)) return image;
    if (block.ImageWidthRatio.IsOne() && block.ImageLengthRatio.IsOne()) return image;
    std::unique_ptr<CImageInfo> source(image);
    std::unique_ptr<CImageInfo> destination;
    try {
        const int width = block.ImageWidthRatio.Times(source->Width());
        const int height = block.ImageLengthRatio.Times(source->Height());
        if (source->Bps() != 8 || source->Spp() != 1) QX_FILTER_THROW(kErrSoftware);
        // Ratios other than 1 can still give the same size; the page then goes back untouched.
        if (width == source->Width() && height == source->Height()) return source.release();
        if (width < 1 || height < 1) QX_FILTER_THROW(kErrSoftware);
        char text[96];
        std::snprintf(text, sizeof text, "Stretch(%d, %d) -> (%d, %d)\n", source->Width(),
                      source->Height(), width, height);
        DebugOutput(text);
        try {
            destination =
                std::make_unique<CImageInfo>(width, height, 8, 1, static_cast<int>(LINE_ORDER));
        } catch (const std::bad_alloc&) {
            QX_FILTER_THROW(kErrNoMemory);
        }
        if (!destination->Buffer()) QX_FILTER_THROW(kErrNoMemory);
        // Resolution is scaled by the same ratios as the size, so the page keeps its physical
        // measure.
        destination->SetResolution(block.ImageWidthRatio.Times(source->XResolution()),
                                   block.ImageLengthRatio.Times(source->YResolution()));
        destination->SetInvertedFlag(source->IsInverted());
        // StretchPlane knows only pitch and height, so a buffer too short for them has to be
        // caught here.
        if (static_cast<std::size_t>(source->LineBytes()) * Sz(source->Height()) >
            source->BufferSize())
            QX_FILTER_THROW(kErrSoftware);
        StretchPlane({source->Buffer(), Sz(source->LineBytes()), source->Width(), source->Height()},
                     {destination->Buffer(), Sz(destination->LineBytes()), width, height});
        DriverLogF("delete pImg=0x%p", static_cast<void*>(source.get()));
        source.reset();
        // Updated only after the stretch has succeeded, so an error leaves the block as it was.
        if (block.ScannerState & kStateAutoSize) {
            block.XPosition = block.ImageWidthRatio.Times(block.XPosition);
            block.YPosition = block.ImageLengthRatio.Times(block.YPosition);
            block.AddScaleWidth = width;
            block.AddScaleLength = height;
        }
        return destination.release();
    } catch (int code) {
        DriverLogF("Stretch error %d", code);
        throw;
    }
}

}  // namespace vlm::filter
