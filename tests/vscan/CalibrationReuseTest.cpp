// When a scan reuses the calibration of the one before: within the re-adjustment time, with the
// same scanner window, and for a grey window with the same colour options.
#include <gtest/gtest.h>

#include <functional>

#include "Driver.h"

namespace {

TEST(CalibrationReuse, OnlyALikeScanWithinTheTimeSpanReusesTheLastCalibration) {
    using rig::Driver;
    using rig::Window;
    Window grey;
    Window colour;
    colour.composition = 5;
    const struct {
        const char* name;
        Window first;
        std::function<int(Driver&)> change;  // between the scans; its result must be 0
        int calibrations;                    // of both scans together
    } cases[] = {
        {"a like scan", grey, [](Driver&) { return 0; }, 1},
        {"another Y resolution", grey,
         [](Driver& d) {
             Window w;
             w.yres = 200;
             return d.SetWindow(w);
         },
         2},
        {"another X resolution", grey,
         [](Driver& d) {
             Window w;
             w.xres = 600;
             return d.SetWindow(w);
         },
         2},
        // The scanner's window spans the whole sensor: a narrower page is cut from it.
        {"a narrower page", grey,
         [](Driver& d) {
             Window w;
             w.width = 9600;
             return d.SetWindow(w);
         },
         1},
        {"a time span of 0", grey,
         [](Driver&) {
             vscan::DefaultHost().WriteSwitch(vscan::Key::General, "ReAdjustmentTimeSpan", 0);
             return 0;
         },
         2},
        {"a drop-out colour in grey", grey,
         [](Driver& d) {
             return d.DefinePage(0x36, {{11, 1}, {15, 3}, {16, 3}});
         },
         2},
        {"a drop-out colour in colour", colour,
         [](Driver& d) {
             return d.DefinePage(0x36, {{11, 1}, {15, 3}, {16, 3}});
         },
         1},
    };
    for (const auto& c : cases) {
        Driver driver(true);
        driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
        driver.device.pages = 3;
        driver.Setup(0);
        ASSERT_EQ(driver.SetWindow(c.first), 0) << c.name;
        ASSERT_EQ(driver.Scan(), 0) << c.name;
        ASSERT_EQ(driver.device.calibrationScans, 8) << c.name;
        ASSERT_FALSE(driver.ReadPage().empty()) << c.name;
        ASSERT_EQ(c.change(driver), 0) << c.name;
        ASSERT_EQ(driver.Scan(), 0) << c.name;
        EXPECT_EQ(driver.device.calibrationScans, 8 * c.calibrations) << c.name;
        EXPECT_FALSE(driver.ReadPage().empty()) << c.name;
    }
}

}  // namespace
