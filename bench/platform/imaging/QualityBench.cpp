// Quality of the 1-bit text page on the degraded sheets, beside Leptonica's global Otsu and its
// Sauvola over the same grey page: the F-measure per sheet, then mean and worst, for the half of
// the set on which the parameters were chosen and for the half held out, at 200 and 300 dpi.
// The grey page is the scanner's: each sheet is fed through the simulated scanner and the
// virtual scanner, so that the sensor's light and levels and the scanner's shading and tone are
// in it.
// Below the table: words lost, specks kept, dots of i and full stops lost, and the time of a
// text page against a plain black-and-white one.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Methods.h"
#include "degraded/Feed.h"
#include "degraded/Score.h"
#include "degraded/Sheets.h"
#include "imaging/Binarize.h"

namespace {

using namespace qx::bench;
using namespace qx::quality;

struct Summary {
    double sum = 0, worst = 1e9;
    int n = 0, wordsLost = 0, words = 0, specksKept = 0, specks = 0, dotsLost = 0, dots = 0;
    double worstStain = 0;
    void Add(const Score& s) {
        sum += s.fMeasure;
        worst = std::min(worst, s.fMeasure);
        ++n;
        wordsLost += s.wordsLost;
        words += s.words;
        specksKept += s.specksKept;
        specks += s.specks;
        dotsLost += s.dotsLost;
        dots += s.dots;
        worstStain = std::max(worstStain, s.worstStainBlack);
    }
};

double Ms(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

/// How long a fixed threshold takes over the grey page: the plain page's binarisation, which the
/// scanner makes of its own grey.
double ThresholdMs(const Grey& g) {
    std::vector<std::uint8_t> row((g.width + 7) / 8);
    const auto t0 = std::chrono::steady_clock::now();
    for (int y = 0; y < g.height; ++y)
        qx::imaging::ThresholdRow(g.pixels.data() + static_cast<std::size_t>(y) * g.width, g.width,
                                  127, row.data());
    return Ms(std::chrono::steady_clock::now() - t0);
}

}  // namespace

int main() {
    const std::vector<Method> methods = Methods(true);
    const int kinds = static_cast<int>(DegradedKinds().size());
    std::vector<std::vector<Summary>> halves(2, std::vector<Summary>(methods.size()));
    std::vector<int> lostToAPeer(2, 0);
    double textMs = 0, plainMs = 0;
    std::printf(
        "F-measure of the 1-bit page per degraded sheet fed through the scanner (variant 0: "
        "parameters chosen on it; 1: held out)\n");
    std::printf("%-32s %3s %s", "sheet", "dpi", "v");
    for (const Method& m : methods) std::printf(" %11s", m.name);
    std::printf("\n");
    for (int variant = 0; variant < 2; ++variant) {
        for (int kind = 0; kind < kinds; ++kind) {
            for (int dpi : {200, 300}) {
                const DegradedSheet sheet = MakeDegradedSheet(kind, variant, dpi);
                const Grey grey{sheet.width,
                                sheet.height,
                                dpi,
                                ScannedGreyOf(sheet),
                                {(sheet.width + 7) / 8, ScannedBitsOf(sheet)}};
                plainMs += ThresholdMs(grey);
                std::printf("%-32s %3d %d", sheet.name.c_str(), dpi, variant);
                std::vector<Score> scores;
                for (std::size_t i = 0; i < methods.size(); ++i) {
                    const auto t0 = std::chrono::steady_clock::now();
                    const Bits bits = methods[i].run(grey);
                    const double ms = Ms(std::chrono::steady_clock::now() - t0);
                    if (i == 0) textMs += ms;
                    scores.push_back(ScorePage(sheet, bits.rows.data(), bits.lineBytes));
                    halves[variant][i].Add(scores.back());
                    std::printf(" %11.1f", scores.back().fMeasure);
                }
                bool beaten = false;
                for (std::size_t i = 1; i < scores.size(); ++i)
                    beaten =
                        beaten || (methods[i].peer && scores[i].fMeasure >= scores[0].fMeasure);
                lostToAPeer[variant] += beaten;
                std::printf("%s\n", beaten ? "   a peer is as good" : "");
            }
        }
    }
    for (int variant = 0; variant < 2; ++variant) {
        std::printf("\n%s half (%d pages)\n", variant == 0 ? "tuning" : "held-out",
                    halves[variant][0].n);
        for (std::size_t i = 0; i < methods.size(); ++i) {
            const Summary& s = halves[variant][i];
            std::printf(
                "  %-12s F mean %5.1f worst %5.1f   words lost %3d/%d  specks kept %3d/%d  dots "
                "lost "
                "%3d/%d  worst stain black %4.1f%%\n",
                methods[i].name, s.sum / s.n, s.worst, s.wordsLost, s.words, s.specksKept, s.specks,
                s.dotsLost, s.dots, s.worstStain);
        }
        std::printf("  pages where a peer is as good as the text mode: %d (none allowed)\n",
                    lostToAPeer[variant]);
        const Summary& t = halves[variant][0];
        const bool met = t.sum / t.n >= 90 && t.worst >= 85 && lostToAPeer[variant] == 0;
        std::printf("  goal (mean at least 90, every page at least 85, beats both peers): %s\n",
                    met ? "met" : "NOT MET");
    }
    // The binarisers alone over the whole set; a text page's end-to-end cost against a plain
    // black-and-white page is the system scan bench's row.
    std::printf(
        "\nbinarising the set natively: text mode %.1f ms, plain black and white %.1f ms (the "
        "binarisers alone, not end to end)\n",
        textMs, plainMs);
    return 0;
}
