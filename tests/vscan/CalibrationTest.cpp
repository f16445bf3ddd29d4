// What a full calibration leaves in the adjust data, from reference lines of known levels: the
// offsets and gains of the feeder's sides and of the flatbed's colours and pixel parities, and the
// lamp drives that the light measurement gives in each colour mode, within the lamp's limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

#include "Driver.h"

namespace {

using rig::Bytes;
using rig::Driver;
using rig::Window;

/// Levels of a reference scan per side and plane (red, green, blue; grey reads green).
struct Levels {
    int dark[2][3];
    int lit[2][3];
};

constexpr Levels Flat(int dark, int lit) {
    return {{{dark, dark, dark}, {dark, dark, dark}}, {{lit, lit, lit}, {lit, lit, lit}}};
}

struct Case {
    const char* name;
    bool flatbed;
    bool duplex;
    int composition;
    int xres;
    std::vector<std::pair<int, int>> colourOptions;  // bytes of the 0x36 page
    std::function<int(int x, int side, int plane, int kind)> reference;
    std::map<int, int> bytes;  // adjust-data byte -> value
    std::map<int, int> words;  // adjust-data lamp word -> value
};

std::function<int(int, int, int, int)> From(const Levels& l) {
    return [l](int, int side, int plane, int kind) {
        return kind == 0xFF ? l.dark[side][plane] : l.lit[side][plane];
    };
}

std::map<int, int> AllLamps(int front, int back) {
    std::map<int, int> w;
    for (int o = 4; o <= 14; o += 2) w[o] = front;
    for (int o = 20; o <= 30; o += 2) w[o] = back;
    return w;
}

TEST(Calibration, OffsetsGainsAndLampsFollowTheMeasuredLevels) {
    // Dark 200 and lit 3800 in grey: the light target is 2000, the reference power 800 (300 dpi)
    // or 1600 (600 dpi) interpolates to 444 or 888, turned into the grey drive by 8/15. The first
    // offset pass with gain 1 gives 22; the gain falls to 0, and the second pass gives 43.
    Levels duplex = {{{200, 200, 200}, {150, 150, 150}}, {{3800, 3600, 3400}, {3000, 3000, 3000}}};
    Levels sides = {{{200, 200, 200}, {150, 150, 150}}, {{3800, 3800, 3800}, {3000, 3000, 3000}}};
    Levels limited = {{{200, 200, 200}, {0, 0, 0}}, {{3800, 2000, 1000}, {0, 0, 0}}};
    const Case cases[] = {
        {"feeder grey",
         false,
         false,
         2,
         300,
         {},
         From(Flat(200, 3800)),
         {{0, 0}, {2, 43}, {16, 1}, {18, 1}},
         AllLamps(236, 0)},
        {"feeder grey at 600 dpi",
         false,
         false,
         2,
         600,
         {},
         From(Flat(200, 3800)),
         {{0, 0}, {2, 43}},
         AllLamps(473, 0)},
        {"feeder grey with an emphasis colour",
         false,
         false,
         2,
         300,
         {{13, 1}},
         From(Flat(200, 3800)),
         {{0, 0}, {2, 43}},
         AllLamps(355, 0)},
        {"feeder grey with a drop-out colour",
         false,
         false,
         2,
         300,
         {{11, 2}},
         From(Flat(200, 3800)),
         {{0, 0}, {2, 43}},
         AllLamps(444, 0)},
        // Colour keeps the interpolated powers; blue's 2000 is over the limit of 849, and the
        // others keep their proportions to it.
        {"feeder colour over the lamp's limit",
         false,
         false,
         5,
         300,
         {},
         From(limited),
         {{0, 0}, {2, 43}},
         {{4, 188}, {10, 188}, {6, 376}, {12, 376}, {8, 849}, {14, 849}, {20, 0}}},
        // Each side by its own levels and with its own gain: the back's offset 12, gain 29,
        // offset 21; its target 1575 gives 442 on every lamp.
        {"feeder both sides in colour",
         false,
         true,
         5,
         300,
         {},
         From(duplex),
         {{0, 0}, {2, 43}, {16, 29}, {18, 21}},
         {{4, 444},
          {10, 444},
          {6, 470},
          {12, 470},
          {8, 500},
          {14, 500},
          {20, 442},
          {22, 442},
          {24, 442},
          {26, 442},
          {28, 442},
          {30, 442}}},
        // Each side's own colour option: the front's emphasis, the back's drop-out colour.
        {"feeder both sides in grey with colour options",
         false,
         true,
         2,
         300,
         {{13, 1}, {12, 3}},
         From(sides),
         {{0, 0}, {2, 43}, {16, 29}, {18, 21}},
         AllLamps(355, 442)},
        // The flatbed's grey: odd pixels (the first, third, ...) dark 100 and lit 3000, even ones
        // 120 and 3500; the pair shares the smaller result, the lamps stay as they were.
        {"flatbed grey",
         true,
         false,
         2,
         300,
         {},
         [](int x, int, int, int kind) {
             return kind == 0xFF ? (x % 2 == 0 ? 100 : 120) : (x % 2 == 0 ? 3000 : 3500);
         },
         {{0, 1}, {2, 1}, {1, 7}, {16, 7}, {3, 3}, {18, 3}},
         AllLamps(0, 0)},
        // The flatbed's colours each by their own: red at its target keeps gain 1 and its offset
        // falls to 0.
        {"flatbed colour",
         true,
         false,
         5,
         300,
         {},
         From({{{90, 100, 130}, {0, 0, 0}}, {{3685, 3000, 3500}, {0, 0, 0}}}),
         {{0, 1}, {1, 29}, {16, 7}, {2, 0}, {3, 3}, {18, 28}},
         AllLamps(0, 0)},
    };
    for (const Case& c : cases) {
        Driver driver(true);
        driver.device.reference = c.reference;
        if (c.flatbed) driver.device.flatbedReadyAfter = 0;
        ASSERT_EQ(driver.DefinePage(0x32, {{6, c.duplex ? 2 : 0}, {10, c.flatbed ? 0x10 : 0}}), 0)
            << c.name;
        std::vector<std::pair<int, int>> page = {{15, 3}, {16, 3}};
        page.insert(page.end(), c.colourOptions.begin(), c.colourOptions.end());
        // What the device was given of the colour options, before and after the calibration.
        std::vector<Bytes> options;
        driver.device.writeFault = [&](const std::uint8_t* w, const std::uint8_t* data,
                                       std::uint32_t len) {
            if (w[0] == 0xD6 && len > 14 && (data[4] & 0x3F) == 0x36)
                options.emplace_back(data + 11, data + 15);
            return 0;
        };
        Bytes filter(20, 0);
        filter[4] = 0x36;
        for (auto [o, v] : page) filter[o] = static_cast<std::uint8_t>(v);
        const std::uint8_t cdb[6] = {0xD6, 0x10, 0, 0, 20, 0};
        ASSERT_EQ(driver.api.ExecWrite(cdb, filter.data(), 20), 0) << c.name;
        Window front;
        front.composition = c.composition;
        front.xres = c.xres;
        ASSERT_EQ(driver.SetWindow(front), 0) << c.name;
        if (c.duplex) {
            Window back = front;
            back.id = 1;
            ASSERT_EQ(driver.SetWindow(back), 0) << c.name;
        }
        ASSERT_EQ(c.duplex ? driver.Scan({0, 1}) : driver.Scan(), 0) << c.name;
        EXPECT_EQ(driver.device.calibrationScans, c.flatbed ? 5 : 8) << c.name;
        const std::uint8_t* adjust = driver.device.adjust;
        for (auto [o, v] : c.bytes) EXPECT_EQ(adjust[o], v) << c.name << ", byte " << o;
        for (auto [o, v] : c.words)
            EXPECT_EQ(adjust[o] << 8 | adjust[o + 1], v) << c.name << ", lamp word " << o;
        // The scan runs with the colour mode and the colour options it was asked for.
        EXPECT_EQ(driver.device.window[33], c.composition) << c.name;
        // The light is measured without the colour options, which come back for the scan.
        ASSERT_FALSE(options.empty()) << c.name;
        EXPECT_EQ(options.back(), options.front()) << c.name;
        if (!c.colourOptions.empty()) {
            EXPECT_NE(options.front(), Bytes(4, 0)) << c.name;
            EXPECT_NE(std::find(options.begin(), options.end(), Bytes(4, 0)), options.end())
                << c.name;
        }
    }
}

}  // namespace
