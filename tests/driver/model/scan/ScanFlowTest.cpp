// The scan flow against a driver whose device answers are scripted: batch events, scan
// conditions, the initialisation's retries, READ passes and their plan, size reports.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <deque>
#include <string>
#include <vector>

#include "common/Interaction.h"
#include "common/ScopeGuard.h"
#include "FlowDriver.h"
#include "model/FilterThread.h"
#include "model/PageImageBuffer.h"
#include "model/Profile.h"
#include "model/Sizes.h"
#include "model/SDKDriverC.h"
#include "tags/ModelTags.h"

namespace {

constexpr int kNoPage = -4401;
constexpr int kNotReady = -4400;
constexpr int kShortRead = -4700;

/// The common driver with its device replaced by a script and a record of the commands.
class ScriptedDriver : public testing_flow::FlowDriver {
public:
    std::vector<std::string> log;
    std::deque<int> readyAnswers;                         // TEST UNIT READY, then 0
    std::deque<std::array<std::int32_t, 4>> sizeReports;  // READ 0x80 of the document
    std::array<std::int32_t, 4> reference{0, 0, 10200, 16800};
    std::array<std::int32_t, 4> margins{1, 2, 3, 4};
    std::deque<std::pair<int, int>> readAnswers;  // {code, residue}; empty: whole READs
    bool locked = false;

    std::int32_t TestUnitReady() override {
        log.push_back("TUR");
        if (readyAnswers.empty()) return 0;
        const int answer = readyAnswers.front();
        readyAnswers.pop_front();
        return answer;
    }
    std::int32_t CheckUnitReady() override {
        log.push_back("CheckUnitReady");
        return 0;
    }
    void ModeSelect() override { log.push_back("ModeSelect"); }
    void SetWindow(const model::ScanWindowParams& p) override {
        log.push_back("SetWindow " + std::to_string(p.side));
    }
    void DefineScanMode(std::int32_t batch, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                        std::int32_t) override {
        log.push_back("DefineScanMode " + std::to_string(batch));
    }
    void ObjectPosition(std::int32_t f) override {
        log.push_back("ObjectPosition " + std::to_string(f));
    }
    void StartScan(bool duplex, bool front) override {
        log.push_back(std::string("Scan ") + (duplex ? "duplex" : front ? "front" : "back"));
    }
    void ScanReadPanel() override { log.push_back("ReadPanel"); }
    bool IsScanLocked(std::int32_t) override { return locked; }
    void SendGammaForScan() override {}
    void SendDefaultGamma() override {}
    std::int32_t ReadImageData(void* buffer, std::uint32_t bytes, std::int32_t* error) override {
        log.push_back("READ " + std::to_string(bytes));
        std::memset(buffer, 0x5A, bytes);
        if (readAnswers.empty()) return 0;
        const auto [code, residue] = readAnswers.front();
        readAnswers.pop_front();
        if (code == 0) return 0;
        *error = code;
        pM->m_lResidue = residue;
        return 1;
    }
    void ReadRoundEnd(bool, bool) override { log.push_back("RoundEnd"); }
    void ExecRead(sdk::SDKCmdC& command, sdk::SDKCmdC& data, std::uint32_t length) override {
        // READ(10): the transfer identification in bytes 4 and 5.
        const std::uint8_t* cdb = command.GetBuffer();
        const std::uint32_t id = std::uint32_t{cdb[4]} << 8 | cdb[5];
        log.push_back("READ size " + std::to_string(id));
        std::array<std::int32_t, 4> values = id == 101 ? reference
                                             : id == 1 ? margins
                                                       : std::array<std::int32_t, 4>{};
        if (id == 0 && !sizeReports.empty()) {
            values = sizeReports.front();
            if (sizeReports.size() > 1) sizeReports.pop_front();
        }
        std::uint8_t* out = data.GetBuffer();
        for (int i = 0; i < 4 && 4u * i + 3 < length; ++i) {
            const auto v = static_cast<std::uint32_t>(values[i]);
            out[4 * i] = v >> 24, out[4 * i + 1] = v >> 16, out[4 * i + 2] = v >> 8,
                    out[4 * i + 3] = v;
        }
    }
    /// What the events put on a queue: the queue's name and the message.
    struct Queued {
        std::string queue;
        std::unique_ptr<sdk::SDKMsgC> message;
    };
    std::vector<Queued> queued;
    void PutBuffer(sdk::SDKQueueC& queue, sdk::SDKMsgC* message) override {
        const std::string name = &queue == &m_ExtraQueue    ? "pending"
                                 : &queue == &m_DriverQueue ? "image"
                                                            : "other";
        queued.push_back({name, std::unique_ptr<sdk::SDKMsgC>(message)});
    }
    void ScanCancelCommon() override { log.push_back("ScanCancelCommon"); }
    /// An 8-bit grey line: a byte a pixel.
    std::int32_t GetByteSyncFor(std::int32_t width, std::int32_t, std::int32_t,
                                std::int32_t) override {
        return width;
    }
    tags::DriverTags& T() { return *m_pTags; }
};

/// A tag's value set as a restored setting would be, without the checks of a host's set.
void Set(sdk::SDKTagBaseC& tag, std::int32_t value) { tag.UserSetLong(0, value); }

int Thrown(const std::function<void()>& f) {
    try {
        f();
    } catch (int code) {
        return code;
    }
    return 0;
}

/// Pauses are counted, not waited.
class CountedPauses {
public:
    CountedPauses() {
        qx::SetPauseFn([this](DWORD ms, HANDLE) {
            ++count;
            total += ms;
            return false;
        });
    }
    ~CountedPauses() { qx::SetPauseFn({}); }
    int count = 0;
    DWORD total = 0;
};

TEST(InitializeScanner, RetriesNotReadyTenTimesThenEndsQuietly) {
    ScriptedDriver driver;
    CountedPauses pauses;
    driver.readyAnswers.assign(12, kNotReady);
    EXPECT_NO_THROW(driver.InitializeScanner());
    EXPECT_EQ(std::count(driver.log.begin(), driver.log.end(), "TUR"), 10);
    EXPECT_EQ(pauses.count, 10);
    EXPECT_EQ(pauses.total, 1000u);
}

TEST(InitializeScanner, UnloadsOnceReadyAndPassesOtherErrorsOn) {
    ScriptedDriver driver;
    CountedPauses pauses;
    driver.readyAnswers = {kNotReady, 0};
    driver.pM->m_ScannerState.flags[0] = 1;
    driver.InitializeScanner();
    EXPECT_EQ(driver.log, (std::vector<std::string>{"TUR", "TUR", "ObjectPosition 0"}));
    EXPECT_FALSE(driver.ScannerState(0x1));
    driver.readyAnswers = {-4426};
    EXPECT_THROW(
        {
            try {
                driver.InitializeScanner();
            } catch (int code) {
                EXPECT_EQ(code, -4426);
                throw;
            }
        },
        int);
}

TEST(ScanConditions, ASimplexPageGetsOneWindowBeforeTheScanMode) {
    ScriptedDriver driver;
    ASSERT_EQ(Thrown([&] { driver.ScanConditionSetup(); }), 0);
    ASSERT_FALSE(driver.pM->m_bDuplexPage);
    const std::vector<std::string> expected{"ReadPanel", "CheckUnitReady", "ModeSelect",
                                            "SetWindow 0", "DefineScanMode 0"};
    EXPECT_EQ(driver.log, expected);
    EXPECT_TRUE(driver.ScannerState(0x20));
    driver.log.clear();
    driver.pM->m_ScannerState.flags[0] = 1;  // a running scan keeps panel, readiness and units
    driver.ScanConditionSetup();
    EXPECT_EQ(driver.log.front(), "SetWindow 0");
}

TEST(BatchStart, ALockedScanIsRefusedAndLeavesNoBusyMark) {
    ScriptedDriver driver;
    driver.locked = true;
    EXPECT_EQ(Thrown([&] { driver.ScanBatchStart(0); }), -4404);
    EXPECT_EQ(driver.pM->EventBusyBits, 0u);
}

TEST(BatchStart, APanelStopRightAfterTheLastPageMeansNoPage) {
    ScriptedDriver driver;
    Set(driver.T().m_ScanAhead, 0);
    Set(driver.T().m_MaxTime, 50);  // five seconds
    driver.pM->m_bStopRequest = true;
    driver.pM->m_dwLastPageTick = ::GetTickCount();
    EXPECT_EQ(Thrown([&] { driver.CheckNoPageAfterStop(1); }), kNoPage);
    EXPECT_FALSE(driver.pM->m_bStopRequest);
    driver.pM->m_bStopRequest = true;
    driver.pM->m_dwLastPageTick = ::GetTickCount() - 60000;
    EXPECT_FALSE(driver.CheckNoPageAfterStop(2));
    EXPECT_FALSE(driver.pM->m_bStopRequest);
    driver.pM->m_bStopRequest = true;
    EXPECT_FALSE(driver.CheckNoPageAfterStop(3));  // only batch start and page loaded
}

/// A page scan that fails with what `fail` throws.
class FailingPageScan : public ScriptedDriver {
public:
    std::function<void()> fail;
    void PageScanCommon(std::int32_t) override { fail(); }
};

TEST(PageLoaded, AnyFailureOfThePageScanLeavesTheDriverIdle) {
    const struct {
        const char* name;
        std::function<void()> fail;
    } cases[] = {{"a device error", [] { throw -4426; }},
                 {"no memory", [] { throw std::bad_alloc(); }}};
    for (const auto& c : cases) {
        FailingPageScan driver;
        driver.fail = c.fail;
        driver.pM->m_ReSamplingSwitch.decided = driver.pM->m_ReSamplingSwitch.on = true;
        driver.pM->m_ScannerState.flags[0] = 1;  // scanning: page loaded keeps the switch
        // The batch's sizes as batch start made them (the scripted tags cannot make them).
        driver.pM->m_lpBatchScanSize = new model::BatchScanSize[1];
        driver.pM->m_lBatchScanSizeCount = 1;
        EXPECT_ANY_THROW(driver._ScanPageLoaded(0)) << c.name;
        EXPECT_EQ(driver.pM->m_lpBatchScanSize, nullptr) << c.name;
        EXPECT_FALSE(driver.pM->m_ReSamplingSwitch.decided) << c.name;
    }
}

// The readiness test's answer is not the event's: a scanner that is not ready fails in the page
// scan, and that failure takes the driver back to idle. This driver also refuses to have
// DocumentPlace put back on the way out, which must not end the program.
TEST(PageLoaded, AScannerThatIsNotReadyFailsInThePageScanAndGoesBackToIdle) {
    // No earlier page whose parameters could have changed.
    struct FirstPage : FailingPageScan {
        std::int32_t EraseOnChangedParameters() override { return 0; }
    } driver;
    driver.readyAnswers = {kNotReady};
    bool scanned = false;
    driver.fail = [&] {
        scanned = true;
        throw kNotReady;
    };
    driver.pM->m_lpBatchScanSize = new model::BatchScanSize[1];
    driver.pM->m_lBatchScanSizeCount = 1;
    EXPECT_EQ(Thrown([&] { driver.ScanPageLoaded(0); }), kNotReady);
    EXPECT_TRUE(scanned);
    EXPECT_EQ(driver.pM->m_lpBatchScanSize, nullptr);
}

// The scan thread's readiness test decides nothing: a scanner that is not ready still gets its
// batch, whose own failure is what the caller sees. This driver also refuses to have DocumentPlace
// put back, which must neither hide that failure nor leave the driver marked as scanning.
TEST(ScanPages, AScannerThatIsNotReadyStillStartsTheBatch) {
    struct NotReady : ScriptedDriver {
        void ScanBatchStart(std::uint32_t) override {
            log.push_back("BatchStart");
            throw -4426;
        }
        void ScanBatchFinish(std::uint32_t) override { log.push_back("BatchFinish"); }
    } driver;
    driver.readyAnswers = {kNotReady};
    EXPECT_EQ(Thrown([&] { driver.ScanPages(1, 0); }), -4426);
    EXPECT_NE(std::find(driver.log.begin(), driver.log.end(), "BatchStart"), driver.log.end());
    EXPECT_FALSE(driver.pM->m_bInScanPages);
    EXPECT_EQ(driver.pM->m_hScanThread, nullptr);
}

/// The first tries of a page fail at the panel, and the operator's answers to them are scripted.
class RetriedPageScan : public ScriptedDriver {
public:
    std::deque<std::int32_t> answers;  // of ScanErrProc; none left ends the page step
    int panelCalls = 0, failingPanelCalls = 0;
    std::int32_t ScanErrProc(std::int32_t, std::int32_t) override {
        if (answers.empty()) throw kNoPage;
        const std::int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::int32_t SetPanelState(std::int32_t, bool) override {
        if (++panelCalls <= failingPanelCalls) throw -4426;
        return 0;
    }
    void LoadPaper(std::int32_t, std::int32_t, std::int32_t) override {}
};

TEST(PageScanCommon, OnceATryIsToSetUpOnlyALaterFailureKeepsItSo) {
    constexpr std::int32_t kRetry = 1, kSetUpOnly = 3, kPageLoaded = 2;
    RetriedPageScan driver;
    driver.pM->m_lJobSepSource = 1;  // a job separation at this page
    driver.failingPanelCalls = 2;
    driver.answers = {kSetUpOnly, kRetry};
    driver.PageScanCommon(kPageLoaded);
    EXPECT_TRUE(driver.answers.empty());
    EXPECT_EQ(driver.panelCalls, 3);  // the third try ended after its set-up
}

TEST(ReadRound, AShortReadEndsThePageWithWhatCame) {
    ScriptedDriver driver;
    driver.pM->m_MaxTransferBytes = 65536;
    driver.pM->m_lTransferUnit = 2;
    std::unique_ptr<sdk::SDKMsgDataBaseC> block(sdk::SDKMsgDataVarC::Create(50000));
    driver.readAnswers = {{kShortRead, 1000}};
    std::int32_t error = 0;
    EXPECT_TRUE(driver.ReadRound(block.get(), 50000, error, 0));
    EXPECT_EQ(error, kShortRead);
    EXPECT_EQ(block->GetSize(), 49000);
    EXPECT_EQ(driver.log.back(), "RoundEnd");
}

TEST(ReadRound, AResidueOutsideTheReadIsAFailureNotAPageEnd) {
    // The device's count of bytes not sent, as the sense information carries it (unsigned on
    // the wire): more than was asked, or past 2^31, cannot describe this READ.
    const std::int32_t residues[] = {4001, 5000, -1, INT32_MIN, INT32_MIN + 3000};
    for (const std::int32_t residue : residues) {
        ScriptedDriver driver;
        driver.pM->m_MaxTransferBytes = 65536;
        std::unique_ptr<sdk::SDKMsgDataBaseC> block(sdk::SDKMsgDataVarC::Create(4000));
        driver.readAnswers = {{kShortRead, residue}};
        std::int32_t error = 0;
        EXPECT_TRUE(driver.ReadRound(block.get(), 4000, error, 0)) << residue;
        EXPECT_EQ(error, -4433) << residue;
        EXPECT_EQ(block->GetSize(), 0) << residue;
    }
}

TEST(ReadRound, AResidueOfTheWholeReadEndsThePageEmpty) {
    ScriptedDriver driver;
    driver.pM->m_MaxTransferBytes = 65536;
    std::unique_ptr<sdk::SDKMsgDataBaseC> block(sdk::SDKMsgDataVarC::Create(4000));
    driver.readAnswers = {{kShortRead, 4000}};
    std::int32_t error = 0;
    EXPECT_TRUE(driver.ReadRound(block.get(), 4000, error, 0));
    EXPECT_EQ(error, kShortRead);
    EXPECT_EQ(block->GetSize(), 0);
}

TEST(ReadRound, ReadsInPassesOfTheMaximumTransfer) {
    ScriptedDriver driver;
    driver.pM->m_MaxTransferBytes = 1001;
    driver.pM->m_lTransferUnit = 2;
    std::unique_ptr<sdk::SDKMsgDataBaseC> block(sdk::SDKMsgDataVarC::Create(2500));
    std::int32_t error = 0;
    EXPECT_FALSE(driver.ReadRound(block.get(), 2500, error, 0));
    EXPECT_EQ(driver.log, (std::vector<std::string>{"READ 1000", "READ 1000", "READ 500"}));
    EXPECT_EQ(block->GetSize(), 2500);
}

TEST(ReadRound, NeverReadsMoreThanTheBlockHolds) {
    ScriptedDriver driver;
    std::unique_ptr<sdk::SDKMsgDataBaseC> block(sdk::SDKMsgDataVarC::Create(100));
    std::int32_t error = 0;
    EXPECT_EQ(Thrown([&] { driver.ReadRound(block.get(), 101, error, 0); }), -4433);
    EXPECT_TRUE(driver.log.empty());
}

/// Lines whose size follows GetByteSync's flags as the model's do: the second flag asks for the
/// plain bitonal line (13 bytes), else the line is counted as grey (100 bytes).
class FlagSizedDriver : public ScriptedDriver {
public:
    std::vector<std::pair<bool, bool>> flags;  // GetByteSync's two flags at the pass resolution
    std::int32_t GetByteSync(std::int32_t resolution, bool flagB, bool flagC, std::int32_t,
                             std::int32_t) override {
        if (resolution == 300) flags.emplace_back(flagB, flagC);
        return flagC ? 13 : 100;
    }
};

TEST(ImageDataReceive, APassIsCutIntoLinesOfTheSizeItsFlagsAskFor) {
    struct Case {
        const char* name;
        bool withSize, second, sizePending;
        std::int32_t lineBytes, pageBytes;  // a short read leaves 1000 - 4 bytes
    };
    const Case cases[] = {
        {"the bitonal pass of text direction", true, true, false, 13, 988},
        {"a pass of the page's own lines", false, false, false, 100, 900},
        {"a page whose size is still to come keeps its last part line", false, true, true, 13, 996},
    };
    for (const Case& c : cases) {
        FlagSizedDriver driver;
        driver.pM->m_MaxTransferBytes = 65536;
        Set(driver.T().m_TagAutoSize, c.sizePending ? 1 : 0);
        model::TransferPlan& plan = driver.CurrentPlan();
        plan.bStarted = true;
        plan.lRoundBytes = plan.lLastRoundBytes = 1000;
        plan.lRounds = 1;
        plan.Reset();
        driver.readAnswers = {{kShortRead, 4}};
        model::PageImageBufferC page;
        EXPECT_EQ(Thrown([&] {
                      driver.ImageDataReceiveSide(nullptr, nullptr, &page, 300, c.withSize,
                                                  c.second, 1, 1);
                  }),
                  0)
            << c.name;
        ASSERT_FALSE(driver.flags.empty()) << c.name;
        for (const auto& [flagB, flagC] : driver.flags) {
            EXPECT_EQ(flagB, c.withSize) << c.name;
            EXPECT_EQ(flagC, c.second) << c.name;
        }
        EXPECT_EQ(page.dwLineBytes, static_cast<std::uint32_t>(c.lineBytes)) << c.name;
        EXPECT_EQ(page.GetSize(), static_cast<std::uint32_t>(c.pageBytes)) << c.name;
    }
}

TEST(TransferPlan, APageOfThreeTransfersAndABitTakesFourReads) {
    ScriptedDriver driver;
    driver.pM->m_MaxTransferBytes = 1000;
    Set(driver.T().m_TagAutoSize, 0);
    model::TransferPlan plan;
    plan.lLineBytes = 100;
    plan.lTotalBytes = 3100;
    driver.PrepareTransferPlan(plan);
    EXPECT_EQ(plan.lRounds, 4);
    EXPECT_EQ(plan.lRoundBytes, 1000);
    EXPECT_EQ(plan.lLastRoundBytes, 100);
    int reads = 0;
    while (true) {
        ++reads;
        if (plan.IsLastRound()) break;
        plan.AddRead(plan.lRoundBytes);
    }
    EXPECT_EQ(reads, 4);
}

TEST(TransferPlan, JpegStreamsInEvenPassesOfTheSmallerMaximum) {
    // The smaller maximum is the transfer size of the driver's settings for pages of no defined
    // size, as the driver's start takes it.
    const std::string section = sdk::SDKDriverBaseC::GetModuleBaseName();
    ASSERT_TRUE(model::PixProfileC::WritePixProfileString(section.c_str(),
                                                          "NoDefinitionTransferBytes", "777"));
    const auto restore = qx::ScopeExit([&] {
        model::PixProfileC::WritePixProfileString(section.c_str(), "NoDefinitionTransferBytes",
                                                  nullptr);
    });
    ScriptedDriver driver;
    driver.SetTransferSizes();
    ASSERT_GE(driver.pM->m_MaxTransferBytes, 1000);
    driver.pM->m_lLastCompressionType = 0x80;
    model::TransferPlan plan;
    plan.lTotalBytes = 1 << 20;
    driver.PrepareTransferPlan(plan);
    EXPECT_EQ(plan.lRoundBytes, 776);
    EXPECT_EQ(plan.lLastRoundBytes, 776);
    EXPECT_EQ(plan.lRounds, 1);
}

TEST(SizeDetect, WaitsForTheReportAndGrowsItByTheMargin) {
    ScriptedDriver driver;
    CountedPauses pauses;
    Set(driver.T().m_VlmDeskew, 0);
    driver.pM->m_bMarginAvailable = true;  // the common driver offers no margin of its own
    Set(driver.T().m_Margin, 1);
    Set(driver.T().m_Marginmm, 2);  // 94 units at 1200 per inch
    Set(driver.T().m_TagAutoSize, 0);
    driver.sizeReports = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {10, 200, 1300, 2400}};
    model::DetectedArea area;
    driver.ScsiSizeDetect(area);
    EXPECT_EQ(pauses.count, 3);
    EXPECT_EQ(area.x, sdk::SDKRatC(0));
    EXPECT_EQ(area.y, sdk::SDKRatC(200 - 94, 1200));
    // 1300 + 188 = 1488, a multiple of 12 already
    EXPECT_EQ(area.width, sdk::SDKRatC(1488, 1200));
    EXPECT_EQ(area.length, sdk::SDKRatC(2400 + 188, 1200));
    EXPECT_TRUE(area.bValid);
    EXPECT_EQ(driver.pM->m_HardPaperSizeDetect.v[0], sdk::SDKRatC(0));  // margins not read
}

TEST(SizeDetect, WidthsAreWholeTwelvesAndNeverZero) {
    const struct { std::int32_t width, expected; } cases[] = {{5, 12}, {130, 120}, {132, 132}};
    for (const auto& c : cases) {
        ScriptedDriver driver;
        Set(driver.T().m_Marginmm, 0);
        driver.sizeReports = {{0, 0, c.width, 1000}};
        model::DetectedArea area;
        driver.ScsiSizeDetect(area);
        EXPECT_EQ(area.width, sdk::SDKRatC(c.expected, 1200)) << c.width;
    }
}

TEST(SizeDetect, AReportThatNeverComesFallsBackToTheWidestWindow) {
    ScriptedDriver driver;
    CountedPauses pauses;
    Set(driver.T().m_Marginmm, 0);
    driver.reference = {0, 0, 20000, 40000};
    driver.sizeReports = {{0, 0, 0, 0}};
    model::DetectedArea area;
    driver.ScsiSizeDetect(area);
    EXPECT_EQ(pauses.count, 199);
    EXPECT_EQ(area.width, sdk::SDKRatC(2 * 5100, 1200));
    EXPECT_EQ(area.length, sdk::SDKRatC(2 * 8400, 1200));
}

TEST(SizeDetect, ARectangleBeyondTheScannerIsRefused) {
    // U 1200, basic 600: the allowance k is 472, counted twice in basic pixels past the length.
    const struct {
        std::array<std::int32_t, 4> report;
        int expected;
    } cases[] = {
        {{0, 0, 10200, (8400 + 944) * 2}, 0},      // 944 pixels past the maximum length: allowed
        {{0, 0, 10200, (8400 + 945) * 2}, -4433},  // one more
        {{0, 0, 10200 + 24, 1000}, -4433},         // past the widest window
    };
    for (const auto& c : cases) {
        ScriptedDriver driver;
        Set(driver.T().m_Marginmm, 0);
        driver.reference = {0, 0, 20000, 40000};
        driver.sizeReports = {c.report};
        model::DetectedArea area;
        EXPECT_EQ(Thrown([&] { driver.ScsiSizeDetect(area); }), c.expected) << c.report[3];
    }
}

TEST(SizeDetect, TheSideRecordTakesThePixelsAtTheResolutionAsked) {
    ScriptedDriver driver;
    Set(driver.T().m_Marginmm, 0);
    driver.sizeReports = {{0, 0, 1200, 2400}};
    const model::SideScanArea& side = driver.SizeDetect(nullptr, 300, 200);
    EXPECT_EQ(side.width, 300);
    EXPECT_EQ(side.length, 400);
    EXPECT_TRUE(side.bSizeNotice);
    EXPECT_TRUE(driver.pM->CurrentDetectedArea.bValid);
}

TEST(Cancel, AlwaysEndsWithTheCancelCode) {
    ScriptedDriver driver;
    EXPECT_EQ(Thrown([&] { driver.ScanCancel(0); }), -4526);
    EXPECT_EQ(driver.log, std::vector<std::string>{"ScanCancelCommon"});
    EXPECT_EQ(driver.pM->EventBusyBits, 0u);
}

TEST(TwainSeparator, FollowsTheSeparationKind) {
    const struct {
        std::int32_t kind;
        bool first;
        bool separates;
        bool padded;
    } cases[] = {{1, true, false, false},
                 {1, false, true, false},
                 {3, false, true, false},
                 {0, false, false, false},
                 {7, false, false, false}};
    for (const auto& c : cases) {
        ScriptedDriver driver;
        driver.pM->m_lDetectJobSep = c.kind;
        int code = 0;
        bool result = false;
        try {
            result = driver.TwainExecBatchSep(c.first);
        } catch (int thrown) {
            code = thrown;
        }
        EXPECT_EQ(code, c.padded ? -4522 : 0) << c.kind;
        EXPECT_EQ(result, c.separates && !c.padded) << c.kind;
        ASSERT_EQ(driver.queued.empty(), !c.separates) << c.kind;
        if (!c.separates) continue;
        auto* tag = dynamic_cast<sdk::SDKMsgTagLongC*>(driver.queued.front().message.get());
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->wTag, 1448);
        EXPECT_EQ(tag->lValue, 1);
        EXPECT_EQ(driver.queued.front().queue, "pending");
        std::int32_t padBytes = 0;
        for (std::size_t i = 1; i < driver.queued.size(); ++i) {
            auto* data = dynamic_cast<sdk::SDKMsgDataBaseC*>(driver.queued[i].message.get());
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(driver.queued[i].queue, "image");
            for (std::int32_t b = 0; b < data->GetSize(); ++b) ASSERT_EQ(data->GetData()[b], 0);
            padBytes += data->GetSize();
        }
        EXPECT_EQ(padBytes, 0) << c.kind;
    }
}

TEST(MultiScan, BufferLimitSaturatesInsteadOfWrapping) {
    EXPECT_EQ(model::BufferLimitBytes(100), 100u * 1048576u);
    EXPECT_EQ(model::BufferLimitBytes(-5), 64u * 1048576u);
    EXPECT_EQ(model::BufferLimitBytes(4096), 0xFFFFFFFFu);  // 4096 x 2^20 wraps to 0
    EXPECT_EQ(model::BufferLimitBytes(5000), 0xFFFFFFFFu);
    ScriptedDriver driver;
    EXPECT_EQ(driver.MultiScanBufferLimit(), 64u * 1048576u);  // no setting
}

TEST(MultiScan, ABarcodeSetTakesTheBarcodeSettingsOfTheOptions) {
    const std::string file = model::PixProfileC::FilePath();
    ::WritePrivateProfileStringA("Options", "BarcodeResolution", "400", file.c_str());
    ::WritePrivateProfileStringA("Options", "BarcodeDropOutHue", "120", file.c_str());
    ScriptedDriver driver;
    vlm::DefaultParamBlock block{};
    block.At(20) = block.At(24) = 100;
    block.At(32) = 90;  // the set's own brightness
    const model::ImageRequirement barcode = driver.MultiScanRequirement(block, true);
    EXPECT_EQ(barcode.lXResolution, 400);
    EXPECT_EQ(barcode.lYResolution, 400);
    EXPECT_EQ(barcode.lBrightness, 90);
    EXPECT_EQ(barcode.lDropOutRGB, static_cast<std::int32_t>(RGB(0, 255, 0)));
    const model::ImageRequirement other = driver.MultiScanRequirement(block, false);
    EXPECT_EQ(other.lXResolution, 100);
    EXPECT_EQ(other.lBrightness, 90);
    ::WritePrivateProfileStringA("Options", nullptr, nullptr, file.c_str());
}

/// A hole-removal re-scan that only counts itself, on a page without blank skipping.
class CountedHoleRescan : public ScriptedDriver {
public:
    int rescans = 0;
    bool IsBlankSkipOn(bool) override { return false; }
    void ReScanDeleteHole(vlm::DefaultParamBlock*, vlm::filter::CFilterParams*) override {
        ++rescans;
    }
};

TEST(MultiScan, TheScannedSetsReachTheFilterThreadInAMessageThatOwnsThem) {
    CountedHoleRescan driver;
    auto* list = new vlm::filter::CFilterParams;
    const vlm::DefaultParamBlock block{};
    list->AddKey(&block, vlm::filter::kDeleteHoleKey);
    vlm::filter::CFilterParams* const sets = list;
    ASSERT_EQ(Thrown([&] { EXPECT_TRUE(driver.MultiScanMain(list, false)); }), 0);
    EXPECT_EQ(driver.rescans, 1);
    EXPECT_EQ(list, nullptr);
    ASSERT_EQ(driver.queued.size(), 1u);
    EXPECT_EQ(driver.queued[0].queue, "image");
    // The filter thread takes the sets only from their own message, which frees them when
    // nobody does.
    auto* message = dynamic_cast<model::FilterSetMessage*>(driver.queued[0].message.get());
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->m_pSets, sets);
}

/// Multi-scan passes that count themselves: the re-scan of a set's conditions and the hole
/// removal's re-scan; the pass's image and its filters are left out.
class CountedMultiScan : public ScriptedDriver {
public:
    int holes = 0, passes = 0;
    bool blankSkip = false;
    bool IsBlankSkipOn(bool) override { return blankSkip; }
    void ReScanDeleteHole(vlm::DefaultParamBlock*, vlm::filter::CFilterParams*) override {
        ++holes;
    }
    void ReScanConditionSetup(const model::ImageRequirement*, std::int32_t,
                              model::PageImageBufferC*, std::int32_t, bool) override {
        ++passes;
    }
    std::int32_t ImageDataReceive(const model::ImageRequirement*, vlm::filter::CFilterParams*,
                                  model::PageImageBufferC*, std::int32_t, bool, bool, std::int32_t,
                                  std::int32_t) override {
        return 0;
    }
    void FilterProcessPage(model::PageImageBufferC*, vlm::filter::CFltParam*, bool) override {}
};

TEST(MultiScan, EverySetThatNeedsAnImageIsScannedOnce) {
    constexpr std::int32_t kBarcode = 1691, kAutoSize = 1403, kDirection = 1840,
                           kHole = vlm::filter::kDeleteHoleKey;
    struct Case {
        const char* name;
        std::vector<std::int32_t> keys;  // one set each, in list order
        bool blankSkip, keep;
        int holes, passes;
        bool handedOn, deleted;
    };
    const Case cases[] = {
        {"a hole set and a barcode set", {kHole, kBarcode}, false, false, 1, 1, true, false},
        // Blank skip leaves the hole set out; the sets behind it are still scanned.
        {"blank skip before a barcode set", {kHole, kBarcode}, true, false, 0, 1, true, false},
        {"only a hole set under blank skip", {kHole}, true, false, 0, 0, false, true},
        // Size and direction sets count as due but need no image: the list stays the caller's.
        {"only size and direction sets", {kAutoSize, kDirection}, false, false, 0, 0, false, false},
        {"kept by the caller", {kBarcode}, false, true, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        CountedMultiScan driver;
        driver.blankSkip = c.blankSkip;
        auto* list = new vlm::filter::CFilterParams;
        vlm::DefaultParamBlock blocks[4] = {};
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            blocks[i].words[0] = static_cast<std::int32_t>(i) + 1;  // sets of their own
            list->AddKey(&blocks[i], c.keys[i]);
        }
        bool handed = false;
        ASSERT_EQ(Thrown([&] { handed = driver.MultiScanMain(list, c.keep); }), 0) << c.name;
        EXPECT_EQ(driver.holes, c.holes) << c.name;
        EXPECT_EQ(driver.passes, c.passes) << c.name;
        EXPECT_EQ(handed, c.handedOn) << c.name;
        EXPECT_EQ(driver.ScannerState(0x1000), c.handedOn) << c.name;
        EXPECT_EQ(driver.queued.size(), c.handedOn ? 1u : 0u) << c.name;
        EXPECT_EQ(list == nullptr, c.handedOn || c.deleted) << c.name;
        delete list;
    }
}

/// A hole-removal re-scan that leaves its two re-reads in the page buffers, as the real one does:
/// the re-read at the set's conditions in the buffer of the other side, the re-read at the page's
/// resolution in the current side's.
class BufferedHoleRescan : public CountedHoleRescan {
public:
    vlm::CImageInfo* front = nullptr;
    vlm::CImageInfo* back = nullptr;
    void ReScanDeleteHole(vlm::DefaultParamBlock* block,
                          vlm::filter::CFilterParams* list) override {
        CountedHoleRescan::ReScanDeleteHole(block, list);
        front = pM->m_pPageFrontImageBuffer->pPage = new vlm::CImageInfo(8, 8, 1, 1, 0);
        back = pM->m_pPageBackImageBuffer->pPage = new vlm::CImageInfo(8, 8, 1, 1, 0);
    }
};

TEST(MultiScan, TheHoleRemovalSetTakesTheBackBuffersImageFirstAndTheFrontsSecond) {
    // On the front side the reference at the set's 100 dpi lies in the back buffer; the hole
    // removal reads it as the set's first image there (and as its second on the back side).
    BufferedHoleRescan driver;
    // The re-reads come from the sheet that the scanner keeps: the page is re-sampled.
    driver.pM->m_ReSamplingSwitch.decided = driver.pM->m_ReSamplingSwitch.on = true;
    auto* list = new vlm::filter::CFilterParams;
    const vlm::DefaultParamBlock block{};
    list->AddKey(&block, vlm::filter::kDeleteHoleKey);
    ASSERT_EQ(Thrown([&] { driver.MultiScanMain(list, false); }), 0);
    ASSERT_EQ(driver.queued.size(), 1u);
    auto* message = dynamic_cast<model::FilterSetMessage*>(driver.queued[0].message.get());
    ASSERT_NE(message, nullptr);
    auto* sets = static_cast<vlm::filter::CFilterParams*>(message->m_pSets);
    EXPECT_EQ(sets->GetPageByKey(vlm::filter::kDeleteHoleKey, false), driver.back);
    EXPECT_EQ(sets->GetPageByKey(vlm::filter::kDeleteHoleKey, true), driver.front);
    EXPECT_EQ(driver.pM->m_pPageFrontImageBuffer->pPage, nullptr);
    EXPECT_EQ(driver.pM->m_pPageBackImageBuffer->pPage, nullptr);
}

TEST(MultiScan, HuesAtFullSaturation) {
    EXPECT_EQ(model::SDKDriverC::HueToRgb(0), RGB(255, 0, 0));
    EXPECT_EQ(model::SDKDriverC::HueToRgb(240), RGB(0, 0, 255));
    EXPECT_EQ(model::SDKDriverC::HueToRgb(60), RGB(255, 255, 0));
}

TEST(DeviceLimits, ComeFromTheCapabilityRecord) {
    ScriptedDriver driver;
    EXPECT_EQ(driver.GetMaxWidthPixels(300), 2550);
    driver.caps.basicYResolution = 0;
    EXPECT_EQ(Thrown([&] { driver.GetMaxWidthPixels(300); }), -4463);
    EXPECT_EQ(Thrown([&] { driver.GetMaxLengthPixels(300); }), -4463);
}

/// A filter chain that replaces the image it is given, as a turn or a crop does: it frees the
/// image it was handed and answers a new one.
class ReplacingFilters : public ScriptedDriver {
public:
    model::PageImageBufferC* page = nullptr;
    bool bufferStillHeldIt = false;
    vlm::CImageInfo* replacement = nullptr;
    vlm::CImageInfo* FilterImageInfo(vlm::CImageInfo* image, vlm::filter::FLTPARAM*,
                                     void*) override {
        return image;
    }
    vlm::CImageInfo* PageFilterProcess(vlm::CImageInfo* image, vlm::filter::FLTPARAM*,
                                       std::uint32_t, vlm::filter::CFilterParams*) override {
        bufferStillHeldIt = page->pPage == image;
        delete image;
        replacement = new vlm::CImageInfo(16, 4, 8, 1, 0);
        return replacement;
    }
};

TEST(FilterProcessPage, TheBufferLetsGoOfTheImageItHandsToTheFiltersAndKeepsTheirs) {
    ReplacingFilters driver;
    model::PageImageBufferC page;
    driver.page = &page;
    const std::vector<std::uint8_t> lines(16 * 8, 0x80);
    page.Write(lines.data(), static_cast<DWORD>(lines.size()), true);
    page.dwLineBytes = 16;
    vlm::filter::FLTPARAM& block = *page.FilterParam.operator->();
    block.Width = 16;
    block.BitsPerSample = 8;
    block.SamplesPerPixel = 1;
    driver.FilterProcessPage(&page, &page.FilterParam, false);
    EXPECT_FALSE(driver.bufferStillHeldIt);
    EXPECT_EQ(page.pPage, driver.replacement);
    EXPECT_TRUE(page.bImageFilterDone);
}

/// A page's picture steps with every step around the spread join left out.
class SpreadJoinOnly : public ScriptedDriver {
public:
    int spreadCalls = 0;
    bool kept = true;
    bool ReScanDispatch(vlm::filter::CFilterParams*, std::int32_t, bool) override { return true; }
    void PreScanFunction(std::int32_t) override {}
    void FeedAndSetupPage(std::int32_t) override {}
    void JamLessScan(std::int32_t) override {}
    /// The list that the direction notice was given: it reads the page alone, for no list.
    vlm::filter::CFilterParams* directionList = nullptr;
    int directionNotices = 0;
    void ReScanDirectionNotice(vlm::filter::CFilterParams* list) override {
        directionList = list;
        ++directionNotices;
    }
    bool MultiScanMain(vlm::filter::CFilterParams*&, bool) override { return true; }
    bool GetReSamplingAutoSizeOnly(std::int32_t) override { return false; }
    void SpreadSizeProc(std::int32_t, vlm::filter::CFilterParams* list, bool keep) override {
        ++spreadCalls;
        kept = keep;
        if (!keep) delete list;
    }
};

TEST(PictureSteps, TheListGivenToTheSpreadJoinIsTheJoinsToDelete) {
    SpreadJoinOnly driver;
    vlm::filter::CFilterParams* list = new vlm::filter::CFilterParams;
    EXPECT_TRUE(driver.IndispensablePictureProc(3, list));
    EXPECT_EQ(driver.spreadCalls, 1);
    EXPECT_FALSE(driver.kept);
    EXPECT_EQ(list, nullptr);
    // The direction notice of a page start is given no list: the page's list stays its own.
    EXPECT_EQ(driver.directionNotices, 1);
    EXPECT_EQ(driver.directionList, nullptr);
}

TEST(ImageClass, ColourGreyOrBitonal) {
    ScriptedDriver driver;
    EXPECT_EQ(driver.GetBitsPerPixel(3, 8, true), 2);
    EXPECT_EQ(driver.GetBitsPerPixel(1, 8, true), 1);
    EXPECT_EQ(driver.GetBitsPerPixel(1, 1, true), 0);
    EXPECT_EQ(driver.GetBitsPerPixel(1, 1, false), 1);
}

}  // namespace

// The framework's factory: these tests make their drivers themselves.
sdk::SDKDriverBaseC* sdk::CreateDriver() { return new ScriptedDriver; }
