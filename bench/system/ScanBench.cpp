// The whole system end to end: sheets from the simulated scanner through the virtual scanner and
// the driver module to a host, read as a host reads them through the driver's entry.
//
// Speed is counted in passes: one pass is one table look-up per byte over as many raw bytes as
// the device sent for a sheet, timed in the same run. A paced feeder's batch is held against the
// feeder's own time, the sheets' slots at its pace.
//
// Arguments, when given, pick the rows: a row is measured when its name holds one of them
// ("colour", "deskew", "paced").
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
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
constexpr double kPlainPasses = 7, kCorrectedPasses = 12;
constexpr int kPacedSheets = 6, kPacePerMinute = 30;
constexpr double kPacedRatio = 1.1, kPacedCorrectedRatio = 1.05;
constexpr double kDriverPeakMB = 200;
constexpr double kTextRatio = 1.5;  // a text page against a plain black-and-white one
constexpr double kTextPasses = kPlainPasses * kTextRatio;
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

/// One mode's figure; false when the batch failed or the figure is over its limit. `sheetOut`, when
/// given, receives the best time per sheet in seconds.
bool Measure(Scanner& scanner, const Mode& mode, double* sheetOut = nullptr) {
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
    if (sheetOut) *sheetOut = sheet;
    std::printf(
        "duplex A4 300 dpi %-28s %8.1f ms per sheet = %6.1f passes (at most %.0f%s; one pass "
        "%.2f ms over %llu raw bytes)\n",
        mode.name, sheet * 1000, passes, mode.limit, over ? ": OVER" : "", pass * 1000,
        static_cast<unsigned long long>(rawPerSheet));
    return !over;
}

struct Paced {
    const char* name;
    ScanSetup setup;
    double limit;
};

bool MeasurePaced(Scanner& scanner, const Paced& row) {
    scanner.Restart();
    if (!scanner.Configure(row.setup)) {
        std::printf("feeder paced, %s: the driver refuses the settings\n", row.name);
        return false;
    }
    TimeBatch(scanner, 1);
    sim::Control::PaceFeeder(kPacePerMinute);
    const Timed t = TimeBatch(scanner, kPacedSheets);
    sim::Control::PaceFeeder(0);
    const double feeder = kPacedSheets * 60.0 / kPacePerMinute;
    const double ratio = t.seconds / feeder;
    const bool ok = t.pages == 2u * kPacedSheets && ratio <= row.limit;
    std::printf(
        "feeder paced at %d duplex sheets a minute, %s: %d sheets in %.2f s, the "
        "feeder's own time %.2f s: ratio %.2f (at most %.2f%s)%s\n",
        kPacePerMinute, row.name, kPacedSheets, t.seconds, feeder, ratio, row.limit,
        ratio > row.limit ? ": OVER" : "",
        t.pages == 2u * kPacedSheets ? ""
                                     : (" only " + std::to_string(t.pages) + " pages").c_str());
    return ok;
}

/// The largest working set of the process while `work` runs, sampled every few milliseconds.
class PeakSampler {
public:
    PeakSampler() : m_done(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
        m_peak = Now();
        m_thread = ::CreateThread(nullptr, 0, &PeakSampler::Sample, this, 0, nullptr);
    }
    ~PeakSampler() { Stop(); }
    /// Bytes: the most the process held.
    std::size_t Stop() {
        if (m_thread) {
            ::SetEvent(m_done);
            ::WaitForSingleObject(m_thread, INFINITE);
            ::CloseHandle(m_thread);
            ::CloseHandle(m_done);
            m_thread = nullptr;
        }
        return m_peak;
    }
    static std::size_t Now() {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof counters;
        ::GetProcessMemoryInfo(::GetCurrentProcess(), &counters, sizeof counters);
        return counters.WorkingSetSize;
    }

private:
    static DWORD __stdcall Sample(void* self) {
        auto* sampler = static_cast<PeakSampler*>(self);
        constexpr DWORD kEveryMs = 5;
        while (::WaitForSingleObject(sampler->m_done, kEveryMs) == WAIT_TIMEOUT)
            sampler->m_peak = std::max(sampler->m_peak, Now());
        return 0;
    }
    HANDLE m_done;
    HANDLE m_thread = nullptr;
    std::size_t m_peak = 0;
};

/// What a batch of colour duplex pages adds to the process at its peak, with a host that writes
/// each page away as it comes (so keeps none of its bytes).
bool MeasureDriverMemory(Scanner& scanner) {
    ScanSetup setup{3, 8, 300, true, true, true, true};
    scanner.Restart();
    if (!scanner.Configure(setup)) return false;
    scanner.KeepBytes(false);
    TimeBatch(scanner, 1);
    const std::size_t before = PeakSampler::Now();
    PeakSampler sampler;
    const Timed t = TimeBatch(scanner, kSheets);
    const std::size_t peak = sampler.Stop();
    scanner.KeepBytes(true);
    const double added = (peak > before ? peak - before : 0) / 1e6;
    const bool ok = t.pages == 2u * kSheets && added <= kDriverPeakMB;
    std::printf(
        "driver's peak memory, duplex A4 300 dpi colour, auto size and deskew, %d sheets: %.0f MB "
        "over the %.0f MB held before the batch (at most %.0f%s)%s\n",
        kSheets, added, before / 1e6, kDriverPeakMB, added > kDriverPeakMB ? ": OVER" : "",
        t.pages == 2u * kSheets ? "" : " (the batch failed)");
    return ok;
}

/// The words of the command line that pick rows; none picks every row.
std::vector<std::string> g_picked;

bool Picked(const char* name) {
    if (g_picked.empty()) return true;
    for (const std::string& word : g_picked)
        if (std::strstr(name, word.c_str()) != nullptr) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) g_picked.emplace_back(argv[i]);
    Scanner scanner;
    int failures = 0;
    const Mode plain[] = {
        {"black and white", {1, 1, 300, true, true}, kPlainPasses},
        {"grey", {1, 8, 300, true, true}, kPlainPasses},
        {"colour", {3, 8, 300, true, true}, kPlainPasses},
    };
    double plainSheet = 0, textSheet = 0;
    for (const Mode& mode : plain)
        if (Picked(mode.name) &&
            !Measure(scanner, mode, mode.setup.bits == 1 ? &plainSheet : nullptr))
            ++failures;
    const Mode text{
        "bw, text enhancement", {1, 1, 300, true, true, false, false, true}, kTextPasses};
    if (Picked(text.name) && !Measure(scanner, text, &textSheet)) ++failures;
    // Both rows read the same raw bytes, so their times per sheet compare directly; their passes
    // would also carry the swing of two separately timed references.
    if (plainSheet > 0 && textSheet > 0) {
        const double ratio = textSheet / plainSheet;
        std::printf(
            "text enhancement against plain black and white (time ratio): %.2f (at most %.1f%s)\n",
            ratio, kTextRatio, ratio > kTextRatio ? ": OVER" : "");
        if (ratio > kTextRatio) ++failures;
    }
    const Paced paced[] = {
        {"200 dpi colour", {3, 8, 200, true, true}, kPacedRatio},
        {"300 dpi colour, auto size and deskew",
         {3, 8, 300, true, true, true, true},
         kPacedCorrectedRatio},
    };
    for (const Paced& row : paced)
        if (Picked(row.name) && !MeasurePaced(scanner, row)) ++failures;
    // Automatic size and deskew last: they are the slowest, and the least settled.
    const Mode corrected[] = {
        {"bw, auto size and deskew", {1, 1, 300, true, true, true, true}, kCorrectedPasses},
        {"grey, auto size and deskew", {1, 8, 300, true, true, true, true}, kCorrectedPasses},
        {"colour, auto size and deskew", {3, 8, 300, true, true, true, true}, kCorrectedPasses},
    };
    for (const Mode& mode : corrected)
        if (Picked(mode.name) && !Measure(scanner, mode)) ++failures;
    if (Picked("driver's peak memory") && !MeasureDriverMemory(scanner)) ++failures;
    // The figures speak for themselves; a failed one does not keep the benchmarks after this
    // one from running.
    std::printf("%d figure%s over its limit or not measured\n", failures, failures == 1 ? "" : "s");
    return 0;
}
