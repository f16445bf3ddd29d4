// The sensor as the host's calibration sees it. The host side is written here from its own
// formulas (offset, light, gain and shading), independently of the device code, and run against
// the device over the wire: it must settle where the host expects, in every mode.

#include <gtest/gtest.h>

#include <algorithm>

#include "Rig.h"
#include "simcore/RawLine.h"

using namespace simtest;

namespace {

struct Mode {
    const char* name;
    int dpi;
    bool colour;
    bool duplex;
    std::uint8_t dropOut = 0, emphasis = 0;  // page 0x36 in force, both sides
};

std::vector<std::uint8_t> FilterPage(std::uint8_t dropOut, std::uint8_t emphasis) {
    std::vector<std::uint8_t> page(20, 0);
    page[4] = 0x36;
    page[5] = 14;
    page[11] = page[12] = dropOut;
    page[13] = page[14] = emphasis;
    return page;
}

/// Un-interleaves one plane of a raw line by the sensor table: left segment sample 2 (duplex
/// front 5, back 1), middle 0 (2, 3), right 1 (4, 0), each segment read right to left.
std::vector<int> Collect(const std::vector<std::uint16_t>& raw, int dpi, bool duplex, int side) {
    const int s = dpi == 600 ? 2 : 1, t = 936 * s, b = 11 * s, c = 234 * s, n = 3 * t - 2 * b - c;
    const int per = duplex ? 6 : 3;
    const int left = duplex ? (side ? 1 : 5) : 2, middle = duplex ? (side ? 3 : 2) : 0,
              right = duplex ? (side ? 0 : 4) : 1;
    std::vector<int> line(static_cast<std::size_t>(n), -1);
    for (int g = 0; g <= t - b - 1; ++g) line[t - b - 1 - g] = raw[g * per + left];
    for (int g = 0; g <= t - c - 1; ++g) line[2 * t - b - c - 1 - g] = raw[g * per + middle];
    for (int g = b; g <= t - 1; ++g) line[n - 1 + b - g] = raw[g * per + right];
    return line;
}

class Host {
public:
    Host(Rig& rig, Mode mode) : m_rig(rig), m_mode(mode) {
        // The virtual scanner's adjust data before calibration.
        m_adjust.assign(32, 0);
        m_adjust[0] = m_adjust[1] = m_adjust[2] = m_adjust[3] = 1;
        m_adjust[16] = m_adjust[18] = 1;
        m_rig.ReadControl(0x40, mode.duplex ? 2 : 0);
        m_rig.DefinePage(FilterPage(mode.dropOut, mode.emphasis));
    }
    int Sides() const { return m_mode.duplex ? 2 : 1; }
    int Planes() const { return m_colourWindow ? 3 : 1; }

    /// A calibration scan: the collected 12-bit planes of each side, averaged over 8 lines.
    std::vector<std::vector<std::vector<int>>> Scan(std::uint8_t light) {
        const std::size_t samples =
            static_cast<std::size_t>(936 * (m_mode.dpi == 600 ? 2 : 1) * (m_mode.duplex ? 6 : 3));
        const std::size_t planeBytes = samples / 2 * 3, lineBytes = planeBytes * Planes();
        EXPECT_EQ(m_rig.SetWindow(0, m_mode.dpi, 300, 0, 32, m_colourWindow, 12).outcome,
                  Outcome::Good);
        EXPECT_EQ(m_rig.SetAdjust(m_adjust).outcome, Outcome::Good);
        EXPECT_EQ(
            m_rig.Scan(std::vector<std::uint8_t>(static_cast<std::size_t>(Sides()), light)).outcome,
            Outcome::Good);
        const auto data = m_rig.Read(0, 0, lineBytes * 8);
        EXPECT_EQ(m_rig.ObjectPosition(0).outcome, Outcome::Good);
        std::vector<std::vector<std::vector<int>>> result(static_cast<std::size_t>(Sides()));
        for (int side = 0; side < Sides(); ++side) {
            for (int plane = 0; plane < Planes(); ++plane) {
                std::vector<int> sum;
                for (int line = 0; line < 8; ++line) {
                    std::vector<std::uint16_t> raw(samples);
                    simcore::Unpack12(std::span(data.data).subspan(
                                          line * lineBytes + plane * planeBytes, planeBytes),
                                      raw);
                    const auto collected = Collect(raw, m_mode.dpi, m_mode.duplex, side);
                    if (sum.empty()) sum.assign(collected.size(), 0);
                    for (std::size_t i = 0; i < sum.size(); ++i) sum[i] += collected[i];
                }
                for (auto& v : sum) v /= 8;
                result[side].push_back(sum);
            }
        }
        return result;
    }
    static int Min(const std::vector<std::vector<int>>& planes) {
        int m = 1 << 30;
        for (const auto& p : planes) m = std::min(m, *std::min_element(p.begin(), p.end()));
        return m;
    }
    static int Max(const std::vector<std::vector<int>>& planes) {
        int m = 0;
        for (const auto& p : planes) m = std::max(m, *std::max_element(p.begin(), p.end()));
        return m;
    }

    void AdjustOffset() {
        const auto dark = Scan(0xFF);
        for (int side = 0; side < Sides(); ++side) {
            const int g = m_adjust[16 * side], o = m_adjust[16 * side + 2];
            const int l = Min(dark[side]);
            m_adjust[16 * side + 2] = static_cast<std::uint8_t>(
                std::clamp(o + (l - 96) * (351 - g) * 156 / (g * 1200 + 262400), 0, 255));
        }
    }
    void AdjustGain() {
        const auto lit = Scan(0xFE);
        for (int side = 0; side < Sides(); ++side) {
            const int g = m_adjust[16 * side], m = Max(lit[side]), t = 3685;
            const int gain = (t * (3 * g + 656) * 351 - m * (351 - g) * 656) /
                             (t * (3 * g + 656) + 3 * m * (351 - g));
            m_adjust[16 * side] = static_cast<std::uint8_t>(std::clamp(gain, 0, 255));
        }
    }
    void AdjustLight() {
        const bool wasColour = m_colourWindow;
        m_colourWindow = true;  // the light is measured in colour, without the colour options
        m_rig.DefinePage(FilterPage(0, 0));
        SetLeds([](int) { return 0; });
        const auto dark = Scan(0xFF);
        SetLeds([](int) { return 8191; });
        const auto saturated = Scan(0xFE);
        const int reference = m_mode.dpi == 300 ? 800 : 1600,
                  limit = m_mode.dpi == 300 ? 849 : 1662;
        SetLeds([&](int) { return reference; });
        const auto measured = Scan(0xFE);
        for (int side = 0; side < Sides(); ++side) {
            const int d = Min(dark[side]), target = d + 50 * (Max(saturated[side]) - d) / 100;
            int power[3];
            for (int k = 0; k < 3; ++k) {
                const int level =
                    *std::max_element(measured[side][k].begin(), measured[side][k].end());
                power[k] = level == d ? 0 : reference * target / (level - d);
                if (!wasColour && m_mode.dropOut == 0)
                    power[k] = power[k] * 8 / (m_mode.emphasis ? 10 : 15);
            }
            const int strongest = *std::max_element(power, power + 3);
            for (int k = 0; k < 3; ++k) {
                const int v = strongest > limit ? limit * power[k] / strongest : power[k];
                simcore::PutBE16(m_adjust, 16 * side + 4 + 2 * k, v);
                simcore::PutBE16(m_adjust, 16 * side + 10 + 2 * k, v);
            }
        }
        m_colourWindow = wasColour;
        m_rig.DefinePage(FilterPage(m_mode.dropOut, m_mode.emphasis));
    }
    template <typename F>
    void SetLeds(F value) {
        for (int side = 0; side < 2; ++side) {
            for (int k = 0; k < 6; ++k) simcore::PutBE16(m_adjust, 16 * side + 4 + 2 * k, value(k));
        }
    }
    void Calibrate() {
        AdjustOffset();
        AdjustLight();
        AdjustGain();
        AdjustOffset();  // the gain moved the black level
    }

    bool m_colourWindow = false;
    std::vector<std::uint8_t> m_adjust;

private:
    Rig& m_rig;
    Mode m_mode;
};

}  // namespace

TEST(Sensor, CalibrationSettlesNearTheHostsTargetsInEveryMode) {
    const Mode modes[] = {{"grey 300", 300, false, false},
                          {"grey 600", 600, false, false},
                          {"colour 300", 300, true, false},
                          {"colour 600 duplex", 600, true, true},
                          {"grey 300 duplex", 300, false, true},
                          {"grey 300 drop-out", 300, false, false, 1, 0},
                          {"grey 600 emphasis", 600, false, false, 0, 2}};
    for (const Mode& mode : modes) {
        Rig rig;
        Host host(rig, mode);
        host.m_colourWindow = mode.colour;
        host.Calibrate();
        const auto dark = host.Scan(0xFF);
        const auto white = host.Scan(0xFE);
        for (int side = 0; side < host.Sides(); ++side) {
            EXPECT_NEAR(Host::Min(dark[side]), 97, 3) << mode.name << " side " << side;
            EXPECT_NEAR(Host::Max(white[side]), 3600, 60) << mode.name << " side " << side;
            EXPECT_EQ(Host::Max(dark[side]), Host::Min(dark[side])) << "the dark level is flat";
        }
    }
}

TEST(Sensor, AnUnshadedPageIsUnevenAndShadingMakesWhitePaperFlat) {
    Rig rig;
    Host host(rig, {"grey 300", 300, false, false});
    host.Calibrate();
    const auto black = host.Scan(0xFF)[0][0];
    const auto white = host.Scan(0xFE)[0][0];

    rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain, 0xFFFFFF), {}, 8000,
                                13200));
    ASSERT_EQ(rig.SetWindow(0, 300, 300, 0, 13200, false, 8).outcome, Outcome::Good);
    ASSERT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    const auto page = rig.ReadPage(1 << 20);
    std::vector<std::uint16_t> raw(page.begin() + 1000 * 2808, page.begin() + 1001 * 2808);
    const auto line = Collect(raw, 300, false, 0);
    // A sheet of 8000 units lies 276 pixels in from each end of the line.
    const auto mid = std::vector<int>(line.begin() + 300, line.end() - 300);
    const int low = *std::min_element(mid.begin(), mid.end()),
              high = *std::max_element(mid.begin(), mid.end());
    EXPECT_LT(low * 10, high * 8) << "unshaded, the profile shows";
    int shadedLow = 255, shadedHigh = 0;
    for (std::size_t x = 300; x + 300 < line.size(); ++x) {
        const int k = black[x] >> 4, w = white[x] - black[x];
        const int gain = 3905 * 4096 / w;
        const int out = line[x] > k ? std::min(255, ((line[x] - k) * gain) >> 12) : 0;
        shadedLow = std::min(shadedLow, out);
        shadedHigh = std::max(shadedHigh, out);
    }
    EXPECT_GE(shadedLow, 240);
    EXPECT_LE(shadedHigh, 245);
    EXPECT_LT(line[10], 50) << "the roller beside the sheet is dark";
}

namespace {

/// Calibrates in grey at 300 dpi, scans the next sheet and answers one collected, shaded line
/// (0..255) at `line`, shaded as the host does it.
std::vector<int> ShadedLine(Rig& rig, Host& host, int line, std::vector<int>* raw = nullptr) {
    host.Calibrate();
    const auto black = host.Scan(0xFF)[0][0];
    const auto white = host.Scan(0xFE)[0][0];
    EXPECT_EQ(rig.SetWindow(0, 300, 300, 0, 13200, false, 8).outcome, Outcome::Good);
    EXPECT_EQ(rig.Scan({0}).outcome, Outcome::Good);
    const auto page = rig.ReadPage(1 << 20);
    std::vector<std::uint16_t> samples(page.begin() + line * 2808,
                                       page.begin() + (line + 1) * 2808);
    const auto collected = Collect(samples, 300, false, 0);
    if (raw) *raw = collected;
    std::vector<int> shaded(collected.size());
    for (std::size_t x = 0; x < collected.size(); ++x) {
        const int k = black[x] >> 4, gain = 3905 * 4096 / (white[x] - black[x]);
        shaded[x] = collected[x] > k ? std::min(255, ((collected[x] - k) * gain) >> 12) : 0;
    }
    return shaded;
}

int LeftEdge(const std::vector<int>& line) {
    const auto at = std::find_if(line.begin(), line.end(), [](int v) { return v > 128; });
    return static_cast<int>(at - line.begin());
}

}  // namespace

TEST(Sensor, ACollectedShadedLineGivesBackTheSheet) {
    Rig rig;
    Host host(rig, {"grey 300", 300, false, false});
    rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Bars, 0, 150)));
    const auto line = ShadedLine(rig, host, 1500);
    // Bars of the face, each 1275 / 12 = 106 face pixels (212 at 300 dpi) wide, from the sheet's
    // left edge, which lies one pixel into the line.
    const int kLuminance[] = {0, 128, 255, 76, 150, 29};
    int checked = 0;
    for (int x = 1; x + 1 < static_cast<int>(line.size()); ++x) {
        const int face = (x - 1) / 2;
        if (face % 106 < 4 || face % 106 > 101 || face >= 1272) continue;  // bar edges
        const int expected = kLuminance[(face / 106) % 6] * 244 / 255;
        EXPECT_NEAR(line[static_cast<std::size_t>(x)], expected, 8) << "pixel " << x;
        ++checked;
        if (HasFailure()) break;
    }
    EXPECT_GT(checked, 2000);
}

TEST(Sensor, GreyFollowsTheDropOutAndEmphasisColourOfEachSide) {
    const struct {
        const char* what;
        std::uint8_t dropOut, emphasis;
        int expected;  // shaded grey of a pure red sheet
    } cases[] = {{"luminance", 0, 0, 76 * 244 / 255},
                 {"red dropped out", 1, 0, 244},
                 {"green dropped out", 2, 0, 0},
                 {"red emphasised", 0, 1, 0},
                 {"blue emphasised", 0, 3, 122}};
    for (const auto& c : cases) {
        Rig rig;
        Host host(rig, {"grey 300", 300, false, false, c.dropOut, c.emphasis});
        rig.Load(simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain, 0xFF0000)));
        const auto line = ShadedLine(rig, host, 1500);
        EXPECT_NEAR(line[1276], c.expected, 8) << c.what;
    }
}

TEST(Sensor, ASkewedSheetRunsAcrossTheLines) {
    Rig rig;
    Host host(rig, {"grey 300", 300, false, false});
    rig.Load(
        simcore::MakeSheet(simcore::PatternFace(simcore::PatternId::Plain), {}, 8000, 13200, 5.0),
        2);
    const int top = LeftEdge(ShadedLine(rig, host, 500));
    ASSERT_EQ(rig.ObjectPosition(0).outcome, Outcome::Good);
    const int bottom = LeftEdge(ShadedLine(rig, host, 2500));
    // 2000 lines at 5 degrees move the edge by 2000 x tan 5 = 175 pixels.
    EXPECT_NEAR(std::abs(bottom - top), 175, 4);
}
