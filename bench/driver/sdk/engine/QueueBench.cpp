// An A4 grey page at 300 dpi in 1 MiB data messages through the driver's page queue and through
// the plain byte-limited queue that it is built on, each beside a memcpy of the page's bytes:
// layers that do not act on a window hand the messages on without copying, so they must cost a
// small part of one copy. Then the same page when the photometric layer inverts it in place.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "sdk/engine/ImageQueues.h"

using namespace sdk;

namespace {

constexpr std::int32_t kPageBytes = 2480 * 3508;
constexpr std::int32_t kMessageBytes = 1 << 20;
constexpr int kRuns = 7;

template <typename Queue>
double PageSeconds(Queue& queue, std::int32_t photometric) {
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        std::vector<SDKMsgC*> messages;
        messages.push_back(new SDKMsgWindowStartC(1));
        messages.push_back(new SDKMsgTagLongC(277, 1));
        messages.push_back(new SDKMsgTagLongC(258, 8));
        messages.push_back(new SDKMsgTagLongC(262, photometric));
        for (std::int32_t done = 0; done < kPageBytes; done += kMessageBytes) {
            auto* data = SDKMsgDataVarC::Create(std::min(kMessageBytes, kPageBytes - done));
            std::memset(data->GetData(), run, static_cast<std::size_t>(data->GetSize()));
            messages.push_back(data);
        }
        messages.push_back(new SDKMsgWindowDoneC);
        messages.push_back(new SDKMsgScanDoneC);
        // The messages taken are freed after the clock stops: freeing them is the reader's work,
        // not the queue's, and under Wine each block of 1 MiB goes back to the system, which
        // takes longer than the copy that the queue is measured against.
        std::vector<std::unique_ptr<SDKMsgC>> taken;
        taken.reserve(messages.size());
        const auto start = std::chrono::steady_clock::now();
        for (SDKMsgC* m : messages) queue.PutBuffer(m);
        for (;;) {
            SDKMsgC* m = queue.GetBuffer(kWaitForever, nullptr, 0);
            taken.emplace_back(m);
            if (m->GetType() == SDK_MSG_WINDOW_DONE) {
                if constexpr (requires { queue.FinishedWindow(); }) queue.FinishedWindow();
            }
            if (m->GetType() == SDK_MSG_SCAN_DONE) break;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

double MemcpySeconds() {
    std::vector<std::uint8_t> from(kPageBytes, 1), to(kPageBytes, 2);
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), to.size());
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        from[run] = to[run + 1];
        best = std::min(best, took.count());
    }
    return best;
}

void Report(const char* what, double seconds, const char* reference, double referenceSeconds,
            double limit) {
    const double ratio = seconds / referenceSeconds;
    std::printf("%-46s %8.3f ms   %-28s %8.3f ms   %.2fx (limit %.2fx)%s\n", what, seconds * 1e3,
                reference, referenceSeconds * 1e3, ratio, limit, ratio > limit ? "  OVER" : "");
}

}  // namespace

int main() {
    SDKMaxByteQueueC plain;
    plain.SetMaxBytes(0xFFFFFFFF);
    SDKWriteDataQueueC chain;
    chain.SetMaxBytes(0xFFFFFFFF);
    chain.SetScanAheadPages(5);
    // Warm up both: the allocator settles how it serves blocks of 1 MiB.
    PageSeconds(plain, 0);
    PageSeconds(chain, 0);
    const double copy = MemcpySeconds();
    Report("page through the plain queue", PageSeconds(plain, 0), "memcpy of the page", copy, 0.05);
    Report("page through the layers, none acting", PageSeconds(chain, 0), "memcpy of the page",
           copy, 0.05);
    Report("page through the layers, inverted", PageSeconds(chain, 1), "memcpy of the page", copy,
           2.0);
    return 0;
}
