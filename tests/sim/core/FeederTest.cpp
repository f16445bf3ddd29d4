// Feeding and the page stream, as the virtual scanner drives them.

#include <gtest/gtest.h>

#include <cstdint>

#include "Rig.h"

using namespace simtest;
using simcore::GetBE32;

namespace {

// The sheet measures 10200 by 13200 in units of 1/1200 inch, as the size results below report it.
// At 300 dpi that is 13200 * 300 / 1200 = 3300 lines.
const simcore::SheetSpec kWhite =
    simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain));
constexpr std::size_t kGreyLine = 2808;  // 936 groups of 3 samples at 300 dpi

/// A grey 300 dpi window over a letter page, with BATCH as the library sets it.
void PrepareLetterScan(Rig& rig, std::uint8_t flags = 0x40, int top = 0, int length = 13200) {
    ASSERT_EQ(rig.SetWindow(0, 300, 300, top, length, false, 8).outcome, Outcome::Good);
    ASSERT_EQ(rig.ReadControl(flags).outcome, Outcome::Good);
}

// Bytes 3 to 6 of the sense data hold, big-endian, how many of the requested bytes were not
// delivered.
std::uint32_t Residue(const std::vector<std::uint8_t>& sense) { return GetBE32(sense, 3); }

}  // namespace

// The feeder count is the witness: it stays at 2 through positioning and SCAN and drops to 1 with
// the first READ of type 0.
TEST(Feeder, SheetLeavesAtTheFirstImageReadNotAtLoadOrScan) {
    Rig rig;
    rig.Load(kWhite, 2);
    PrepareLetterScan(rig);
    EXPECT_EQ(rig.ObjectPosition(1).outcome, Outcome::Good);
    EXPECT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.ObjectPosition(2).outcome, Outcome::Good);
    EXPECT_EQ(rig.State().feederCount, 2u);
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::Good);
    EXPECT_EQ(rig.State().feederCount, 1u);
    EXPECT_EQ(rig.Read(0x8B, 0, 1).data[0], 1) << "paper left in the tray";
}

// SCAN succeeds on an empty feeder, and the missing paper shows only when the first READ tries to
// take a sheet. Positioning function 1 reports it at once, while functions 0 and 4 do not need
// paper.
TEST(Feeder, EmptyFeederAnswersNoPaperToPositioningAndToTheFirstRead) {
    Rig rig;
    PrepareLetterScan(rig);
    EXPECT_EQ(rig.ObjectPosition(1).outcome, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x3A, 0}));
    EXPECT_EQ(rig.ObjectPosition(0).outcome, Outcome::Good) << "discharge needs no paper";
    EXPECT_EQ(rig.ObjectPosition(4).outcome, Outcome::Good);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x3A, 0}));
}

TEST(Feeder, CalibrationScansNeedNoPaperAndStreamUntilDischarged) {
    Rig rig;
    rig.Load(kWhite);
    // A length of 32 gives 32 * 300 / 1200 = 8 lines. At 12 bits two samples take three bytes, so
    // a line of 2808 samples is 4212 bytes. The top of 5000 must have no effect on these scans.
    ASSERT_EQ(rig.SetWindow(0, 300, 300, 5000, 32, false, 12).outcome, Outcome::Good);
    for (std::uint8_t id : {0xFF, 0xFE}) {
        ASSERT_EQ(rig.Scan({id}).outcome, Outcome::Good);
        const auto lines = rig.Read(0, 0, 4212 * 8);  // eight 12-bit lines, whatever the top
        EXPECT_EQ(lines.outcome, Outcome::Good);
        EXPECT_EQ(lines.transferred, 4212u * 8);
        // Function 0 ends the scan here, so the second identifier starts afresh and the READ after
        // the loop finds no scan to read from.
        EXPECT_EQ(rig.ObjectPosition(0).outcome, Outcome::Good);
    }
    EXPECT_EQ(rig.State().feederCount, 1u) << "calibration feeds nothing";
    EXPECT_EQ(rig.Read(0, 0, 100).outcome, Outcome::CheckCondition) << "discharge ended the scan";
}

// A reader that never discharges, as a host that keeps reading until the short transfer does,
// must come to an end: the stream is as long as the window.
TEST(Feeder, CalibrationStreamEndsWithTheWindowsLength) {
    struct Case {
        int length;         // window length, 1/1200 inch, at 300 dpi
        std::size_t lines;  // lines the stream holds
    };
    // Length 4 is exactly one line at 300 dpi, and length 0 still yields one line, so the stream
    // is never empty. Length 17000 gives 17000 * 300 / 1200 = 4250 lines, more than a letter page
    // has.
    for (const Case k : {Case{32, 8}, Case{4, 1}, Case{0, 1}, Case{17000, 4250}}) {
        SCOPED_TRACE(k.length);
        Rig rig;
        ASSERT_EQ(rig.SetWindow(0, 300, 300, 0, k.length, false, 8).outcome, Outcome::Good);
        ASSERT_EQ(rig.Scan({0xFE}).outcome, Outcome::Good);
        Outcome last{};
        const auto stream = rig.ReadPage(100000, &last);
        EXPECT_EQ(stream.size(), k.lines * kGreyLine);
        EXPECT_EQ(last, Outcome::CheckCondition);
        // For 8 lines the stream is 22464 bytes, all in one READ, and the residue is 77536. Had
        // the stream been a multiple of the chunk, the formula would give the full 100000, which
        // is also what a READ that gets nothing reports.
        EXPECT_EQ(Residue(rig.Sense()), 100000 - stream.size() % 100000);
        // The short READ has already closed the stream. One more is an error of the host, key 5,
        // and not another end of page with a residue.
        EXPECT_EQ(rig.Read(0, 0, 100).outcome, Outcome::CheckCondition) << "the stream has ended";
        EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{5, 0x2C, 0})) << "out of sequence";
    }
}

// The check condition that ends a page is no failure: its sense key is 0. Here the page has
// 9266400 bytes, so the last READ of 100000 gets 66400 and reports a residue of 33600.
TEST(Feeder, ThePageIsOneStreamAndTheReadThatRunsOutCarriesTheResidue) {
    Rig rig;
    rig.Load(kWhite);
    PrepareLetterScan(rig);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    Outcome last{};
    const auto page = rig.ReadPage(100000, &last);  // splits lines anywhere
    EXPECT_EQ(page.size(), 3300 * kGreyLine) << "length x Y / 1200 lines";
    EXPECT_EQ(last, Outcome::CheckCondition);
    const auto sense = rig.Sense();
    EXPECT_EQ(sense[2], 0x20) << "ILI, sense key 0";
    EXPECT_EQ(sense[12], 0);
    EXPECT_EQ(Residue(sense), 100000 - page.size() % 100000);
}

TEST(Feeder, APageThatEndsWithAReadLeavesTheFullResidueToTheNext) {
    Rig rig;
    rig.Load(kWhite, 2);
    PrepareLetterScan(rig);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    // A chunk of 100 lines divides the page of 3300 lines exactly, so 33 READs all succeed. The
    // end is then reported by a 34th that transfers nothing, and that READ must not already pull
    // in the second sheet.
    const std::size_t chunk = kGreyLine * 100;
    for (int i = 0; i < 33; ++i) ASSERT_EQ(rig.Read(0, 0, chunk).outcome, Outcome::Good) << i;
    const auto end = rig.Read(0, 0, chunk);
    EXPECT_EQ(end.outcome, Outcome::CheckCondition);
    EXPECT_EQ(end.transferred, 0u);
    EXPECT_EQ(Residue(rig.Sense()), chunk);
    EXPECT_EQ(rig.State().feederCount, 1u) << "the end of a page takes no sheet";
}

TEST(Feeder, InBatchModeTheNextReadStartsTheNextSheet) {
    Rig rig;
    rig.Load(kWhite, 2);
    PrepareLetterScan(rig, 0x40);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    // This takes the first sheet up to its short READ; the next READ then begins the second sheet
    // without another SCAN.
    rig.ReadPage(1 << 20);
    EXPECT_EQ(rig.ReadPage(1 << 20).size(), 3300 * kGreyLine);
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x3A, 0}));
    EXPECT_EQ(GetBE32(rig.Read(0x8C, 0, 128).data, 4), 2u) << "total count raised per sheet";
}

// With the BATCH flag clear, the READ after the end of the page fails and the second sheet stays
// in the feeder.
TEST(Feeder, WithoutBatchOnePagePerScan) {
    Rig rig;
    rig.Load(kWhite, 2);
    PrepareLetterScan(rig, 0x00);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    rig.ReadPage(1 << 20);
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::CheckCondition);
    EXPECT_EQ(rig.State().feederCount, 1u);
}

TEST(Feeder, StopBatchFinishesTheSheetThenFeedsNoMoreUntilTheNextScan) {
    Rig rig;
    rig.Load(kWhite, 3);
    PrepareLetterScan(rig);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    ASSERT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::Good);
    // Opcode 0xD8 arrives in the middle of the first sheet. The rest of that sheet must still come
    // out, and the 1000 bytes already read are added back below to make a full page.
    ASSERT_EQ(rig.None({0xD8, 0, 0, 0, 0, 0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.ReadPage(1 << 20).size() + 1000, 3300 * kGreyLine);
    // The answer is "no paper" although two sheets are still loaded. The new SCAN lifts the stop,
    // and its first READ takes one of them, which leaves one.
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::CheckCondition);
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{3, 0x3A, 0}));
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::Good);
    EXPECT_EQ(rig.State().feederCount, 1u);
}

TEST(Feeder, AutoSizeEndsAsFarBelowTheSheetAsTheWindowBeganAboveIt) {
    Rig rig;
    rig.Load(kWhite);
    // The window starts 472 units above the sheet. With AUTO_SIZE the page ends 472 below it, so
    // it is 13200 + 944 = 14144 units or 3536 lines long, less than the 4200 lines the window
    // would allow.
    PrepareLetterScan(rig, 0x60, -472, 16800);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    const auto page = rig.ReadPage(1 << 20);
    EXPECT_EQ(page.size(), (13200 + 2 * 472) * 300 / 1200 * kGreyLine);
    const auto size = rig.Read(0x80, 0, 16).data;
    // An image line has 2552 pixels at 300 dpi, which is 10208 units. The sheet is 10200 wide, so
    // 4 units are left on each side.
    EXPECT_EQ(GetBE32(size, 0), (10208u - 10200u) / 2) << "centred in the image line";
    EXPECT_EQ(GetBE32(size, 4), 472u);
    EXPECT_EQ(GetBE32(size, 8), 10200u);
    EXPECT_EQ(GetBE32(size, 12), 13200u);
    const auto margins = rig.Read(0x80, 1, 16).data;
    // These are four big-endian 32-bit numbers; the second and the fourth are 0x01D8 = 472, the
    // margins above and below the sheet.
    EXPECT_EQ(margins, (std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0x01, 0xD8, 0, 0, 0, 0, 0, 0,
                                                  0x01, 0xD8}));
    EXPECT_EQ(GetBE32(rig.Read(0x80, 4, 16).data, 12), 13200u);
}

TEST(Feeder, AutoSizeCutsASheetLongerThanTheWindow) {
    Rig rig;
    // With its margins this sheet would need 30000 + 944 units, so the window length of 16800 sets
    // the limit of 4200 lines.
    rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain), {}, 10200, 30000));
    PrepareLetterScan(rig, 0x60, -472, 16800);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.ReadPage(1 << 20).size(), 16800u * 300 / 1200 * kGreyLine);
}

TEST(Feeder, DuplexWithASensorOffsetAddsTheOffsetInLines) {
    Rig rig;
    rig.Load(kWhite);
    // The first service value is signed: a positive one delays the back, a negative one the front.
    simcore::PutBE32(rig.State().service[0], 0, 2540);  // 0.1 inch: 30 lines at 300 dpi
    ASSERT_EQ(rig.SetWindow(0, 300, 300, 0, 13200, false, 8).outcome, Outcome::Good);
    ASSERT_EQ(rig.ReadControl(0x40, 2).outcome, Outcome::Good);
    ASSERT_EQ(rig.Scan({0, 1}).outcome, Outcome::Good);
    const auto page = rig.ReadPage(1 << 20);
    // Each stream line carries front and back, 2 * 2808 bytes. The 30 lines of offset lengthen the
    // page to 3330, because one side starts late and the other must still be read to its end.
    ASSERT_EQ(page.size(), (3300u + 30) * 2 * kGreyLine);
    // Group 500 carries a middle-segment sample of the front in slot 2 and of the back in slot 3.
    const auto sample = [&](std::size_t line, int slot) {
        return page[line * 2 * kGreyLine + 500 * 6 + slot];
    };
    EXPECT_GT(sample(10, 2), 100) << "the front starts at once";
    EXPECT_LT(sample(10, 3), 50) << "a positive offset delays the back";
    EXPECT_LT(sample(3310, 2), 50) << "the front has ended";
    EXPECT_GT(sample(3310, 3), 100) << "the back is still on the sheet";
}

TEST(Feeder, PacingHoldsTheNextSheetBack) {
    Rig rig;
    rig.Load(kWhite, 2);
    rig.State().sheetsPerMinute = 30;  // one every 2 s
    PrepareLetterScan(rig);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    // The clock stands still while the page is read, so the 2000 ms between sheets run from this
    // moment. After 500 ms the device asks for another 1500 and leaves the sheet where it is.
    rig.ReadPage(1 << 20);
    rig.clock.now += 500;
    const auto early = rig.Read(0, 0, 1000);
    EXPECT_EQ(early.retryAfterMs, 1500u);
    EXPECT_EQ(rig.State().feederCount, 1u);
    rig.clock.now += 1500;
    EXPECT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::Good);
    EXPECT_EQ(rig.State().feederCount, 0u);
}

TEST(Feeder, ARepeatedSheetGivesTheSameBytes) {
    Rig rig;
    rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Bars)), 2);
    PrepareLetterScan(rig);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    // The two pages are read in different chunk sizes, so the comparison also shows that the size
    // of the READs does not alter the bytes.
    const auto first = rig.ReadPage(300000);
    const auto second = rig.ReadPage(1 << 20);
    EXPECT_EQ(first, second);
}

TEST(Feeder, CommandsBetweenTwoReadsLeaveThePageAsItBegan) {
    Rig rig;
    rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Bars)), 2);
    PrepareLetterScan(rig);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    // Both sheets are alike, so the first, read without interruption, is the reference for the
    // second.
    const auto whole = rig.ReadPage(1 << 20);
    auto first = rig.Read(0, 0, 5000000);
    ASSERT_EQ(first.outcome, Outcome::Good);
    // The new window asks for 600 dpi, colour and 12 bits while the page is 5000000 bytes in,
    // part-way through a line. Neither it nor the adjust data may change the format or the values
    // of the bytes still to come.
    ASSERT_EQ(rig.SetWindow(0, 600, 600, 0, 13200, true, 12).outcome, Outcome::Good);
    ASSERT_EQ(rig.SetAdjust(std::vector<std::uint8_t>(32, 9)).outcome, Outcome::Good);
    EXPECT_EQ(rig.Read(0x84, 0, 8).outcome, Outcome::Good);
    auto rest = rig.ReadPage(1 << 20);
    first.data.insert(first.data.end(), rest.begin(), rest.end());
    EXPECT_TRUE(first.data == whole);
}

TEST(Feeder, SizeResultsFollowEachSideAndTheLengthWaitsForTheSheet) {
    Rig rig;
    rig.Load(kWhite);
    simcore::PutBE32(rig.State().service[0], 0, static_cast<std::uint32_t>(-2540));  // 30 lines
    ASSERT_EQ(rig.SetWindow(0, 300, 300, -472, 16800, false, 8).outcome, Outcome::Good);
    ASSERT_EQ(rig.ReadControl(0x60, 2).outcome, Outcome::Good);
    ASSERT_EQ(rig.Scan({0, 1}).outcome, Outcome::Good);
    ASSERT_EQ(rig.Read(0, 0, 1000).outcome, Outcome::Good);
    // While the sheet is still running its length is unknown, and the field holds 0xFFFFFFFF. The
    // whole page has to be read before the checks below can hold.
    EXPECT_EQ(GetBE32(rig.Read(0x80, 4, 16).data, 12), 0xFFFFFFFFu) << "not yet";
    rig.ReadPage(1 << 20);
    const struct {
        const char* side;
        std::uint32_t y;
    } sides[] = {{"front, delayed by 30 lines", 472 + 120}, {"back", 472}};
    // The same commands are sent in both passes: the first READ of a qualifier answers for the
    // front and the next for the back. An extra READ of qualifier 0 in here would shift the sides.
    // The front's 30 lines of delay are 30 * 1200 / 300 = 120 units on top of the 472.
    for (const auto& s : sides) {
        const auto size = rig.Read(0x80, 0, 16).data;
        EXPECT_EQ(GetBE32(size, 4), s.y) << s.side;
        EXPECT_EQ(GetBE32(size, 12), 13200u) << s.side;
        EXPECT_EQ(GetBE32(rig.Read(0x80, 1, 16).data, 4), 472u) << s.side;
        EXPECT_EQ(GetBE32(rig.Read(0x80, 4, 16).data, 12), 13200u) << s.side;
    }
}

TEST(Feeder, AFixedWindowBelowTheSheetsTopReportsThePartItSaw) {
    Rig rig;
    rig.Load(kWhite);
    PrepareLetterScan(rig, 0x60, 1200, 20000);
    // This page replaces the one sent by the helper, so AUTO_SIZE is off again and the window
    // keeps its fixed length.
    ASSERT_EQ(rig.ReadControl(0x40).outcome, Outcome::Good);  // fixed size
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    rig.ReadPage(1 << 20);
    const auto size = rig.Read(0x80, 0, 16).data;
    // The window begins 1200 units below the top edge of the sheet, so the sheet already fills its
    // first line, and only 12000 units of the sheet are seen.
    EXPECT_EQ(GetBE32(size, 4), 0u);
    EXPECT_EQ(GetBE32(size, 12), 13200u - 1200u);
}

TEST(Feeder, AWindowTopAsFarUpAsTheFieldGoesReadsTheWindowAndSaturatesTheMargin) {
    Rig rig;
    rig.Load(kWhite);
    // The distance up from the sheet to this top is 2^31 units, one more than a signed 32-bit
    // number can hold, so the results must stop at 0x7FFFFFFF instead of wrapping. The window ends
    // long before it reaches the sheet, which is why the sheet's length comes back as 0.
    PrepareLetterScan(rig, 0x60, INT32_MIN, 16800);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    EXPECT_EQ(rig.ReadPage(1 << 20).size(), 16800u * 300 / 1200 * kGreyLine);
    EXPECT_EQ(GetBE32(rig.Read(0x80, 1, 16).data, 4), 0x7FFFFFFFu) << "the margin above";
    const auto size = rig.Read(0x80, 0, 16).data;
    EXPECT_EQ(GetBE32(size, 4), 0x7FFFFFFFu) << "the sheet's top, beyond what was read";
    EXPECT_EQ(GetBE32(size, 12), 0u);
}
