// What the driver learns from its model definition table at the start: the capability data that
// the standard tags build their choices from, and the page-size list with the window limits.

#include <algorithm>
#include <cstring>

#include "sdk/Driver.h"
#include "sdk/Tags.h"

namespace sdk {
namespace {

// Stands in for an entry that is absent and also for one that is empty.
constexpr char kDefaultPage[] = "Letter - 8.5 x 11 in,8 1/2 in,11 in";
constexpr std::int32_t kPageEntryPixelsPerInch = 200;

/// The feeder capability bits that decide the scan types (automatic is always offered).
struct ScanTypeRule {
    std::int32_t type;
    bool (*offered)(std::uint32_t word);
};
// Types 2 and 3 are ruled out by a bit rather than enabled by one, unless 0x8 is set. The default
// word 37 (0x25) holds 0x4 and 0x1 but not 0x8, so it offers type 0 alone.
const ScanTypeRule kScanTypes[] = {
    {0, [](std::uint32_t) { return true; }},
    {1, [](std::uint32_t w) { return (w & 0x2) != 0; }},
    {2, [](std::uint32_t w) { return (w & 0x4) == 0 || (w & 0x8) != 0; }},
    {3, [](std::uint32_t w) { return (w & 0x1) == 0 || (w & 0x8) != 0; }},
    {4, [](std::uint32_t w) { return (w & 0x80) != 0; }},
    {5, [](std::uint32_t w) { return (w & 0x100) != 0; }},
    {6, [](std::uint32_t w) { return (w & 0x200) != 0; }},
};

/// Bits of the derived feeder word and the feeder capability bits they stand for.
struct DerivedBit {
    std::uint32_t derived;
    std::uint32_t any;  // set when the capability word holds any of these
};
const DerivedBit kDerivedBits[] = {
    {0x1, 0x4},      {0x2, 0x1},      {0x4, 0x1000},      {0x10000, 0x20 | 0x40},
    {0x40000, 0x40}, {0x80000, 0x10}, {0x8000000, 0x400},
};

/// The feeder capability word as the model gives it, cut when the model's hook refuses options.
std::uint32_t FeederWord(const SDKModelTableC& table, bool accepted) {
    std::uint32_t word = static_cast<std::uint32_t>(table.GetLong(11100, 37));
    // The mask clears bits 2 to 16 and keeps the rest, so 37 (0x25) becomes 1. A word without 0x4
    // is left as it is, even when refused.
    if (!accepted && (word & 0x4)) word &= 0xFFFE0003u;
    return word;
}

std::uint32_t DerivedFeederWord(std::uint32_t word) {
    std::uint32_t derived = 0;
    for (const DerivedBit& bit : kDerivedBits) {
        if (word & bit.any) derived |= bit.derived;
    }
    const bool both = (word & 0x400) && (word & 0x800);
    // 0x200000 goes with 0x1, except when the word holds 0x400 without 0x800. For 37 the table
    // gives 0x10003, and this step makes it 0x210003.
    if ((derived & 0x1) && (both || !(word & 0x400))) derived |= 0x200000;
    return derived;
}

/// One page-size entry "name,width,length"; the measures count bare numbers as inches.
SDKAsciiChoiceItemC ParsePageEntry(const char* text) {
    const std::string entry = text ? text : "";
    const std::size_t comma = entry.find(',');
    const std::string name = entry.substr(0, comma);
    SDKRatC width, length;
    if (comma != std::string::npos) {
        const std::string rest = entry.substr(comma + 1);
        // `rest` still has the length behind the width here, so this relies on ParseMeasure
        // stopping at the comma.
        width = SDKTagBaseC::ParseMeasure(rest.c_str(), 1, SDKRatC(kPageEntryPixelsPerInch));
        const std::size_t next = rest.find(',');
        if (next != std::string::npos) {
            length = SDKTagBaseC::ParseMeasure(rest.c_str() + next + 1, 1,
                                               SDKRatC(kPageEntryPixelsPerInch));
        }
    }
    return SDKAsciiChoiceItemC(name.c_str(), PackInches(width), PackInches(length));
}

SDKRatC Measure(const SDKModelTableC& table, std::int32_t key) {
    return SDKTagBaseC::ParseMeasure(table.GetString(key, "0"), 1,
                                     SDKRatC(kPageEntryPixelsPerInch));
}

void ReadResolutions(const SDKModelTableC& table, SDKResolutionDescription (&out)[6]) {
    for (std::int32_t r = 0; r < 6; ++r) {
        // Each resolution has its own block of keys: for r = 2 the kind is at 7000 and the default
        // at 7004.
        const std::int32_t base = 5000 + 1000 * r;
        SDKResolutionDescription& d = out[r];
        d.kind = table.GetLong(base, 0);
        d.values.clear();
        const SDKRatC def(table.GetLong(base + 4, 200));
        // The default comes first in both kinds. Kind 0 always has four values; kind 1 adds listed
        // ones from base + 10 up to the first that is zero or absent. Any other kind leaves the
        // list empty.
        if (d.kind == 0) {
            d.values = {def, SDKRatC(table.GetLong(base + 1, 100)),
                        SDKRatC(table.GetLong(base + 2, 1200)),
                        SDKRatC(table.GetLong(base + 3, 100))};
        } else if (d.kind == 1) {
            d.values.push_back(def);
            for (std::int32_t k = 0; k < 1000; ++k) {
                const std::int32_t dpi = table.GetLong(base + 10 + k, 0);
                if (dpi == 0) break;
                d.values.push_back(SDKRatC(dpi));
            }
        }
    }
}

void ReadLevels(const SDKModelTableC& table, SDKCapabilities& caps) {
    caps.m_lBrightnessMax = table.GetLong(4000, 255);
    caps.m_lBrightnessPresets[0] = table.GetLong(4001, 150);
    caps.m_lBrightnessPresets[1] = table.GetLong(4002, 128);
    caps.m_lBrightnessPresets[2] = table.GetLong(4003, 115);
    caps.m_lAutoBrightness = table.GetLong(4005, 0);
    caps.m_lContrastMax = table.GetLong(4100, 255);
    caps.m_lAutoContrast = table.GetLong(4101, 0);
    for (std::int32_t kind = 0; kind < 3; ++kind) {
        caps.m_bAutoBrightnessFor[kind] = table.GetLong(1001 + 100 * kind, 1) != 0;
        // The keys are 1002, 1102 and 1202. When one is absent, automatic contrast is off for kind
        // 0 and on for the other two.
        caps.m_bAutoContrastFor[kind] = table.GetLong(1002 + 100 * kind, kind == 0 ? 0 : 1) != 0;
    }
}

void ReadWindowSteps(const SDKModelTableC& table, SDKCapabilities& caps) {
    SDKPageGeometry& g = caps.m_Geometry;
    g.m_lPositionStep[0] = table.GetLong(3200, 1);
    g.m_lPositionStep[1] = table.GetLong(3202, 1);
    g.m_lSizeStep[0] = table.GetLong(3201, 1);
    g.m_lSizeStep[1] = table.GetLong(3203, 1);
    caps.m_lForwardKey3300 = table.GetLong(3300, 1);
}

void ReadFeeder(const SDKModelTableC& table, bool accepted, SDKCapabilities& caps) {
    std::uint32_t word = FeederWord(table, accepted);
    caps.m_lMaxPages = table.GetLong(11101, 500);
    caps.m_lManualFeed[0] = table.GetLong(11102, 3);
    caps.m_lManualFeed[1] = table.GetLong(11103, 60);
    caps.m_lManualFeed[2] = table.GetLong(11104, 30);
    caps.m_ScanTypes.clear();
    for (const ScanTypeRule& rule : kScanTypes) {
        if (rule.offered(word)) caps.m_ScanTypes.push_back(rule.type);
    }
    // A word with 0x4 but neither 0x1 nor 0x20 gains 0x20 and 0x40, so 0x4 becomes 0x64. This has
    // to precede DerivedFeederWord, which turns those bits into 0x10000 and 0x40000.
    if ((word & 0x25) == 4) word |= 0x60;
    caps.m_dwFeederCaps = word;
    caps.m_dwDerivedFeeder = DerivedFeederWord(word);
    caps.m_bAltOrientationRule = table.GetLong(11105, 0) == 1;
}

void ReadQueueLimits(const SDKModelTableC& table, SDKCapabilities& caps) {
    const std::int32_t ahead = table.GetLong(11000, 5);
    // At least one page, even if the table says 0 or less.
    caps.m_lScanAheadPages = ahead < 1 ? 1 : ahead;
    const std::int64_t kilobytes = table.GetLong(11001, 2048);
    // The product is formed in 64 bits: 2048 gives 2097152 bytes, while 4194304 would give
    // 4294967296 and is cut to 0xFFFFFFFF. Zero or less stands for a limit of 2147483647.
    caps.m_dwMaxQueueBytes =
        kilobytes <= 0
            ? 2147483647u
            : static_cast<std::uint32_t>(std::min<std::int64_t>(kilobytes * 1024, 0xFFFFFFFF));
}

void ReadRotationAndProcessing(const SDKModelTableC& table, SDKCapabilities& caps) {
    caps.m_bFlag15001 = table.GetLong(15001, 0) == 1;
    caps.m_bDataRotation = table.GetLong(13000, 1) != 0;
    caps.m_lRotationRule = table.GetLong(13001, 1);
    // Key 13002 counts only when the rotation rule isn't 1. As that rule defaults to 1, a table
    // with neither key gives 0 here.
    caps.m_lDeviceWindowRule = caps.m_lRotationRule == 1 ? 0 : table.GetLong(13002, 1);
    caps.m_dwIPBitsA = static_cast<std::uint32_t>(table.GetLong(13100, 0));
    caps.m_dwIPBitsB = static_cast<std::uint32_t>(table.GetLong(13200, 0));
    caps.m_lIPMode = table.GetLong(13150, 1);
    caps.m_lIPEngine = table.GetLong(12050, 1);
    caps.m_bIPBitsB2 = (caps.m_dwIPBitsB & 0x2) != 0;
}

}  // namespace

// Puts the numerator in the low and the denominator in the high 16 bits: 17/2 becomes 17 + 2 *
// 65536 = 131089. UnpackInches restores the ratio only if both parts are within 0 to 65535.
std::int32_t PackInches(SDKRatC inches) {
    const auto n = static_cast<std::uint32_t>(inches.Numerator()) & 0xFFFF;
    const auto d = static_cast<std::uint32_t>(inches.Denominator()) & 0xFFFF;
    return static_cast<std::int32_t>(n | (d << 16));
}

SDKRatC UnpackInches(std::int32_t packed) {
    const auto word = static_cast<std::uint32_t>(packed);
    return SDKRatC(static_cast<std::int32_t>(word & 0xFFFF), static_cast<std::int32_t>(word >> 16));
}

// Needs m_iModel to be settled, so StartDriver calls it after FindDevice. The model's hook is
// asked first, with the feeder word uncut, because its answer decides what ReadFeeder keeps.
void SDKDriverBaseC::SetupFromModelTable() {
    const SDKModelTableC table = ModelTable(m_iModel);
    const bool accepted = AcceptFeederOptions(static_cast<std::uint32_t>(table.GetLong(11100, 37)));
    m_Caps.m_bFourBitFlag13500 = table.GetLong(13500, 0) != 0;
    ReadFormatCapabilities(table, m_Caps.m_Format);
    BuildPageSizeList();
    ReadWindowSteps(table, m_Caps);
    ReadLevels(table, m_Caps);
    ReadResolutions(table, m_Caps.m_Resolutions);
    for (std::int32_t kind = 0; kind < 3; ++kind) {
        m_Caps.m_FastPreviewResolution[kind] = SDKRatC(table.GetLong(1007 + 100 * kind, 0));
        m_Caps.m_lFastPreviewMode[kind] = table.GetLong(1008 + 100 * kind, 0);
    }
    ReadQueueLimits(table, m_Caps);
    ReadFeeder(table, accepted, m_Caps);
    ReadRotationAndProcessing(table, m_Caps);
}

void SDKDriverBaseC::BuildPageSizeList() {
    const SDKModelTableC table = ModelTable(m_iModel);
    SDKPageGeometry& g = m_Caps.m_Geometry;
    std::int32_t count = 0;
    while (*table.GetString(3001 + count, "") != '\0') ++count;
    // The count stops at the first absent or empty text. With no entry at all, one pass still runs
    // and yields the default page, so the list is never without a page size.
    if (count == 0) count = 1;
    std::vector<SDKAsciiChoiceItemC> items;
    items.reserve(static_cast<std::size_t>(count) + 1);
    const auto entry = [&table](std::int32_t key) {
        const char* text = table.GetString(key, kDefaultPage);
        return ParsePageEntry(*text ? text : kDefaultPage);
    };
    for (std::int32_t i = 0; i < count; ++i) items.push_back(entry(3001 + i));
    g.m_DefaultPageSize = entry(3000);
    g.m_szDefaultText = g.m_DefaultPageSize.text.ToString();
    g.m_MinWidth = Measure(table, 3100);
    g.m_lMinWidthPixels = table.GetLong(3101, 0);
    g.m_MaxWidth = Measure(table, 3102);
    g.m_lMaxWidthPixels = table.GetLong(3103, 0);
    g.m_MinLength = Measure(table, 3104);
    g.m_lMinLengthPixels = table.GetLong(3105, 0);
    g.m_MaxLength = Measure(table, 3106);
    g.m_lMaxLengthPixels = table.GetLong(3107, 0);
    g.m_lMaxPixelsX = table.GetLong(3108, 0);
    g.m_lMaxPixelsY = table.GetLong(3109, 0);
    // Comes after the limits are read, since it is built from them, and is always the last item:
    // three entries in the table make a list of four.
    items.push_back(SDKAsciiChoiceItemC("Scanner's Maximum", PackInches(g.m_MaxWidth),
                                        PackInches(g.m_MaxLength)));
    // The list is built aside and replaces the old one whole, so a repeated start doesn't add to
    // it.
    g.m_PageSizes = std::move(items);
}

}  // namespace sdk
