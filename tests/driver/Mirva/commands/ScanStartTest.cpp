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
