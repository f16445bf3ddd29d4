/*
 * Turns a grey page into 1-bit pages by several methods that all return the same Bits layout, so
 * one scorer can judge them alike. The text modes feed rows straight to a TextBinarizer, while the
 * Leptonica methods convert the page with ToPix, binarise it and come back through FromPix.
 * Methods gathers them into a list whose first entry must stay the text mode, because the quality
 * benchmark compares the peers with entry 0.
 */
#include "Methods.h"

#include <algorithm>

#if QX_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif

namespace qx::bench {
namespace {

using namespace qx::imaging;

// Starts all white, since 0 is white, with lines rounded up to whole bytes: 10 pixels take 2.
Bits NewBits(const Grey& g) {
    Bits b;
    b.lineBytes = (g.width + 7) / 8;
    b.rows.assign(static_cast<std::size_t>(b.lineBytes) * g.height, 0);
    return b;
}

#if QX_HAVE_LEPTONICA
// The caller owns the result and must destroy it.
PIX* ToPix(const Grey& g) {
    PIX* pix = pixCreate(g.width, g.height, 8);
    for (int y = 0; y < g.height; ++y) {
        l_uint32* line = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < g.width; ++x)
            SET_DATA_BYTE(line, x, g.pixels[static_cast<std::size_t>(y) * g.width + x]);
    }
    return pix;
}

// Takes ownership of pix and destroys it. If binarising failed and pix is null, the page stays
// white.
Bits FromPix(const Grey& g, PIX* pix) {
    Bits b = NewBits(g);
    if (!pix) return b;
    for (int y = 0; y < g.height; ++y) {
        const l_uint32* line = pixGetData(pix) + y * pixGetWpl(pix);
        // Only black pixels are written, the leftmost in the top bit: x = 10 sets 0x20 in byte 1.
        for (int x = 0; x < g.width; ++x)
            if (GET_DATA_BIT(line, x))
                b.rows[static_cast<std::size_t>(y) * b.lineBytes + x / 8] |=
                    static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
    pixDestroy(&pix);
    return b;
}

Bits Otsu(const Grey& g) {
    PIX* pix = ToPix(g);
    PIX* d = nullptr;
    // A tile as large as the page, without smoothing, makes the threshold global.
    pixOtsuAdaptiveThreshold(pix, g.width, g.height, 0, 0, 0.0f, nullptr, &d);
    pixDestroy(&pix);
    return FromPix(g, d);
}

/// Sauvola with the window and factor that its authors and Leptonica advise for text: a window
/// of some 2.5 mm either side, k = 0.34.
Bits Sauvola(const Grey& g) {
    PIX* pix = ToPix(g);
    PIX* d = nullptr;
    // The half window follows the resolution, 15 pixels at 300 dpi and 10 at 200, and never falls
    // below 4.
    pixSauvolaBinarizeTiled(pix, std::max(4, g.dpi / 20), 0.34f, 1, 1, nullptr, &d);
    pixDestroy(&pix);
    return FromPix(g, d);
}
#endif

}  // namespace

Bits TextMode(const Grey& g, const TextOptions& options) {
    Bits b = NewBits(g);
    // One binariser sees the whole page, so rows must arrive in order.
    TextBinarizer text(g.width, options);
    for (int y = 0; y < g.height; ++y)
        text.Row(g.pixels.data() + static_cast<std::size_t>(y) * g.width,
                 b.rows.data() + static_cast<std::size_t>(y) * b.lineBytes);
    return b;
}

std::vector<Method> Methods(bool allTextModes) {
    std::vector<Method> m = {
        {"text", [](const Grey& g) { return TextMode(g, TableBinaOptions(0)); }}};
    if (allTextModes) {
        m.push_back({"text adv", [](const Grey& g) { return TextMode(g, AdvancedOptions()); }});
        m.push_back({"text adv II",
                     [](const Grey& g) { return TextMode(g, BinalizeTextOptions(128, g.dpi)); }});
    }
    m.push_back({"b/w", [](const Grey& g) { return g.plain; }});
#if QX_HAVE_LEPTONICA
    m.push_back({"Otsu", Otsu, true});
    m.push_back({"Sauvola", Sauvola, true});
#endif
    return m;
}

}  // namespace qx::bench
