// The whole system end to end: sheets from the simulated scanner through the virtual scanner and
// the driver module to a host, read as a host reads them through the driver's entry.
//
// Speed is counted in passes: one pass is one table look-up per byte over as many raw bytes as
// the device sent for a sheet, timed in the same run. A paced feeder's batch is held against the
// feeder's own time, the sheets' slots at its pace.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Rig.h"
#include "sim/Control.h"

namespace {

using Clock = std::chrono::steady_clock;
using systemtest::Batch;
using systemtest::Scanner;
using systemtest::ScanSetup;

constexpr int kSheets = 3;
constexpr int kRuns = 2;
constexpr double kPlainPasses = 20, kCorrectedPasses = 40;
constexpr int kPacedSheets = 6, kPacePerMinute = 30;
constexpr double kPacedRatio = 1.1;
constexpr double kTextRatio = 1.5;  // a text page against a plain black-and-white one
constexpr std::uint8_t kRead = 0x28;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

/// The bytes the device sent in reads since the log was cleared.
std::uint64_t RawBytes() {
    std::uint64_t total = 0;
    for (const sim::LogEntry& e : sim::Control::CommandLog())
        if (e.cdb[0] == kRead && e.direction == 1) total += e.transferred;
    return total;
}

/// The best time of one table look-up per byte over `bytes` bytes.
double PassSeconds(std::uint64_t bytes) {
    std::vector<std::uint8_t> in(bytes), out(bytes);
    for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<std::uint8_t>(i * 7 + (i >> 9));
    std::uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
    double best = 1e9;
    for (int k = 0; k < 3; ++k) {
        const auto t0 = Clock::now();
        for (std::size_t i = 0; i < in.size(); ++i) out[i] = table[in[i]];
        best = std::min(best, Seconds(Clock::now() - t0));
    }
    volatile std::uint8_t sink = out[out.size() / 2];
    (void)sink;
    return best;
}

struct Timed {
    double seconds = 0;
    std::uint64_t raw = 0;
    std::size_t pages = 0;
    std::int32_t code = 0;
};

Timed TimeBatch(Scanner& scanner, int sheets) {
    Timed t;
    if (!scanner.Load(sheets)) return t;
    sim::Control::ClearLog();
    const auto t0 = Clock::now();
    const Batch batch = scanner.Read();
    t.seconds = Seconds(Clock::now() - t0);
    t.raw = RawBytes();
    t.pages = batch.pages.size();
    t.code = batch.Code();
    return t;
}

struct Mode {
    const char* name;
    ScanSetup setup;
    double limit;
};

/// One mode's figure; false when the batch failed or the figure is over its limit. `passes`, when
/// given, receives the figure.
bool Measure(Scanner& scanner, const Mode& mode, double* passesOut = nullptr) {
    scanner.Restart();
    if (!scanner.Configure(mode.setup)) {
        std::printf("duplex A4 300 dpi %-28s the driver refuses the settings\n", mode.name);
        return false;
    }
    TimeBatch(scanner, 1);  // the first batch calibrates
    Timed best;
    for (int run = 0; run < kRuns; ++run) {
        const Timed t = TimeBatch(scanner, kSheets);
        if (t.pages != 2u * kSheets || t.code != systemtest::kNoPage) {
            std::printf("duplex A4 300 dpi %-28s %zu pages, then code %d\n", mode.name, t.pages,
                        t.code);
            return false;
        }
        if (run == 0 || t.seconds < best.seconds) best = t;
    }
    const double sheet = best.seconds / kSheets;
    const std::uint64_t rawPerSheet = best.raw / kSheets;
    const double pass = PassSeconds(rawPerSheet);
    const double passes = sheet / pass;
    const bool over = passes > mode.limit;
    if (passesOut) *passesOut = passes;
    std::printf(
        "duplex A4 300 dpi %-28s %8.1f ms per sheet = %6.1f passes (at most %.0f%s; one pass "
        "%.2f ms over %llu raw bytes)\n",
        mode.name, sheet * 1000, passes, mode.limit, over ? ": OVER" : "", pass * 1000,
        static_cast<unsigned long long>(rawPerSheet));
    return !over;
}

bool MeasurePaced(Scanner& scanner) {
    ScanSetup setup;
    setup.samples = 3;
    setup.dpi = 200;
    scanner.Restart();
    if (!scanner.Configure(setup)) return false;
    TimeBatch(scanner, 1);
    sim::Control::PaceFeeder(kPacePerMinute);
    const Timed t = TimeBatch(scanner, kPacedSheets);
    sim::Control::PaceFeeder(0);
    const double feeder = kPacedSheets * 60.0 / kPacePerMinute;
    const double ratio = t.seconds / feeder;
    const bool ok = t.pages == 2u * kPacedSheets && ratio <= kPacedRatio;
    std::printf(
        "feeder paced at %d duplex sheets a minute, 200 dpi colour: %d sheets in %.2f s, the "
        "feeder's own time %.2f s: ratio %.2f (at most %.1f%s)%s\n",
        kPacePerMinute, kPacedSheets, t.seconds, feeder, ratio, kPacedRatio,
        ratio > kPacedRatio ? ": OVER" : "",
        t.pages == 2u * kPacedSheets ? ""
                                     : (" only " + std::to_string(t.pages) + " pages").c_str());
    return ok;
}

}  // namespace

int main() {
    Scanner scanner;
    int failures = 0;
    const Mode plain[] = {
        {"black and white", {1, 1, 300, true, true}, kPlainPasses},
        {"grey", {1, 8, 300, true, true}, kPlainPasses},
        {"colour", {3, 8, 300, true, true}, kPlainPasses},
    };
    double plainPasses = 0, textPasses = 0;
    for (const Mode& mode : plain)
        if (!Measure(scanner, mode, mode.setup.bits == 1 ? &plainPasses : nullptr)) ++failures;
    const Mode text{
        "bw, text enhancement", {1, 1, 300, true, true, false, false, true}, kPlainPasses};
    if (!Measure(scanner, text, &textPasses)) ++failures;
    if (plainPasses > 0 && textPasses > 0) {
        const double ratio = textPasses / plainPasses;
        std::printf(
            "text enhancement against plain black and white (time ratio): %.2f (at most %.1f%s)\n",
            ratio, kTextRatio, ratio > kTextRatio ? ": OVER" : "");
        if (ratio > kTextRatio) ++failures;
    }
    if (!MeasurePaced(scanner)) ++failures;
    // Automatic size and deskew last: they are the slowest, and the least settled.
    const Mode corrected[] = {
        {"bw, auto size and deskew", {1, 1, 300, true, true, true, true}, kCorrectedPasses},
        {"grey, auto size and deskew", {1, 8, 300, true, true, true, true}, kCorrectedPasses},
        {"colour, auto size and deskew", {3, 8, 300, true, true, true, true}, kCorrectedPasses},
    };
    for (const Mode& mode : corrected)
        if (!Measure(scanner, mode)) ++failures;
    // The figures speak for themselves; a failed one does not keep the benchmarks after this
    // one from running.
    std::printf("%d figure%s over its limit or not measured\n", failures, failures == 1 ? "" : "s");
    return 0;
}
