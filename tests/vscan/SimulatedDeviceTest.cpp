// The library on the simulated scanner's device core, bound through the driver's three callbacks
// as the driver binds them: its own sensor model, calibration and pages.
#include <gtest/gtest.h>

#include <mutex>

#include "../sim/core/Rig.h"
#include "Driver.h"
#include "testsupport/CommandLength.h"

namespace {

/// The callbacks of the driver, on a device of the simulated scanner. Commands are serialised as
/// the driver's SCSI lock does; a check condition hands its sense over inside the call.
struct SimulatedDevice {
    simtest::Rig rig;
    std::mutex lock;

    static SimulatedDevice*& Current() {
        static SimulatedDevice* device = nullptr;
        return device;
    }
    int Run(const std::uint8_t* cdb, simcore::Direction direction,
            std::span<const std::uint8_t> out, std::span<std::uint8_t> in) {
        simcore::Reply reply;
        std::vector<std::uint8_t> sense;
        {
            std::lock_guard guard(lock);
            const simcore::Command command{
                {cdb, testsupport::CommandLength(cdb[0])}, direction, out, in};
            reply = rig.Execute(command);
            if (reply.outcome == simcore::Outcome::Good) return 0;
            sense = rig.Sense();
        }
        ::SetSenseData(sense.data(), static_cast<std::uint32_t>(sense.size()));
        return -4561;
    }
    static int VLM_STDCALL Write(const std::uint8_t* cdb, const std::uint8_t* data, std::uint32_t n,
                                 void*) {
        return Current()->Run(cdb, simcore::Direction::Out, {data, n}, {});
    }
    static int VLM_STDCALL Read(const std::uint8_t* cdb, std::uint8_t* data, std::uint32_t n,
                                void*) {
        return Current()->Run(cdb, simcore::Direction::In, {}, {data, n});
    }
    static int VLM_STDCALL None(const std::uint8_t* cdb, std::uint32_t, void*) {
        return Current()->Run(cdb, simcore::Direction::None, {}, {});
    }
    vscan::DriverInformation Record() {
        Current() = this;
        return {&Write, &Read, &None, this, 0x40000};
    }
};

TEST(SimulatedDevice, CalibratesThenGivesFlatWhitePagesOnBothSides) {
    for (int composition : {2, 5}) {
        SimulatedDevice device;
        device.rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain),
                                           simcore::PatternFace(simcore::PatternId::Plain)),
                        2);
        const vscan::DriverInformation record = device.Record();
        rig::Driver driver(true, rig::Api::Linked(), &record);
        driver.Setup(2, true);
        rig::Window front, back;
        front.composition = back.composition = composition;
        front.ulx = back.ulx = 240;  // inside the sheet: the dark background stays out
        front.width = back.width = 9600;
        back.id = 1;
        ASSERT_EQ(driver.SetWindow(front), 0);
        ASSERT_EQ(driver.SetWindow(back), 0);
        ASSERT_EQ(driver.Scan({0, 1}), 0);
        for (int sheet = 0; sheet < 2; ++sheet) {
            for (int side : {0, 1}) {
                const rig::Bytes page = driver.ReadPage();
                ASSERT_EQ(page.size(), 2400u * 300 * (composition == 5 ? 3 : 1))
                    << composition << " " << side;
                const auto [low, high] = std::minmax_element(page.begin(), page.end());
                if (composition == 2) {
                    EXPECT_GE(*low, 240) << "grey side " << side;
                    EXPECT_LE(*high, 246) << "grey side " << side;
                } else {
                    EXPECT_GE(*low, 250) << "colour side " << side;
                }
            }
        }
    }
}

TEST(SimulatedDevice, ColourOrGreyIsDecidedOnTheHostPerSide) {
    SimulatedDevice device;
    // A colour form in front, plain paper behind.
    device.rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Bars, 0xE03020),
                                       simcore::PatternFace(simcore::PatternId::Plain)));
    const vscan::DriverInformation record = device.Record();
    rig::Driver driver(true, rig::Api::Linked(), &record);
    EXPECT_EQ(driver.DefinePage(0x32, {{6, 2}}), 0);
    EXPECT_EQ(driver.DefinePage(0x36, {{15, 3}, {16, 3}}), 0);
    EXPECT_EQ(driver.DefinePage(0x30, {{8, 0x80}, {10, 3}, {11, 3}}),
              0);  // colour-or-grey, levels 3
    rig::Window front, back;
    back.id = 1;
    ASSERT_EQ(driver.SetWindow(front), 0);
    ASSERT_EQ(driver.SetWindow(back), 0);
    ASSERT_EQ(driver.Scan({0, 1}), 0);
    EXPECT_FALSE(driver.ReadPage().empty());
    EXPECT_FALSE(driver.ReadPage().empty());
    rig::Bytes answer(8, 0xEE);
    const std::uint8_t cdb[10] = {0x28, 0, 0xA0, 0, 0, 0, 0, 0, 8, 0};
    ASSERT_EQ(ExecRead(cdb, answer.data(), 8), 0);
    EXPECT_EQ(answer[0], 1) << "front is colour";
    EXPECT_GT((answer[1] << 8) | answer[2], 0);
    EXPECT_EQ(answer[4], 0) << "back is grey";
    // An answer too short for the back still carries the front's fields.
    rig::Bytes frontOnly(3, 0xEE);
    const std::uint8_t shorter[10] = {0x28, 0, 0xA0, 0, 0, 0, 0, 0, 3, 0};
    ASSERT_EQ(ExecRead(shorter, frontOnly.data(), 3), 0);
    EXPECT_EQ(frontOnly[0], 1);
    EXPECT_EQ((frontOnly[1] << 8) | frontOnly[2], (answer[1] << 8) | answer[2]);
}

std::int32_t Be32(const rig::Bytes& b, std::size_t o) {
    return static_cast<std::int32_t>((std::uint32_t{b[o]} << 24) | (b[o + 1] << 16) |
                                     (b[o + 2] << 8) | b[o + 3]);
}

TEST(SimulatedDevice, ASkewedSheetGivesItsCornersAndItsSize) {
    SimulatedDevice device;
    const int width = 7000, length = 9000;  // 1/1200 inch
    device.rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain), {}, width,
                                       length, 4.0));
    const vscan::DriverInformation record = device.Record();
    rig::Driver driver(true, rig::Api::Linked(), &record);
    EXPECT_EQ(driver.DefinePage(0x32, {{6, 0}, {10, 0x20}}), 0);  // auto size
    EXPECT_EQ(driver.DefinePage(0x36, {{15, 3}, {16, 3}}), 0);
    EXPECT_EQ(driver.DefinePage(0x30, {{7, 0x40}}), 0);  // slant detection
    rig::Window w;
    w.length = 13200;
    ASSERT_EQ(driver.SetWindow(w), 0);
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_FALSE(driver.ReadPage().empty());
    auto read = [&](int qualifier, rig::Bytes& out) {
        out.assign(qualifier == 100 ? 40 : 16, 0);
        const std::uint8_t cdb[10] = {0x28, 0, 0x80,
                                      0,    0, static_cast<std::uint8_t>(qualifier),
                                      0,    0, static_cast<std::uint8_t>(out.size()),
                                      0};
        return ExecRead(cdb, out.data(), static_cast<std::uint32_t>(out.size()));
    };
    rig::Bytes size, slant, paper;
    ASSERT_EQ(read(0, size), 0);
    ASSERT_EQ(read(100, slant), 0);
    ASSERT_EQ(read(101, paper), 0);
    // The bounding box of a 7000 x 9000 sheet turned by 4 degrees.
    const double turned = 7000 * 0.99756 + 9000 * 0.06976;
    EXPECT_NEAR(Be32(size, 8), turned, 0.08 * turned);
    EXPECT_NEAR(Be32(size, 12), 9000 * 0.99756 + 7000 * 0.06976, 0.08 * 9478);
    // The top edge falls to the right by the width times the slope.
    const int drop = Be32(slant, 12) - Be32(slant, 4);
    EXPECT_NEAR(std::abs(drop), 7000 * 0.0699, 0.3 * 489);
    EXPECT_GT(Be32(paper, 12), 0);
}

TEST(SimulatedDevice, AWindowBeyondTheDevicesMaximumIsAnInvalidField) {
    // The device's widest window is 5616 dots and its longest 8400, at 600 dpi: 11232 and 16800
    // in the 1/1200 inch of the window, which may run on an inch for the driver's overscan.
    // A re-sampling window (identifier 2) crops on the host and may reach twice as far.
    const struct {
        const char* what;
        int id;
        std::uint32_t width, length;
        int result;
    } cases[] = {
        {"the largest window with its overscan", 0, 11232, 16800 + 1200, 0},
        {"one unit wider", 0, 11233, 1200, -4999},
        {"one unit longer than that", 1, 10200, 16800 + 1201, -4999},
        {"2.6 million inches long", 0, 10200, 3120000000u, -4999},
        {"as wide as the field holds", 0, 0xFFFFFFFFu, 1200, -4999},
        {"re-sampling, wider than the device", 2, 12000, 1200, 0},
        {"re-sampling, beyond twice the device", 2, 2 * 11232 + 1, 1200, -4999},
        {"re-sampling, 2.6 million inches long", 3, 10200, 3120000000u, -4999},
    };
    for (const auto& c : cases) {
        SimulatedDevice device;
        const vscan::DriverInformation record = device.Record();
        rig::Driver driver(false, rig::Api::Linked(), &record);
        driver.Setup(0);
        rig::Window w;
        w.id = c.id;
        w.width = static_cast<int>(c.width);
        w.length = static_cast<int>(c.length);
        EXPECT_EQ(driver.SetWindow(w), c.result) << c.what;
        if (c.result == 0) continue;
        std::uint8_t sense[14] = {};
        GetSenseData(sense, 14);
        EXPECT_EQ((sense[2] & 0x0F) << 16 | sense[12] << 8 | sense[13], 0x052600) << c.what;
    }
}

}  // namespace
