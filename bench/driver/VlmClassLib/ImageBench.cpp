// Whole-page operations on an A4 page at 300 dpi, each beside a memcpy of the same bytes measured
// in the same run; the limit is 4 times the memcpy. The operations that must take a new buffer
// (flip, a growing re-alignment, join) are set beside a memcpy into newly taken memory, since the
// first touch of fresh pages costs as much as the copy itself.

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageStripList.h"
#include "VlmClassLib/Platform.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace vlm;

namespace {

constexpr int kWidth = 2480;   // 210 mm at 300 dpi
constexpr int kHeight = 3508;  // 297 mm
constexpr int kRuns = 7;
constexpr double kLimit = 4.0;

// Selects the memcpy that an operation is measured against: one into memory already written to, or
// one that also takes and frees its destination.
enum class Reference { kInPlace, kIntoNewMemory };

// prepare runs before the clock starts in each run, so an operation that uses up or changes its
// input can be given a new one without the cost being counted. The fastest run is returned.
double Seconds(const std::function<void()>& prepare, const std::function<void()>& work) {
    double best = 1e9;
    for (int i = 0; i < kRuns; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        work();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

double MemcpySeconds(std::size_t bytes, Reference reference) {
    std::vector<std::uint8_t> from(bytes, 1);
    // Filling the destination here touches its pages before the clock starts, so the in-place
    // reference measures the copy alone.
    std::vector<std::uint8_t> to(bytes, 2);
    if (reference == Reference::kIntoNewMemory) {
        return Seconds([] {},
                       [&] {
                           auto* fresh = static_cast<std::uint8_t*>(AllocatePages(bytes));
                           std::memcpy(fresh, from.data(), bytes);
                           // A copied byte is read back and fed into the source, so the copy has a
                           // visible use and cannot be optimised away. It needs bytes to be above
                           // 0, as an empty vector has no element to index.
                           from[bytes / 2] = fresh[bytes / 3];
                           FreePages(fresh);
                       });
    }
    return Seconds([] {},
                   [&] {
                       std::memcpy(to.data(), from.data(), bytes);
                       from[bytes / 2] = to[bytes / 3];
                   });
}

void FillPattern(CImageInfo& image) {
    // Only the low byte of i * 31 is kept, so the pattern repeats every 256 bytes: i = 9 gives
    // 279, stored as 23.
    for (std::uint32_t i = 0; i < image.BufferSize(); ++i) {
        image.Buffer()[i] = static_cast<std::uint8_t>(i * 31);
    }
}

const char* FormatName(int bps, int spp) {
    return bps == 1 ? "1-bit" : spp == 1 ? "grey" : "colour";
}

// Raised by Report for each row over the limit and printed at the end of main; the exit code does
// not depend on it.
int g_over = 0;

void Report(const char* name, const char* format, std::size_t bytes, double seconds,
            Reference reference) {
    // The reference is measured anew for each row, close in time to the operation and with the
    // same byte count, so a change in the machine's speed affects both sides alike.
    const double memcpySeconds = MemcpySeconds(bytes, reference);
    const double ratio = seconds / memcpySeconds;
    // The comparison includes the limit itself: a ratio of exactly 4.0 still passes.
    const bool ok = ratio <= kLimit;
    if (!ok) ++g_over;
    std::printf("%-26s %-6s %8.2f ms   memcpy%s %6.2f ms   %5.2fx (limit %.0fx) %s\n", name, format,
                seconds * 1e3,
                reference == Reference::kIntoNewMemory ? " into new memory" : "                ",
                memcpySeconds * 1e3, ratio, kLimit, ok ? "ok" : "OVER THE LIMIT");
}

std::unique_ptr<CImageInfo> Page(int bps, int spp) {
    auto page = std::make_unique<CImageInfo>(kWidth, kHeight, bps, spp, 0);
    FillPattern(*page);
    return page;
}

void Bench(const char* name, int bps, int spp, Reference reference,
           const std::function<void(CImageInfo&)>& work) {
    auto page = Page(bps, spp);
    // One page serves all the runs and is not refilled between them, so each run works on what the
    // last one left. The operations passed here must therefore accept their own output as input.
    const double seconds = Seconds([] {}, [&] { work(*page); });
    Report(name, FormatName(bps, spp), page->BufferSize(), seconds, reference);
}

void BenchRealign(int bps, int spp) {
    std::unique_ptr<CImageInfo> page;
    const double seconds = Seconds(
        [&] {
            // A line of width - 1 pixels packed to whole bytes, to be padded to 4 again.
            page = Page(bps, spp);
            // With 2479 pixels, a packed line takes 310 bytes at 1 bit, 2479 in grey and 7437 in
            // colour, none a multiple of 4. Padding gives 312, 2480 and 7440, so every line has to
            // grow and move. The page is rebuilt for each run because the timed call leaves it
            // already aligned.
            page->SetWidth(kWidth - 1);
            page->PackLines(0);
        },
        [&] { page->SetLineAlignment(4, 0); });
    Report("re-align to 4 bytes", FormatName(bps, spp), page->BufferSize(), seconds,
           Reference::kIntoNewMemory);
}

void BenchJoin(int bps, int spp) {
    CImageStripList strips;
    std::unique_ptr<CImageInfo> joined;
    const int band = 128;
    const double seconds = Seconds(
        [&] {
            // Releasing the previous run's page here keeps that work out of the timing; otherwise
            // the reset in the timed part would do it.
            joined.reset();
            // 3508 lines make 27 full bands and a last one of 52 lines, which the min below cuts
            // to size.
            for (int y = 0; y < kHeight; y += band) {
                auto* strip = new CImageInfo(kWidth, std::min(band, kHeight - y), bps, spp, 0);
                FillPattern(*strip);
                strips.AddTail(strip);
            }
        },
        [&] { joined.reset(strips.Join()); });
    Report("join strips of 128 lines", FormatName(bps, spp), joined->BufferSize(), seconds,
           Reference::kIntoNewMemory);
}

}  // namespace

int main() {
    std::printf("A4 at 300 dpi (%d x %d), best of %d runs\n", kWidth, kHeight, kRuns);
    // One sample per pixel is the grey page, three the colour page.
    for (int spp : {1, 3}) {
        Bench("invert", 8, spp, Reference::kInPlace, [](CImageInfo& p) { p.InvertBuffer(); });
        Bench("flip vertical", 8, spp, Reference::kIntoNewMemory,
              [](CImageInfo& p) { p.FlipVertical(); });
        Bench("mirror", 8, spp, Reference::kInPlace, [](CImageInfo& p) { p.Mirror(); });
        BenchRealign(8, spp);
        BenchJoin(8, spp);
    }
    Bench("invert", 1, 1, Reference::kInPlace, [](CImageInfo& p) { p.InvertBuffer(); });
    Bench("mirror", 1, 1, Reference::kInPlace, [](CImageInfo& p) { p.Mirror(); });
    Bench("flip vertical", 1, 1, Reference::kIntoNewMemory,
          [](CImageInfo& p) { p.FlipVertical(); });
    BenchRealign(1, 1);
    std::printf("%d over the limit\n", g_over);
    return 0;
}
