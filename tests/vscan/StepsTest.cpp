// Blocks, pixel loops and count tables, on values the Parts state.
#include <gtest/gtest.h>

#include "Blocks.h"
#include "Filter.h"
#include "ImageSteps.h"
#include "Process.h"
#include "ResCon.h"
#include "Raster.h"
#include "Setting.h"

#include <cstdio>
#include <vector>

namespace vscan {
namespace {

TEST(Blocks, FieldsReadAndWriteByTheirTables) {
    CVlmWindowData w;
    w.SetSize(56);
    w.At(37) = 0x5A;
    EXPECT_EQ(w.GetField(CVlmWindowData::RGBFormat), 5);
    EXPECT_TRUE(w.SetField(CVlmWindowData::PaddingType, 9));
    EXPECT_EQ(w.At(37), 0x59);
    EXPECT_FALSE(w.SetField(CVlmWindowData::XAxisResolution, 0x10000));
    EXPECT_FALSE(w.SetField(CVlmWindowData::XAxisResolution, -1));
    EXPECT_TRUE(w.SetField(CVlmWindowData::WindowWidth, -1));
    EXPECT_EQ(w.At(22), 0xFF);

    CVlmRequestSenseData shortSense;
    shortSense.SetSize(5);
    EXPECT_THROW(shortSense.SetField(CVlmRequestSenseData::Information, 1), std::out_of_range);

    CVlmReadCDB read;
    ASSERT_TRUE(read.MakeReadCDB(0x8C, 0));
    const std::uint8_t expected[10] = {0x28, 0, 0x8C, 0, 0, 0, 0, 0, 0x80, 0};
    EXPECT_TRUE(std::equal(expected, expected + 10, read.GetBuffer()));

    // The filter-control page's last fields lie beyond the driver's 20 bytes.
    using P = CVlmDefineScanModeData;
    CVlmDefineScanModeData page;
    page.SetSize(24);
    for (int i = 16; i < 24; ++i) page.At(i) = static_cast<std::uint8_t>(0x80 | (i - 16));
    page.At(16) = 0x81;
    const struct {
        P::Field field;
        int value;
    } fields[] = {{P::BackFilterModeBit0, 1}, {P::Byte19, 0x83},      {P::FrontByte20Bit7, 1},
                  {P::BackByte22Bit7, 1},     {P::FrontByte21, 0x85}, {P::BackByte23, 0x87}};
    for (const auto& f : fields) EXPECT_EQ(page.GetField(f.field), f.value) << f.field;
    page.SetSize(20);
    EXPECT_EQ(page.Get(P::FrontByte21), 0);
}

TEST(Blocks, SenseConditions) {
    const struct {
        int key, asc, ascq;
        bool ili, error;
    } cases[] = {{0, 0, 0, true, false},
                 {4, 0x44, 0, false, true},
                 {3, 0x3A, 0, false, false},
                 {6, 0x29, 0, false, false},
                 {0, 0, 0, false, false}};
    for (const auto& c : cases) {
        CVlmRequestSenseData s;
        s.SetSense(c.key, c.asc, c.ascq);
        if (c.ili) s.SetInformationBytes(10);
        EXPECT_EQ(s.IsErrorCondition(), c.error) << c.key << "/" << c.asc;
    }
}

TEST(Blocks, ClearColorProcessingStopsAtTheEndOfAShortPage) {
    CVlmDefineScanModeData full, cut;
    full.SetSize(20);
    cut.SetSize(16);
    for (auto* p : {&full, &cut})
        for (std::size_t i = 11; i < p->GetSize(); ++i) p->At(i) = 0xFF;
    EXPECT_TRUE(full.ClearColorProcessing());
    EXPECT_FALSE(cut.ClearColorProcessing());
    EXPECT_EQ(cut.At(15), 0);
}

TEST(Blocks, CommandBlocksStartFromTheirTemplates) {
    using Bytes = std::vector<std::uint8_t>;
    auto bytes = [](const CVlmCdbData& b) { return Bytes(b.Bytes().begin(), b.Bytes().end()); };
    Bytes adjust(32, 0);
    for (int i : {0, 1, 2, 3, 16, 18}) adjust[i] = 1;
    Bytes table(256);
    for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint8_t>(i);
    const struct {
        const char* name;
        Bytes got, expected;
    } cases[] = {
        {"INQUIRY", bytes(CVlmInquiryCDB()), {0x12, 0, 0, 0, 0, 0}},
        {"SET WINDOW", bytes(CVlmSetWindowCDB()), {0x24, 0, 0, 0, 0, 0, 0, 0, 0x34, 0}},
        {"GET SCAN MODE", bytes(CVlmGetScanModeCDB()), {0xD5, 0, 0, 0, 0, 0}},
        {"DEFINE SCAN MODE", bytes(CVlmDefineScanModeCDB()), {0xD6, 0x10, 0, 0, 0x14, 0}},
        {"OBJECT POSITION load",
         bytes(CVlmObjectPositionCDB(1)),
         {0x31, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SCAN", bytes(CVlmScanCDB()), {0x1B, 0, 0, 0, 0, 0}},
        {"READ", bytes(CVlmReadCDB()), {0x28, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"SET ADJUST DATA", bytes(CVlmSetAdjustDataCDB()), {0xE1, 0, 0, 0, 0, 0, 0, 0, 0x20, 0}},
        {"memory read", bytes(CVlmGetMemoryCDB()), {0x3B, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"sense", bytes(CVlmRequestSenseData()), {0xF0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"adjust data", bytes(CVlmAdjustData()), adjust},
        {"SEND table", bytes(CVlmSendData()), table},
        {"window", bytes(CVlmWindowData()), {}},
        {"scan-mode page", bytes(CVlmDefineScanModeData()), {}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;

    // The memory read's address and length are big-endian around the opcode.
    CVlmGetMemoryCDB memory;
    ASSERT_TRUE(memory.SetAddress(0x10080000));
    ASSERT_TRUE(memory.SetTransferLength(0x000204));
    EXPECT_EQ(bytes(memory), (Bytes{0x3B, 0, 0x10, 0x08, 0, 0, 0, 0x02, 0x04, 0}));

    // The capability page's four side values before the model layer sets them.
    const CVlmInquiryExData page;
    EXPECT_EQ(std::vector<int>(page.m_values, page.m_values + 4),
              (std::vector<int>{1200, 1200, 0, 0}));
}

TEST(Blocks, SenseOperationsWriteTheirCodesAndKeepTheResidueUnlessTheySetIt) {
    const struct {
        const char* name;
        bool (CVlmRequestSenseData::*set)();
        int key, asc;
    } cases[] = {{"no paper", &CVlmRequestSenseData::SetNoPaperError, 3, 0x3A},
                 {"sequence", &CVlmRequestSenseData::SetSequenceError, 5, 0x2C},
                 {"unknown", &CVlmRequestSenseData::SetUnKnownError, 7, 0x01}};
    for (const auto& c : cases) {
        CVlmRequestSenseData s;
        ASSERT_TRUE(s.SetInformationBytes(0x01020304));
        EXPECT_EQ(s.At(2), 0x20) << c.name;  // ILI alone
        ASSERT_TRUE((s.*c.set)()) << c.name;
        const std::vector<std::uint8_t> expected = {
            0xF0, 0, static_cast<std::uint8_t>(c.key), 1, 2, 3, 4, 0, 0, 0,
            0,    0, static_cast<std::uint8_t>(c.asc), 0};
        EXPECT_EQ(std::vector<std::uint8_t>(s.Bytes().begin(), s.Bytes().end()), expected)
            << c.name;
        EXPECT_TRUE(s.IsSenseCode(c.key, c.asc << 8)) << c.name;
        EXPECT_FALSE(s.IsSenseCode(c.key, (c.asc << 8) | 1)) << c.name;
    }
    CVlmRequestSenseData reset;
    reset.SetSense(6, 0x29, 0x00);
    EXPECT_TRUE(reset.IsPowerOnReset());
    reset.SetSense(6, 0x28, 0x00);
    EXPECT_FALSE(reset.IsPowerOnReset());
}

TEST(Blocks, FilterControlAndWindowHelpers) {
    using P = CVlmDefineScanModeData;
    const struct {
        std::size_t byte;
        std::uint8_t value;
        bool set;
    } cases[] = {{11, 1, true},     {12, 2, true},    {13, 3, true},
                 {14, 4, true},     {17, 0x80, true}, {18, 0x80, true},
                 {17, 0x40, false}, {15, 9, false},   {16, 9, false}};
    for (const auto& c : cases) {
        P page;
        page.SetSize(20);
        page.At(c.byte) = c.value;
        EXPECT_EQ(page.IsColorProcessingSet(), c.set) << c.byte << "=" << int{c.value};
    }
    P page;
    page.SetSize(20);
    ASSERT_TRUE(page.SetDropOutColor(1, 2));
    ASSERT_TRUE(page.SetEmphasisColor(0, 3));
    EXPECT_EQ(page.At(12), 2);
    EXPECT_EQ(page.At(13), 3);
    EXPECT_EQ(page.GetDropOutColor(1), 2);
    EXPECT_EQ(page.GetEmphasisColor(0), 3);

    const struct {
        int composition, bits, composed;
    } windows[] = {{5, 8, 5}, {2, 8, 2}, {0, 8, 2}, {1, 8, 2}};
    for (const auto& w : windows) {
        CVlmWindowData window;
        window.SetSize(CVlmWindowData::kBasicSize);
        window.At(33) = static_cast<std::uint8_t>(w.composition);
        ASSERT_TRUE(window.SetBitsPerPixelKeepColor(w.bits));
        EXPECT_EQ(window.At(33), w.composed) << w.composition;
        EXPECT_EQ(window.At(34), w.bits) << w.composition;
    }
    CVlmWindowData shortWindow;
    shortWindow.SetSize(34);  // ImageComposition but no BitsPerPixel
    EXPECT_FALSE(shortWindow.SetBitsPerPixelKeepColor(8));
}

struct FixedLimit : CVlmAdjustData::CPowerConverter {
    int limit;
    explicit FixedLimit(int l) : limit(l) {}
    int ConvertPower(int power, int) override { return power; }
    int GetMaxPower() override { return limit; }
};

TEST(AdjustData, TheLampLimitScalesOnlyTheSideThatExceedsIt) {
    using A = CVlmAdjustData;
    const int front[] = {300, 200, 100, 300, 200, 100};
    const struct {
        int limit;
        int expected[6];
    } cases[] = {{150, {150, 100, 50, 150, 100, 50}},
                 {300, {300, 200, 100, 300, 200, 100}},
                 {299, {299, 199, 99, 299, 199, 99}}};
    for (const auto& c : cases) {
        A adjust;
        for (int i = 0; i < 6; ++i) {
            ASSERT_TRUE(adjust.SetField(A::Front_LED_R + i, front[i]));
            ASSERT_TRUE(adjust.SetField(A::Back_LED_R + i, 400));
        }
        FixedLimit converter(c.limit);
        adjust.LimitLEDs(true, converter);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(adjust.GetField(A::Front_LED_R + i), c.expected[i]) << c.limit << "/" << i;
            EXPECT_EQ(adjust.GetField(A::Back_LED_R + i), 400) << c.limit << "/" << i;
        }
    }
}

TEST(Collect, SegmentsLandWhereTheArrangementPutsThem) {
    std::vector<std::uint8_t> raw(936 * 3);
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<std::uint8_t>(i % 251);
    std::vector<std::uint8_t> out(2552);
    ASSERT_TRUE(CollectLine(raw, out, LayoutFor(300, 936), kSimplex));
    EXPECT_EQ(out[924], raw[0 * 3 + 2]);
    EXPECT_EQ(out[1626], raw[0 * 3 + 0]);
    EXPECT_EQ(out[2551], raw[11 * 3 + 1]);
    EXPECT_EQ(out[1627], raw[935 * 3 + 1]);
    EXPECT_FALSE(CollectLine({raw.data(), raw.size() - 1}, out, LayoutFor(300, 936), kSimplex));

    std::vector<std::uint8_t> duplex(1872 * 6);
    for (std::size_t i = 0; i < duplex.size(); ++i) duplex[i] = static_cast<std::uint8_t>(i % 253);
    std::vector<std::uint8_t> front(5104), back(5104);
    ASSERT_TRUE(CollectLine(duplex, front, LayoutFor(600, 1872), kDuplexFront));
    ASSERT_TRUE(CollectLine(duplex, back, LayoutFor(600, 1872), kDuplexBack));
    EXPECT_EQ(front[5103], duplex[22 * 6 + 4]);
    EXPECT_EQ(back[1849], duplex[0 * 6 + 1]);
}

// Every sample of a collected line, one-sided and both sides, 8 and 16 bits, at both
// resolutions, against the arrangement written out: the right segment fills the line's end, the
// middle the part before it and the left segment its start, each read from its right end.
TEST(Collect, EverySampleComesFromItsPlaceInTheArrangement) {
    for (const int xres : {300, 600}) {
        const SensorLayout l = LayoutFor(xres, xres == 600 ? 1872 : 936);
        const int n = l.Pixels();
        for (const Streams& s : {kSimplex, kDuplexFront, kDuplexBack}) {
            std::vector<int> from(n, -1);  // the raw sample of each output sample
            for (int j = 0; j < l.groups - l.d; ++j)
                from[n - 1 - j] = (l.b + j) * s.stride + s.right;
            for (int g = 0; g < l.groups - l.c; ++g)
                from[n - (l.groups - l.d) - 1 - g] = g * s.stride + s.middle;
            for (int g = 0; g < l.groups - l.b; ++g)
                from[l.groups - l.b - 1 - g] = g * s.stride + s.left;
            std::vector<std::uint8_t> raw8(static_cast<std::size_t>(l.groups) * s.stride);
            std::vector<std::uint16_t> raw16(raw8.size());
            for (std::size_t i = 0; i < raw8.size(); ++i) {
                raw8[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
                raw16[i] = static_cast<std::uint16_t>(i);
            }
            std::vector<std::uint8_t> out8(n);
            std::vector<std::uint16_t> out16(n);
            ASSERT_TRUE(CollectLine(raw8, out8, l, s));
            ASSERT_TRUE(CollectLine16(raw16, out16, l, s));
            int wrong = 0;
            for (int i = 0; i < n; ++i)
                wrong += from[i] < 0 || out8[i] != raw8[from[i]] || out16[i] != raw16[from[i]];
            EXPECT_EQ(wrong, 0) << xres << " dpi, stride " << s.stride << ", right " << s.right;
        }
    }
}

TEST(Collect, TwelveBitSamplesUnpackLittleEndian) {
    const std::uint8_t packed[3] = {0x34, 0x12 | 0x50, 0xAB};
    std::uint16_t out[2];
    Unpack12(packed, out);
    EXPECT_EQ(out[0], 0x234);
    EXPECT_EQ(out[1], (0x52 >> 4) | (0xAB << 4));
}

TEST(Steps, ShadingSrgbAndToneValues) {
    const std::uint8_t in[3] = {10, 200, 250};
    const std::uint16_t black[3] = {20, 100, 0};
    const std::uint16_t gain[3] = {4096, 8192, 4096};
    std::uint8_t out[3];
    ShadeLine8(in, black, gain, out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 200);
    EXPECT_EQ(out[2], 250);

    std::uint8_t red[3] = {255, 0, 0}, white[3] = {255, 255, 255};
    ConvertSrgbLine(red, kSrgbMatrix);
    ConvertSrgbLine(white, kSrgbMatrix);
    EXPECT_EQ(red[0], 196);
    EXPECT_EQ(red[1], 10);
    EXPECT_EQ(red[2], 20);
    EXPECT_EQ(white[0], 255);
    EXPECT_EQ(white[1], 255);
    EXPECT_EQ(white[2], 255);

    const ToneTable identity = MakeToneTable(ToneKind::Identity, 128, 4);
    EXPECT_EQ(identity[77], 77);
    EXPECT_EQ(BrightnessToThreshold(0), 245);
    EXPECT_EQ(BrightnessToThreshold(132), 128);
    EXPECT_EQ(BrightnessToThreshold(255), 35);
}

// Two samples at a time give each sample its own entry of the table: every pair of values, and
// runs of odd lengths at odd places.
TEST(Steps, TheToneTableOfPairsGivesEachSampleItsEntry) {
    const ToneTable curve = MakeToneTable(ToneKind::Curve, 100, 6);
    const PairToneTable pairs(curve);
    std::vector<std::uint8_t> all(2 * 65536);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i % 2 == 0 ? (i / 2) & 0xFF : (i / 2) >> 8);
    std::vector<std::uint8_t> want = all;
    for (auto& v : want) v = curve[v];
    pairs.Apply(all);
    EXPECT_EQ(all, want);
    for (const std::size_t length : {0u, 1u, 2u, 7u, 1037u}) {
        std::vector<std::uint8_t> line(length + 3);
        for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>(i * 41);
        std::vector<std::uint8_t> expected = line;
        for (std::size_t i = 1; i < 1 + length; ++i) expected[i] = curve[expected[i]];
        pairs.Apply({line.data() + 1, length});
        EXPECT_EQ(line, expected) << length << " samples";
    }
}

// Every colour through the standard matrix and through one with large negative terms, against the
// matrix rule written out: v = sum + 512, truncated / 1024, clamped to 0..255.
TEST(Steps, SrgbConversionFollowsTheMatrixRuleForEveryColour) {
    const ColorMatrix custom{{{1024, -900, 300}, {-2000, 3000, 10}, {0, 0, -1024}}};
    for (const ColorMatrix& m : {kSrgbMatrix, custom}) {
        std::vector<std::uint8_t> line(3 * 256);
        int wrong = 0;
        for (int r = 0; r < 256; ++r) {
            for (int g = 0; g < 256; ++g) {
                for (int b = 0; b < 256; ++b) {
                    line[3 * b] = static_cast<std::uint8_t>(r);
                    line[3 * b + 1] = static_cast<std::uint8_t>(g);
                    line[3 * b + 2] = static_cast<std::uint8_t>(b);
                }
                ConvertSrgbLine(line, m);
                for (int b = 0; b < 256; ++b) {
                    for (int c = 0; c < 3; ++c) {
                        const int v = (m[c][0] * r + m[c][1] * g + m[c][2] * b + 512) / 1024;
                        const int expected = v < 0 ? 0 : v > 255 ? 255 : v;
                        if (line[3 * b + c] != expected && ++wrong <= 5)
                            ADD_FAILURE() << r << "," << g << "," << b << " channel " << c << ": "
                                          << int{line[3 * b + c]} << " for " << expected;
                    }
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// Lines of every width up to 50 pixels and a long odd one, starting at any byte of a buffer, with
// the standard matrix, one with large negative terms and one too large for 16-bit arithmetic:
// every sample as the matrix rule says, and nothing beside the line touched.
TEST(Steps, SrgbConversionOfOddWidthsFollowsTheMatrixRule) {
    const ColorMatrix negative{{{1024, -900, 300}, {-2000, 3000, 10}, {0, 0, -1024}}};
    const ColorMatrix wide{{{40000, -39000, 10}, {0, 1024, 0}, {-70000, 0, 70500}}};
    std::uint32_t seed = 99;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    for (const ColorMatrix& m : {kSrgbMatrix, negative, wide}) {
        for (std::size_t width = 1; width <= 1037; width = width < 50 ? width + 1 : 1037) {
            const std::size_t offset = width % 7;
            std::vector<std::uint8_t> buffer(3 * width + 16);
            for (auto& v : buffer) v = static_cast<std::uint8_t>(next());
            const std::vector<std::uint8_t> before = buffer;
            ConvertSrgbLine({buffer.data() + offset, 3 * width}, m);
            int wrong = 0;
            for (std::size_t i = 0; i < buffer.size(); ++i) {
                int expected = before[i];
                if (i >= offset && i < offset + 3 * width) {
                    const std::size_t px = offset + (i - offset) / 3 * 3;
                    const int c = static_cast<int>((i - offset) % 3);
                    const long long v = (static_cast<long long>(m[c][0]) * before[px] +
                                         static_cast<long long>(m[c][1]) * before[px + 1] +
                                         static_cast<long long>(m[c][2]) * before[px + 2] + 512) /
                                        1024;
                    expected = v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(v);
                }
                if (buffer[i] != expected) ++wrong;
            }
            EXPECT_EQ(wrong, 0) << "width " << width << ", matrix row 0 " << m[0][0];
            if (width == 1037) break;
        }
    }
}

// Lines long enough for the eight-at-a-time path, with a remainder, black above the sample and
// above 255, the largest gain, in place, and line-ordered planes: every sample as the rule says.
TEST(Steps, ShadingOfLongLinesFollowsTheRuleAtEverySample) {
    constexpr std::size_t n = 1037;
    std::vector<std::uint8_t> in(n), r(n), g(n), b(n);
    std::vector<std::uint16_t> black(n), gain(n), gainG(n), gainB(n);
    std::uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (std::size_t i = 0; i < n; ++i) {
        in[i] = static_cast<std::uint8_t>(next());
        r[i] = static_cast<std::uint8_t>(next());
        g[i] = static_cast<std::uint8_t>(next());
        b[i] = static_cast<std::uint8_t>(next());
        black[i] = static_cast<std::uint16_t>(i % 97 == 0 ? 300 + i : next() % 64);
        gain[i] = static_cast<std::uint16_t>(i % 13 == 0 ? 0xFFFF : next() % 20000);
        gainG[i] = static_cast<std::uint16_t>(next() % 20000);
        gainB[i] = static_cast<std::uint16_t>(next());
    }
    auto rule = [](int s, int k, std::uint32_t gi) {
        return s > k ? static_cast<int>(std::min<std::uint32_t>(255, ((s - k) * gi) >> 12)) : 0;
    };
    std::vector<std::uint8_t> line = in;
    ShadeLine8(line, black, gain, line);
    std::vector<std::uint8_t> planes(3 * n);
    ShadePlanes8(r, g, b, black, {gain, gainG, gainB}, planes);
    for (std::size_t i = 0; i < n; ++i) {
        ASSERT_EQ(line[i], rule(in[i], black[i], gain[i])) << i;
        ASSERT_EQ(planes[3 * i], rule(r[i], black[i], gain[i])) << i;
        ASSERT_EQ(planes[3 * i + 1], rule(g[i], black[i], gainG[i])) << i;
        ASSERT_EQ(planes[3 * i + 2], rule(b[i], black[i], gainB[i])) << i;
    }
}

/// Doubles a power, up to a lamp limit.
struct Doubling : CVlmAdjustData::CPowerConverter {
    int limit = 1000;
    int ConvertPower(int power, int) override { return 2 * power; }
    int GetMaxPower() override { return limit; }
};

TEST(AdjustData, LampValuesFromTheRecordsKeepTheirProportionsUnderTheLimit) {
    using A = CVlmAdjustData;
    A adjust;
    adjust.SetSize(32);
    // Fields counted downwards: front opposite blue, green, red.
    ASSERT_TRUE(adjust.SetLEDRange(A::Front_OppLED_B, A::Front_OppLED_R, 77));
    EXPECT_EQ(adjust.At(10), 0);
    EXPECT_EQ(adjust.At(11), 77);
    EXPECT_EQ(adjust.At(15), 77);
    EXPECT_EQ(adjust.At(9), 0);
    EXPECT_FALSE(adjust.SetLEDRange(A::Front_LED_R, A::Front_LED_R, 0x10000));

    // Front references asking for 2000, 1000 and 500 over a limit of 1000.
    adjust.Dark_Front = {0, 0};
    adjust.Target_Front = {0, 100};
    adjust.ReferenceRed_Front = {1000, 100};
    adjust.ReferenceGreen_Front = {500, 100};
    adjust.ReferenceBlue_Front = {250, 100};
    adjust.Dark_Back = adjust.ReferenceRed_Back = {0, 40};  // level of the dark: power 0
    Doubling converter;
    ASSERT_TRUE(adjust.SetLEDsByColor(converter));
    auto word = [&](int o) { return adjust.At(o) << 8 | adjust.At(o + 1); };
    EXPECT_EQ(word(4), 1000);
    EXPECT_EQ(word(6), 500);
    EXPECT_EQ(word(8), 250);
    EXPECT_EQ(word(14), 250);
    EXPECT_EQ(word(20), 0);

    // One value for every lamp of a side, unconverted and unlimited without a converter.
    adjust.Reference_Front = {600, 100};
    adjust.Reference_Back = {300, 100};
    adjust.Dark_Back = {0, 0};
    adjust.Target_Back = {0, 50};
    ASSERT_TRUE(adjust.SetLEDsOverall(nullptr));
    for (int o : {4, 6, 8, 10, 12, 14}) EXPECT_EQ(word(o), 600) << o;
    for (int o : {20, 22, 24, 26, 28, 30}) EXPECT_EQ(word(o), 150) << o;

    // A negative current power takes the page's own lamp value.
    adjust.CurrentGreen_Back = {-1, 9};
    adjust.SetReferenceFromCurrent();
    EXPECT_EQ(adjust.ReferenceGreen_Back.power, 150);
    EXPECT_EQ(adjust.ReferenceGreen_Back.level, 9);

    // A saved page is taken back once; without one the page stays as it is.
    const std::vector<std::uint8_t> before(adjust.Bytes().begin(), adjust.Bytes().end());
    std::vector<std::uint8_t> saved(32, 0);
    saved[4] = 0x12;
    ASSERT_TRUE(adjust.m_Saved.Copy(saved.data(), saved.size()));
    EXPECT_TRUE(adjust.RestoreSaved());
    EXPECT_EQ(std::vector<std::uint8_t>(adjust.Bytes().begin(), adjust.Bytes().end()), saved);
    EXPECT_TRUE(adjust.m_Saved.Empty());
    ASSERT_TRUE(adjust.Copy(before.data(), before.size()));
    EXPECT_FALSE(adjust.RestoreSaved());
    EXPECT_EQ(std::vector<std::uint8_t>(adjust.Bytes().begin(), adjust.Bytes().end()), before);
}

// A holder with the units page at 1200 and a 600-dpi capability page of 5100 x 7000 pixels.
CVlmSetting UnitsAndCapabilities() {
    CVlmSetting setting;
    setting.m_ModeSelect.SetSize(20);
    EXPECT_TRUE(setting.m_ModeSelect.SetField(CVlmModeSelectData::MeasurementUnitDivisor, 1200));
    for (auto& page : setting.m_InquiryEx) {
        page.SetSize(48);
        EXPECT_TRUE(page.SetField(CVlmInquiryExData::Basic_X_Resolution, 600));
        EXPECT_TRUE(page.SetField(CVlmInquiryExData::Basic_Y_Resolution, 600));
        EXPECT_TRUE(page.SetField(CVlmInquiryExData::WindowWidth, 5100));
        EXPECT_TRUE(page.SetField(CVlmInquiryExData::WindowLength, 7000));
    }
    return setting;
}

void SetWindow(CVlmWindowData& w, int res, std::int64_t left, std::int64_t top, int width,
               int composition, int bits) {
    using W = CVlmWindowData;
    w.SetSize(56);
    EXPECT_TRUE(w.SetField(W::XAxisResolution, res) && w.SetField(W::YAxisResolution, res) &&
                w.SetField(W::XAxisUpperLeft, left) && w.SetField(W::YAxisUpperLeft, top) &&
                w.SetField(W::WindowWidth, width) && w.SetField(W::WindowLength, 2 * width) &&
                w.SetField(W::ImageComposition, composition) && w.SetField(W::BitsPerPixel, bits));
}

TEST(Setting, WindowQueriesConvertUnitsAtTheWindowsResolution) {
    CVlmSetting setting = UnitsAndCapabilities();
    SetWindow(setting.Window(DRIVER, 0), 300, 1200, 600, 2544, 5, 8);
    SetWindow(setting.Window(SCANNER, 0), 300, 600, 0, 2544, 2, 8);
    SetWindow(setting.Window(RESAMPLING, 0), 200, 1000, 1800, 1200, 1, 1);
    SetWindow(setting.Window(DRIVER, 1), 600, 0, 0, 1200, 0, 1);
    const struct {
        const char* query;
        int got, expected;
    } cases[] = {
        {"width pixels", setting.GetWindowWidthPixels(DRIVER, 0), 636},
        {"length pixels", setting.GetWindowLengthPixels(DRIVER, 0), 1272},
        {"width at 200 dpi", setting.GetWindowWidthAt(0, DRIVER, 200), 424},
        {"upper left of the device window", setting.GetUpperLeftXPixels(0), 150},
        {"offset x, re-sampling window to the left", setting.GetWindowOffsetX(0, 300), -50},
        {"offset y", setting.GetWindowOffsetY(0, 300), 300},
        {"x resolution", setting.GetXResolution(RESAMPLING, 0), 200},
        {"y resolution", setting.GetYResolution(DRIVER, 1), 600},
        {"divisor", setting.GetMeasurementDivisor(), 1200},
        {"max width units", setting.GetMaxWidthUnits(SCANNER), 10200},
        {"max width at 300 dpi", setting.GetMaxWidthAt(SCANNER, 0, 300), 2550},
        {"max length units", setting.GetMaxLengthUnits(), 14000},
        {"colour kind, colour", setting.GetColorKind(DRIVER, 0), kColourKind},
        {"colour kind, grey", setting.GetColorKind(SCANNER, 0), kGreyKind},
        {"colour kind, halftone", setting.GetColorKind(RESAMPLING, 0), kLineArtKind},
        {"colour kind, black and white", setting.GetColorKind(DRIVER, 1), kLineArtKind},
        {"samples, colour", setting.GetSamplesPerPixel(DRIVER, 0), 3},
        {"samples, black and white", setting.GetSamplesPerPixel(DRIVER, 1), 1},
        {"image bits, colour", setting.GetImageBitsPerPixel(DRIVER, 0), 24},
        {"image bits, grey", setting.GetImageBitsPerPixel(SCANNER, 0), 8},
        {"multi-level, grey", setting.IsMultiLevel(SCANNER, 0), true},
        {"multi-level, black and white", setting.IsMultiLevel(DRIVER, 1), false},
        {"halftone", setting.IsHalftone(RESAMPLING, 0), true},
        {"halftone, grey", setting.IsHalftone(SCANNER, 0), false},
        {"no window", setting.GetImageBitsPerPixel(SCANNER, 1), 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.query;
}

TEST(Setting, PageQueriesReadTheirCopyOfEachPage) {
    using P = CVlmDefineScanModeData;
    CVlmSetting setting;
    for (auto* pages : {setting.m_Addon, setting.m_FilterControl})
        for (int i = 0; i < 3; ++i) pages[i].SetSize(20);
    P& addon = setting.m_Addon[DRIVER];
    ASSERT_TRUE(addon.SetField(P::DetectColorOrGray1, 40) &&
                addon.SetField(P::DetectColorOrGray2, 7));
    ASSERT_TRUE(setting.m_Addon[RESAMPLING].SetField(P::RemoveBackPageSetting, 3));
    P& filter = setting.m_FilterControl[RESAMPLING];
    ASSERT_TRUE(filter.SetField(P::EdgeEmphasisIntensity, 2) &&
                filter.SetField(P::FrontFilterMode, 1) && filter.SetField(P::BackFilterMode, 2) &&
                filter.SetField(P::FrontDropOutColor, 3) &&
                filter.SetField(P::BackEmphasisColor, 4));
    int level1 = 0, level2 = 0;
    setting.GetDetectColorOrGrayLevels(level1, level2);
    EXPECT_EQ(level1, 40);
    EXPECT_EQ(level2, 7);
    EXPECT_EQ(setting.GetRemoveBackPageSetting(RESAMPLING), 3);
    EXPECT_EQ(setting.GetRemoveBackPageSetting(DRIVER), 0);
    EXPECT_EQ(setting.GetEdgeEmphasis(RESAMPLING), 2);
    EXPECT_EQ(setting.GetEdgeEmphasis(DRIVER), 0);
    EXPECT_EQ(setting.GetFilterMode(RESAMPLING, 1), 1);
    EXPECT_EQ(setting.GetFilterMode(RESAMPLING, 0), 2);
    EXPECT_EQ(setting.GetPageDropOutColor(RESAMPLING, 0), 3);
    EXPECT_EQ(setting.GetPageDropOutColor(RESAMPLING, 1), 0);
    EXPECT_EQ(setting.GetPageEmphasisColor(RESAMPLING, 1), 4);

    const struct {
        int quality, speed, mode;
    } moire[] = {{0, 0, 0}, {1, 0, 1}, {0, 1, 2}, {1, 1, 1}};
    for (const auto& m : moire) {
        P page;
        page.SetSize(20);
        ASSERT_TRUE(page.SetField(P::HighQtyReduceMoire, m.quality) &&
                    page.SetField(P::HighSpdReduceMoire, m.speed));
        EXPECT_EQ(CVlmSetting::GetReduceMoireMode(page), m.mode) << m.quality << m.speed;
    }

    // Every SEND table starts as the identity and knows its id.
    for (int kind : {16, 8, 4, 2, 29, 60}) {
        for (int member : {0, 1}) {
            const CVlmSendData* table = setting.SendTable(kind, member);
            ASSERT_NE(table, nullptr) << kind;
            EXPECT_EQ(table->m_kind, kind);
            EXPECT_EQ(table->GetSize(), 256u);
            EXPECT_EQ(table->GetField(1), 0x04050607);
        }
    }
    EXPECT_EQ(setting.SendTable(3, 0), nullptr);
    EXPECT_FALSE(setting.IsComplexedDuplexImageScanner());
}

TEST(Setting, OnlyADuplexScanOffTheMaximumWidthsCentreNeedsItsAreaChanged) {
    using P = CVlmDefineScanModeData;
    const struct {
        int scanSide, autoSize;
        std::int64_t left;
        int width;
        bool change;
    } cases[] = {{0, 0, 0, 1200, false},    {1, 0, 0, 1200, false},   {2, 0, 4500, 1200, false},
                 {3, 0, 4500, 1200, false}, {2, 0, 0, 1200, true},    {3, 0, 4501, 1200, true},
                 {2, 1, 0, 1200, false},    {0, 0, 4500, 1200, false}};
    for (const auto& c : cases) {
        CVlmSetting setting = UnitsAndCapabilities();
        setting.m_ReadControl[DRIVER].SetSize(20);
        ASSERT_TRUE(setting.m_ReadControl[DRIVER].SetField(P::ScanSide, c.scanSide) &&
                    setting.m_ReadControl[DRIVER].SetField(P::AUTO_SIZE, c.autoSize));
        SetWindow(setting.Window(SCANNER, 0), 300, c.left, 0, c.width, 2, 8);
        EXPECT_EQ(setting.NeedsDuplexAreaChange(), c.change)
            << c.scanSide << "/" << c.autoSize << "/" << c.left;
        EXPECT_EQ(setting.IsDuplexScanSide(), c.scanSide >= 2);
        EXPECT_EQ(setting.IsBackScanSide(), c.scanSide == 1);
    }
}

TEST(Setting, ASensorOffsetTheOtherWayStaysShort) {
    CVlmSetting setting;
    setting.m_ModeSelect.SetSize(20);
    ASSERT_TRUE(setting.m_ModeSelect.SetField(CVlmModeSelectData::MeasurementUnitDivisor, 1200));
    setting.m_ReadServiceData.SetSize(128);
    ASSERT_TRUE(setting.m_ReadServiceData.SetField(CVlmReadData::FirstWord, -254));
    setting.m_ReadControl[SCANNER].SetSize(20);
    CVlmWindowData& front = setting.Window(SCANNER, 0);
    front.SetSize(56);
    ASSERT_TRUE(front.SetField(CVlmWindowData::YAxisResolution, 300));
    ASSERT_TRUE(front.SetField(CVlmWindowData::WindowWidth, 10200));
    EXPECT_EQ(setting.GetLengthUnits(), -12);
    EXPECT_EQ(setting.GetLengthPixels(), -3);
}

TEST(ResCon, CountTablesOfTheWorkedExamples) {
    using V = std::vector<std::uint32_t>;
    EXPECT_EQ(BuildCountTable(4, 2), (V{0, 1, 0, 1}));
    EXPECT_EQ(BuildCountTable(3, 2), (V{1, 0, 1}));
    EXPECT_EQ(BuildCountTable(7, 3), (V{0, 1, 0, 0, 1, 0, 1}));
    EXPECT_EQ(BuildCountTable(2, 5), (V{3, 2}));
    EXPECT_EQ(BuildCountTable(5, 3), (V{1, 0, 1, 0, 1}));  // groups {0}, {1, 2}, {3, 4}
    const V up = BuildCountTable(200, 300);
    for (std::size_t i = 0; i < up.size(); ++i) EXPECT_EQ(up[i], i % 2 == 0 ? 1u : 2u) << i;
}

TEST(ResCon, ReductionAveragesAndEnlargementRepeats) {
    CVlmResCon half(1);
    ASSERT_TRUE(half.SetXRatio(2, 4));
    ASSERT_TRUE(half.SetYRatio(2, 1));
    std::vector<std::uint8_t> out(2);
    half.SetOutput(out, 2);
    const std::uint8_t a[4] = {10, 20, 30, 50}, b[4] = {30, 40, 50, 70};
    EXPECT_EQ(half.WriteReductLine(a), 0);
    EXPECT_EQ(half.WriteReductLine(b), 1);
    EXPECT_EQ(out[0], 25);
    EXPECT_EQ(out[1], 50);

    CVlmResCon twice(1);
    ASSERT_TRUE(twice.SetXRatio(4, 2));
    ASSERT_TRUE(twice.SetYRatio(1, 2));
    std::vector<std::uint8_t> big(8);
    twice.SetOutput(big, 4);
    const std::uint8_t c[2] = {5, 9};
    EXPECT_EQ(twice.WriteLine(c), 2);
    EXPECT_EQ(big, (std::vector<std::uint8_t>{5, 5, 9, 9, 5, 5, 9, 9}));
}

TEST(ResCon, AnOutputLineNarrowerThanTheConvertersLineIsRefusedAndNotWritten) {
    // A colour converter handed a grey page's lines: four pixels of three bytes do not fit the
    // four bytes of a grey output line, in either direction of the change.
    for (const bool reducing : {false, true}) {
        CVlmResCon colour(2);
        ASSERT_TRUE(colour.SetXRatio(4, 2));
        ASSERT_TRUE(colour.SetYRatio(reducing ? 2 : 1, 1));
        std::vector<std::uint8_t> room(16, 0xAA);
        colour.SetOutput(std::span<std::uint8_t>(room.data(), 4), 4);
        const std::uint8_t line[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_EQ(reducing ? (colour.WriteReductLine(line), colour.WriteReductLine(line))
                           : colour.WriteLine(line),
                  -1)
            << reducing;
        for (std::size_t i = 0; i < room.size(); ++i) EXPECT_EQ(room[i], 0xAA) << i;
    }
}

TEST(ResCon, BiLevelLinesRepeatAndVoteAcrossButCannotBeAveragedDown) {
    CVlmResCon wider(0);
    ASSERT_TRUE(wider.SetXRatio(5, 2));
    ASSERT_TRUE(wider.SetYRatio(1, 2));
    std::vector<std::uint8_t> out(2, 0xFF);
    wider.SetOutput(out, 1);
    const std::uint8_t onOff = 0x80;  // pixels 1, 0: repeated 3 and 2 times
    EXPECT_EQ(wider.WriteLine(&onOff), 2);
    EXPECT_EQ(out, (std::vector<std::uint8_t>{0xE0, 0xE0}));

    CVlmResCon narrower(0);
    ASSERT_TRUE(narrower.SetXRatio(2, 4));
    ASSERT_TRUE(narrower.SetYRatio(1, 1));
    std::vector<std::uint8_t> one(1, 0xFF);
    narrower.SetOutput(one, 1);
    // Groups {1, 0} and {1, 1}: only the second has more set bits than its size, the closing
    // pixel counting twice.
    const std::uint8_t pixels = 0xB0;
    EXPECT_EQ(narrower.WriteLine(&pixels), 1);
    EXPECT_EQ(one[0], 0x40);

    CVlmResCon shorter(0);
    ASSERT_TRUE(shorter.SetXRatio(8, 8));
    ASSERT_TRUE(shorter.SetYRatio(2, 1));
    shorter.SetOutput(one, 1);
    EXPECT_EQ(shorter.WriteReductLine(&pixels), -1);
}

/// The page filter with no model steps of its own, its resolution step opened to the test.
class PlainFilter : public CVlmFilter {
public:
    using CVlmFilter::CVlmFilter;
    using CVlmFilter::ResolutionConvert;
    bool SpecialFilter(CVlmImageRaster&, int, int) override { return true; }
};

TEST(ResolutionConvert, APieceWhoseLinesAreOnlyAccumulatedComesOutEmpty) {
    // Halving 200 dpi lines to 100 dpi: the first of each pair of lines only accumulates, so a
    // piece of one such line has no output line yet. That is an empty piece, not a failure.
    CVlmSetting setting;
    setting.m_ModeSelect.SetSize(20);
    ASSERT_TRUE(setting.m_ModeSelect.SetField(CVlmModeSelectData::MeasurementUnitDivisor, 1200));
    for (int copy : {DRIVER, SCANNER}) {
        setting.m_ReadControl[copy].SetSize(20);
        CVlmWindowData& window = setting.Window(copy, 0);
        window.SetSize(56);
        const int dpi = copy == SCANNER ? 200 : 100;
        ASSERT_TRUE(window.SetField(CVlmWindowData::XAxisResolution, dpi));
        ASSERT_TRUE(window.SetField(CVlmWindowData::YAxisResolution, dpi));
        ASSERT_TRUE(window.SetField(CVlmWindowData::WindowWidth, 1200));
        ASSERT_TRUE(window.SetField(CVlmWindowData::WindowLength, 1200));
    }
    PlainFilter filter(setting);
    int lines = 0;
    for (int y = 0; y < 4; ++y) {
        CVlmImageRaster piece;
        ASSERT_TRUE(piece.CreateImageEx({200, 1, 200, 8, 1, Order::Pixel, 200, 200}));
        std::fill_n(piece.GetBuffer(), 200, static_cast<std::uint8_t>(40 * (y + 1)));
        const int status = y == 0 ? FIRST_IMAGE : MIDLE_IMAGE;
        ASSERT_TRUE(filter.ResolutionConvert(piece, status, SCANNER, DRIVER, 0)) << "line " << y;
        EXPECT_EQ(piece.GetHeight(), y % 2) << "line " << y;
        if (piece.GetHeight() == 0) continue;
        EXPECT_EQ(piece.GetWidth(), 100);
        EXPECT_EQ(piece.GetBuffer()[0], 40 * y + 20) << "the mean of lines " << y - 1 << ", " << y;
        ++lines;
    }
    EXPECT_EQ(lines, 2);
}

TEST(Raster, PiecesBeyondTheThresholdSpillIntoFilesThatVanish) {
    const ImageInfo line{1024, 0, 1024, 8, 1, Order::Pixel, 300, 300};
    auto piece = [&](int lines, std::uint8_t seed) {
        ImageInfo info = line;
        info.height = lines;
        CVlmImageRaster r;
        r.CreateImageEx(info);
        for (std::size_t i = 0; i < r.GetSize(); ++i)
            r.GetBuffer()[i] = static_cast<std::uint8_t>(seed + i * 7);
        return r;
    };
    std::vector<std::string> spilled;
    {
        CVlmImageRaster page;
        CVlmImageRaster big = piece(65 * 1024 + 1, 1), small = piece(16, 2), last = piece(16, 3);
        page.PutContent(big);
        page.PutContent(small);
        page.PutContent(last);
        EXPECT_EQ(page.SpilledBlocks(), 2u);
        EXPECT_EQ(page.GetHeight(), 65 * 1024 + 33);
        // The bytes come back in order, across memory and files.
        std::vector<std::uint8_t> all(page.GetSize());
        ASSERT_EQ(page.ReadAndRelease(all.data(), all.size()), all.size());
        const std::size_t at = (65 * 1024 + 1) * 1024;
        EXPECT_EQ(all[at], 2);
        EXPECT_EQ(all[at + 16 * 1024 + 5], static_cast<std::uint8_t>(3 + 5 * 7));
        CVlmImageRaster again = piece(65 * 1024 + 1, 1), more = piece(1, 4);
        // The drained page keeps its list of blocks, so a large piece joining it goes to a file
        // too.
        page.PutContent(again);
        page.PutContent(more);
        ASSERT_EQ(page.SpilledBlocks(), 2u);
        spilled = page.SpillPaths();
        std::FILE* f = std::fopen(spilled.at(0).c_str(), "rb");
        EXPECT_NE(f, nullptr);
        if (f != nullptr) std::fclose(f);
    }
    // The page's files go with it.
    std::FILE* gone = std::fopen(spilled.at(0).c_str(), "rb");
    EXPECT_EQ(gone, nullptr);
    if (gone != nullptr) std::fclose(gone);
}

}  // namespace
}  // namespace vscan
