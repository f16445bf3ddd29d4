// The text-direction finder on the direction pages, each fed four ways at 200 and 300 dpi,
// through the library's entry as the driver calls it. Per page the outcome: upright (the turn
// found), left as fed (the finder unsure), or turned wrong; an upright page that gets turned is
// counted apart, and must never happen.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "direction/Pages.h"
#include "txo/txo20.h"

namespace {

using namespace qx::quality;

enum Outcome { kUpright, kAsFed, kWrong, kOutcomes };

struct Tally {
    int counts[kOutcomes] = {};
    int uprightTurned = 0;
};

Outcome Feed(const BitPage& page, int quarters, double& ms) {
    const DirectionImage image{page.rows.data(), page.lineBytes, page.width, page.height, page.dpi};
    std::int32_t degrees = 0;
    const auto t0 = std::chrono::steady_clock::now();
    const int result = OcrRecognizeDirection(&image, &degrees);
    ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (result != txo::kRecognized) return kAsFed;
    return degrees == 90 * quarters ? kUpright : kWrong;
}

}  // namespace

int main() {
    const char mark[kOutcomes] = {'+', '.', 'X'};
    Tally byTurn[4];
    int demandsMissed = 0, pages = 0;
    double ms = 0;
    std::printf(
        "Text direction per page fed turned by 0, 90, 180, 270: + upright, . left as fed "
        "(unsure), X turned wrong\n");
    std::printf("%-24s %3s  %-7s %s\n", "page", "dpi", "turns", "must");
    for (int kind = 0; kind < static_cast<int>(DirectionKinds().size()); ++kind) {
        for (int dpi : {200, 300}) {
            const DirectionPage page = MakeDirectionPage(kind, dpi);
            std::string marks;
            bool missed = false;
            for (int quarters = 0; quarters < 4; ++quarters) {
                const Outcome o = Feed(Turned(page.upright, quarters), quarters, ms);
                ++pages;
                ++byTurn[quarters].counts[o];
                if (quarters == 0 && o == kWrong) ++byTurn[0].uprightTurned;
                marks += mark[o];
                missed = missed || o == kWrong ||
                         (page.demand == DirectionDemand::Upright && o != kUpright);
            }
            demandsMissed += missed;
            std::printf("%-24s %3d  %-7s %s%s\n", page.name.c_str(), dpi, marks.c_str(),
                        page.demand == DirectionDemand::Upright ? "upright" : "not wrong",
                        missed ? "   MISSED" : "");
        }
    }
    std::printf("\n%-10s %8s %12s %13s %22s\n", "fed turned", "upright", "left as fed",
                "turned wrong", "upright pages turned");
    for (int quarters = 0; quarters < 4; ++quarters) {
        const Tally& t = byTurn[quarters];
        std::printf("%10d %8d %12d %13d %22s\n", quarters * 90, t.counts[kUpright],
                    t.counts[kAsFed], t.counts[kWrong],
                    quarters == 0 ? std::to_string(t.uprightTurned).c_str() : "-");
    }
    std::printf("pages whose demand is missed: %d (none allowed); finder %.1f ms a page\n",
                demandsMissed, pages > 0 ? ms / pages : 0);
    return 0;
}
