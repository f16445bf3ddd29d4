#pragma once
// The ways of making a 1-bit page of a grey one that the quality benchmarks compare: the text
// modes as their libraries run them, the driver's plain threshold, and Leptonica's global Otsu
// and Sauvola as published peers (when the benchmark is built with Leptonica).

#include <cstdint>
#include <functional>
#include <vector>

#include "imaging/TextBinarize.h"

namespace qx::bench {

/// A 1-bit page: leftmost pixel the top bit, 1 black.
struct Bits {
    int lineBytes = 0;
    std::vector<std::uint8_t> rows;
};

/// A sheet as the scanner delivers it: its grey page, and the plain black-and-white page that the
/// driver makes of it at its default brightness (the scanner thresholds its own grey, which is
/// not the grey page's).
struct Grey {
    int width = 0, height = 0, dpi = 300;
    std::vector<std::uint8_t> pixels;  ///< lines `width` bytes apart
    Bits plain;
};

/// A text-enhancement mode as its library runs it: the resolution it knows of the page and its
/// level at the driver's default settings.
Bits TextMode(const Grey& g, const imaging::TextOptions& options);

struct Method {
    const char* name;
    std::function<Bits(const Grey&)> run;
    bool peer = false;  ///< a published method that the text mode is measured against
};

/// The driver's text mode (ToneMap's table output at level 0), the advanced engine's and the
/// image library's text modes when `allTextModes`, the plain page, then the peers that this
/// build has.
std::vector<Method> Methods(bool allTextModes);

}  // namespace qx::bench
