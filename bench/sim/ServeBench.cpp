// Serving the raw bytes of a sheet that repeats, against one pass: one table look-up per byte over
// the same bytes, timed in the same run. A repeated sheet is rendered once, so serving it must cost
// no more than that pass; the first sheet's rendering is printed beside it.

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "simcore/Bytes.h"
#include "simcore/Device.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

struct FixedClock : simcore::Clock {
    std::uint64_t NowMs() override { return 1; }
};

struct Rig {
    Rig() : state(std::make_unique<simcore::DeviceState>()) { simcore::PowerOn(*state); }
    simcore::Reply Run(std::vector<std::uint8_t> cdb, simcore::Direction direction,
                       std::vector<std::uint8_t> out, std::span<std::uint8_t> in = {}) {
        simcore::Device device(*state, sheets, pages, clock);
        return device.Execute({cdb, direction, out, in});
    }
    std::unique_ptr<simcore::DeviceState> state;
    simcore::PatternSource sheets;
    simcore::PageCache pages;
    FixedClock clock;
};

struct Mode {
    const char* name;
    int dpi, composition, bits, side;
};

void Prepare(Rig& rig, const Mode& m) {
    std::vector<std::uint8_t> w(52, 0);
    simcore::PutBE16(w, 6, 44);
    simcore::PutBE16(w, 10, m.dpi);
    simcore::PutBE16(w, 12, m.dpi);
    simcore::PutBE32(w, 22, 11232);
    simcore::PutBE32(w, 26, 14031);  // A4
    w[33] = static_cast<std::uint8_t>(m.composition);
    w[34] = static_cast<std::uint8_t>(m.bits);
    rig.Run({0x24, 0, 0, 0, 0, 0, 0, 0, 52, 0}, simcore::Direction::Out, w);
    std::vector<std::uint8_t> page(20, 0);
    page[4] = 0x32;
    page[5] = 14;
    page[6] = static_cast<std::uint8_t>(m.side);
    page[10] = 0x40;
    rig.Run({0xD6, 0x10, 0, 0, 20, 0}, simcore::Direction::Out, page);
    const std::vector<std::uint8_t> ids =
        m.side == 2 ? std::vector<std::uint8_t>{0, 1} : std::vector<std::uint8_t>{0};
    rig.Run({0x1B, 0, 0, 0, static_cast<std::uint8_t>(ids.size()), 0}, simcore::Direction::Out,
            ids);
}

/// Reads one page in 1 MiB READs into `into`; answers the bytes.
std::size_t ReadPage(Rig& rig, std::vector<std::uint8_t>& into) {
    const std::uint32_t chunk = 1 << 20;
    std::size_t total = 0;
    for (;;) {
        if (into.size() < total + chunk) into.resize(total + chunk);
        const auto r =
            rig.Run({0x28, 0, 0, 0, 0, 0, chunk >> 16, (chunk >> 8) & 0xFF, chunk & 0xFF, 0},
                    simcore::Direction::In, {}, std::span(into).subspan(total, chunk));
        total += r.transferred;
        if (r.outcome != simcore::Outcome::Good) return total;
    }
}

}  // namespace

int main() {
    const Mode modes[] = {{"grey 300 dpi duplex", 300, 2, 8, 2},
                          {"colour 600 dpi 12-bit", 600, 5, 12, 0}};
    bool ok = true;
    for (const Mode& m : modes) {
        Rig rig;
        const auto sheet = simcore::MakeSheet(
            simcore::PatternFace(simcore::PatternId::Bars, 0, 200),
            simcore::PatternFace(simcore::PatternId::Checker, 0, 200), 9921, 14031);
        for (int i = 0; i < 6; ++i) rig.state->feeder[rig.state->feederCount++] = sheet;
        Prepare(rig, m);
        std::vector<std::uint8_t> page;
        auto start = Clock::now();
        const std::size_t bytes = ReadPage(rig, page);
        const double first = Seconds(start);

        double serve = 1e9;
        for (int i = 0; i < 5; ++i) {  // the same sheet again: rendered once, now only served
            start = Clock::now();
            ReadPage(rig, page);
            serve = std::min(serve, Seconds(start));
        }
        std::vector<std::uint8_t> table(256), out(bytes);
        for (int i = 0; i < 256; ++i)
            table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
        double pass = 1e9;
        for (int i = 0; i < 5; ++i) {
            start = Clock::now();
            for (std::size_t j = 0; j < bytes; ++j) out[j] = table[page[j]];
            pass = std::min(pass, Seconds(start));
        }
        volatile std::uint8_t sink = out[bytes / 2];
        (void)sink;
        const double passes = serve / pass;
        std::printf(
            "sim serve %-22s %7.1f MB  first sheet %7.1f ms  repeated %6.1f ms  one pass %6.1f ms"
            "  = %.2f passes (reference: at most 1)\n",
            m.name, bytes / 1e6, first * 1e3, serve * 1e3, pass * 1e3, passes);
        ok = ok && passes <= 1.0;
    }
    return ok ? 0 : 1;
}
