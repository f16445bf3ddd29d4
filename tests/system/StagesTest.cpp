// A batch cancelled, stopped or ended at any stage, with scan-ahead on and off: it ends, the next
// batch scans, and once the driver is gone it has left no thread, mutex or temporary file.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "Rig.h"
#include "sim/Control.h"

namespace systemtest {
namespace {

constexpr int kSheets = 2;
constexpr int kCaseSeconds = 120;
// A cancel every few device commands meets the batch at each of its stages: the set-up, the
// reads of every side, between the sheets and after the last.
constexpr std::uint32_t kCommandStride = 4;
constexpr std::uint16_t kScannerName = 1290;

// The cancel arrives once the device has seen this many commands.
std::atomic<std::uint32_t> g_cancelAt{0};
std::int32_t __stdcall CancelAtCommand() {
    const std::uint32_t at = g_cancelAt;
    return at != 0 && sim::Control::CommandCount() >= at ? kCancel : 0;
}
bool SetYield(Scanner& scanner, bool on) {
    const auto proc = on ? reinterpret_cast<std::intptr_t>(&CancelAtCommand) : 0;
    return scanner.Host().SetLong(kYield, static_cast<std::int32_t>(proc)) == 0;
}

// Stop and end come after this many whole pages.
int g_afterPages = 0;
bool StopAfterPages(Scanner& scanner, const Batch& batch) {
    if (static_cast<int>(batch.pages.size()) < g_afterPages) return true;
    scanner.Host().AbandonBatch();
    return false;
}
bool EndAfterPages(Scanner&, const Batch& batch) {
    return static_cast<int>(batch.pages.size()) < g_afterPages;
}

/// The named mutexes the driver holds while it runs.
std::vector<std::string> DriverMutexes(Scanner& scanner) {
    std::string name;
    scanner.Host().GetText(kScannerName, name);
    const std::string section = "VLM_MUTEX_QX410-" + name;
    return {section, section + "_1", section + "_0", section + "_None"};
}
std::vector<std::string> Existing(const std::vector<std::string>& mutexes) {
    std::vector<std::string> found;
    for (const std::string& name : mutexes)
        if (HANDLE m = ::OpenMutexA(SYNCHRONIZE, FALSE, name.c_str())) {
            ::CloseHandle(m);
            found.push_back(name);
        }
    return found;
}

std::string Joined(const std::vector<std::string>& names) {
    std::string out = "threads started in:";
    for (const std::string& name : names) out += " " + name;
    return out;
}

/// Threads that end a moment after their module is unloaded are given that moment.
int SettledThreadCount(int wanted) {
    int count = ThreadCount();
    for (int i = 0; i < 50 && count > wanted; ++i) {
        ::Sleep(100);
        count = ThreadCount();
    }
    return count;
}

enum class Stage { kCancelAtCommand, kStopAfterPages, kEndAfterPages };

struct Case {
    Stage stage;
    int at;
    std::string what;
};

/// One batch ended at its stage; after a cancel or a stop the same driver scans the next batch,
/// an end unloads the driver.
void RunCase(Scanner& scanner, const Case& c, const Batch& clean) {
    std::printf("%s\n", c.what.c_str());
    std::fflush(stdout);
    Watchdog dog(c.what, kCaseSeconds);
    if (c.stage == Stage::kEndAfterPages) scanner.Restart();
    ASSERT_TRUE(scanner.Load(kSheets));
    Batch batch;
    switch (c.stage) {
    case Stage::kCancelAtCommand:
        g_cancelAt = sim::Control::CommandCount() + static_cast<std::uint32_t>(c.at);
        ASSERT_TRUE(SetYield(scanner, true));
        batch = scanner.Read();
        g_cancelAt = 0;
        SetYield(scanner, false);
        EXPECT_TRUE(batch.Code() == kCancel || batch.pages.size() == 2u * kSheets)
            << batch.pages.size() << " pages, then " << batch.Code();
        break;
    case Stage::kStopAfterPages:
        g_afterPages = c.at;
        batch = scanner.Read(&StopAfterPages);
        break;
    case Stage::kEndAfterPages:
        g_afterPages = c.at;
        batch = scanner.Read(&EndAfterPages);
        break;
    }
    for (std::size_t i = 0; i < batch.pages.size() && i < clean.pages.size(); ++i)
        EXPECT_EQ(Differences(batch.pages[i], clean.pages[i]), "") << "page " << i;
    if (c.stage == Stage::kEndAfterPages) {
        scanner.Unload();
        return;
    }
    const Batch next = scanner.ScanAgain(1);
    EXPECT_EQ(next.Code(), kNoPage);
    EXPECT_EQ(next.pages.size(), 2u);
}

/// What a driver leaves once it is gone: its threads, its mutexes, its temporary files.
struct Leftovers {
    int threads;
    std::vector<std::string> files;
    std::vector<std::string> mutexes;

    void Check(const char* when) const {
        SCOPED_TRACE(when);
        Watchdog dog(std::string("the look for leftovers ") + when, kCaseSeconds);
        // A thread the system keeps (its thread pool waits a while before it ends) is no leak;
        // a thread of an unloaded module, or one more for every batch, is.
        const int now = SettledThreadCount(threads + 1);
        const std::vector<std::string> starts = ThreadStarts();
        EXPECT_LE(now, threads + 1) << Joined(starts);
        EXPECT_EQ(std::count(starts.begin(), starts.end(), "no module"), 0) << Joined(starts);
        EXPECT_EQ(Existing(mutexes), std::vector<std::string>{}) << "mutexes left";
        EXPECT_EQ(TemporaryFiles(), files) << "temporary files left";
    }
};

class Stages : public ::testing::TestWithParam<bool> {};

TEST_P(Stages, EveryStageEndsAndLeavesNothingBehind) {
    ScanSetup setup;
    setup.scanAhead = GetParam();
    Scanner scanner;
    Leftovers left;
    Batch clean;
    std::uint32_t commands = 0;
    {
        Watchdog dog("the batch without faults", kCaseSeconds);
        ASSERT_TRUE(scanner.Configure(setup));
        left.mutexes = DriverMutexes(scanner);
        ASSERT_FALSE(Existing(left.mutexes).empty()) << "the driver's mutex is not looked for";
        ASSERT_TRUE(scanner.Load(kSheets));
        const std::uint32_t first = sim::Control::CommandCount();
        clean = scanner.Read();
        ASSERT_EQ(clean.pages.size(), 2u * kSheets);
        commands = sim::Control::CommandCount() - first;
        scanner.Unload();
        // Some threads of the system stay once a module has run; a second load and end shows
        // what stays for good.
        scanner.Restart();
        scanner.Unload();
    }
    {
        // Counted as the checks count: with their watchdog's thread.
        Watchdog dog("the count of threads", kCaseSeconds);
        left.threads = SettledThreadCount(0);
    }
    left.files = TemporaryFiles();

    std::vector<Case> cases;
    for (std::uint32_t n = 1; n <= commands; n += kCommandStride)
        cases.push_back({Stage::kCancelAtCommand, static_cast<int>(n),
                         "cancel at command " + std::to_string(n)});
    for (int p = 0; p <= 2 * kSheets; ++p)
        cases.push_back({Stage::kStopAfterPages, p, "stop after " + std::to_string(p) + " pages"});

    // Cancels and stops on one driver, which scans on after each; then it ends.
    scanner.Restart();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunCase(scanner, c, clean);
    }
    scanner.Unload();
    left.Check("after the cancels and stops");

    // Each end on a driver of its own.
    for (int p = 0; p <= 2 * kSheets; ++p) {
        const Case c{Stage::kEndAfterPages, p, "end after " + std::to_string(p) + " pages"};
        SCOPED_TRACE(c.what);
        RunCase(scanner, c, clean);
        left.Check(c.what.c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(NothingLost, Stages, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ScanAhead" : "NoScanAhead"; });

}  // namespace
}  // namespace systemtest
