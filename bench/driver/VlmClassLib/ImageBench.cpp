// Whole-page operations on an A4 page at 300 dpi, each beside a memcpy of the same bytes measured
// in the same run. The limit is 4 times the memcpy; the program fails when one is slower.

#include "VlmClassLib/ImageInfo.h"
#include "VlmClassLib/ImageStripList.h"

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

double MemcpySeconds(std::size_t bytes) {
    std::vector<std::uint8_t> from(bytes, 1);
    std::vector<std::uint8_t> to(bytes, 2);
    return Seconds([] {},
                   [&] {
                       std::memcpy(to.data(), from.data(), bytes);
                       from[bytes / 2] = to[bytes / 3];
                   });
}

void FillPattern(CImageInfo& image) {
    for (std::uint32_t i = 0; i < image.BufferSize(); ++i)
        image.Buffer()[i] = static_cast<std::uint8_t>(i * 31);
}

struct Row {
    const char* name;
    int bps;
    int spp;
    std::function<double(CImageInfo&)> run;
};

int failures = 0;

void Report(const char* name, const char* format, std::size_t bytes, double seconds) {
    const double reference = MemcpySeconds(bytes);
    const double ratio = seconds / reference;
    const bool ok = ratio <= kLimit;
    if (!ok) ++failures;
    std::printf("%-28s %-6s %8.2f ms   memcpy %6.2f ms   %5.2fx (limit %.0fx) %s\n", name, format,
                seconds * 1e3, reference * 1e3, ratio, kLimit, ok ? "ok" : "TOO SLOW");
}

std::unique_ptr<CImageInfo> Page(int bps, int spp) {
    auto page = std::make_unique<CImageInfo>(kWidth, kHeight, bps, spp, 0);
    FillPattern(*page);
    return page;
}

void Bench(const char* name, int bps, int spp, const std::function<void(CImageInfo&)>& work) {
    auto page = Page(bps, spp);
    const double seconds = Seconds([] {}, [&] { work(*page); });
    const char* format = bps == 1 ? "1-bit" : spp == 1 ? "grey" : "colour";
    Report(name, format, page->BufferSize(), seconds);
}

void BenchRealign(int bps, int spp) {
    std::unique_ptr<CImageInfo> page;
    const double seconds = Seconds(
        [&] {
            // A line of width - 1 pixels packed to whole bytes, to be padded to 4 again.
            page = Page(bps, spp);
            page->SetWidth(kWidth - 1);
            page->PackLines(0);
        },
        [&] { page->SetLineAlignment(4, 0); });
    Report("re-align to 4 bytes",
           bps == 1   ? "1-bit"
           : spp == 1 ? "grey"
                      : "colour",
           page->BufferSize(), seconds);
}

void BenchJoin(int bps, int spp) {
    CImageStripList strips;
    std::unique_ptr<CImageInfo> joined;
    const int band = 128;
    const double seconds = Seconds(
        [&] {
            joined.reset();
            for (int y = 0; y < kHeight; y += band) {
                auto* strip = new CImageInfo(kWidth, std::min(band, kHeight - y), bps, spp, 0);
                FillPattern(*strip);
                strips.AddTail(strip);
            }
        },
        [&] { joined.reset(strips.Join()); });
    Report("join strips of 128 lines", spp == 1 ? "grey" : "colour", joined->BufferSize(), seconds);
}

}  // namespace

int main() {
    std::printf("A4 at 300 dpi (%d x %d), best of %d runs\n", kWidth, kHeight, kRuns);
    for (int spp : {1, 3}) {
        Bench("invert", 8, spp, [](CImageInfo& p) { p.InvertBuffer(); });
        Bench("flip vertical", 8, spp, [](CImageInfo& p) { p.FlipVertical(); });
        Bench("mirror", 8, spp, [](CImageInfo& p) { p.Mirror(); });
        BenchRealign(8, spp);
        BenchJoin(8, spp);
    }
    Bench("invert", 1, 1, [](CImageInfo& p) { p.InvertBuffer(); });
    Bench("mirror", 1, 1, [](CImageInfo& p) { p.Mirror(); });
    Bench("flip vertical", 1, 1, [](CImageInfo& p) { p.FlipVertical(); });
    BenchRealign(1, 1);
    return failures == 0 ? 0 : 1;
}
