/*
 * Builds the plain records that describe a sheet and its two faces, compares them, and draws the
 * generated faces as RGB images. PatternSource::Face looks a description up with SameFace and
 * calls MakePattern only on a miss, so equal descriptions share one image. The face builders start
 * from a zeroed record and fill in only what their kind needs.
 */
#include "simcore/Sheet.h"

#include <algorithm>
#include <cstring>

namespace simcore {

namespace {

void PutRgb(std::uint8_t* p, std::uint32_t colour) {
    p[0] = static_cast<std::uint8_t>(colour >> 16);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour);
}

std::uint32_t PatternColour(PatternId pattern, std::uint32_t colour, int x, int y, int w, int h,
                            int dpi) {
    static constexpr std::uint32_t kBars[] = {0x000000, 0x808080, 0xFFFFFF,
                                              0xFF0000, 0x00FF00, 0x0000FF};
    switch (pattern) {
    case PatternId::Plain:
        return colour;
    case PatternId::Bars: {
        // A page 2550 pixels wide gets bars of 212, so the six colours appear twice and the last 6
        // pixels start again with black. The minimum of 1 avoids a division by zero on very narrow
        // images.
        const int bar = std::max(1, w / 12);
        return kBars[(x / bar) % 6];
    }
    case PatternId::Checker: {
        const int square = std::max(1, dpi / 4);
        return ((x / square + y / square) % 2) ? 0xFFFFFF : 0x000000;
    }
    case PatternId::Gradient: {
        // Runs from 0 in the top row to 255 in the bottom row; an image of one row is white. The
        // multiplication below copies the grey value into all three channels.
        const auto v = static_cast<std::uint32_t>(h > 1 ? y * 255 / (h - 1) : 255);
        return v * 0x010101u;
    }
    }
    return colour;
}

}  // namespace

FaceImage MakePattern(PatternId pattern, std::uint32_t colour, int width, int length, int dpi) {
    FaceImage image;
    image.dpi = dpi > 0 ? dpi : 300;
    // Sizes are in 1/1200 inch: a width of 10200 at 300 dpi gives 2550 pixels. The minimum of one
    // pixel keeps the image from being empty.
    image.width = std::max(1, width * image.dpi / 1200);
    image.height = std::max(1, length * image.dpi / 1200);
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            PutRgb(image.rgb.data() + (static_cast<std::size_t>(y) * image.width + x) * 3,
                   PatternColour(pattern, colour, x, y, image.width, image.height, image.dpi));
        }
    }
    return image;
}

// A null result has two meanings: an empty face leaves `error` alone, while a face of another kind
// that can't be drawn here sets it.
std::shared_ptr<const FaceImage> PatternSource::Face(const FaceSpec& face, std::string& error) {
    if (face.kind == FaceKind::Empty) return nullptr;
    if (face.kind != FaceKind::Generated) {
        error = "only generated faces are available here";
        return nullptr;
    }
    for (const auto& entry : m_cache) {
        if (SameFace(entry.description, face)) return entry.image;
    }
    auto image = std::make_shared<FaceImage>(MakePattern(
        static_cast<PatternId>(face.id), face.colour, kLetterWidth, kLetterLength, face.dpi));
    m_cache.push_back({face, image});
    return image;
}

FaceSpec PatternFace(PatternId pattern, std::uint32_t colour, int dpi) {
    FaceSpec face{};
    face.kind = FaceKind::Generated;
    face.id = static_cast<std::uint8_t>(pattern);
    face.colour = colour;
    face.dpi = dpi;
    return face;
}

FaceSpec SampleFace(SampleId sample) {
    FaceSpec face{};
    face.kind = FaceKind::Sample;
    face.id = static_cast<std::uint8_t>(sample);
    face.dpi = 200;
    return face;
}

FaceSpec FileFace(const std::string& utf8Path, int dpi) {
    FaceSpec face{};
    face.kind = FaceKind::File;
    face.dpi = dpi;
    // One byte is held back so that the zeroed record still ends the path with a null. A longer
    // path is cut without notice, so a caller that cares has to check the length first, as
    // ImageSheet does.
    const auto n = std::min(utf8Path.size(), kPathBytes - 1);
    std::memcpy(face.path, utf8Path.data(), n);
    return face;
}

SheetSpec MakeSheet(const FaceSpec& front, const FaceSpec& back, int width, int length,
                    double skewDegrees) {
    SheetSpec sheet{};
    sheet.front = front;
    sheet.back = back;
    sheet.width = width;
    sheet.length = length;
    // Stored in thousandths of a degree, with any further fraction cut towards zero: 1.5 becomes
    // 1500.
    sheet.skewMilliDegrees = static_cast<std::int32_t>(skewDegrees * 1000.0);
    return sheet;
}

bool SameFace(const FaceSpec& a, const FaceSpec& b) {
    // The path comparison stops at the first null, so bytes behind the end of the path don't
    // count.
    return a.kind == b.kind && a.id == b.id && a.colour == b.colour && a.dpi == b.dpi &&
           std::strncmp(a.path, b.path, kPathBytes) == 0;
}

bool SameSheet(const SheetSpec& a, const SheetSpec& b) {
    return SameFace(a.front, b.front) && SameFace(a.back, b.back) && a.width == b.width &&
           a.length == b.length && a.skewMilliDegrees == b.skewMilliDegrees;
}

}  // namespace simcore
