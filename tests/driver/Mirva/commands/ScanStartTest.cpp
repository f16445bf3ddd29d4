// SCAN names the side or sides to scan and restarts that side's re-scan count; STOP BATCH has no
// data.

#include "Rig.h"

using Commands = rig::Commands;

using rig::Bytes;

TEST_F(Commands, ScanNamesTheSidesAndClearsTheNamedSidesCounter) {
    const struct {
        bool duplex, front;
        Bytes cdb, data;
        std::int32_t front_after, back_after;
    } cases[] = {
        {true, true, {0x1B, 0, 0, 0, 2, 0}, {0, 1}, 0, 7},
        {true, false, {0x1B, 0, 0, 0, 2, 0}, {0, 1}, 7, 0},
        {false, true, {0x1B, 0, 0, 0, 1, 0}, {0}, 0, 7},
        {false, false, {0x1B, 0, 0, 0, 1, 0}, {1}, 7, 0},
    };
    for (const auto& c : cases) {
        driver.sent.clear();
        driver.pM->m_lReSamplingCounterFront = driver.pM->m_lReSamplingCounterBack = 7;
        driver.StartScan(c.duplex, c.front);
        ASSERT_EQ(driver.sent.size(), 1u);
        EXPECT_EQ(driver.sent[0].cdb, c.cdb);
        EXPECT_EQ(driver.sent[0].data, c.data);
        EXPECT_EQ(driver.pM->m_lReSamplingCounterFront, c.front_after);
        EXPECT_EQ(driver.pM->m_lReSamplingCounterBack, c.back_after);
    }
}

TEST_F(Commands, AFailedScanKeepsTheCounter) {
    driver.pM->m_lReSamplingCounterFront = 3;
    driver.failAt = 0;
    EXPECT_THROW(driver.StartScan(false, true), int);
    EXPECT_EQ(driver.pM->m_lReSamplingCounterFront, 3);
}

TEST_F(Commands, StopBatchIsABareBlock) {
    driver.StopBatch();
    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_EQ(driver.sent[0].cdb, (Bytes{0xD8, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(driver.sent[0].data.empty());
}

/// A scanner that answers TEST UNIT READY from a script; the last answer repeats.
class WarmingUpDriver : public rig::RecordingDriver {
public:
    std::vector<std::int32_t> answers;
    std::vector<DWORD> asked;  // tick count of each TEST UNIT READY
    std::int32_t TestUnitReady() override {
        asked.push_back(::GetTickCount());
        const std::size_t n = asked.size() - 1;
        return answers[n < answers.size() ? n : answers.size() - 1];
    }
};

TEST(UnitReady, ANotReadyScannerIsAskedAgainAfterGrowingWaits) {
    constexpr std::int32_t kNotReady = -4400;
    const struct {
        std::vector<std::int32_t> answers;
        std::int32_t result;
        std::size_t asked;
        DWORD waited;  // the least time the check must have taken
    } cases[] = {
        {{0}, 0, 1, 0},
        {{-4426}, -4426, 1, 0},  // other refusals are answered at once
        {{kNotReady, kNotReady, 0}, 0, 3, 300},
        {{kNotReady}, kNotReady, 4, 1500},
    };
    for (const auto& c : cases) {
        WarmingUpDriver driver;
        driver.Init(0);
        driver.answers = c.answers;
        const DWORD start = ::GetTickCount();
        EXPECT_EQ(driver.CheckUnitReady(), c.result);
        const DWORD took = ::GetTickCount() - start;
        driver.Term();
        ASSERT_EQ(driver.asked.size(), c.asked);
        EXPECT_GE(took + 20, c.waited);  // the tick count's grain
        // The waits come between the tries: 100 ms before the second, 200 before the third.
        if (c.asked >= 3) {
            EXPECT_GE(driver.asked[1] - driver.asked[0] + 20, 100u);
            EXPECT_GE(driver.asked[2] - driver.asked[1] + 20, 200u);
        }
    }
}
