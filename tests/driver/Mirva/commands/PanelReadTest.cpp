// The panel read turns the job buttons into start and stop keys through their jobs, and keeps
// the keys, lamp and counter; the scan panel's prescan step asks whether the scanner is ready.

#include "Rig.h"

using model::PanelKeyState;
using rig::Bytes;

namespace {

constexpr std::int32_t kScannerStart = 5, kScannerStop = 6, kScanToPc = 0;

class Panel : public rig::Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        driver.m_bStarted = true;
        driver.buttonFunctions = {{1, kScannerStart}, {2, kScanToPc}, {3, kScannerStop}};
    }
    PanelKeyState Read(const Bytes& page) {
        driver.sent.clear();
        driver.replies.push_back(page);
        PanelKeyState record;
        EXPECT_EQ(driver.GetReadPanel(&record), &record);
        return record;
    }
};

/// The sum of every field but the MF key, so that one test sees all of them.
std::int32_t Others(const PanelKeyState& r) {
    return r.startKey + r.stopKey + r.ae + r.npNegative + r.npPositive + r.npAuto + r.borderNone +
           r.borderFraming + r.borderErase + r.borderMargin + r.brightness + r.aeIntensity +
           r.numberOfPages + r.rotation + r.newFileKey + r.countOnlyKey + r.startLed +
           r.panelCounter;
}

}  // namespace

TEST_F(Panel, ButtonsAreAskedInOrderAndOnlyTheirJobMakesAKey) {
    const struct {
        Bytes page;
        std::int32_t start, stop, counter;
    } cases[] = {
        {{0x80, 0, 0, 0, 0, 0, 0, 0x2A}, 1, 0, 42},
        {{0xC0, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 0},  // button 2 is not asked while 1 is pressed
        {{0x40, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0},
        {{0x04, 0, 0, 0, 0, 0, 1, 0}, 0, 1, 256},
        {{0x20, 0, 0, 0, 0, 0, 0, 0}, 0, 0, 0},  // not a button
    };
    for (const auto& c : cases) {
        driver.pM->m_bStartKey = driver.pM->m_bStopKey = driver.pM->m_bStopKeyPending = false;
        const PanelKeyState r = Read(c.page);
        EXPECT_EQ(r.startKey, c.start);
        EXPECT_EQ(r.stopKey, c.stop);
        EXPECT_EQ(r.panelCounter, c.counter);
        EXPECT_EQ(driver.pM->m_bStartKey, c.start == 1);
    }
    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_EQ(driver.sent[0].cdb, (Bytes{0x28, 0, 0x84, 0, 0, 0, 0, 0, 8, 0}));
}

TEST_F(Panel, TheKeysAndLampLandInTheirOwnFields) {
    PanelKeyState r = Read({0, 0x04, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.mfKey, 1);
    EXPECT_EQ(Others(r), 0);
    r = Read({0, 0x03, 0x01, 0, 0, 0, 0, 0});
    EXPECT_EQ(r.newFileKey, 1);
    EXPECT_EQ(r.countOnlyKey, 1);
    EXPECT_EQ(r.startLed, 1);
}

TEST_F(Panel, AStopOutsideThePagesThreadWaitsForThePageUnlessTheScannerScansAhead) {
    Read({0x04, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_FALSE(driver.pM->m_bStopKey);
    EXPECT_TRUE(driver.pM->m_bStopKeyPending);

    driver.pM->m_bStopKeyPending = false;
    driver.Set("ScanAhead", 1);
    Read({0x04, 0, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(driver.pM->m_bStopKey);
    EXPECT_FALSE(driver.pM->m_bStopKeyPending);
}

TEST_F(Panel, BeforeTheStartNothingIsSentAndTheRecordIsZero) {
    driver.m_bStarted = false;
    PanelKeyState record;
    record.npPositive = 9;
    record.mfKey = 1;
    driver.GetReadPanel(&record);
    EXPECT_TRUE(driver.sent.empty());
    EXPECT_EQ(record.mfKey, 0);
    EXPECT_EQ(Others(record), 0);
}

TEST_F(Panel, ThePrescanStepAnswersAScannerThatIsNotReadyWithItsCodeAndNoKeys) {
    constexpr int kTestUnitReady = 0x00;
    std::uint32_t keys = 0;
    ASSERT_EQ(driver.PrescanTimer(&keys), 0);
    ASSERT_FALSE(driver.sent.empty());
    EXPECT_EQ(driver.sent.back().cdb, (Bytes{kTestUnitReady, 0, 0, 0, 0, 0}));

    const int codes[] = {-4400, -4426, -4536};  // not ready, jammed, gone
    for (const int code : codes) {
        SCOPED_TRACE(code);
        driver.failOpcode = kTestUnitReady;
        driver.failCode = code;
        driver.pM->m_bStartKey = true;  // a start the poll would report
        keys = ~0u;
        EXPECT_EQ(driver.PrescanTimer(&keys), code);
        EXPECT_EQ(keys, 0u);
    }
}
