// A quarter turn of an A4 page at 300 dpi at 1, 8 and 24 bits, each beside Leptonica's turn of the
// same page measured in the same run (its colour pages have 32-bit pixels). The best of several
// runs counts.

#include "FilterProcess/QuarterTurn.h"

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageRecord.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>

#if QX_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif

namespace {

using vlm::CImageInfo;

constexpr int kWidth = 2480, kHeight = 3508, kRuns = 7;

// The shortest of kRuns runs is kept, because interruptions by the system can only lengthen a run.
// The start value of 1e30 lies above anything measurable, so the first run replaces it.
double BestMs(const std::function<void()>& work) {
    double best = 1e30;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        work();
        const auto end = std::chrono::steady_clock::now();
        best = std::min(best, std::chrono::duration<double, std::milli>(end - start).count());
    }
    return best;
}

void Report(const char* what, double ours, double reference) {
    // A reference of 0 means that none was measured, and testing for it also keeps the ratio from
    // dividing by zero.
    if (reference > 0) {
        std::printf("  %-24s ours %8.2f ms   Leptonica %8.2f ms   ratio %.2f %s\n", what, ours,
                    reference, ours / reference, ours <= reference ? "" : "(slower)");
    } else {
        std::printf("  %-24s ours %8.2f ms   (no reference)\n", what, ours);
    }
}

// An xorshift generator of which each step gives its low byte. The fixed seed makes every run work
// on the same bytes; it must not be 0, since xorshift would then yield nothing but zeros.
void Fill(std::uint8_t* data, std::size_t n) {
    std::uint32_t s = 12345;
    for (std::size_t i = 0; i < n; ++i) {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        data[i] = static_cast<std::uint8_t>(s);
    }
}

struct Case {
    const char* name;
    int bps, spp;
    int leptonicaDepth;
};

}  // namespace

int main() {
    std::printf("quarter turn by 90, A4 at 300 dpi (%d x %d)\n", kWidth, kHeight);
    const Case cases[] = {{"1-bit", 1, 1, 1}, {"8-bit grey", 8, 1, 8}, {"24-bit colour", 8, 3, 32}};
    for (const Case& c : cases) {
        CImageInfo source(kWidth, kHeight, c.bps, c.spp, static_cast<int>(vlm::PIXEL_ORDER));
        Fill(source.Buffer(), source.BufferSize());
        // The turn makes columns into lines, so the source width becomes the line count. At 1 bit
        // it is rounded up to whole bytes: 2480 stays 2480, while 2481 would give 2488.
        const int lines = c.bps == 1 ? (kWidth + 7) / 8 * 8 : kWidth;
        // Both sides make their destination in the timed part.
        const double ours = BestMs([&] {
            CImageInfo destination(kHeight, lines, c.bps, c.spp,
                                   static_cast<int>(vlm::PIXEL_ORDER));
            vlm::filter::RotateImage(destination, source, 90);
        });
        double reference = 0;
#if QX_HAVE_LEPTONICA
        PIX* pix = pixCreate(kWidth, kHeight, c.leptonicaDepth);
        // pixGetWpl counts 32-bit words, hence the factor 4: a 1-bit line of 2480 pixels takes 78
        // words, or 312 bytes.
        Fill(reinterpret_cast<std::uint8_t*>(pixGetData(pix)),
             static_cast<std::size_t>(pixGetWpl(pix)) * 4 * kHeight);
        reference = BestMs([&] {
            // Direction 1 is clockwise. The result is destroyed inside the timed part, just as our
            // destination is released when its lambda ends.
            PIX* turned = pixRotate90(pix, 1);
            pixDestroy(&turned);
        });
        pixDestroy(&pix);
#endif
        Report(c.name, ours, reference);
    }
    return 0;
}
