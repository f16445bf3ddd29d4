// Quality of the 1-bit text page on the real printed pages of the binarisation contests, beside
// the plain black-and-white page and Leptonica's Otsu and Sauvola over the same grey page: each
// page is fed through the simulated scanner and the virtual scanner as a 300 dpi sheet, as the
// degraded sheets are, and scored against its hand-made truth. Per page the F-measure of each
// method and the share of its paper far from ink (3 px or more) that came out black; then mean
// and worst for the tuning pages and for those kept for checking apart.
//
//   bench_real_pages [PAGE...] [--out FOLDER]
//
// PAGE: some of the pages only (2013-PR01, ...). --out writes for each page its grey page, its
// truth, each method's 1-bit page and a picture of the text mode's errors (red: paper turned
// black, blue: ink lost) into FOLDER as PNG, at full size.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "Methods.h"
#include "degraded/Feed.h"
#include "degraded/Score.h"
#include "real/RealPages.h"

namespace {

using namespace qx::bench;
using namespace qx::quality;

/// The goal of the text mode on these pages.
constexpr double kMeanAtLeast = 90, kEveryPageAtLeast = 85, kPaperBlackAtMost = 0.5;
constexpr int kFarFromInk = 3;  // pixels

/// Whether the published methods that the text mode is measured against are built in.
bool HasPeers(const std::vector<Method>& methods) {
    return std::any_of(methods.begin(), methods.end(), [](const Method& m) { return m.peer; });
}

struct PageResult {
    std::string name;
    bool check = false;
    std::vector<double> f, paperBlack;  ///< per method
    bool peerAsGood = false;
};

bool Black(const Bits& b, int x, int y) {
    return (b.rows[static_cast<std::size_t>(y) * b.lineBytes + x / 8] >> (7 - x % 8)) & 1;
}

std::string FileNameOf(const char* method) {
    std::string s;
    for (const char* c = method; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c)))
            s += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return s;
}

std::vector<std::uint8_t> GreyOfBits(const Bits& b, int width, int height) {
    std::vector<std::uint8_t> grey(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            grey[static_cast<std::size_t>(y) * width + x] = Black(b, x, y) ? 0 : 255;
    return grey;
}

/// Ink found black, paper white, paper turned black red, ink lost blue.
std::vector<std::uint8_t> ErrorsOf(const DegradedSheet& sheet, const Bits& b) {
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(sheet.width) * sheet.height * 3);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * sheet.width + x;
            const bool ink = sheet.truth[i] == kInk, black = Black(b, x, y);
            std::uint8_t c[3] = {255, 255, 255};
            if (ink && black) c[0] = c[1] = c[2] = 0;
            if (!ink && black) c[1] = c[2] = 0;
            if (ink && !black) c[0] = 0, c[1] = 120;
            std::copy_n(c, 3, &rgb[3 * i]);
        }
    return rgb;
}

void WritePictures(const std::string& folder, const DegradedSheet& sheet,
                   const std::vector<std::uint8_t>& grey, const std::vector<Method>& methods,
                   const std::vector<Bits>& results) {
    const std::string base = folder + "/" + sheet.name;
    WritePng(base + "-grey.png", sheet.width, sheet.height, 1, grey);
    std::vector<std::uint8_t> truth(sheet.truth.size());
    for (std::size_t i = 0; i < truth.size(); ++i) truth[i] = sheet.truth[i] == kInk ? 0 : 255;
    WritePng(base + "-truth.png", sheet.width, sheet.height, 1, truth);
    for (std::size_t m = 0; m < methods.size(); ++m)
        WritePng(base + "-" + FileNameOf(methods[m].name) + ".png", sheet.width, sheet.height, 1,
                 GreyOfBits(results[m], sheet.width, sheet.height));
    WritePng(base + "-text-errors.png", sheet.width, sheet.height, 3, ErrorsOf(sheet, results[0]));
}

PageResult Measure(const RealPageName& page, const std::vector<Method>& methods,
                   const std::string& out) {
    const DegradedSheet sheet = LoadRealPage(page.name);
    const Grey grey{sheet.width,
                    sheet.height,
                    sheet.dpi,
                    ScannedGreyOf(sheet),
                    {(sheet.width + 7) / 8, ScannedBitsOf(sheet)}};
    PageResult r{page.name, page.check, {}, {}, false};
    std::vector<Bits> results;
    for (const Method& m : methods) {
        results.push_back(m.run(grey));
        const Bits& b = results.back();
        r.f.push_back(ScorePage(sheet, b.rows.data(), b.lineBytes).fMeasure);
        r.paperBlack.push_back(FarPaperBlack(sheet, b.rows.data(), b.lineBytes, kFarFromInk));
        r.peerAsGood = r.peerAsGood || (m.peer && r.f.back() >= r.f.front());
    }
    if (!out.empty()) WritePictures(out, sheet, grey.pixels, methods, results);
    return r;
}

void PrintRow(const PageResult& r) {
    std::printf("%-10s %-5s", r.name.c_str(), r.check ? "check" : "tune");
    for (double f : r.f) std::printf(" %7.1f", f);
    std::printf("   ");
    for (double p : r.paperBlack) std::printf(" %6.2f%%", p);
    std::printf("%s\n", r.peerAsGood ? "   a peer is as good" : "");
}

void PrintSummary(const char* title, const std::vector<PageResult>& pages, bool check,
                  const std::vector<Method>& methods) {
    std::vector<const PageResult*> in;
    for (const PageResult& r : pages)
        if (r.check == check) in.push_back(&r);
    if (in.empty()) return;
    std::printf("\n%s (%zu pages)\n", title, in.size());
    for (std::size_t m = 0; m < methods.size(); ++m) {
        double sum = 0, worst = 1e9, black = 0, worstBlack = 0;
        for (const PageResult* r : in) {
            sum += r->f[m];
            worst = std::min(worst, r->f[m]);
            black += r->paperBlack[m];
            worstBlack = std::max(worstBlack, r->paperBlack[m]);
        }
        std::printf("  %-8s F mean %5.1f worst %5.1f   paper black mean %5.2f%% worst %5.2f%%\n",
                    methods[m].name, sum / in.size(), worst, black / in.size(), worstBlack);
    }
    if (!HasPeers(methods)) {
        std::printf("  the peers are not built in: no page compared with them\n");
        return;
    }
    const auto asGood = std::count_if(in.begin(), in.end(), [](auto* r) { return r->peerAsGood; });
    std::printf("  pages where a peer is as good as the text mode: %td of %zu\n", asGood,
                in.size());
}

int Usage(FILE* to) {
    std::fprintf(to, "usage: bench_real_pages [PAGE...] [--out FOLDER]\npages:");
    for (const RealPageName& p : RealPages()) std::fprintf(to, " %s", p.name);
    std::fprintf(to, "\n");
    return to == stdout ? 0 : 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<RealPageName> pages;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return Usage(stdout);
        if (arg == "--out") {
            if (++i == argc) return Usage(stderr);
            out = argv[i];
            continue;
        }
        const auto& all = RealPages();
        const auto it = std::find_if(all.begin(), all.end(),
                                     [&](const RealPageName& p) { return arg == p.name; });
        if (it == all.end()) {
            std::fprintf(stderr, "no page %s\n", arg.c_str());
            return Usage(stderr);
        }
        pages.push_back(*it);
    }
    if (pages.empty()) pages = RealPages();
    const std::vector<Method> methods = Methods(false);
    try {
        if (!out.empty()) std::filesystem::create_directories(out);
        std::printf(
            "F-measure of the 1-bit page per real printed page fed through the scanner at 300 "
            "dpi, and the share of its paper %d px or more from ink that came out black\n",
            kFarFromInk);
        std::printf("%-10s %-5s", "page", "set");
        for (const Method& m : methods) std::printf(" %7s", m.name);
        std::printf("    paper black:");
        for (const Method& m : methods) std::printf(" %s", m.name);
        std::printf("\n");
        std::vector<PageResult> results;
        for (const RealPageName& page : pages) {
            results.push_back(Measure(page, methods, out));
            PrintRow(results.back());
            std::fflush(stdout);
        }
        PrintSummary("tuning pages", results, false, methods);
        PrintSummary("check pages", results, true, methods);
        if (pages.size() == RealPages().size()) {
            double sum = 0, worst = 1e9, worstBlack = 0;
            long aheadOfPeers = 0;
            for (const PageResult& r : results) {
                sum += r.f[0];
                worst = std::min(worst, r.f[0]);
                worstBlack = std::max(worstBlack, r.paperBlack[0]);
                aheadOfPeers += !r.peerAsGood;
            }
            const double mean = sum / results.size();
            // Without the peers there is nothing the text mode was ahead of.
            const bool peers = HasPeers(methods);
            if (peers)
                std::printf(
                    "\nall %zu pages: text F mean %.1f worst %.1f, ahead of both peers on %ld\n",
                    results.size(), mean, worst, aheadOfPeers);
            else
                std::printf(
                    "\nall %zu pages: text F mean %.1f worst %.1f, the peers not built in\n",
                    results.size(), mean, worst);
            const bool met = peers && mean >= kMeanAtLeast && worst >= kEveryPageAtLeast &&
                             aheadOfPeers + 1 >= static_cast<long>(results.size()) &&
                             worstBlack <= kPaperBlackAtMost;
            std::printf(
                "goal (mean at least %.0f, every page at least %.0f, ahead of both peers on all "
                "but one, paper black at most %.1f%% on every page): %s\n",
                kMeanAtLeast, kEveryPageAtLeast, kPaperBlackAtMost, met ? "met" : "NOT MET");
        }
        if (!out.empty()) std::printf("pictures in %s\n", out.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_real_pages: %s\n", e.what());
        return 1;
    }
    return 0;
}
