// Speed of the image functions on an A4 page at 300 dpi, each beside its Leptonica equivalent
// measured in the same run: rotation, threshold, error diffusion, sharpening, adaptive
// binarisation. The best of several runs counts.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <vector>

#include "imaging/BandFilter.h"
#include "imaging/Binarize.h"
#include "imaging/TextBinarize.h"
#include "imaging/Image.h"
#include "imaging/SheetDetector.h"
#include "imaging/Warp.h"

#if QX_HAVE_LEPTONICA
#include <leptonica/allheaders.h>
#endif

namespace {

using namespace qx::imaging;

constexpr int kWidth = 2480, kHeight = 3508, kRuns = 5;

/// A text page: shaded paper with noise and strokes of print.
std::vector<std::uint8_t> MakePage() {
    std::vector<std::uint8_t> page(static_cast<std::size_t>(kWidth) * kHeight);
    std::uint32_t s = 12345;
    // Xorshift noise from a fixed, nonzero seed, so every run of the program measures the same
    // page.
    auto next = [&] {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return s;
    };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // The paper darkens towards the right and the bottom, from 225 in the top left corner
            // to 225 - 39 - 19 = 167 in the bottom right, which gives the adaptive methods uneven
            // light to deal with.
            const int paper = 225 - 40 * x / kWidth - 20 * y / kHeight;
            // Each 42 lines hold a text line in rows 21 to 35. In it the strokes are 6 pixels wide
            // and repeat every 21 pixels, and row 33 is printed right across.
            const bool print =
                (y % 42) > 20 && (y % 42) < 36 && ((x / 3) % 7 < 2 || (y % 42) == 33);
            // The noise runs from -6 to +6, so print lies between 34 and 46 and paper between 161
            // and 231. A fixed threshold of 128 thus separates them.
            const int level = (print ? 40 : paper) + static_cast<int>(next() % 13) - 6;
            page[static_cast<std::size_t>(y) * kWidth + x] = ClampByte(level);
        }
    }
    return page;
}

// Returns the fastest of kRuns runs, since outside disturbance only adds time.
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
    // Callers pass 0 when there is nothing to compare with, which also avoids dividing by zero.
    if (reference > 0) {
        std::printf("  %-24s ours %8.2f ms   Leptonica %8.2f ms   ratio %.2f %s\n", what, ours,
                    reference, ours / reference, ours <= reference ? "" : "(slower)");
    } else {
        std::printf("  %-24s ours %8.2f ms   (no reference)\n", what, ours);
    }
}

}  // namespace

int main() {
    std::vector<std::uint8_t> page = MakePage();
    ImageRef src{page.data(), kWidth, kHeight, kWidth, 8, 1};
    std::vector<std::uint8_t> out(page.size());
    // dst takes over the size and line length of src and differs only in its buffer, so out must
    // be as large as page.
    ImageRef dst = src;
    dst.data = out.data();
    // Lines of bits are padded to whole 32-bit words: 2480 pixels take 78 words, or 312 bytes,
    // where 310 would hold them.
    const int bitLine = (kWidth + 31) / 32 * 4;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(bitLine) * kHeight);
    const double angle = 3.7 * std::numbers::pi / 180;

#if QX_HAVE_LEPTONICA
    PIX* pix = pixCreate(kWidth, kHeight, 8);
    for (int y = 0; y < kHeight; ++y) {
        // Leptonica keeps pixels in 32-bit words whose byte order in memory depends on the
        // machine, so bytes go in through its macro and not by a memcpy of the line.
        l_uint32* line = pixGetData(pix) + y * pixGetWpl(pix);
        for (int x = 0; x < kWidth; ++x)
            SET_DATA_BYTE(line, x, page[static_cast<std::size_t>(y) * kWidth + x]);
    }
    // Takes a plain function pointer, so the lambdas handed to it must not capture anything. It
    // owns the returned PIX and destroys it within the timed part.
    auto lept = [&](PIX* (*f)(PIX*)) {
        return BestMs([&] {
            PIX* r = f(pix);
            pixDestroy(&r);
        });
    };
#else
    [[maybe_unused]] auto lept = [](auto) { return 0.0; };
#endif
    std::printf("A4 at 300 dpi, %d x %d grey, best of %d runs\n", kWidth, kHeight, kRuns);

    // Our functions write into buffers allocated once before the clock starts, whereas each
    // Leptonica call creates its result anew; bear this in mind when reading the ratios.
    const double rotate = BestMs([&] {
        Warp(src, dst, 0, 0, kWidth, kHeight,
             RotationAbout(angle, kWidth / 2.0, kHeight / 2.0, kWidth / 2.0, kHeight / 2.0),
             Outside::White);
    });
#if QX_HAVE_LEPTONICA
    // Static, because a lambda without captures can still read it. The angle is in radians, as
    // pixRotate expects.
    static float s_angle = static_cast<float>(angle);
    Report("rotation (interpolated)", rotate, lept([](PIX* p) {
               return pixRotate(p, s_angle, L_ROTATE_AREA_MAP, L_BRING_IN_WHITE, 0, 0);
           }));
#else
    Report("rotation (interpolated)", rotate, 0);
#endif

    const double threshold = BestMs([&] {
        for (int y = 0; y < kHeight; ++y)
            ThresholdRow(src.Row(y), kWidth, 128, bits.data() + y * bitLine);
    });
#if QX_HAVE_LEPTONICA
    Report("threshold", threshold, lept([](PIX* p) { return pixThresholdToBinary(p, 128); }));
#else
    Report("threshold", threshold, 0);
#endif

    // The object is made anew in each run because error passes from one row to the next; the rows
    // must go in from top to bottom.
    const double diffusion = BestMs([&] {
        ErrorDiffusion ed(kWidth);
        for (int y = 0; y < kHeight; ++y) ed.Row(src.Row(y), 128, bits.data() + y * bitLine);
    });
#if QX_HAVE_LEPTONICA
    Report("error diffusion", diffusion, lept([](PIX* p) { return pixDitherToBinary(p); }));
#else
    Report("error diffusion", diffusion, 0);
#endif

    const double sharpen = BestMs([&] {
        BandFilter filter(Neighbourhood::Sharpen, 4);
        filter.Run(src, dst, true, true);
    });
#if QX_HAVE_LEPTONICA
    // A half width of 1 gives Leptonica a 3 x 3 window too.
    Report("sharpening 3 x 3", sharpen,
           lept([](PIX* p) { return pixUnsharpMaskingGray(p, 1, 0.5f); }));
#else
    Report("sharpening 3 x 3", sharpen, 0);
#endif

    // Building the binariser counts towards the time, and each run starts without state from the
    // page before.
    const double adaptive = BestMs([&] {
        TextBinarizer text(kWidth, TextOptions{300, 0});
        for (int y = 0; y < kHeight; ++y) text.Row(src.Row(y), bits.data() + y * bitLine);
    });
#if QX_HAVE_LEPTONICA
    Report("adaptive binarisation", adaptive, lept([](PIX* p) {
               PIX* d = nullptr;
               // A half width of 15 means a window of 31 x 31 pixels. Only the binarised page is
               // asked for; the null pointers decline the other outputs.
               pixSauvolaBinarize(p, 15, 0.35f, 1, nullptr, nullptr, nullptr, &d);
               return d;
           }));
    // The last comparison is done, and no later measurement uses the Leptonica page.
    pixDestroy(&pix);
#else
    Report("adaptive binarisation", adaptive, 0);
#endif

    const double detect = BestMs([&] {
        SheetDetector detector(kWidth, 300, 300);
        std::vector<std::uint16_t> levels(kWidth);
        for (int y = 0; y < kHeight; ++y) {
            const std::uint8_t* row = src.Row(y);
            // Multiplying by 16 spreads 8-bit grey over 0 to 4080 in 16-bit levels. This
            // conversion is part of the measured time.
            for (int x = 0; x < kWidth; ++x) levels[x] = static_cast<std::uint16_t>(row[x] * 16);
            detector.AddLine(levels.data());
        }
        (void)detector.Result();
    });
    // No Leptonica function is set against the detector, so the row is printed without a
    // reference.
    Report("sheet detection", detect, 0);
    return 0;
}
