// The colour lattice: which cells a custom colour selects, and what goes to the scanner.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "RecordingDriver.h"

namespace {

using testing_commands::Bytes;
using testing_commands::RecordingDriver;

constexpr int kJam = -4426;

/// A textbook RGB to HSV conversion (red in the low byte) in place of the maker's library; a few
/// colours can be given fixed answers.
class LatticeDriver : public RecordingDriver {
public:
    std::map<std::uint32_t, Hsv> fixed;
    bool routed = true;

    Hsv ColorToHsv(std::uint32_t colour) override {
        if (auto it = fixed.find(colour); it != fixed.end()) return it->second;
        const double r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
        const double high = std::max({r, g, b}), low = std::min({r, g, b}), span = high - low;
        double hue = 0;
        if (span > 0) {
            if (high == r)
                hue = 60 * std::fmod((g - b) / span + 6, 6.0);
            else if (high == g)
                hue = 60 * ((b - r) / span + 2);
            else
                hue = 60 * ((r - g) / span + 4);
        }
        const auto s = static_cast<std::int32_t>(high > 0 ? span * 255 / high : 0);
        return {static_cast<std::int32_t>(hue) % 360, s, static_cast<std::int32_t>(high)};
    }
    bool UsedVirtualScanner() override { return routed; }
};

std::vector<std::uint16_t> Codes(const Bytes& data, int count) {
    std::vector<std::uint16_t> codes;
    for (int i = 0; i < count; ++i)
        codes.push_back(static_cast<std::uint16_t>(data[2 * i] << 8 | data[2 * i + 1]));
    return codes;
}

std::uint32_t Length(const Bytes& cdb) { return cdb[6] << 16 | cdb[7] << 8 | cdb[8]; }

TEST(ColorLattice, WithoutAMatchingCellTheNoCellCodeIsSent) {
    LatticeDriver driver;
    driver.Reply(Bytes(2916, 0));  // a black lattice: every cell is grey
    driver.SetColorCells(0, true, false, 0x0000FF, 30);
    ASSERT_EQ(driver.sent.size(), 2u);
    EXPECT_EQ(driver.sent[0].cdb, (Bytes{0x28, 0, 3, 0, 28, 0, 0, 0x0B, 0x64, 0}));
    EXPECT_EQ(driver.Last().cdb, (Bytes{0x2A, 0, 3, 0, 0x80 | 0x40 | 29, 0, 0, 0, 10, 0}));
    EXPECT_EQ(driver.Last().data, (Bytes{0x0F, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The READ's last byte is its control byte; the SEND's carries the vendor bits and the flags.
    EXPECT_EQ(driver.sent[0].fields.back(), "Control");
    EXPECT_EQ(std::vector<std::string>(driver.Last().fields.end() - 3, driver.Last().fields.end()),
              (std::vector<std::string>{"VenderUnique", "Flag", "Link"}));
}

TEST(ColorLattice, AWideDropOutTakesEveryCellThatIsNotGrey) {
    LatticeDriver driver;
    driver.NoDevice();
    driver.SetColorCells(1, true, false, 0x0000FF, 360);
    const testing_commands::Sent& send = driver.Last();
    const std::uint32_t length = Length(send.cdb);
    ASSERT_GT(length, 8u);
    const int count = static_cast<int>(length - 8) / 2;
    EXPECT_LE(count, 512);
    EXPECT_EQ(send.cdb[4], 0x80 | 29);  // the front side
    const auto codes = Codes(send.data, count);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    // The main diagonal of the default lattice is grey, so none of its cells is taken.
    for (int d = 0; d < 8; ++d)
        EXPECT_EQ(std::count(codes.begin(), codes.end(), (d << 8) | (d << 4) | d), 0) << d;
    EXPECT_GT(count, 400);
    // The tail: the colour and the width, big-endian.
    EXPECT_EQ(Bytes(send.data.end() - 8, send.data.end()), (Bytes{0, 0, 0, 0xFF, 0, 0, 1, 0x68}));
}

TEST(ColorLattice, WithoutTheVirtualScannerNoTailIsSent) {
    LatticeDriver driver;
    driver.Reply(Bytes(2916, 0));
    driver.routed = false;
    driver.SetColorCells(-1, false, true, 0x0000FF, 10);
    EXPECT_EQ(driver.Last().cdb[4], 0x80 | 0x40 | 60);
    EXPECT_EQ(Length(driver.Last().cdb), 2u);
}

TEST(ColorLattice, TheDevicesVerticesAreReadOnceAndAFailedReadIsRetried) {
    LatticeDriver driver;
    driver.Fail(kJam);
    EXPECT_THROW(driver.ReadVertexColors(), int);
    EXPECT_FALSE(driver.m_bVertexColorReceived);
    Bytes lattice(2916, 0);
    lattice[4 * 10 + 1] = 0x12, lattice[4 * 10 + 2] = 0x34, lattice[4 * 10 + 3] = 0x56;
    driver.Reply(lattice);
    driver.ReadVertexColors();
    driver.ReadVertexColors();
    EXPECT_EQ(driver.sent.size(), 2u);
    EXPECT_EQ(driver.vertexColors[10], 0x123456u);
}

TEST(ColorLattice, HueDistanceGoesAroundTheCircle) {
    const struct {
        std::int32_t a, b, half;
        bool within;
    } cases[] = {{350, 10, 20, true},  {350, 10, 19, false}, {0, 180, 180, true},
                 {0, 180, 179, false}, {5, 5, 0, true},      {5, 6, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(model::SDKDriverC::IsHueWithin(c.a, c.b, c.half), c.within)
            << c.a << " " << c.b << " " << c.half;
}

TEST(ColorLattice, EmphasisLeavesOutOnlyPaleAndBrightCells) {
    LatticeDriver driver;
    const struct {
        std::int32_t saturation, value;
        bool selected;
    } cases[] = {{84, 171, false}, {85, 171, true}, {84, 170, true}};
    for (const auto& c : cases) {
        driver.fixed[0x10] = {100, c.saturation, c.value};
        EXPECT_EQ(driver.IsColorMatch(0x10, 100, 1, true), c.selected) << c.saturation;
        EXPECT_TRUE(driver.IsColorMatch(0x10, 100, 1, false));
    }
    // Hue width 1 means a half width of 0; width 3 a half width of 1.
    driver.fixed[0x10] = {101, 200, 100};
    EXPECT_FALSE(driver.IsColorMatch(0x10, 100, 1, false));
    EXPECT_TRUE(driver.IsColorMatch(0x10, 100, 3, false));
}

TEST(ColorLattice, GreyMeansTheTopThreeBitsAgree) {
    EXPECT_TRUE(model::SDKDriverC::IsGreyish(0x1F1F00));
    EXPECT_FALSE(model::SDKDriverC::IsGreyish(0x20201F));
}

}  // namespace
