#pragma once
// The paper: each face is an RGB picture of what is printed on it, at a known resolution. Pixel
// values are reflectances in 1/255 (255 is white paper). The core makes its test patterns itself;
// image files and the drawn samples come from the platform layer through SheetSource.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "simcore/State.h"

namespace simcore {

struct FaceImage {
    int width = 0;   // pixels
    int height = 0;  // lines
    int dpi = 300;
    std::vector<std::uint8_t> rgb;  // width * 3 bytes a line, top line first

    const std::uint8_t* Pixel(int x, int y) const {
        return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
    }
};

/// Letter size in 1/1200 inch, the size of a sheet whose faces give none.
constexpr int kLetterWidth = 10200;
constexpr int kLetterLength = 13200;

/// Makes a test pattern face of `width` x `length` (1/1200 inch) at `dpi`.
FaceImage MakePattern(PatternId pattern, std::uint32_t colour, int width, int length, int dpi);

/// Answers the picture of a face. Implementations cache: a sheet that repeats is decoded once.
class SheetSource {
public:
    virtual ~SheetSource() = default;
    /// The face's picture, or null with `error` set when it cannot be had (an unreadable file).
    /// An Empty face answers null without an error: it is plain white paper.
    virtual std::shared_ptr<const FaceImage> Face(const FaceSpec& face, std::string& error) = 0;
};

/// Makes generated faces only; files and samples are errors. Enough for the portable tests.
class PatternSource : public SheetSource {
public:
    std::shared_ptr<const FaceImage> Face(const FaceSpec& face, std::string& error) override;

private:
    struct Entry {
        FaceSpec description;
        std::shared_ptr<const FaceImage> image;
    };
    std::vector<Entry> m_cache;
};

/// Helpers to fill a SheetSpec.
FaceSpec PatternFace(PatternId pattern, std::uint32_t colour = 0xFFFFFF, int dpi = 150);
FaceSpec SampleFace(SampleId sample);
FaceSpec FileFace(const std::string& utf8Path, int dpi = 300);
SheetSpec MakeSheet(const FaceSpec& front, const FaceSpec& back = {}, int width = 0, int length = 0,
                    double skewDegrees = 0.0);
bool SameFace(const FaceSpec& a, const FaceSpec& b);
bool SameSheet(const SheetSpec& a, const SheetSpec& b);

}  // namespace simcore
