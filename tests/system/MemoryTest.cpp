// What a long day of scanning costs the host's process: memory and handles do not grow with the
// sheets, the largest pages stay within a modest peak whether the host keeps up or stalls, and the
// largest page of all fits the 32-bit address space.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "Rig.h"
#include "sim/Control.h"

namespace systemtest {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr int kCaseSeconds = 600;

double MiB(std::uint64_t bytes) { return static_cast<double>(bytes) / kMiB; }

/// Scans `sheets` more two-sided sheets in batches of the feeder's usual load.
void ScanSheets(Scanner& scanner, int sheets) {
    constexpr int kBatch = 10;
    for (int done = 0; done < sheets; done += kBatch) {
        const Batch batch = scanner.ScanAgain(kBatch);
        ASSERT_EQ(batch.pages.size(), 2u * kBatch) << "after " << done << " sheets";
        ASSERT_EQ(batch.Code(), kNoPage);
    }
}

TEST(NothingLost, TwoHundredSheetsEndWithTheMemoryAndHandlesOfTwenty) {
    Watchdog dog("200 sheets", kCaseSeconds);
    Scanner scanner;
    scanner.KeepBytes(false);
    ASSERT_TRUE(scanner.Configure({1, 8, 200, true, true}));
    ScanSheets(scanner, 20);
    const Usage early = UsageNow();
    ScanSheets(scanner, 180);
    const Usage late = UsageNow();
    std::printf(
        "after 20 sheets: %.1f MiB, %u handles, %d threads; after 200: %.1f MiB, %u "
        "handles, %d threads\n",
        MiB(early.committedBytes), early.handles, early.threads, MiB(late.committedBytes),
        late.handles, late.threads);
    EXPECT_LE(late.committedBytes, early.committedBytes + early.committedBytes / 10);
    EXPECT_LE(late.handles, early.handles + early.handles / 10);
    EXPECT_LE(late.threads, early.threads);
}

TEST(NothingLost, ADriverLoadedScannedAndFreedAgainAndAgainGivesItsMemoryBack) {
    // A host that ends and unloads the driver after each batch, as the TWAIN source's clients do
    // between their sessions: what the driver kept for its next page goes with it.
    Watchdog dog("loads and frees", kCaseSeconds);
    Scanner scanner;
    scanner.KeepBytes(false);
    ASSERT_TRUE(scanner.Configure({1, 8, 200, true, true}));
    const auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            scanner.Restart();
            const Batch batch = scanner.ScanAgain(2);
            ASSERT_EQ(batch.pages.size(), 4u) << "load " << i;
            ASSERT_EQ(batch.Code(), kNoPage);
        }
    };
    cycles(3);
    const Usage early = UsageNow();
    constexpr int kLoads = 12;
    cycles(kLoads);
    const Usage late = UsageNow();
    std::printf("after 3 loads: %.1f MiB; after %d more: %.1f MiB\n", MiB(early.committedBytes),
                kLoads, MiB(late.committedBytes));
    // A load that keeps back what it kept for its next page leaves some 4 MiB here; the memory of
    // loads that give it all back varies by a few MiB from run to run.
    EXPECT_LE(late.committedBytes, early.committedBytes + kLoads * kMiB);
}

/// Stalls the host at the first page until the driver has fed what it will feed without it.
bool StallAtFirstPage(Scanner&, const Batch& batch) {
    if (batch.pages.size() != 1) return true;
    constexpr DWORD kQuiet = 2000, kStep = 250, kLongest = 60000;
    int fed = sim::Control::SheetsFed();
    DWORD quiet = 0;
    for (DWORD waited = 0; quiet < kQuiet && waited < kLongest; waited += kStep) {
        ::Sleep(kStep);
        const int now = sim::Control::SheetsFed();
        quiet = now == fed ? quiet + kStep : 0;
        fed = now;
    }
    return true;
}

struct Peak {
    std::uint64_t bytes = 0;
    std::size_t pages = 0;
    std::int32_t code = 0;
};

Peak ScanWatched(Scanner& scanner, int sheets, bool (*afterPage)(Scanner&, const Batch&)) {
    scanner.Load(sheets);
    PeakWatch watch;
    const Batch batch = scanner.Read(afterPage);
    return {watch.Stop(), batch.pages.size(), batch.Code()};
}

TEST(NothingLost, ColourDuplexAt300DpiPeaksWithinItsBoundAlsoWithAHostThatStalls) {
    Watchdog dog("peak memory", kCaseSeconds);
    constexpr std::uint64_t kKeepingUp = 300 * kMiB;
    Scanner scanner;
    scanner.KeepBytes(false);
    ASSERT_TRUE(scanner.Configure({3, 8, 300, true, true}));
    ScanSheets(scanner, 1);  // the first batch calibrates

    const Peak keepingUp = ScanWatched(scanner, 4, nullptr);
    EXPECT_EQ(keepingUp.pages, 8u);
    EXPECT_EQ(keepingUp.code, kNoPage);
    std::printf("300 dpi colour duplex, a host that keeps up: peak %.1f MiB\n",
                MiB(keepingUp.bytes));
    EXPECT_LE(keepingUp.bytes, kKeepingUp);

    // A host that stalls lets the driver scan ahead as far as it goes; more sheets in the feeder
    // must not take more memory.
    Peak stalled[2];
    const int sheets[2] = {4, 10};
    for (int i = 0; i < 2; ++i) {
        stalled[i] = ScanWatched(scanner, sheets[i], StallAtFirstPage);
        EXPECT_EQ(stalled[i].pages, 2u * sheets[i]);
        EXPECT_EQ(stalled[i].code, kNoPage);
        std::printf("300 dpi colour duplex, a host that stalls with %d sheets: peak %.1f MiB\n",
                    sheets[i], MiB(stalled[i].bytes));
    }
    EXPECT_LE(stalled[1].bytes, stalled[0].bytes + stalled[0].bytes / 10);
}

TEST(NothingLost, ALegalSheetAt600DpiColourDuplexWithDeskewScansIn32Bits) {
    Watchdog dog("Legal at 600 dpi", kCaseSeconds);
    static_assert(sizeof(void*) == 4, "the point is the 32-bit address space");
    Scanner scanner(Paper::kLegal);
    scanner.KeepBytes(false);
    scanner.Skew(2);  // so that the deskew has a sheet to turn
    ScanSetup setup{3, 8, 600, true, true};
    setup.deskew = true;
    ASSERT_TRUE(scanner.Configure(setup));
    scanner.Load(1);
    PeakWatch watch;
    const Batch batch = scanner.Read();
    const std::uint64_t peak = watch.Stop();
    ASSERT_EQ(batch.pages.size(), 2u) << "code " << batch.Code();
    EXPECT_EQ(batch.Code(), kNoPage);
    for (const host::Page& page : batch.pages) {
        std::printf("Legal at 600 dpi: %d x %d, %d samples\n", page.Long(kImageWidth),
                    page.Long(kImageLength), page.Long(kSamplesPerPixel));
        EXPECT_GE(page.Long(kImageWidth), 5100 * 99 / 100);
        EXPECT_GE(page.Long(kImageLength), 8400 * 99 / 100);
        EXPECT_EQ(page.Long(kSamplesPerPixel), 3);
    }
    std::printf("Legal at 600 dpi colour duplex with deskew: peak %.1f MiB\n", MiB(peak));
}

}  // namespace
}  // namespace systemtest
