// Injected faults: a sense at a chosen command or inside a chosen sheet, a lost reply, unplugging.

#include <gtest/gtest.h>

#include "Rig.h"

using namespace simtest;

namespace {

// Tests below count on this sheet giving 3300 lines of 2808 bytes at 300 dpi in 8-bit grey.
const simcore::SheetSpec kWhite =
    simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain));

// A countdown of 1 hits the next command that matches, 2 the one after it. The default opcode
// 0xFFFF cannot equal a one-byte opcode and serves as "any command". The sense stays zero for
// kinds that carry none, such as LostReply.
simcore::FaultSlot AtCommand(int countdown, simcore::FaultKind kind, simcore::Sense s = {},
                             int opcode = 0xFFFF) {
    simcore::FaultSlot slot{};
    slot.when = simcore::FaultWhen::AtCommand;
    slot.kind = kind;
    slot.key = s.key;
    slot.asc = s.asc;
    slot.ascq = s.ascq;
    slot.opcode = static_cast<std::uint16_t>(opcode);
    slot.countdown = static_cast<std::uint32_t>(countdown);
    return slot;
}

// No sheet is fed here; that waits for the first READ. No control page is sent either, so tests
// that load two sheets rely on the power-on settings to go on to the second. A failed ASSERT
// returns from this helper only, and the calling test runs on.
void StartScan(Rig& rig, int sheets) {
    rig.Load(kWhite, sheets);
    ASSERT_EQ(rig.SetWindow(0, 300, 300, 0, 13200, false, 8).outcome, Outcome::Good);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
}

}  // namespace

// Countdown 3 lets two commands pass and fails the third. The fourth succeeds because a slot that
// has fired is spent.
TEST(Faults, ASenseFiresAtTheChosenCommandOnce) {
    Rig rig;
    rig.State().faults[0] = AtCommand(3, simcore::FaultKind::Sense, simcore::sense::kCoverOpen);
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x80, 1}));
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::Good);
}

TEST(Faults, AnOpcodeFilterCountsOnlyThoseCommands) {
    Rig rig;
    StartScan(rig, 1);
    // Arming comes after StartScan so that the setup commands cannot use up the countdown. Of the
    // four commands that follow, only the two READs (0x28) count, so the second READ fails.
    rig.State().faults[0] =
        AtCommand(2, simcore::FaultKind::Sense, simcore::sense::kDoubleFeed, 0x28);
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::Good);
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x81, 1}));
}

TEST(Faults, AJamInsideASheetStopsItThere) {
    Rig rig;
    StartScan(rig, 2);
    simcore::FaultSlot slot{};
    slot.when = simcore::FaultWhen::InSheet;
    slot.kind = simcore::FaultKind::Sense;
    slot.key = 3;
    slot.asc = 0x80;
    // Sheets are counted from 1, so this fault lies halfway down the second sheet.
    slot.sheet = 2;
    slot.permille = 500;
    rig.State().faults[0] = slot;
    rig.ReadPage(1 << 20);  // sheet 1 whole
    Outcome last{};
    const auto part = rig.ReadPage(1 << 20, &last);
    EXPECT_EQ(last, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x80, 0}));
    // Half a page is 3300 * 2808 / 2 = 4633200 bytes. The READ that meets the jam may deliver
    // anything from nothing up to the jam, so the total may fall short of the half by less than
    // one chunk of 1048576 bytes.
    EXPECT_LE(part.size(), 3300u * 2808 / 2);
    EXPECT_GT(part.size(), 3300u * 2808 / 2 - (1 << 20));
    EXPECT_EQ(rig.Read(0, 0, 100).outcome, Outcome::CheckCondition) << "the jam ended the scan";
}

TEST(Faults, ALostReplyStillActsAndUnpluggingSilencesTheDevice) {
    Rig rig;
    rig.Load(kWhite, 1);
    rig.State().faults[0] = AtCommand(1, simcore::FaultKind::LostReply);
    // The last data byte, 9, is the mark that the next READ looks for, to show that the SEND took
    // effect although its reply was lost.
    EXPECT_EQ(rig.Send(0x84, 0, {0, 0, 1, 0, 0, 0, 0, 9}).outcome, Outcome::LostReply);
    EXPECT_EQ(rig.Read(0x84, 0, 8).data[7], 9) << "the device acted on it";

    rig.State().faults[1] = AtCommand(2, simcore::FaultKind::Unplug);
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, Outcome::NoDevice);
    EXPECT_EQ(rig.Read(0x8B, 0, 1).outcome, Outcome::NoDevice);
    // Unplugging is a flag in the state record that outlasts the fault which set it; every command
    // answers NoDevice until it is cleared.
    rig.State().unplugged = 0;
    EXPECT_EQ(rig.Read(0x8B, 0, 1).outcome, Outcome::Good);
}

TEST(Faults, TheLogKeepsEveryCommandWithItsOutcome) {
    Rig rig;
    rig.None({0, 0, 0, 0, 0, 0});
    rig.In({0x55, 0, 0, 0, 0, 0}, 4);
    const auto& log = rig.State().log;
    // Sequence numbers start at 1 while the log array starts at 0, so the first command is entry 0
    // with sequence 1.
    EXPECT_EQ(log[0].sequence, 1u);
    EXPECT_EQ(log[0].outcome, Outcome::Good);
    EXPECT_EQ(log[1].cdb[0], 0x55);
    EXPECT_EQ(log[1].outcome, Outcome::CheckCondition);
    EXPECT_EQ(log[1].key, 5);
    EXPECT_EQ(log[1].asc, 0x20);
}

TEST(Faults, FaultsArmedTogetherEachFireAtTheirOwnCommand) {
    Rig rig;
    rig.State().faults[0] = AtCommand(1, simcore::FaultKind::Sense, simcore::sense::kJam);
    rig.State().faults[1] = AtCommand(2, simcore::FaultKind::Sense, simcore::sense::kCoverOpen);
    // Slot 1 also counts the command that slot 0 makes fail: its countdown of 2 falls to 1 there
    // and fires on the second command. The codes are then taken from the log, so that no REQUEST
    // SENSE has to be sent between the commands.
    const Outcome expected[] = {Outcome::CheckCondition, Outcome::CheckCondition, Outcome::Good};
    for (Outcome outcome : expected) EXPECT_EQ(rig.None({0, 0, 0, 0, 0, 0}).outcome, outcome);
    EXPECT_EQ(rig.State().log[0].ascq, 0) << "the jam first";
    EXPECT_EQ(rig.State().log[1].ascq, 1) << "then the open cover";
}

TEST(Faults, AReadHeldBackByThePaceKeepsItsFaultForWhenItRuns) {
    Rig rig;
    StartScan(rig, 2);
    rig.State().sheetsPerMinute = 30;
    rig.ReadPage(1 << 20);
    // At 30 sheets per minute the second sheet is due 2000 ms after the first. The READ at 500 ms
    // is only put off and must not use up the countdown of 1; the READ at 2000 ms runs and loses
    // its reply.
    rig.State().faults[0] = AtCommand(1, simcore::FaultKind::LostReply, {}, 0x28);
    rig.clock.now += 500;
    EXPECT_NE(rig.Read(0, 0, 1000).retryAfterMs, 0u);
    rig.clock.now += 1500;
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::LostReply);
    EXPECT_EQ(rig.State().feederCount, 0u) << "the lost READ still took the sheet";
}

TEST(Faults, AFaultAtTheEndOfASheetFiresInTheReadOfItsLastByte) {
    Rig rig;
    StartScan(rig, 1);
    simcore::FaultSlot slot{};
    slot.when = simcore::FaultWhen::InSheet;
    slot.kind = simcore::FaultKind::Sense;
    slot.key = 3;
    slot.asc = 0x80;
    slot.sheet = 1;
    // 1000 permille is the very end of the sheet. The fault must show in the READ that takes the
    // last byte, not in the one after it, which would otherwise report the end of the page.
    slot.permille = 1000;
    rig.State().faults[0] = slot;
    const std::size_t page = 3300u * 2808;
    ASSERT_EQ(rig.Read(0, 0, page - 1).outcome, Outcome::Good);
    EXPECT_EQ(rig.Read(0, 0, 1).outcome, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x80, 0}));
}
