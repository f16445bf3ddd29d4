// BmpOps.dll: descriptors read into images, holes found and filled in place.

#include <algorithm>
#include <optional>

#include "bmpops/BmpOps.h"
#include "imaging/Holes.h"

namespace {

using qx::imaging::ImageRef;

// Turns a caller's descriptor into a view of the same memory, so a later fill writes straight into
// the caller's pixels. Empty means the descriptor was refused, which both entries report as -1.
std::optional<ImageRef> Read(const BmpImage* d) {
    if (d == nullptr || d->buffer == nullptr || d->width <= 0 || d->height <= 0 ||
        d->width > 0x100000 || d->height > 0x1000000 || d->lineBytes <= 0) {
        return std::nullopt;
    }
    ImageRef image;
    image.data = d->buffer;
    image.width = d->width;
    image.height = d->height;
    image.xResolution = image.yResolution = d->resolution;
    switch (d->bitsPerPixel) {
    case 1:
        image.bps = 1, image.spp = 1;
        break;
    case 8:
        image.bps = 8, image.spp = 1;
        break;
    case 24:
        image.bps = 8, image.spp = 3;
        break;
    default:
        return std::nullopt;
    }
    // The planar flag counts only for 24-bit images; with one sample per pixel both layouts are
    // the same.
    image.order = d->planar && image.spp == 3 ? qx::imaging::SampleOrder::Line
                                              : qx::imaging::SampleOrder::Pixel;
    // A planar line holds three planes, so with lineBytes 912 each plane advances 304 bytes,
    // enough for a width of up to 304.
    image.sync = image.order == qx::imaging::SampleOrder::Line ? d->lineBytes / 3 : d->lineBytes;
    // A size of 0 or less skips the size check. The product is taken in 64 bits because lineBytes
    // times height can exceed 32.
    if (image.sync < static_cast<std::ptrdiff_t>(image.RowBytes()) ||
        (d->size > 0 &&
         static_cast<long long>(d->size) < static_cast<long long>(d->lineBytes) * d->height)) {
        return std::nullopt;
    }
    return image;
}

int Delete(const ImageRef& target, const ImageRef& reference, int darkLevel, bool white,
           const ImageRef* second) {
    const auto holes = qx::imaging::FindHoles(reference, reference.xResolution, darkLevel);
    auto fill = [&](const ImageRef& image) {
        // Boxes are in reference pixels: a reference 1000 wide and an image 2000 wide give a
        // scaleX of 2.
        qx::imaging::FillHoles(image, holes, static_cast<double>(image.width) / reference.width,
                               static_cast<double>(image.height) / reference.height,
                               image.bps == 1 ? 128 : darkLevel, white);
    };
    fill(target);
    if (second != nullptr) fill(*second);
    // Counts the holes found in the reference, once, even when two images were filled.
    return static_cast<int>(holes.size());
}

}  // namespace

extern "C" {

int QX_CDECL ImgDeleteHole1(BmpImage* image, BmpImage* unused, const HoleOptions1* options) {
    const auto target = Read(image);
    if (!target || unused != nullptr || options == nullptr || options->size < sizeof(HoleOptions1))
        return -1;
    try {
        // Levels outside 1 to 255 fall back to 128, so 0 and 300 both do.
        const int dark =
            options->darkLevel > 0 && options->darkLevel <= 255 ? options->darkLevel : 128;
        return Delete(*target, *target, dark, options->whiteFill == 1, nullptr);
    } catch (...) {
        // No exception may cross the C interface to the caller.
        return -2;
    }
}

int QX_CDECL ImgDeleteHole2(BmpImage* image, BmpImage* unused, const BmpImage* reference,
                            const HoleOptions2* options) {
    const auto target = Read(image);
    const auto ref = Read(reference);
    if (!target || !ref || ref->bps != 1 || unused != nullptr || options == nullptr ||
        options->size < sizeof(HoleOptions2)) {
        return -1;
    }
    std::optional<ImageRef> second;
    if (options->alsoSecond == 1) {
        second = Read(options->second);
        // Checked before any filling, so a bad second image leaves the first untouched.
        if (!second) return -1;
    }
    try {
        return Delete(*target, *ref, 128, false, second ? &*second : nullptr);
    } catch (...) {
        return -2;
    }
}

}  // extern "C"
