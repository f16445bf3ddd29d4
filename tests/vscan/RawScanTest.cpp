// What this model's scanner is told: the driver's windows and scan-mode pages become a full-width
// raw scan at the device's own resolutions, sent only when they changed; the raw blocks the scan
// stage reads; the calibration a scan makes or reuses; the panel keys latched during a scan; the
// answers before the first scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "Driver.h"

namespace {

using rig::Bytes;
using rig::Driver;
using rig::Window;

// Multi-byte values in the window and in the adjust data are big-endian: bytes 0x01 0x2C give 300.
int Word(const Bytes& b, int o) { return (b[o] << 8) | b[o + 1]; }
std::uint32_t Dword(const Bytes& b, int o) {
    // The top byte is widened to unsigned before the shift, since a value of 0x80 or more moved up
    // 24 bits would not fit a signed int. Bytes 00 00 2B E0 give 11232, the device's width.
    return (std::uint32_t{b[o]} << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3];
}
// The command log holds one opcode byte for each command, so counting a value counts the commands
// of that kind since the log was last cleared.
int Count(const Bytes& commands, std::uint8_t opcode) {
    return static_cast<int>(std::count(commands.begin(), commands.end(), opcode));
}

// The fake device's widest window: 5616 pixels at its basic 600 dpi, in 1/1200 inch.
constexpr std::uint32_t kDeviceWidth = 11232;

TEST(RawScan, TheDriversWindowBecomesAFullWidthScanAtTheDevicesResolutions) {
    struct Case {
        const char* what;
        int xres, yres, composition, bits;
        // Each pair is an offset into the page and the value put there: {8, 0x80} sets byte 8 to
        // 0x80.
        std::initializer_list<std::pair<int, int>> addon;  // page 0x30 bytes
        bool twelveBits;
        int rawX, rawY, rawComposition, rawBits;
    };
    // The first columns are what the driver asks for, the last four what must reach the device.
    // Across, 400 dpi becomes 600 and 200 becomes 300; along, 150 becomes 200. The bits of byte 9
    // override the asked resolution: 0x80 brings 600 down to 300, 0x40 takes 200 up to 600, and
    // with both set 0x40 wins. Composition 5 stands in for grey or bi-level where colour must
    // still be judged or erased from the scan.
    const Case cases[] = {
        {"400 across", 400, 300, 2, 8, {}, false, 600, 300, 2, 8},
        {"200 across", 200, 300, 2, 8, {}, false, 300, 300, 2, 8},
        {"150 along", 300, 150, 2, 8, {}, false, 300, 200, 2, 8},
        {"colour or grey decided later", 200, 150, 2, 8, {{8, 0x80}}, false, 300, 300, 5, 8},
        {"back page erasing", 300, 300, 0, 1, {{9, 0x20}}, false, 300, 300, 5, 8},
        {"fast moire reduction", 600, 600, 2, 8, {{9, 0x80}}, false, 300, 300, 2, 8},
        {"fine moire reduction", 200, 200, 2, 8, {{9, 0x40}}, false, 600, 600, 2, 8},
        {"both moire reductions", 200, 200, 2, 8, {{9, 0xC0}}, false, 600, 600, 2, 8},
        {"colour stays colour", 300, 300, 5, 8, {}, false, 300, 300, 5, 8},
        {"bi-level scans grey", 300, 300, 0, 1, {}, false, 300, 300, 2, 8},
        {"12-bit transfer", 300, 300, 5, 8, {}, true, 300, 300, 5, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        if (c.twelveBits)
            vscan::DefaultHost().WriteSwitch(vscan::Key::General, "Is12BitTransfer", 1);
        driver.Setup(0);
        // The page goes out before the window because the raw window is checked right after
        // SetWindow, without a scan, and its resolution and composition depend on these bytes.
        ASSERT_EQ(driver.DefinePage(0x30, c.addon), 0);
        Window w;
        w.xres = c.xres, w.yres = c.yres, w.composition = c.composition, w.bits = c.bits;
        // An offset and a width that differ from the expected 0 and 11232, so the checks below
        // fail if the driver's own values are passed through.
        w.ulx = 600, w.width = 9000;
        ASSERT_EQ(driver.SetWindow(w), 0);
        const Bytes& raw = driver.device.window;
        // Byte 37 is the last one read below, so a shorter window must stop the case here.
        ASSERT_GE(raw.size(), 38u);
        EXPECT_EQ(Word(raw, 10), c.rawX);
        EXPECT_EQ(Word(raw, 12), c.rawY);
        EXPECT_EQ(Dword(raw, 14), 0u) << "from the left edge";
        EXPECT_EQ(Dword(raw, 22), kDeviceWidth) << "the whole width";
        EXPECT_EQ(raw[33], c.rawComposition);
        EXPECT_EQ(raw[34], c.rawBits);
        // The format sits in bits 4 to 6 of byte 37; the shift and mask leave the other bits out
        // of the comparison.
        EXPECT_EQ((raw[37] >> 4) & 7, 1) << "RGB format";
    }
}

TEST(RawScan, TheDeviceDoesNoColourWorkThatTheHostDoes) {
    // Page 0x36 as the driver sends it: edge emphasis, AE, drop-out and emphasis colours of both
    // sides, filter modes, and the extra bits 7 and 6 of bytes 17 and 18.
    struct Case {
        const char* what;
        int scanSide;
        int composition;
        int frontDropOut, backDropOut;
        // coloursCleared stands for bytes 11 to 16 together with bit 7 of bytes 17 and 18.
        // bit6Cleared is separate, because a custom colour in a grey scan clears the colours but
        // leaves bit 6 alone.
        bool coloursCleared, bit6Cleared;
    };
    // Drop-out value 4 is the custom colour. On the back it counts only when the back is scanned:
    // the same 4 in byte 12 leaves the page as it is for scan side 0 and clears the colours for
    // scan side 2.
    const Case cases[] = {
        {"grey, ordinary colours", 0, 2, 1, 2, false, false},
        {"grey, front custom colour", 0, 2, 4, 2, true, false},
        {"grey, back custom colour of a front scan", 0, 2, 1, 4, false, false},
        {"grey, back custom colour of a duplex scan", 2, 2, 1, 4, true, false},
        {"24-bit colour", 0, 5, 1, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        driver.Setup(c.scanSide);
        Window w;
        w.composition = c.composition;
        ASSERT_EQ(driver.SetWindow(w), 0);
        // A duplex scan has a window for each side; the second has id 1 and otherwise the same
        // values.
        if (c.scanSide == 2) {
            w.id = 1;
            ASSERT_EQ(driver.SetWindow(w), 0);
        }
        // The window has to be set first, because its composition decides what is cleared. Sent
        // before a colour window, a drop-out colour reaches the device unchanged, as the next test
        // shows.
        ASSERT_EQ(driver.DefinePage(0x36, {{7, 5},
                                           {9, 6},
                                           {11, c.frontDropOut},
                                           {12, c.backDropOut},
                                           {13, 2},
                                           {14, 3},
                                           {15, 3},
                                           {16, 3},
                                           {17, 0xC0},
                                           {18, 0xC0}}),
                  0);
        const Bytes& page = driver.device.filterControl;
        ASSERT_GE(page.size(), 19u);
        // Bytes 7 and 9 were sent as 5 and 6 and must arrive as 0 in each case, whatever the
        // colours do.
        EXPECT_EQ(page[7], 0) << "edge emphasis";
        EXPECT_EQ(page[9], 0) << "AE";
        const Bytes kept = {static_cast<std::uint8_t>(c.frontDropOut),
                            static_cast<std::uint8_t>(c.backDropOut),
                            2,
                            3,
                            3,
                            3};
        EXPECT_EQ(Bytes(page.begin() + 11, page.begin() + 17), c.coloursCleared ? Bytes(6) : kept);
        // Of the 0xC0 that was sent, an ordinary grey scan keeps 0xC0, a grey scan with a custom
        // colour keeps 0x40, and 24-bit colour keeps 0.
        const int bits = (c.coloursCleared ? 0 : 0x80) | (c.bit6Cleared ? 0 : 0x40);
        EXPECT_EQ(page[17], bits);
        EXPECT_EQ(page[18], bits);
    }
}

TEST(RawScan, AScanSendsOnlyTheSettingsThatChangedSinceTheDeviceLastGotThem) {
    Driver driver;
    // One sheet for each of the three scans below.
    driver.device.pages = 3;
    driver.Setup(0);
    // A drop-out colour sent before the window: the device gets it, as nothing scans colour yet.
    ASSERT_EQ(driver.DefinePage(0x36, {{11, 1}, {15, 3}, {16, 3}}), 0);
    // The colour must be seen on the device now, or the 0 found after the first scan would prove
    // nothing.
    ASSERT_EQ(driver.device.filterControl[11], 1);
    Window w;
    w.composition = 5;
    ASSERT_EQ(driver.SetWindow(w), 0);

    // The colour window makes the host drop the colour: the scan takes it from the device.
    driver.device.commands.clear();
    ASSERT_EQ(driver.Scan(), 0);
    // 2550 pixels of three bytes on 300 lines, 2,295,000 bytes. Reading the page to its end also
    // finishes this scan before the next one starts.
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 3 * 300);
    // SetWindow has already given the device its raw window, so the scan sends just the page whose
    // content changed.
    EXPECT_EQ(Count(driver.device.commands, 0x24), 0);
    EXPECT_EQ(Count(driver.device.commands, 0xD6), 1);
    EXPECT_EQ(driver.device.filterControl[11], 0);

    // Nothing changed: nothing is sent again.
    driver.device.commands.clear();
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 3 * 300);
    EXPECT_EQ(Count(driver.device.commands, 0x24), 0);
    EXPECT_EQ(Count(driver.device.commands, 0xD6), 0);

    // 12-bit samples: a new raw window, whose 36 bits leave the colour to the device again.
    vscan::DefaultHost().WriteSwitch(vscan::Key::General, "Is12BitTransfer", 1);
    driver.device.commands.clear();
    ASSERT_EQ(driver.Scan(), 0);
    // The switch changes the bit depth in the raw window from 8 to 12, so the scan itself must
    // notice the change; the driver has sent no new window.
    EXPECT_EQ(Count(driver.device.commands, 0x24), 1);
    EXPECT_EQ(driver.device.window[34], 12);
    EXPECT_EQ(Count(driver.device.commands, 0xD6), 1);
    EXPECT_EQ(driver.device.filterControl[11], 1);
    // The 12 bits stay between device and host: the driver still gets one byte for each sample,
    // the same size as before.
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 3 * 300);
}

TEST(RawScan, RawBlocksHoldAnEvenNumberOfLinesThatFitsTheTransfer) {
    struct Case {
        const char* what;
        int scanSide, xres, yres, composition;
        bool twelveBits, autoSize, deskew;
        // A block takes as many lines as fit into 65536 bytes, rounded down to an even count.
        // Grey: 65536 / 2808 gives 23, so 22 lines or 61776 bytes. Duplex: 65536 / 5616 gives 11,
        // so 10 lines. Colour at 12 bits: a line is 3 * 8424 = 25272 bytes, so 2 lines. The
        // 118-line block is 331344 bytes, which takes five full transfers and one of 3664.
        std::vector<std::uint32_t> firstReads;  // the device reads of the first raw block
    };
    const Case cases[] = {
        // 2808 pixels of 8 bits: 23 lines fit, an odd count.
        {"grey", 0, 300, 300, 2, false, false, false, {22 * 2808}},
        // Both sides side by side: 11 lines fit.
        {"duplex grey", 2, 300, 300, 2, false, false, false, {10 * 5616}},
        // 5616 pixels of 12 bits in 8424 bytes, three planes: 2 lines fit.
        {"colour 600 dpi 12 bits", 0, 600, 600, 5, true, false, false, {2 * 8424 * 3}},
        // At least the lines of 10 mm, 118 at 300 dpi along, read in transfers the driver takes.
        {"automatic size",
         0,
         300,
         300,
         2,
         false,
         true,
         false,
         {65536, 65536, 65536, 65536, 65536, 118 * 2808 - 5 * 65536}},
        {"slant detection",
         0,
         300,
         300,
         2,
         false,
         false,
         true,
         {65536, 65536, 65536, 65536, 65536, 118 * 2808 - 5 * 65536}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver;
        if (c.twelveBits)
            vscan::DefaultHost().WriteSwitch(vscan::Key::General, "Is12BitTransfer", 1);
        driver.Setup(c.scanSide);
        // Byte 6 carries the scan side and bit 0x20 of byte 10 turns on the automatic size; in
        // page 0x30 below, bit 0x40 of byte 7 turns on the slant detection.
        ASSERT_EQ(driver.DefinePage(0x32, {{6, c.scanSide}, {10, c.autoSize ? 0x20 : 0}}), 0);
        ASSERT_EQ(driver.DefinePage(0x30, {{7, c.deskew ? 0x40 : 0}}), 0);
        Window w;
        w.xres = c.xres, w.yres = c.yres, w.composition = c.composition;
        ASSERT_EQ(driver.SetWindow(w), 0);
        if (c.scanSide == 2) {
            w.id = 1;
            ASSERT_EQ(driver.SetWindow(w), 0);
        }
        ASSERT_EQ(c.scanSide == 2 ? driver.Scan({0, 1}) : driver.Scan(), 0);
        // The page is read before the log is looked at, since image data can only come back once
        // the first raw block has been read from the device.
        EXPECT_FALSE(driver.ReadPage().empty());
        const auto& reads = driver.device.imageReads;
        ASSERT_GE(reads.size(), c.firstReads.size());
        // Only the start of the log is compared; the reads for the rest of the page follow it.
        EXPECT_EQ(std::vector<std::uint32_t>(reads.begin(), reads.begin() + c.firstReads.size()),
                  c.firstReads);
    }
}

TEST(RawScan, ManualAdjustmentValuesComeFromTheSwitchesInPlaceOfTheMeasuredOnes) {
    struct Case {
        const char* what;
        int composition;
        bool flatbed;
        std::vector<std::pair<const char*, std::uint32_t>> switches;
        // The values expected in the adjust data after the scan. Where nothing is sent they are
        // what the fake device starts with: light 0, offset 1 and gain 1.
        int light, offset, gain;
        int writes;  // of the adjust data
    };
    // Feeder and flatbed have separate switches and defaults: a FeederOffset of 7 leaves a flatbed
    // scan at its own 109. Without a switch, the light is 1000 for grey and 4000 for colour.
    const Case cases[] = {
        {"grey, the defaults", 2, false, {}, 1000, 0, 0, 1},
        {"colour, the defaults", 5, false, {}, 4000, 0, 0, 1},
        {"grey, values of the feeder",
         2,
         false,
         {{"FeederGrayLight", 1234}, {"FeederOffset", 7}, {"FeederGain", 9}},
         1234,
         7,
         9,
         1},
        {"colour light of its own", 5, false, {{"FeederColorLight", 3000}}, 3000, 0, 0, 1},
        {"the flatbed's defaults", 2, true, {{"FeederOffset", 7}}, 1000, 109, 100, 1},
        {"the flatbed's values",
         2,
         true,
         {{"FlatbedOffset", 50}, {"FlatbedGain", 60}},
         1000,
         50,
         60,
         1},
        {"adjustment not sent", 2, false, {{"EnableAnaproAdjustment", 0}}, 0, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver(true);
        // This turns the manual values on; the switches of the case are then written before the
        // scan that reads them.
        vscan::DefaultHost().WriteSwitch(vscan::Key::General, "ManualAdjustAnaproSwitchOn", 1);
        for (auto [name, value] : c.switches)
            vscan::DefaultHost().WriteSwitch(vscan::Key::General, name, value);
        driver.device.flatbedReadyAfter = 0;
        driver.Setup(0);
        if (c.flatbed) {
            // Bit 0x10 of byte 10 selects the flatbed; the other cases leave it out and use the
            // feeder.
            ASSERT_EQ(driver.DefinePage(0x32, {{6, 0}, {10, 0x10}}), 0);
        }
        Window w;
        w.composition = c.composition;
        ASSERT_EQ(driver.SetWindow(w), 0);
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.device.adjustWrites, c.writes);
        const std::uint8_t* a = driver.device.adjust;
        EXPECT_EQ(a[2], c.offset) << "front offset";
        EXPECT_EQ(a[0], c.gain) << "front gain";
        // The back's values lie 16 bytes after the front's. Setup(0) scans the front alone, so the
        // back's offset and gain must keep the 1 they started with even when the front's are
        // replaced.
        EXPECT_EQ(a[18], 1) << "back offset as it was";
        EXPECT_EQ(a[16], 1) << "back gain as it was";
        // Six two-byte lights for the front and six for the back, each high byte first: 1234 is
        // stored as 4 and 210. Unlike offset and gain, the lights of both sides get the value in a
        // front-only scan.
        for (int o : {4, 6, 8, 10, 12, 14, 20, 22, 24, 26, 28, 30}) {
            EXPECT_EQ((a[o] << 8) | a[o + 1], c.light) << "LED at byte " << o;
        }
        EXPECT_FALSE(driver.ReadPage().empty());
    }
}

TEST(RawScan, NoScanReusesACalibrationWhoseShadingLinesHaveBeenReplacedOrEmptied) {
    // A like feeder scan soon after reuses the calibration, but the shading lines in memory are
    // only ever those of the last calibration or none.
    struct Case {
        const char* what;
        // Runs between two like feeder scans and must restore the feeder settings before it
        // returns, or the last scan would calibrate merely because it differs from the first. A
        // failed ASSERT inside leaves only the lambda.
        std::function<void(Driver&)> between;
    };
    const Case cases[] = {
        {"a flatbed scan in between",
         [](Driver& d) {
             ASSERT_EQ(d.DefinePage(0x32, {{6, 0}, {10, 0x10}}), 0);
             ASSERT_EQ(d.Scan(), 0);
             // The page has to be read to its end so that this scan is over before the settings
             // are changed back.
             ASSERT_FALSE(d.ReadPage().empty());
             ASSERT_EQ(d.DefinePage(0x32, {{6, 0}}), 0);
         }},
        {"a scan without calibration in between",
         [](Driver& d) {
             vscan::DefaultHost().WriteSwitch(vscan::Key::General, "CancelAdjustImageSensor", 1);
             ASSERT_EQ(d.Scan(), 0);
             ASSERT_FALSE(d.ReadPage().empty());
             // Set back to 0 so that the last scan is allowed to calibrate again.
             vscan::DefaultHost().WriteSwitch(vscan::Key::General, "CancelAdjustImageSensor", 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Driver driver(true);
        // A sheet that is equally bright everywhere, so differences within the finished page can
        // come only from the correction.
        driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
        // Enough sheets for the first and last scans and for one in between when that uses the
        // feeder as well.
        driver.device.pages = 3;
        driver.device.flatbedReadyAfter = 0;
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow({}), 0);
        ASSERT_EQ(driver.Scan(), 0);
        // A full calibration takes 8 scans here; the last scan must add the same number again.
        ASSERT_EQ(driver.device.calibrationScans, 8);
        ASSERT_EQ(driver.ReadPage().size(), 2550u * 300);
        c.between(driver);
        // Taken after the step in between, because that scan may calibrate too and must not be
        // counted for the last one.
        const int before = driver.device.calibrationScans;
        ASSERT_EQ(driver.Scan(), 0);
        EXPECT_EQ(driver.device.calibrationScans, before + 8);
        const Bytes page = driver.ReadPage();
        ASSERT_EQ(page.size(), 2550u * 300);
        // The repeated count shows that a calibration ran; this narrow range shows that its
        // shading lines were the ones applied to the page.
        EXPECT_GE(*std::min_element(page.begin(), page.end()), 241);
        EXPECT_LE(*std::max_element(page.begin(), page.end()), 245);
    }
}

TEST(ModelAnswers, PanelKeysPressedDuringAScanAreAnsweredOnceThenZeros) {
    // Colour at 600 dpi on both sides lets the scan stage one sheet ahead only: it stays in the
    // batch, waiting, until the driver reads the first sheet.
    Driver driver;
    driver.device.pages = 2;
    driver.Setup(2, true);
    Window w;
    // A length of 40 in 1/1200 inch is 20 lines at 600 dpi, so a side is 5100 * 3 * 20 = 306000
    // bytes.
    w.xres = 600, w.yres = 600, w.composition = 5, w.length = 40;
    ASSERT_EQ(driver.SetWindow(w), 0);
    w.id = 1;
    ASSERT_EQ(driver.SetWindow(w), 0);
    // Outside a scan, with nothing latched, the device answers.
    const std::uint8_t readPanel[10] = {0x28, 0, 0x84, 0, 0, 0, 0, 0, 8, 0};
    std::uint8_t keys[8] = {};
    ASSERT_EQ(driver.api.ExecRead(readPanel, keys, 8), 0);
    ASSERT_EQ(driver.device.panelReads, 1);
    // Set after the first panel read, which would otherwise have used up the key, since the device
    // reports it once.
    driver.device.panelKeys[2] = 0x04;  // a key the device reports once
    ASSERT_EQ(driver.Scan({0, 1}), 0);

    // The scan stage reads the panel after each side of the sheet.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Three reads are the one made above plus one for the front and one for the back of the first
    // sheet. The deadline ends the wait if the scan stage never gets there.
    while (driver.device.panelReads < 3 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(driver.device.panelReads, 3);
    // The key arrives once the back's read has latched too; until then the answer is zeros.
    while (keys[2] == 0 && std::chrono::steady_clock::now() < deadline)
        ASSERT_EQ(driver.api.ExecRead(readPanel, keys, 8), 0);
    EXPECT_EQ(Bytes(keys, keys + 8), (Bytes{0, 0, 4, 0, 0, 0, 0, 0}));
    // Filled with 0xFF so that the zeros below must have been written by the answer.
    std::fill(std::begin(keys), std::end(keys), 0xFF);
    ASSERT_EQ(driver.api.ExecRead(readPanel, keys, 8), 0);
    EXPECT_EQ(Bytes(keys, keys + 8), Bytes(8, 0));
    EXPECT_EQ(driver.device.panelReads, 3) << "answered by the library while the scan runs";

    // Two sheets with two sides each; the read after them must report the empty feeder.
    for (int side = 0; side < 4; ++side) EXPECT_EQ(driver.ReadPage().size(), 5100u * 3 * 20);
    int failure = 0;
    EXPECT_TRUE(driver.ReadPage(&failure).empty());
    // The failure packs sense key, additional code and qualifier into one number: key 3, code
    // 0x3A, qualifier 0x00.
    EXPECT_EQ(failure, 0x033A00);
}

TEST(ModelAnswers, BeforeTheFirstScanOnlyTheColourOrGreyResultIsAnswered) {
    Driver driver;
    std::uint8_t answer[40];
    // In a READ(10) command byte 2 is the data type and bytes 6 to 8 are the length. The slant and
    // paper size requests share type 0x80 and differ in byte 5, 100 or 101, with lengths 40 and
    // 16.
    const std::uint8_t slant[10] = {0x28, 0, 0x80, 0, 0, 100, 0, 0, 40, 0};
    const std::uint8_t paperSize[10] = {0x28, 0, 0x80, 0, 0, 101, 0, 0, 16, 0};
    const std::uint8_t colourOrGrey[10] = {0x28, 0, 0xA0, 0, 0, 0, 0, 0, 8, 0};
    EXPECT_EQ(driver.api.ExecRead(slant, answer, 40), -1);
    EXPECT_EQ(driver.api.ExecRead(paperSize, answer, 16), -1);
    std::fill(std::begin(answer), std::end(answer), 0xFF);
    // This request succeeds with zeros where the two above fail, so a caller cannot tell from the
    // return value that nothing has been scanned.
    EXPECT_EQ(driver.api.ExecRead(colourOrGrey, answer, 8), 0);
    EXPECT_EQ(Bytes(answer, answer + 8), Bytes(8, 0));

    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_FALSE(driver.ReadPage().empty());
    EXPECT_EQ(driver.api.ExecRead(slant, answer, 40), 0);
    EXPECT_EQ(driver.api.ExecRead(paperSize, answer, 16), 0);
}

TEST(RawScan, AnErrorTheDeviceReportedClearsThePaperPathBeforeTheNextScanOnly) {
    Driver driver;
    driver.device.pages = 3;
    driver.device.failAfterLines = 100;
    // The second of the three sheets fails after 100 lines; the first and third come through
    // whole.
    driver.device.failSheet = 2;
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    // Runs one scan and tells whether command 0x31, which clears the path, was sent before the
    // scan command 0x1B. Clearing the log first keeps the commands of earlier scans out, and the
    // search stops at the scan command, so a 0x31 sent later does not count.
    auto clearsBeforeScan = [&] {
        driver.device.commands.clear();
        EXPECT_EQ(driver.Scan(), 0);
        const Bytes& seen = driver.device.commands;
        const auto scan = std::find(seen.begin(), seen.end(), 0x1B);
        return std::find(seen.begin(), scan, 0x31) != scan;
    };
    EXPECT_FALSE(clearsBeforeScan());
    EXPECT_FALSE(driver.ReadPage().empty());
    // A page that ends in its short read is no error.
    EXPECT_FALSE(clearsBeforeScan());
    int failure = 0;
    EXPECT_TRUE(driver.ReadPage(&failure).empty());
    // Key 3, code 0x80, qualifier 0x01: the device's own error, which must reach the driver
    // through the page read, as the scan command had already succeeded.
    ASSERT_EQ(failure, 0x038001);
    EXPECT_TRUE(clearsBeforeScan()) << "after the jam";
    EXPECT_FALSE(driver.ReadPage().empty());
    // The path was cleared once and that settled the error. This scan starts with no sheet left
    // and still returns 0; the empty feeder shows up in the read.
    EXPECT_FALSE(clearsBeforeScan());
    EXPECT_TRUE(driver.ReadPage(&failure).empty());
    EXPECT_EQ(failure, 0x033A00) << "the feeder is empty";
}

}  // namespace
