// The copy of all tags that the driver makes when a scan starts, against the scan of one grey A4
// page at 300 dpi: the copy is to take under 2% of that page.
//
// The copy is timed on a driver object that holds the model's tags over the framework; the page
// through the driver module, the virtual scanner and the simulated scanner, one side a sheet.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "Rig.h"
#include "TagRig.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSheets = 3;
constexpr int kCopies = 200;
constexpr double kLimitPercent = 2.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// The best time of one scan-start copy (and its release at the scan's end) of every tag.
double CopySeconds(std::size_t& tags) {
    tagtest::Rig rig;
    if (rig.started != 0) return -1;
    tagtest::TagTestDriverC& driver = rig.Driver();
    tags = driver.Tags().size();
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = Clock::now();
        for (int i = 0; i < kCopies; ++i) {
            driver.CopyTagsForScan();
            driver.FreeTagsForScan();
        }
        best = std::min(best, Seconds(Clock::now() - t0) / kCopies);
    }
    return best;
}

/// The best time a grey A4 page at 300 dpi takes from the feeder to the host, one side a sheet.
double PageSeconds() {
    systemtest::Scanner scanner;
    systemtest::ScanSetup setup;
    setup.samples = 1;
    setup.bits = 8;
    setup.dpi = 300;
    setup.duplex = false;
    if (!scanner.Configure(setup)) return -1;
    double best = 1e9;
    for (int run = 0; run < 3; ++run) {
        const int sheets = run == 0 ? 1 : kSheets;  // the first batch calibrates
        if (!scanner.Load(sheets)) return -1;
        const auto t0 = Clock::now();
        const systemtest::Batch batch = scanner.Read();
        const double seconds = Seconds(Clock::now() - t0);
        if (batch.pages.size() != static_cast<std::size_t>(sheets)) return -1;
        if (run > 0) best = std::min(best, seconds / sheets);
    }
    return best;
}

}  // namespace

int main() {
    std::size_t tags = 0;
    const double copy = CopySeconds(tags);
    const double page = PageSeconds();
    if (copy < 0 || page <= 0) {
        std::printf("copy of all tags at scan start: not measured (%s)\n",
                    copy < 0 ? "the driver did not start" : "the page scan failed");
        return 0;
    }
    const double percent = copy / page * 100;
    std::printf(
        "copy of all %zu tags at scan start: %.3f ms = %.3f%% of one grey A4 300 dpi page "
        "(%.1f ms) (at most %.0f%%%s)\n",
        tags, copy * 1000, percent, page * 1000, kLimitPercent,
        percent > kLimitPercent ? ": OVER" : "");
    return 0;
}
