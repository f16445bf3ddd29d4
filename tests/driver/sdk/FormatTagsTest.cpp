#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "DriverRig.h"
#include "sdk/StandardTags.h"

using namespace sdktest;

namespace {

std::vector<std::int32_t> LongChoice(sdk::SDKTagBaseC& tag) {
    sdk::SDKChoicePtrC choice = tag.GetChoice();
    std::vector<std::int32_t> items;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetLong(i));
    return items;
}

std::int32_t HostLong(Rig& rig, std::uint16_t id) {
    std::int32_t value = -1;
    EXPECT_EQ(rig.host.GetLong(id, value), 0) << id;
    return value;
}

/// The value that dialogs and the scan see: the stored one, corrected by the tag's choice.
std::int32_t Checked(Rig& rig, std::uint16_t id) {
    return rig.Driver().GetTagByID(id).GetLongCheck(0, false);
}

std::string CheckedDither(Rig& rig) { return rig.Driver().GetTagByID(1280).GetAsciiCheck(false); }

using Items = std::vector<std::int32_t>;

}  // namespace

// The test driver's table offers black and white, 4- and 8-bit gray and 24-bit colour.
TEST(FormatTags, ChoicesFollowTheModelTable) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    EXPECT_EQ(LongChoice(driver.GetTagByID(277)), (Items{1, 3}));
    EXPECT_EQ(LongChoice(driver.GetTagByID(258)), (Items{1, 4, 8}));
    EXPECT_EQ(LongChoice(driver.GetTagByName("Mode")), (Items{0x101, 0x104, 0x108, 0x308}));
    sdk::SDKChoicePtrC dithers = driver.GetTagByID(1280).GetChoice();
    ASSERT_EQ(dithers->GetCount(), 2);
    EXPECT_EQ(dithers->GetAscii(0), "Diffusion");
    EXPECT_EQ(dithers->GetAscii(1), "Bayer 8 x 8");
    // The defaults are the first values: a black-and-white image with the first pattern.
    EXPECT_EQ(HostLong(rig, 277), 1);
    EXPECT_EQ(HostLong(rig, 258), 1);
    EXPECT_EQ(HostLong(rig, 262), 0);
    std::string dither;
    rig.host.GetText(1280, dither);
    EXPECT_EQ(dither, "Diffusion");
}

TEST(FormatTags, SamplesPerPixelMovesBitsAndPhotoMetricAndGatesDither) {
    Rig rig;
    ASSERT_EQ(rig.host.SetLong(277, 3), 0);
    EXPECT_EQ(Checked(rig, 258), 8);  // the only colour depth
    EXPECT_EQ(Checked(rig, 262), 2);
    EXPECT_EQ(CheckedDither(rig), "None");
    ASSERT_EQ(rig.host.SetLong(258, 4), 0);  // stored, but not a colour depth
    EXPECT_EQ(Checked(rig, 258), 8);

    ASSERT_EQ(rig.host.SetLong(277, 1), 0);
    EXPECT_EQ(Checked(rig, 258), 4);
    EXPECT_EQ(Checked(rig, 262), 0);
    EXPECT_EQ(CheckedDither(rig), "None");  // gray has no dither
    ASSERT_EQ(rig.host.SetLong(258, 1), 0);
    EXPECT_EQ(CheckedDither(rig), "Diffusion");
}

TEST(FormatTags, ModeReadsAndWritesTheFormatTags) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& mode = driver.GetTagByName("Mode");
    const auto stored = [&](const char* name) { return driver.GetTagByName(name).GetLong(0); };

    mode.SetLong(0, 196872);  // an 8-bit palette made from colour
    EXPECT_EQ(stored("SamplesPerPixel"), 1);
    EXPECT_EQ(stored("BitsPerSample"), 8);
    EXPECT_EQ(stored("PhotoMetric"), 3);
    EXPECT_EQ(stored("ScanBitsPerPixel"), 0);
    EXPECT_EQ(stored("ColorReductMethod"), 3);
    EXPECT_EQ(mode.GetLong(0), 0x30108);
    driver.GetTagByName("ScanBitsPerPixel").SetLong(0, 12);
    EXPECT_EQ(mode.GetLong(0), 0x30108 + (12 << 24));
    driver.GetTagByName("ColorReductMethod").SetLong(0, 2);
    EXPECT_EQ(mode.GetLong(0), 0x20108);

    mode.SetLong(0, 776);
    EXPECT_EQ(stored("SamplesPerPixel"), 3);
    EXPECT_EQ(stored("PhotoMetric"), 2);
    EXPECT_EQ(stored("ColorReductMethod"), 0);

    mode.SetDefault();
    EXPECT_EQ(mode.GetLong(0), 0x101);
}

TEST(FormatTags, ModeLimitNarrowsTheFormats) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    // 8-bit gray and 24-bit colour only.
    ASSERT_EQ(rig.host.SetLong(5371, (1 << 7) | (1 << 23)), 0);
    EXPECT_EQ(LongChoice(driver.GetTagByName("Mode")), (Items{0x108, 0x308}));
    EXPECT_EQ(LongChoice(driver.GetTagByID(277)), (Items{1, 3}));
    EXPECT_EQ(LongChoice(driver.GetTagByID(258)), (Items{8}));
    EXPECT_EQ(Checked(rig, 258), 8);

    // A limit that permits none of the scanner's modes.
    ASSERT_EQ(rig.host.SetLong(5371, 1 << 12), 0);
    EXPECT_EQ(LongChoice(driver.GetTagByName("Mode")), (Items{0x101}));
    EXPECT_EQ(LongChoice(driver.GetTagByID(277)), (Items{1}));
    EXPECT_EQ(LongChoice(driver.GetTagByID(258)), (Items{1}));

    // 0 lifts the limit.
    ASSERT_EQ(rig.host.SetLong(5371, 0), 0);
    EXPECT_EQ(LongChoice(driver.GetTagByName("Mode")).size(), 4u);
}

TEST(FormatTags, TheDeviceGetsTheModelsOwnValues) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    EXPECT_EQ(driver.GetTagByID(266).DriverGetLong(0), 2);  // key 3301
    EXPECT_EQ(HostLong(rig, 266), 1);
    driver.GetTagByName("Mode").SetLong(0, 0x308);
    EXPECT_EQ(driver.GetTagByID(262).DriverGetLong(0), 2);  // key 1203
    driver.GetTagByName("Mode").SetLong(0, 0x108);
    EXPECT_EQ(driver.GetTagByID(262).DriverGetLong(0), 1);  // key 1103's default
}

TEST(FormatTags, CompressionFollowsTheImageKindAndTheFilters) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& mode = driver.GetTagByName("Mode");
    sdk::SDKTagBaseC& compression = driver.GetTagByID(259);
    EXPECT_EQ(LongChoice(compression), (Items{1, 4}));
    mode.SetLong(0, 0x108);
    EXPECT_EQ(LongChoice(compression), (Items{1, 6}));
    mode.SetLong(0, 0x308);
    EXPECT_EQ(LongChoice(compression), (Items{1, 6}));
    compression.SetLong(0, 6);
    EXPECT_EQ(compression.DriverGetLong(0), 6);

    driver.GetTagByName("BarcodeEnabled").SetLong(0, 1);
    EXPECT_EQ(LongChoice(compression), (Items{1}));
    EXPECT_EQ(compression.DriverGetLong(0), 1);  // the filters need plain data
    mode.SetLong(0, 0x101);
    compression.SetLong(0, 4);
    EXPECT_EQ(compression.DriverGetLong(0), 1);  // the choice holds no group 4 any more
}

TEST(FormatTags, PlanarGroup3AndKFactorFollowTheirConditions) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    EXPECT_EQ(driver.FindTagByID(292), nullptr);  // no group 3 coding offered
    sdk::SDKTagBaseC& planar = driver.GetTagByID(284);
    EXPECT_EQ(planar.GetLongCheck(0, false), 1);  // disabled for black and white
    driver.GetTagByName("Mode").SetLong(0, 0x308);
    EXPECT_EQ(planar.GetLongCheck(0, false), 2);  // the only layout the table offers
    sdk::SDKTagBaseC& k = driver.GetTagByID(1292);
    k.SetLong(0, 9);
    EXPECT_EQ(k.GetLongCheck(0, false), 4);
    driver.GetTagByID(259).SetLong(0, 3);
    EXPECT_EQ(k.GetLongCheck(0, false), 9);
}

TEST(FormatTags, ModeTexts) {
    const struct {
        std::int32_t mode;
        const char* text;
    } cases[] = {
        {0x101, "Black and White"},
        {0x104, "16-level Gray"},
        {0x108, "256-level Gray"},
        {0x308, "24-bit Color"},
        {0x20108, "256-Color Optimized Palette"},
        {0x3030104, "3-Bit Color -> 4-Bit Palette"},
        {0xC030108, "12-Bit Color -> 8-Bit Palette"},
    };
    for (const auto& c : cases) EXPECT_EQ(sdk::ModeText(c.mode), c.text) << c.mode;
}

TEST(FormatTags, PaletteEntries) {
    const struct {
        std::int32_t bits, entry, value;
    } cases[] = {
        {8, 0, 0},          {8, 36, 51},        {8, 256 + 6, 51}, {8, 517, 255},
        {8, 767, 153},      {4, 4, 65535},      {4, 3, 0},        {4, 9, 0},
        {4, 16 + 2, 65535}, {4, 32 + 1, 65535}, {4, 32 + 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sdk::PaletteEntry(c.bits, c.entry), c.value) << c.bits << " " << c.entry;
}

namespace {

// Colour of 1, 2, 4 and 8 bits with palette output, the optimised palette included.
sdk::SDKModelEntry g_paletteTable[] = {
    {sdk::kModelStart, 150}, {1000, 1}, {1200, 1}, {1205, 0x8B}, {13300, 3}, {0, 0}};

}  // namespace

TEST(FormatTags, PaletteModesCloseTheModeListAndKeepTheirOwnLimitBits) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    driver.m_pModelTable = g_paletteTable;
    driver.SetupFromModelTable();
    const sdk::SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    EXPECT_EQ(f.m_Modes,
              (Items{0x101, 0x301, 0x304, 0x308, 0x3030104, 0x6030108, 0xC030108, 0x20108}));
    EXPECT_EQ(f.m_nDialogOnlyModes, 4);
    EXPECT_EQ(f.m_DialogModes, (Items{0x101, 0x308}));

    // The host sees every mode; a dialog leaves the palette modes out unless its flags hold 0x40.
    sdk::SDKTagBaseC& mode = driver.GetTagByName("Mode");
    EXPECT_EQ(LongChoice(mode).size(), 8u);
    driver.m_Dialog.m_bDialogOpen = true;
    EXPECT_EQ(LongChoice(mode), (Items{0x101, 0x301, 0x304, 0x308}));
    driver.m_Dialog.m_dwDialogFlags = 0x40;
    EXPECT_EQ(LongChoice(mode).size(), 8u);
    driver.m_Dialog.m_bDialogOpen = false;
    driver.m_Dialog.m_dwDialogFlags = 0;

    // A limit to palettes made from colour scanning offers just those.
    ASSERT_EQ(rig.host.SetLong(5371, 1 << 30), 0);
    EXPECT_EQ(LongChoice(mode), (Items{0x6030108, 0xC030108}));
    ASSERT_EQ(rig.host.SetLong(5371, 0), 0);
}

namespace {

/// The test driver's table with other gray and colour depths: 2 and 6 bits of gray, 8 and 12 bits
/// of colour, so that every sample and depth list of a start under it differs from the first one.
std::vector<sdk::SDKModelEntry> WithOtherDepths(const sdk::SDKModelEntry* table) {
    std::vector<sdk::SDKModelEntry> entries;
    for (; table->key != 0; ++table) {
        sdk::SDKModelEntry entry = *table;
        if (entry.key == 1105) entry.value = 0x22;
        if (entry.key == 1205) entry.value = 0x880;
        entries.push_back(entry);
    }
    entries.push_back({0, 0});
    return entries;
}

}  // namespace

// The start replaces the model's lists; a choice taken before it keeps the one it was made with.
TEST(FormatTags, AChoiceHeldAcrossAStartKeepsItsValues) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKTagBaseC& samples = driver.GetTagByID(277);
    sdk::SDKTagBaseC& bits = driver.GetTagByID(258);
    const auto dialogBits = [&] {
        driver.m_Dialog.m_bDialogOpen = true;
        driver.m_Dialog.m_dwDialogFlags = 0x10;  // the dialog offers the standard depths only
        sdk::SDKChoicePtrC choice = bits.GetChoice();
        driver.m_Dialog.m_bDialogOpen = false;
        driver.m_Dialog.m_dwDialogFlags = 0;
        return choice;
    };
    const auto colourBits = [&] {
        EXPECT_EQ(rig.host.SetLong(277, 3), 0);
        sdk::SDKChoicePtrC choice = bits.GetChoice();
        EXPECT_EQ(rig.host.SetLong(277, 1), 0);
        return choice;
    };
    struct Held {
        const char* list;
        sdk::SDKChoicePtrC choice;
        Items before, after;
    } held[] = {
        {"samples", samples.GetChoice(), {1, 3}, {1, 3}},
        {"gray depths", bits.GetChoice(), {1, 4, 8}, {1, 2, 6}},
        {"colour depths", colourBits(), {8}, {8, 12}},
        {"standard gray depths", dialogBits(), {1, 4, 8}, {1}},
    };
    const auto values = [](const sdk::SDKChoicePtrC& choice) {
        Items items;
        for (std::int32_t i = 0; i < choice->GetCount(); ++i) items.push_back(choice->GetLong(i));
        return items;
    };
    for (const Held& h : held) ASSERT_EQ(values(h.choice), h.before) << h.list;

    std::vector<sdk::SDKModelEntry> other = WithOtherDepths(driver.m_pModelTable);
    sdk::SDKModelEntry* const first = std::exchange(driver.m_pModelTable, other.data());
    ASSERT_EQ(rig.host.Start(), 0);
    const sdk::SDKChoicePtrC now[] = {samples.GetChoice(), bits.GetChoice(), colourBits(),
                                      dialogBits()};
    for (std::size_t i = 0; i < std::size(held); ++i) {
        SCOPED_TRACE(held[i].list);
        EXPECT_EQ(values(now[i]), held[i].after);
        EXPECT_EQ(values(held[i].choice), held[i].before);
    }
    driver.m_pModelTable = first;
    ASSERT_EQ(rig.host.Start(), 0);
}

TEST(Levels, AutoSwitchesTakeAPaletteImageAsColourAndTextsShowTheWholeNumber) {
    Rig rig;
    SDKTestDriverC& driver = rig.Driver();
    sdk::SDKCapabilities& caps = driver.m_Caps;
    caps.m_bAutoContrastFor[0] = false;
    caps.m_bAutoContrastFor[1] = false;
    caps.m_bAutoContrastFor[2] = true;
    caps.m_Format.m_bPalette8 = true;
    sdk::SDKTagBaseC& automatic = driver.GetTagByName("ContrastAuto");
    driver.GetTagByID(277).SetLong(0, 1);
    driver.GetTagByID(258).SetLong(0, 8);
    driver.GetTagByID(262).SetLong(0, 0);
    EXPECT_FALSE(automatic.IsEnabled());  // gray
    driver.GetTagByID(262).SetLong(0, 3);
    EXPECT_TRUE(automatic.IsEnabled());  // a palette made from colour scanning
    caps.m_Format.m_bPalette8 = false;
    EXPECT_FALSE(automatic.IsEnabled());  // no palettes: gray again

    sdk::SDKTagBaseC& brightness = driver.GetTagByID(1282);
    brightness.SetLong(0, 200);
    EXPECT_EQ(brightness.GetValueString(0, 0xF0), "200");
}
