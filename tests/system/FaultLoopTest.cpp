// A device command that fails anywhere in a two-sided batch, as a jam and as a pulled cable: the
// batch ends, only whole pages reach the host, and once the fault is gone the scanner scans.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Rig.h"
#include "sim/Control.h"

namespace systemtest {
namespace {

constexpr int kSheets = 2;
constexpr int kCaseSeconds = 120;
constexpr std::size_t kEndSlack = 2;  // the last commands of a batch that may not come

std::string CommandName(const std::vector<sim::LogEntry>& log, std::size_t n) {
    if (n == 0 || n > log.size()) return "?";
    char text[40];
    std::snprintf(text, sizeof text, "command %zu (opcode 0x%02X)", n, log[n - 1].cdb[0]);
    return text;
}

/// Fails every command of a clean batch in turn, as `kind` tells, and checks the batch it cut
/// and the batch after it.
void FailEveryCommand(const char* name, simcore::FaultKind kind) {
    Scanner scanner;
    ASSERT_TRUE(scanner.Configure({}));
    // The first batch of a driver calibrates the scanner first, and the batches after it do not:
    // the commands counted are those of a batch as every cut batch runs, else each fault would
    // land some forty commands later than the command it is named after, and those past the
    // end of the batch would never fire.
    ASSERT_EQ(scanner.ScanAgain(kSheets).pages.size(), 2u * kSheets);
    ASSERT_TRUE(scanner.Load(kSheets));
    sim::Control::ClearLog();
    const Batch clean = scanner.Read();
    const std::vector<sim::LogEntry> log = sim::Control::CommandLog();
    ASSERT_EQ(clean.Code(), kNoPage);
    ASSERT_EQ(clean.pages.size(), 2u * kSheets);
    std::printf("a clean batch of %d two-sided sheets takes %zu device commands\n", kSheets,
                log.size());

    for (std::size_t n = 1; n <= log.size(); ++n) {
        const std::string what = std::string(name) + " at " + CommandName(log, n);
        SCOPED_TRACE(what);
        std::printf("%s\n", what.c_str());
        std::fflush(stdout);
        ASSERT_TRUE(scanner.Load(kSheets));
        sim::Fault fault;
        fault.kind = kind;
        fault.sense = simcore::sense::kJam;
        sim::Control::ClearLog();
        ASSERT_TRUE(sim::Control::FaultAtCommand(static_cast<int>(n), fault));
        Batch cut;
        {
            Watchdog dog(what, kCaseSeconds);
            cut = scanner.Read();
        }
        // A batch may take a command less than the clean one (the panel is read by time), so a
        // fault at one of the last commands can lie past its end; any other must have fired.
        const std::vector<sim::LogEntry> cutLog = sim::Control::CommandLog();
        const bool fired = cutLog.size() >= n && cutLog[n - 1].outcome != simcore::Outcome::Good;
        const bool pastTheEnd = cutLog.size() < n && n + kEndSlack > log.size();
        EXPECT_TRUE(fired || pastTheEnd)
            << "the fault never fired: the batch took " << cutLog.size() << " commands";
        sim::Control::ClearFaults();
        sim::Control::PlugIn();

        EXPECT_TRUE(cut.pages.size() == clean.pages.size() || cut.end == host::PageEnd::kError)
            << cut.pages.size() << " pages and then code " << cut.Code();
        for (std::size_t i = 0; i < cut.pages.size() && i < clean.pages.size(); ++i)
            EXPECT_EQ(Differences(cut.pages[i], clean.pages[i]), "") << "page " << i;

        Batch next;
        {
            Watchdog dog("the batch after the " + what, kCaseSeconds);
            next = scanner.ScanAgain(1);
        }
        EXPECT_EQ(next.Code(), kNoPage);
        EXPECT_EQ(next.pages.size(), 2u);
        for (std::size_t i = 0; i < next.pages.size() && i < 2; ++i)
            EXPECT_EQ(Differences(next.pages[i], clean.pages[i]), "") << "page " << i;
        // One driver left stuck must not fail every later case too.
        if (next.pages.size() != 2u) scanner.Restart();
    }
}

TEST(NothingLost, AJamAtAnyCommandEndsTheBatchWithWholePagesOnlyAndTheNextBatchScans) {
    FailEveryCommand("jam", simcore::FaultKind::Sense);
}

TEST(NothingLost, APulledCableAtAnyCommandEndsTheBatchWithWholePagesOnlyAndTheNextBatchScans) {
    FailEveryCommand("unplug", simcore::FaultKind::Unplug);
}

}  // namespace
}  // namespace systemtest
