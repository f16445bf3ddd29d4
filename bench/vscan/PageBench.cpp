// Speed of a page through the library's exports, duplex A4 at 300 dpi after calibration, in passes:
// one pass is one table look-up per byte over the same raw bytes, timed in the same run.
#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../tests/vscan/FakeScanner.h"
#include "Host.h"
#include "vlmip/vlmip.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kReferencePasses = 14.0;
constexpr double kColourPeakMiB = 150;  // colour duplex A4 at 300 dpi

struct Mode {
    const char* name;
    int composition, bits;
};

std::vector<std::uint8_t> Be(std::initializer_list<std::uint32_t> words) {
    std::vector<std::uint8_t> out;
    for (std::uint32_t w : words)
        for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<std::uint8_t>(w >> s));
    return out;
}

int Send(std::initializer_list<std::uint8_t> cdb, std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> block(cdb);
    return ExecWrite(block.data(), data.data(), static_cast<std::uint32_t>(data.size()));
}

std::vector<std::uint8_t> Window(int id, const Mode& m) {
    std::vector<std::uint8_t> w(56, 0);
    w[7] = 48;
    w[8] = static_cast<std::uint8_t>(id);
    w[10] = 300 >> 8;
    w[11] = 300 & 0xFF;
    w[12] = 300 >> 8;
    w[13] = 300 & 0xFF;
    const auto width = Be({9920}), length = Be({14031});  // A4 in 1/1200 inch
    std::copy(width.begin(), width.end(), w.begin() + 22);
    std::copy(length.begin(), length.end(), w.begin() + 26);
    w[30] = 128;
    w[32] = 128;
    w[33] = static_cast<std::uint8_t>(m.composition);
    w[34] = static_cast<std::uint8_t>(m.bits);
    return w;
}

/// Reads both sides of one sheet; answers the bytes delivered.
std::size_t ReadSheet() {
    std::size_t total = 0;
    const std::uint32_t chunk = 0x40000;
    std::vector<std::uint8_t> buffer(chunk);
    for (int side = 0; side < 2; ++side) {
        for (;;) {
            const std::uint8_t cdb[10] = {
                0x28, 0, 0, 0, 0, 0, chunk >> 16, (chunk >> 8) & 0xFF, chunk & 0xFF, 0};
            const int r = ExecRead(cdb, buffer.data(), chunk);
            if (r == 0) {
                total += chunk;
                continue;
            }
            std::uint8_t sense[14] = {};
            GetSenseData(sense, 14);
            if (r != -4999 || !(sense[2] & 0x20)) return 0;
            total += chunk - ((sense[3] << 24) | (sense[4] << 16) | (sense[5] << 8) | sense[6]);
            break;
        }
    }
    return total;
}

/// Resident memory of the process in MiB: now, or at its peak since the last reset; 0 where the
/// system does not tell.
double ResidentMiB(const char* field) {
#if defined(__linux__)
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kib = 0;
    const std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, field, n) == 0) kib = std::atof(line + n);
    std::fclose(status);
    return kib / 1024.0;
#else
    (void)field;
    return 0;
#endif
}
double CurrentMiB() { return ResidentMiB("VmRSS:"); }
double PeakMiB() { return ResidentMiB("VmHWM:"); }

/// Starts a new peak at the present use.
void ResetPeak() {
#if defined(__linux__)
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
#endif
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
    const Mode modes[] = {{"colour", 5, 8}, {"grey", 2, 8}, {"black and white", 0, 1}};
    int failures = 0;
    for (int edge : {0, 3})
        for (const Mode& mode : modes) {
            fake::Scanner device;
            device.sensor = true;
            device.renderOnce = true;
            device.pages = 1000;
            device.sheet = [](int x, int y, int side) {
                return static_cast<std::uint8_t>(180 + ((x / 40 + y / 40 + side) & 1) * 60);
            };
            vscan::DefaultHost().Reset();
            // The image-processing library's entries, linked into the benchmark; its error query
            // is what shows that the library is there.
            vscan::DefaultHost().RegisterEntry("IpGetLastError",
                                               reinterpret_cast<void*>(&::IpGetLastError));
            vscan::DefaultHost().RegisterEntry("BinalizeRectEx",
                                               reinterpret_cast<void*>(&::BinalizeRectEx));
            vscan::DefaultHost().RegisterEntry("CreateBinalizeHandle",
                                               reinterpret_cast<void*>(&::CreateBinalizeHandle));
            vscan::DefaultHost().RegisterEntry("ReleaseBinalizeHandle",
                                               reinterpret_cast<void*>(&::ReleaseBinalizeHandle));
            vscan::DefaultHost().RegisterEntry("EdgeFuncStartEx",
                                               reinterpret_cast<void*>(&::EdgeFuncStartEx));
            vscan::DefaultHost().RegisterEntry("EdgeFuncContEx",
                                               reinterpret_cast<void*>(&::EdgeFuncContEx));
            vscan::DefaultHost().RegisterEntry("EdgeFuncFinishEx",
                                               reinterpret_cast<void*>(&::EdgeFuncFinishEx));
            vscan::DefaultHost().RegisterEntry("EdgeFuncEx",
                                               reinterpret_cast<void*>(&::EdgeFuncEx));
            vscan::DefaultHost().RegisterEntry("CreateEdgeFuncHandle",
                                               reinterpret_cast<void*>(&::CreateEdgeFuncHandle));
            vscan::DefaultHost().RegisterEntry("ReleaseEdgeFuncHandle",
                                               reinterpret_cast<void*>(&::ReleaseEdgeFuncHandle));
            const double held = CurrentMiB();  // the process before the library has a page
            CreateVirtualScan();
            const vscan::DriverInformation record = device.Record(0x40000);
            SetDriverInformation(&record);
            std::vector<std::uint8_t> units(20, 0);
            units[8] = 1200 >> 8;
            units[9] = 1200 & 0xFF;
            Send({0x15, 0x10, 0, 0, 20, 0}, units);
            std::vector<std::uint8_t> readControl(20, 0), filter(20, 0), addon(20, 0);
            readControl[4] = 0x32;
            readControl[6] = 2;
            readControl[10] = 0x40;  // batch
            filter[4] = 0x36;
            filter[7] =
                static_cast<std::uint8_t>(edge);  // 3: edge emphasis as a default scan asks for it
            addon[4] = 0x30;
            Send({0xD6, 0x10, 0, 0, 20, 0}, readControl);
            Send({0xD6, 0x10, 0, 0, 20, 0}, filter);
            Send({0xD6, 0x10, 0, 0, 20, 0}, addon);
            Send({0x24, 0, 0, 0, 0, 0, 0, 0, 56, 0}, Window(0, mode));
            Send({0x24, 0, 0, 0, 0, 0, 0, 0, 56, 0}, Window(1, mode));
            if (Send({0x1B, 0, 0, 0, 2, 0}, {0, 1}) != 0) {
                std::printf("%s: SCAN failed\n", mode.name);
                ++failures;
                DestroyVirtualScan();
                continue;
            }
            const std::size_t first = ReadSheet();  // calibrates, renders the sheet once
            double pass = 1e9;
            {
                const std::vector<std::uint8_t> raw = device.rendered;
                std::uint8_t table[256];
                for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(255 - i);
                std::vector<std::uint8_t> out(raw.size());
                for (int k = 0; k < 3; ++k) {
                    const auto t0 = Clock::now();
                    for (std::size_t i = 0; i < raw.size(); ++i) out[i] = table[raw[i]];
                    pass = std::min(pass, Seconds(Clock::now() - t0));
                }
                volatile std::uint8_t sink = out[out.size() / 2];
                (void)sink;
            }
            const std::size_t rawBytes = device.rendered.size();

            double sheet = 1e9;
            std::size_t bytes = 0;
            for (int k = 0; k < 3; ++k) {
                const auto t0 = Clock::now();
                bytes = ReadSheet();
                sheet = std::min(sheet, Seconds(Clock::now() - t0));
            }
            const double passes = sheet / pass;
            // Both are held to the reference: without edge emphasis and with the driver's default
            // strength, whose filter runs in the image-processing library.
            const bool over = passes > kReferencePasses;
            std::printf(
                "duplex A4 300 dpi %-16s edge %d %8.1f ms per sheet = %5.1f passes (reference at "
                "most %.0f%s; "
                "one pass %.1f ms over %zu raw bytes; %zu bytes out)\n",
                mode.name, edge, sheet * 1000, passes, kReferencePasses, over ? ": OVER" : "",
                pass * 1000, rawBytes, bytes);
            if (bytes == 0 || first == 0 || over) ++failures;
            // Memory over a batch: more sheets must not raise the peak. What the library holds
            // is the peak less the process before it and the simulated device's rendered sheet.
            // Only the first row (colour) starts clean: a later one counts as held what the
            // allocator kept from the rows before, so its figure reads low.
            ResetPeak();
            const double rendered = rawBytes / 1048576.0;
            for (int k = 0; k < 4; ++k) ReadSheet();
            const double before = PeakMiB() - held - rendered;
            for (int k = 0; k < 4; ++k) ReadSheet();
            const double after = PeakMiB() - held - rendered;
            if (held > 0) {
                const bool colour = mode.composition == 5;
                const bool high = colour && after > kColourPeakMiB;
                std::printf(
                    "  the library's peak memory %.0f MiB after 4 sheets, %.0f MiB after 4 more "
                    "(flat: growth below 5%%",
                    before, after);
                if (colour) std::printf("; at most %.0f MiB", kColourPeakMiB);
                std::printf("%s)\n", high ? ": OVER" : "");
                // A later row's figure can read below zero (see above): the growth is held to 5%
                // of the figure's size, so that an unchanged negative figure is not taken as
                // growth.
                if (after - before > 0.05 * std::max(std::abs(before), 1.0) || high) ++failures;
            }
            const std::uint8_t unload[10] = {0x31, 0};
            ExecNone(unload, 10);
            DestroyVirtualScan();
        }
    return failures == 0 ? 0 : 1;
}
