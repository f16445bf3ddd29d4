// The command set at the wire: what each opcode answers and keeps.

#include <gtest/gtest.h>

#include <string>

#include "Rig.h"

using namespace simtest;
using simcore::GetBE16;
using simcore::GetBE32;

TEST(Commands, InquiryNamesTheModelAndItsCapabilities) {
    Rig rig;
    const auto standard = rig.In({0x12, 0, 0, 0, 36, 0}, 36);
    ASSERT_EQ(standard.outcome, Outcome::Good);
    EXPECT_EQ(standard.data[0], 0x06);
    // Vendor and product are fixed fields of 8 and 16 characters, padded with blanks, so the
    // padding is part of what is compared.
    EXPECT_EQ(std::string(standard.data.begin() + 8, standard.data.begin() + 32),
              "VELMO   QX-410          ");
    EXPECT_EQ(std::string(standard.data.begin() + 32, standard.data.end()), "2.00");

    // The 1 in the second byte asks for a vital product data page, and 0xF0 is the page wanted.
    const auto page = rig.In({0x12, 0x01, 0xF0, 0, 48, 0}, 48);
    ASSERT_EQ(page.outcome, Outcome::Good);
    EXPECT_EQ(page.data[1], 0xF0);
    EXPECT_EQ(GetBE16(page.data, 5), 600);     // basic X
    EXPECT_EQ(GetBE16(page.data, 10), 600);    // largest X
    EXPECT_EQ(GetBE16(page.data, 14), 100);    // smallest X
    EXPECT_EQ(GetBE32(page.data, 20), 5616u);  // widest window: 3 segments of 1872
    EXPECT_EQ(GetBE32(page.data, 24), 8400u);
    EXPECT_EQ(page.data[29] | page.data[30] | page.data[31], 0);  // no options

    // Asking for less than the whole page cuts the answer to the length asked for.
    const auto shorter = rig.In({0x12, 0x01, 0xF0, 0, 40, 0}, 40);
    EXPECT_EQ(shorter.transferred, 40u);
}

TEST(Commands, UnknownOrMalformedCommandsFailWithTheirSense) {
    const struct {
        const char* what;
        std::initializer_list<int> cdb;
        KeyCode sense;
    } cases[] = {
        {"colour lattice SEND", {0x2A, 0, 0x03, 0, 0, 0, 0, 1, 0, 0}, {5, 0x24, 0}},
        {"GET ADJUST DATA", {0xE0, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}, {5, 0x20, 0}},
        {"unknown opcode", {0x55, 0, 0, 0, 0, 0}, {5, 0x20, 0}},
        {"READ of an unknown type", {0x28, 0, 0x99, 0, 0, 0, 0, 0, 8, 0}, {5, 0x24, 0}},
        {"image READ without a scan", {0x28, 0, 0, 0, 0, 0, 0, 0, 8, 0}, {5, 0x2C, 0}},
        {"memory outside the light curves", {0x3B, 0, 0, 0, 0, 0, 0, 0, 4, 0}, {5, 0x24, 0}},
    };
    for (const auto& c : cases) {
        // A fresh rig for each row, so no sense is left over from the row before.
        Rig rig;
        // SEND is the one row that carries data to the device, so it goes out with 256 bytes; the
        // others ask for 8.
        const auto a = c.cdb.begin()[0] == 0x2A ? rig.Out(c.cdb, std::vector<std::uint8_t>(256))
                                                : rig.In(c.cdb, 8);
        EXPECT_EQ(a.outcome, Outcome::CheckCondition) << c.what;
        EXPECT_EQ(KeyOf(rig.Sense()), c.sense) << c.what;
        EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{0, 0, 0}))
            << c.what << ": sense is cleared once read";
    }
}

TEST(Commands, SenseAnswersFourteenBytesAndNeverFails) {
    Rig rig;
    const auto sense = rig.In({0x03, 0, 0, 0, 14, 0}, 14);
    EXPECT_EQ(sense.outcome, Outcome::Good);
    ASSERT_EQ(sense.data.size(), 14u);
    EXPECT_EQ(sense.data[0], 0xF0);
    // Counts the bytes after this one: 14 in all less the first 8 leaves 6.
    EXPECT_EQ(sense.data[7], 6);
}

TEST(Commands, ScanModePagesAreKeptAsSent) {
    Rig rig;
    const auto before = rig.In({0xD5, 0, 0x32, 0, 20, 0}, 20);
    EXPECT_EQ(before.data[10] & 0x40, 0x40) << "BATCH by default";
    std::vector<std::uint8_t> page(20, 0);
    // Sent as 0xB6 but kept as page 0x36: the read below finds it under that code with the high
    // bit gone.
    page[4] = 0x80 | 0x36;  // sent during a scan: the renewal bit
    // The page starts after a 4-byte header, and 14 counts what follows its own two leading bytes:
    // 4 + 2 + 14 = 20.
    page[5] = 14;
    page[11] = 2;
    ASSERT_EQ(rig.DefinePage(page).outcome, Outcome::Good);
    const auto after = rig.In({0xD5, 0, 0x36, 0, 20, 0}, 20);
    EXPECT_EQ(after.data[4], 0x36);
    EXPECT_EQ(after.data[11], 2);
}

TEST(Commands, ServicePagesKeepTheSensorOffsetAndCountSheets) {
    Rig rig;
    // Put straight into the device's state, since a SEND does not change this field: the zeros
    // sent below must leave -1500 standing.
    simcore::PutBE32(rig.State().service[0], 0, static_cast<std::uint32_t>(-1500));
    std::vector<std::uint8_t> sent(128, 0);
    simcore::PutBE32(sent, 4, 77);
    simcore::PutBE32(sent, 68, 70);
    ASSERT_EQ(rig.Send(0x8C, 0, sent).outcome, Outcome::Good);
    const auto page0 = rig.Read(0x8C, 0, 128);
    EXPECT_EQ(static_cast<std::int32_t>(GetBE32(page0.data, 0)), -1500)
        << "a SEND carries zeros there";
    EXPECT_EQ(GetBE32(page0.data, 4), 77u);
    EXPECT_EQ(GetBE32(page0.data, 68), 70u);
    EXPECT_EQ(GetBE32(rig.Read(0x8C, 1, 128).data, 16), 355600u);
}

TEST(Commands, PanelKeepsKeysLampAndCounterAndShowsAButtonOnce) {
    Rig rig;
    rig.State().panel[0] = 0x80;
    // The first byte goes out as 0xFF yet reads back as the 0x80 set in the state, so the host
    // cannot overwrite the button; the other bytes come back as sent.
    ASSERT_EQ(rig.Send(0x84, 0, {0xFF, 0x04, 0x01, 0, 0, 0, 0, 42}).outcome, Outcome::Good);
    const auto first = rig.Read(0x84, 0, 8);
    EXPECT_EQ(first.data, (std::vector<std::uint8_t>{0x80, 0x04, 0x01, 0, 0, 0, 0, 42}));
    const auto second = rig.Read(0x84, 7, 8);  // any qualifier
    EXPECT_EQ(second.data[0], 0) << "a job button shows once";
    EXPECT_EQ(second.data[7], 42);
}

TEST(Commands, LightCurvesAreReadPieceByPieceFromDeviceMemory) {
    Rig rig;
    const auto stamp = rig.In({0x3B, 0, 0x10, 0x08, 0, 0, 0, 0, 4, 0}, 4);
    EXPECT_EQ(stamp.data, (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0xFF})) << "no curves";
    // The last byte of the curves. They begin at 0x080000 in the command's address, so 0x0FFFFF
    // below is index 0x7FFFF.
    rig.State().lightCurve[0x7FFFF] = 0x5A;
    const auto tail = rig.In({0x3B, 0, 0x10, 0x0F, 0xFF, 0xFF, 0, 0, 1, 0}, 1);
    EXPECT_EQ(tail.data[0], 0x5A);
    // One byte more from the same address runs past the end, and the command is refused, not cut
    // short.
    const auto beyond = rig.In({0x3B, 0, 0x10, 0x0F, 0xFF, 0xFF, 0, 0, 2, 0}, 2);
    EXPECT_EQ(beyond.outcome, Outcome::CheckCondition);
}

TEST(Commands, DiagnosticsCarryTheHardwareErrorNumber) {
    Rig rig;
    rig.State().hardwareError = 0x21;
    const auto a = rig.In({0x1C, 0, 0, 0, 8, 0}, 8);
    // The fourth byte counts the four that follow it, and the error number is the last of them.
    EXPECT_EQ(a.data, (std::vector<std::uint8_t>{0x80, 0, 0, 4, 0, 0, 0, 0x21}));
}

TEST(Commands, WindowsOutsideWhatTheSensorScansAreRefused) {
    Rig rig;
    EXPECT_EQ(rig.SetWindow(0, 300, 300, 0, 13200, false, 8).outcome, Outcome::Good);
    EXPECT_EQ(rig.SetWindow(1, 600, 200, -472, 13200, true, 12).outcome, Outcome::Good);
    // Differs from the first accepted window only in 400 for 300.
    EXPECT_EQ(rig.SetWindow(0, 400, 300, 0, 13200, false, 8).outcome, Outcome::CheckCondition);
    // Code 0x26 blames the data sent with the command, where 0x24 blames the command block itself.
    EXPECT_EQ(KeyOf(rig.Sense()), (KeyCode{5, 0x26, 0}));
    // Again the first window, with only the last argument changed, from 8 to 1.
    EXPECT_EQ(rig.SetWindow(0, 300, 300, 0, 13200, false, 1).outcome, Outcome::CheckCondition);
}
