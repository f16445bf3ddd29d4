// The image format tags: Mode and the tags it packs, the palette tags, Dither and FillOrder, and
// the format capabilities that the model table gives them.

#include <algorithm>
#include <cstdio>
#include <span>

#include "sdk/StandardTags.h"

namespace sdk {
namespace {

constexpr std::int32_t kModeBlackWhite = 0x101;
constexpr std::int32_t kModeNeverOffered = 0x302;
constexpr std::int32_t kPhotometricRgb = 2;
constexpr std::int32_t kPhotometricPalette = 3;
constexpr std::int32_t kCompressionJpeg = 6;
constexpr std::int32_t kCompressionJbig = 34661;

// Palette modes that have a mask bit of their own.
struct PaletteModeBit {
    std::int32_t mode;
    std::uint32_t bit;
};
constexpr PaletteModeBit kPaletteModeBits[] = {
    {0x20108, 1u << 31}, {0x30108, 1u << 30}, {0x30104, 1u << 29}};

// The model table's keys of the formats. A key of an image kind is its black-and-white key plus
// 100 for gray and 200 for colour.
enum ImageKind : std::int32_t { kKindBlackWhite = 0, kKindGray = 1, kKindColour = 2 };
constexpr std::int32_t kKeyKindOn = 1000;
constexpr std::int32_t kKeyKindPhotometric = 1003;
constexpr std::int32_t kKeyKindCompression = 1004;
constexpr std::int32_t kKeyGrayDepths = 1105;    // bit n: n + 1 bits a sample
constexpr std::int32_t kKeyColourDepths = 1205;  // bit n: n + 1 bits a sample
constexpr std::int32_t kKeyPlanar = 1206;
constexpr std::int32_t kKeyFirstDither = 1050;
constexpr std::int32_t kKeyFillOrder = 3301;
constexpr std::int32_t kKeyPaletteOutput = 13300;
constexpr std::int32_t kKeyFourBitGray = 13500;

constexpr std::int32_t KindKey(std::int32_t blackWhiteKey, std::int32_t kind) {
    return blackWhiteKey + 100 * kind;
}

/// A packed Mode value taken apart (the layout is SDKFormatCapabilities').
struct ModeFields {
    std::int32_t bits;       // a sample
    std::int32_t samples;    // a pixel
    std::uint32_t palette;   // the palette kind: the ColorReductMethod that makes it, 0 none
    std::int32_t scanDepth;  // scan bits a pixel of a palette reduced from colour
};

ModeFields FieldsOf(std::int32_t mode) {
    const auto v = static_cast<std::uint32_t>(mode);
    return {static_cast<std::int32_t>(v & 0xFF), static_cast<std::int32_t>((v >> 8) & 0xFF),
            (v >> 16) & 0xFF, static_cast<std::int32_t>(v >> 24)};
}

std::int32_t PackMode(const ModeFields& f) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(f.bits) & 0xFF) |
                                     (static_cast<std::uint32_t>(f.samples) & 0xFF) << 8 |
                                     (f.palette & 0xFF) << 16 |
                                     static_cast<std::uint32_t>(f.scanDepth) << 24);
}

/// A plain mode: its samples a pixel and its bits a sample.
constexpr std::int32_t ModeOf(std::int32_t samples, std::int32_t bits) {
    return samples << 8 | bits;
}

/// The mode without the scan depth of a palette reduced from colour.
constexpr std::int32_t WithoutScanDepth(std::int32_t mode) { return mode & 0xFFFFFF; }

constexpr std::uint32_t kPaletteOptimised = 2;  // the palette kinds of a Mode value
constexpr std::uint32_t kPaletteReduced = 3;

constexpr std::uint32_t kPlanarChunkyBits = 0x3;   // either offers chunky colour (1)
constexpr std::uint32_t kPlanarSeparateBit = 0x4;  // offers planes (2)
constexpr std::uint32_t kPlanarChunkyColourBit = 0x1;

constexpr std::uint32_t kPaletteOutputModes = 0x1;      // palette modes at all
constexpr std::uint32_t kPaletteOutputOptimised = 0x2;  // the optimised palette
constexpr std::uint32_t kPaletteOutputFlags = kPaletteOutputModes | kPaletteOutputOptimised;
// Regions of the mode mask (SDKFormatCapabilities::m_dwModeMask).
constexpr std::uint32_t kMaskGrayDepths = 0x0000FFFFu;    // 1 to 16 bits, black and white first
constexpr std::uint32_t kMaskColourDepths = 0x0FFF0000u;  // 1 to 12 bits a sample
constexpr std::uint32_t kMaskPalettes = 0xF0000000u;
constexpr std::uint32_t kMaskMonochrome = kMaskGrayDepths | kMaskPalettes;
constexpr std::uint32_t kMaskPalette8 = 0xC0000000u;  // the two 8-bit palette modes' bits
constexpr std::uint32_t kMaskPalette4 = 0x20000000u;

// The compression bits of a kind's key.
constexpr std::uint32_t kCompressNone = 0x01;
constexpr std::uint32_t kCompressG3OneD = 0x02;
constexpr std::uint32_t kCompressG3TwoD = 0x04;
constexpr std::uint32_t kCompressG4 = 0x08;
constexpr std::uint32_t kCompressLzw = 0x10;
constexpr std::uint32_t kCompressJbig = 0x20;
constexpr std::uint32_t kCompressJpeg = 0x40;

// Compression bits of the model table, in the order their values join a kind's list.
struct CompressionBit {
    std::uint32_t bits;
    std::int32_t value;
};
constexpr CompressionBit kCompressionBits[] = {
    {kCompressNone, 1}, {kCompressG3OneD | kCompressG3TwoD, 3}, {kCompressG4, 4},
    {kCompressLzw, 5},  {kCompressJbig, kCompressionJbig},      {kCompressJpeg, kCompressionJpeg}};

/// A list of the values, also of one value: a host that asks a list for its step or for an item
/// past its end is refused, where a single value would answer. No values at all leave the single
/// value 1.
SDKChoicePtrC ListOf(std::vector<std::int32_t> values, bool lastIsDefault = false) {
    if (values.empty()) return SDKChoicePtrC(new SDKChoiceOneLongC(1));
    const std::int32_t def = lastIsDefault ? values.back() : values.front();
    std::vector<SDKLongC> items(values.begin(), values.end());
    return SDKChoicePtrC(new SDKChoiceListLongC(std::move(items), def));
}

/// The items of one of the driver's capability lists; none is an empty list.
std::span<const SDKLongC> ItemsOf(const SDKSharedItemsC<SDKLongC>& list) {
    if (!list) return {};
    return *list;
}

/// The same over a list of the driver's capabilities, which the choice shares: a start that
/// replaces the list leaves the choice the items it was made with.
SDKChoicePtrC CapabilityList(const SDKSharedItemsC<SDKLongC>& list) {
    const std::span<const SDKLongC> values = ItemsOf(list);
    if (values.empty()) return SDKChoicePtrC(new SDKChoiceOneLongC(1));
    return SDKChoicePtrC(new SDKChoiceListLongC(list, values.front()));
}

/// The tag's own value, read past its choice: the format tags' choices read one another, so the
/// validated read would come back to the choice being made. At window 0 it is window 1's.
std::int32_t Stored(SDKTagBaseC* tag, std::int32_t def) {
    if (!tag || !tag->HasValues()) return def;
    SDKTagBaseC* window = tag->IsAllWindows() ? tag->GetDriver()->WindowTag() : nullptr;
    if (!window) return tag->UserGetLong(0);
    window->SetLong(0, 1);
    struct Back {
        SDKTagBaseC* window;
        ~Back() { window->SetLong(0, 0); }
    } back{window};
    return tag->UserGetLong(0);
}

/// What another tag reads now, as a host would read it: the availability of a dependent tag
/// follows the validated value, not a stored one that the current choice no longer offers.
std::int32_t Reads(SDKTagBaseC* tag, std::int32_t def) {
    return tag && tag->HasValues() ? tag->GetLong(0) : def;
}

std::uint32_t ModeMaskBit(std::int32_t mode) {
    // A palette mode of the list carries its scan depth in the top byte; its bit goes by the rest.
    for (const PaletteModeBit& p : kPaletteModeBits) {
        if (p.mode == WithoutScanDepth(mode)) return p.bit;
    }
    const ModeFields f = FieldsOf(mode);
    const std::int32_t shift = f.samples == 3 ? f.bits + 15 : f.bits - 1;
    return shift >= 0 && shift < 32 ? 1u << shift : 0;
}

// The format values as the tags hold them now.
struct Format {
    std::int32_t samples, bits, photometric, compression;
};

Format CurrentFormat(SDKDriverBaseC& driver) {
    const SDKStandardTags& s = driver.m_Std;
    return {Stored(s.pSamplesPerPixel, 1), Stored(s.pBitsPerSample, 1), Stored(s.pPhotoMetric, 0),
            Stored(s.pCompression, 1)};
}

/// The palette modes that only a dialog showing the whole mode list offers: they close the mode
/// list, and the count of them lets the other choices leave them out.
void AddDialogOnlyPaletteModes(std::uint32_t paletteOutput, SDKFormatCapabilities& f) {
    f.m_nDialogOnlyModes = 0;
    if (!(paletteOutput & kPaletteOutputModes)) return;
    const auto fourBitColour = std::count(f.m_Modes.begin(), f.m_Modes.end(), 0x304);
    const auto add = [&f](std::int32_t mode) {
        f.m_Modes.push_back(mode);
        ++f.m_nDialogOnlyModes;
    };
    if (f.m_bPalette4) add(0x3030104);
    if (!f.m_bPalette8) return;
    if (f.m_bColor6) add(0x6030108);
    for (std::ptrdiff_t i = 0; i < fourBitColour; ++i) add(0xC030108);
    if (paletteOutput & kPaletteOutputOptimised) add(0x20108);
}

/// The sample and depth lists while the table is read; the capabilities get them shared.
struct DepthLists {
    std::vector<SDKLongC> samples, gray, colour, standardGray, standardColour;

    void ShareInto(SDKFormatCapabilities& f) {
        f.m_SamplesPerPixel = ShareItems(std::move(samples));
        f.m_GrayBits = ShareItems(std::move(gray));
        f.m_ColorBits = ShareItems(std::move(colour));
        f.m_StandardGrayBits = ShareItems(std::move(standardGray));
        f.m_StandardColorBits = ShareItems(std::move(standardColour));
    }
};

void AddBlackWhite(SDKFormatCapabilities& f, DepthLists& lists) {
    lists.samples.push_back(1);
    f.m_Modes.push_back(kModeBlackWhite);
    lists.gray.push_back(1);
    lists.standardGray.push_back(1);
    f.m_dwModeMask |= ModeMaskBit(kModeBlackWhite);
}

/// The gray depths of the table (and 4 bits when the model offers them anyway) as modes.
void AddGrayDepths(const SDKModelTableC& table, SDKFormatCapabilities& f, DepthLists& lists) {
    const bool fourBitGray = table.GetLong(kKeyFourBitGray, 0) != 0;
    const auto depths = static_cast<std::uint32_t>(table.GetLong(kKeyGrayDepths, 0));
    for (std::int32_t g = 1; g <= 32; ++g) {
        if (!(depths & (1u << (g - 1))) && !(g == 4 && fourBitGray)) continue;
        const std::int32_t mode = ModeOf(1, g);
        lists.gray.push_back(g);
        if (IsStandardMode(mode)) lists.standardGray.push_back(g);
        f.m_Modes.push_back(mode);
        f.m_dwModeMask |= ModeMaskBit(mode);
    }
}

/// The colour depths of the table as modes; 1, 2 and 4 bits a sample also make the palettes,
/// and 2 bits only the 6-bit colour, which is no mode of its own.
void AddColourDepths(const SDKModelTableC& table, SDKFormatCapabilities& f, DepthLists& lists) {
    lists.samples.push_back(3);
    const auto depths = static_cast<std::uint32_t>(table.GetLong(kKeyColourDepths, 0));
    for (std::int32_t g = 1; g <= 31; ++g) {
        if (!(depths & (1u << (g - 1)))) continue;
        if (g == 1) f.m_bPalette4 = true;
        if (g == 2 || g == 4) f.m_bPalette8 = true;
        if (g == 2) {
            f.m_bColor6 = true;
            continue;
        }
        const std::int32_t mode = ModeOf(3, g);
        lists.colour.push_back(g);
        if (IsStandardMode(mode)) lists.standardColour.push_back(g);
        f.m_Modes.push_back(mode);
        f.m_dwModeMask |= ModeMaskBit(mode);
    }
}

void ReadPlanar(const SDKModelTableC& table, SDKFormatCapabilities& f) {
    const auto planar = static_cast<std::uint32_t>(table.GetLong(kKeyPlanar, 1));
    if (planar & kPlanarChunkyBits) f.m_Planar.push_back(1);
    if (planar & kPlanarSeparateBit) f.m_Planar.push_back(2);
    f.m_bChunkyColor = (planar & kPlanarChunkyColourBit) != 0;
}

/// A kind's compressions, and the compression features that any kind offers.
void ReadCompressions(const SDKModelTableC& table, std::int32_t kind, SDKFormatCapabilities& f) {
    const auto bits =
        static_cast<std::uint32_t>(table.GetLong(KindKey(kKeyKindCompression, kind), 1));
    for (const CompressionBit& c : kCompressionBits) {
        if (bits & c.bits) f.m_Compressions[kind].push_back(c.value);
    }
    f.m_bG3OneD |= (bits & kCompressG3OneD) != 0;
    f.m_bG3TwoD |= (bits & kCompressG3TwoD) != 0;
    f.m_bG4 |= (bits & kCompressG4) != 0;
    if ((bits & kCompressJbig) && kind == kKindBlackWhite) f.m_bJbigBw = true;
    if ((bits & kCompressJbig) && kind == kKindGray) f.m_bJbigGray = true;
    if (bits & kCompressJpeg) {
        f.m_bJpeg = true;
        if (kind == kKindGray) f.m_bJpegGray = true;
    }
}

/// The dither names, from the first key up to the first empty one; the first is "None" when
/// the table lacks it.
void ReadDithers(const SDKModelTableC& table, SDKFormatCapabilities& f) {
    for (std::int32_t key = kKeyFirstDither;; ++key) {
        const char* name = table.GetString(key, key == kKeyFirstDither ? "None" : "");
        if (!name || !*name) break;
        f.m_Dithers.emplace_back(name);
    }
}

}  // namespace

bool IsStandardMode(std::int32_t mode) {
    const ModeFields f = FieldsOf(mode);
    if (f.palette >= kPaletteOptimised) return true;
    const std::int32_t plain = ModeOf(f.samples, f.bits);
    return plain == kModeBlackWhite || plain == ModeOf(1, 4) || plain == ModeOf(1, 8) ||
           plain == ModeOf(3, 8);
}

void ReadFormatCapabilities(const SDKModelTableC& table, SDKFormatCapabilities& f) {
    f = SDKFormatCapabilities{};
    const bool blackWhite = table.GetLong(KindKey(kKeyKindOn, kKindBlackWhite), 0) != 0;
    const bool gray = table.GetLong(KindKey(kKeyKindOn, kKindGray), 0) != 0;
    const bool colour = table.GetLong(KindKey(kKeyKindOn, kKindColour), 0) != 0;
    DepthLists lists;
    if (blackWhite || gray) AddBlackWhite(f, lists);
    f.m_lDevicePhotometric[kKindBlackWhite] =
        table.GetLong(KindKey(kKeyKindPhotometric, kKindBlackWhite), 0);
    if (gray) AddGrayDepths(table, f, lists);
    f.m_lDevicePhotometric[kKindGray] = table.GetLong(KindKey(kKeyKindPhotometric, kKindGray), 1);
    if (colour) AddColourDepths(table, f, lists);
    lists.ShareInto(f);
    if (f.m_bPalette8) f.m_dwModeMask |= kMaskPalette8;
    if (f.m_bPalette4) f.m_dwModeMask |= kMaskPalette4;
    const auto paletteOutput = static_cast<std::uint32_t>(table.GetLong(kKeyPaletteOutput, 0));
    f.m_dwPaletteFlags = paletteOutput & kPaletteOutputFlags;
    f.m_lDevicePhotometric[kKindColour] =
        table.GetLong(KindKey(kKeyKindPhotometric, kKindColour), 1);
    ReadPlanar(table, f);
    for (std::int32_t kind : {kKindBlackWhite, kKindGray, kKindColour})
        ReadCompressions(table, kind, f);
    f.m_lFillOrder = table.GetLong(kKeyFillOrder, 1);
    ReadDithers(table, f);
    for (std::int32_t mode : f.m_Modes) {
        if (IsStandardMode(mode)) f.m_DialogModes.push_back(mode);
    }
    AddDialogOnlyPaletteModes(paletteOutput, f);
}

std::optional<std::uint32_t> SDKDriverBaseC::ModeRestriction() {
    const std::uint32_t mask = m_Caps.m_Format.m_dwModeMask;
    const auto limit = static_cast<std::uint32_t>(Stored(m_Std.pModeLimit, 0));
    if (limit == 0 || (limit & mask) == mask) return std::nullopt;
    return limit & mask;
}

bool SDKDriverBaseC::IsFullModeList() {
    return !ModeRestriction() &&
           (!m_Dialog.m_bDialogOpen || (m_Dialog.m_dwDialogFlags & 0x40) != 0);
}

// Mode

template <typename F>
void SDKTagModeC::ForEachFormatTag(F run) const {
    const SDKStandardTags& s = DriverOf(*this).m_Std;
    for (SDKTagBaseC* tag :
         {s.pSamplesPerPixel, s.pBitsPerSample, s.pPhotoMetric, s.pColorReductMethod}) {
        if (tag) run(*tag);
    }
}

SDKChoicePtrC SDKTagModeC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    if (f.m_Modes.empty()) return SDKChoicePtrC(new SDKChoiceOneLongC(kModeBlackWhite));
    if (driver.IsDialogFlag1()) return ListOf({f.m_Modes[0]});
    if (driver.IsDialogFlag10()) return ListOf(f.m_DialogModes);
    if (driver.IsFullModeList()) return ListOf(f.m_Modes);
    if (const auto permitted = driver.ModeRestriction()) {
        std::vector<std::int32_t> modes;
        for (std::int32_t mode : f.m_Modes) {
            if (mode != kModeNeverOffered && (ModeMaskBit(mode) & *permitted))
                modes.push_back(mode);
        }
        if (modes.empty()) return SDKChoicePtrC(new SDKChoiceOneLongC(kModeBlackWhite));
        return ListOf(std::move(modes));
    }
    std::vector<std::int32_t> modes(f.m_Modes.begin(), f.m_Modes.end() - f.m_nDialogOnlyModes);
    return ListOf(std::move(modes));
}

std::int32_t SDKTagModeC::GetLong(std::int32_t element) const {
    const SDKStandardTags& s = DriverOf(*this).m_Std;
    const auto at = [element](SDKTagBaseC* tag) {
        return tag && tag->HasValues() ? tag->GetLong(element) : 0;
    };
    ModeFields mode{at(s.pBitsPerSample), at(s.pSamplesPerPixel), 0, 0};
    if (at(s.pPhotoMetric) == kPhotometricPalette) {
        if (s.pColorReductMethod &&
            at(s.pColorReductMethod) == static_cast<std::int32_t>(kPaletteOptimised)) {
            mode.palette = kPaletteOptimised;
        } else {
            mode.palette = kPaletteReduced;
            mode.scanDepth = at(s.pScanBitsPerPixel);
        }
    }
    return PackMode(mode);
}

void SDKTagModeC::SetLong(std::int32_t element, std::int32_t value) {
    const SDKStandardTags& s = DriverOf(*this).m_Std;
    const ModeFields mode = FieldsOf(value);
    if (s.pSamplesPerPixel) s.pSamplesPerPixel->SetLong(element, mode.samples);
    if (s.pBitsPerSample) s.pBitsPerSample->SetLong(element, mode.bits);
    std::int32_t photometric = 0;
    if (mode.samples == 3) {
        photometric = kPhotometricRgb;
    } else if (mode.palette != 0) {
        photometric = kPhotometricPalette;
        if (s.pScanBitsPerPixel) s.pScanBitsPerPixel->SetLong(element, mode.scanDepth);
    }
    if (s.pPhotoMetric) s.pPhotoMetric->SetLong(element, photometric);
    if (s.pColorReductMethod)
        s.pColorReductMethod->SetLong(element, static_cast<std::int32_t>(mode.palette));
}

void SDKTagModeC::SetDefault() {
    ForEachFormatTag([](SDKTagBaseC& tag) { tag.SetDefault(); });
}
void SDKTagModeC::SaveValue() {
    ForEachFormatTag([](SDKTagBaseC& tag) { tag.SaveValue(); });
}
void SDKTagModeC::RestoreValue() {
    ForEachFormatTag([](SDKTagBaseC& tag) { tag.RestoreValue(); });
}
void SDKTagModeC::FlushValue() {
    ForEachFormatTag([](SDKTagBaseC& tag) { tag.FlushValue(); });
}

std::string ModeText(std::int32_t mode) {
    const ModeFields f = FieldsOf(mode);
    const std::int32_t bits = f.bits;
    const std::int64_t levels = bits < 32 ? std::int64_t{1} << bits : 0;
    char text[80];
    if (f.palette <= 1) {
        if (mode == kModeBlackWhite) return "Black and White";
        if (mode < 768)
            std::snprintf(text, sizeof text, "%lld-level Gray", static_cast<long long>(levels));
        else
            std::snprintf(text, sizeof text, "%d-bit Color", 3 * bits);
    } else if (f.palette == kPaletteOptimised) {
        std::snprintf(text, sizeof text, "%lld-Color Optimized Palette",
                      static_cast<long long>(levels));
    } else {
        std::snprintf(text, sizeof text, "%d-Bit Color -> %d-Bit Palette",
                      static_cast<int>(f.scanDepth), bits);
    }
    return text;
}

std::string SDKTagModeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SDKTagLongC::GetChoiceString(item, mask);
    return m_pDriver->Localize(ModeText(GetChoice()->GetLong(item)));
}

// SamplesPerPixel and friends

SDKChoicePtrC SDKTagSamplesPerPixelC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    if (ItemsOf(f.m_ColorBits).empty() && driver.IsDialogFlag10())
        return SDKChoicePtrC(new SDKChoiceOneLongC(1));
    if (driver.IsDialogFlag1()) return SDKChoicePtrC(new SDKChoiceOneLongC(1));
    if (const auto permitted = driver.ModeRestriction()) {
        std::vector<std::int32_t> values;
        if (*permitted & kMaskMonochrome) values.push_back(1);
        if (*permitted & kMaskColourDepths) values.push_back(3);
        return ListOf(std::move(values));
    }
    return CapabilityList(f.m_SamplesPerPixel);
}

std::int32_t SDKTagSamplesPerPixelC::DriverGetLong(std::int32_t element) {
    SDKWindowOneC first(*this);  // all windows: the device gets window 1's value
    const std::int32_t value = GetLongCheck(element, true);
    const Format now = CurrentFormat(DriverOf(*this));
    if (now.photometric == kPhotometricPalette && value == 1 && (now.bits == 4 || now.bits == 8))
        return 3;
    return value;
}

SDKChoicePtrC SDKTagBitsPerSampleC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    const bool colour = Stored(driver.m_Std.pSamplesPerPixel, 1) != 1;
    if (driver.IsDialogFlag1()) return SDKChoicePtrC(new SDKChoiceOneLongC(1));
    if (driver.IsDialogFlag10())
        return CapabilityList(colour ? f.m_StandardColorBits : f.m_StandardGrayBits);
    if (const auto permitted = driver.ModeRestriction()) {
        // Bit k of `bits` offers k + 1 bits a sample; a palette mode offers its depth.
        std::uint32_t bits =
            colour ? (*permitted & kMaskColourDepths) >> 16 : *permitted & kMaskMonochrome;
        if (!colour && (bits & kMaskPalettes)) {
            if (bits & kMaskPalette8) bits |= 1u << 7;
            if (bits & kMaskPalette4) bits |= 1u << 3;
            bits &= ~kMaskPalettes;
        }
        std::vector<std::int32_t> values;
        for (std::int32_t k = 0; k < 32; ++k) {
            if (bits & (1u << k)) values.push_back(k + 1);
        }
        return ListOf(std::move(values));
    }
    return CapabilityList(colour ? f.m_ColorBits : f.m_GrayBits);
}

std::int32_t SDKTagBitsPerSampleC::DriverGetLong(std::int32_t element) {
    SDKWindowOneC first(*this);  // all windows: the device gets window 1's value
    SDKDriverBaseC& driver = DriverOf(*this);
    const std::int32_t value = GetLongCheck(element, true);
    const Format now = CurrentFormat(driver);
    if (now.photometric == kPhotometricPalette && now.samples == 1) {
        if (SDKTagBaseC* scan = driver.m_Std.pScanBitsPerPixel) return Stored(scan, 0) / 3;
        return value == 4 ? 1 : value;
    }
    // A model that scans 4-bit gray at 8 bits reduces the data itself.
    if (now.samples == 1 && value == 4 && driver.m_Caps.m_bFourBitFlag13500) return 8;
    return value;
}

SDKChoicePtrC SDKTagPhotoMetricC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    const Format now = CurrentFormat(driver);
    const auto one = [](std::int32_t v) { return SDKChoicePtrC(new SDKChoiceOneLongC(v)); };
    if (now.samples == 3) return one(2);
    if (now.bits == 1) return one(f.m_bJbigBw && now.compression == kCompressionJbig ? 1 : 0);
    if (now.samples == 1 && f.m_bJpegGray && now.compression == kCompressionJpeg) return one(1);
    if (now.compression == kCompressionJbig) return one(1);
    if ((f.m_dwPaletteFlags & 0x1) && driver.IsFullModeList()) {
        if ((now.bits == 4 && f.m_bPalette4) || (now.bits == 8 && f.m_bPalette8))
            return ListOf({0, kPhotometricPalette});
        return one(0);
    }
    if (now.samples == 1 && now.bits == 4 && f.m_bJbigGray) return one(0);
    if (const auto permitted = driver.ModeRestriction()) {
        std::vector<std::int32_t> values;
        if (*permitted & kMaskGrayDepths) {
            values.push_back(0);
            if (now.bits == 8 && f.m_bJpegGray) values.push_back(1);
        }
        if (*permitted & kMaskPalettes) values.push_back(kPhotometricPalette);
        if (values.empty()) return one(0);
        return ListOf(std::move(values));
    }
    return one(0);
}

std::int32_t SDKTagPhotoMetricC::DriverGetLong(std::int32_t) {
    SDKWindowOneC first(*this);  // all windows: the device gets window 1's value
    SDKDriverBaseC& driver = DriverOf(*this);
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    const Format now = CurrentFormat(driver);
    std::int32_t kind = now.bits < 2 ? 0 : 1;
    if (now.samples == 3 ||
        ((f.m_bPalette4 || f.m_bPalette8) && now.photometric == kPhotometricPalette))
        kind = 2;
    return f.m_lDevicePhotometric[kind];
}

SDKChoicePtrC SDKTagScanBitsPerPixelC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    const Format now = CurrentFormat(driver);
    if (now.samples == 1 && now.photometric == kPhotometricPalette) {
        if (now.bits == 8) {
            std::vector<std::int32_t> values;
            if (f.m_bColor6) values.push_back(6);
            for (std::int32_t bits : ItemsOf(f.m_ColorBits)) {
                if (bits == 4) values.push_back(12);
            }
            if (!values.empty()) return ListOf(std::move(values), true);
        } else if (now.bits == 4) {
            return SDKChoicePtrC(new SDKChoiceOneLongC(3));
        }
    }
    return SDKChoicePtrC(new SDKChoiceOneLongC(now.bits * now.samples));
}

bool SDKTagColorReductMethodC::IsEnabled() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    return (driver.m_Caps.m_Format.m_dwPaletteFlags & 0x1) &&
           CurrentFormat(driver).photometric == kPhotometricPalette;
}

SDKChoicePtrC SDKTagColorReductMethodC::GetChoice() const {
    if (DriverOf(*this).m_Caps.m_Format.m_dwPaletteFlags & 0x2)
        return SDKChoicePtrC(new SDKChoiceRangeC(2, 3, 1, 3));
    return SDKChoicePtrC(new SDKChoiceOneLongC(3));
}

bool SDKTagDitherC::IsEnabled() const {
    const SDKStandardTags& s = DriverOf(*this).m_Std;
    return Reads(s.pSamplesPerPixel, 1) == 1 && Reads(s.pBitsPerSample, 1) == 1;
}

SDKChoicePtrC SDKTagDitherC::GetChoice() const {
    const std::vector<std::string>& names = DriverOf(*this).m_Caps.m_Format.m_Dithers;
    if (names.empty()) return SDKChoicePtrC(new SDKChoiceOneAsciiC(GetDisabledValue()));
    std::vector<SDKAsciiChoiceItemC> items;
    for (std::size_t i = 0; i < names.size(); ++i)
        items.emplace_back(names[i].c_str(), static_cast<std::int32_t>(i + 1));
    SDKAsciiChoiceItemC first = items.front();
    return SDKChoicePtrC(new SDKChoiceListAsciiC(std::move(items), std::move(first)));
}

std::string SDKTagDitherC::GetDisabledValue() const { return m_pDriver->Localize("None"); }

std::int32_t SDKTagFillOrderC::DriverGetLong(std::int32_t) {
    return DriverOf(*this).m_Caps.m_Format.m_lFillOrder;
}

// planar layout and compression

namespace {

bool IsOn(SDKTagBaseC* tag) { return Stored(tag, 0) != 0; }

/// The compressions offered for image kind `kind`, without `left` (0 leaves none out).
SDKChoicePtrC CompressionsOf(const SDKFormatCapabilities& f, std::int32_t kind,
                             std::int32_t left = 0) {
    std::vector<std::int32_t> values;
    for (std::int32_t v : f.m_Compressions[kind]) {
        if (v != left) values.push_back(v);
    }
    return ListOf(std::move(values));
}

bool IsBlackWhite(const Format& now) { return now.samples == 1 && now.bits == 1; }

}  // namespace

bool SDKDriverBaseC::AnyImageProcessingEnabled() {
    if (IsOn(FindTagByID(5409))) return true;
    for (const char* name :
         {"BarcodeEnabled", "PatchcodeEnabled", "BlackBorderRemoval", "Deskew"}) {
        if (IsOn(FindTagByName(name))) return true;
    }
    return false;
}

bool SDKTagPlanarConfigurationC::IsEnabled() const {
    return Reads(DriverOf(*this).m_Std.pSamplesPerPixel, 1) == 3;
}

SDKChoicePtrC SDKTagPlanarConfigurationC::GetChoice() const {
    return ListOf(DriverOf(*this).m_Caps.m_Format.m_Planar);
}

std::int32_t SDKTagPlanarConfigurationC::DriverGetLong(std::int32_t element) {
    SDKWindowOneC first(*this);  // all windows: the device gets window 1's value
    const std::int32_t value = GetLongCheck(element, true);
    if (value == 1 && !DriverOf(*this).m_Caps.m_Format.m_bChunkyColor) return 5000;
    return value;
}

SDKChoicePtrC SDKTagCompressionC::GetChoice() const {
    SDKDriverBaseC& driver = DriverOf(*this);
    const SDKFormatCapabilities& f = driver.m_Caps.m_Format;
    const Format now = CurrentFormat(driver);
    const auto one = [](std::int32_t v) { return SDKChoicePtrC(new SDKChoiceOneLongC(v)); };
    if (IsOn(driver.FindTagByID(5409)) || IsOn(driver.FindTagByName("PatchcodeEnabled")) ||
        IsOn(driver.FindTagByName("BarcodeEnabled")))
        return one(1);
    if (driver.GetRotationCode() != 1 && driver.m_Caps.m_lRotationRule == 1) {
        if (f.m_bG4 && IsBlackWhite(now)) return ListOf({1, 4});
        return one(1);
    }
    const bool gray = now.samples == 1;
    if (gray && now.bits == 8) return CompressionsOf(f, 1, kCompressionJbig);
    if (f.m_bJpegGray && gray)
        return now.bits == 1 ? CompressionsOf(f, 0, kCompressionJpeg)
                             : CompressionsOf(f, 1, kCompressionJpeg);
    if (f.m_bJbigGray && gray && now.bits > 4) return CompressionsOf(f, 1, kCompressionJbig);
    if (f.m_bJbigGray && gray && (now.bits == 2 || now.bits == 3)) return one(kCompressionJbig);
    if (f.m_bJpegGray && now.samples == 3 && now.bits != 8)
        return CompressionsOf(f, 2, kCompressionJpeg);
    return CompressionsOf(f, now.samples == 3 ? 2 : now.bits != 1 ? 1 : 0);
}

std::int32_t SDKTagCompressionC::DriverGetLong(std::int32_t element) {
    SDKWindowOneC first(*this);  // all windows: the device gets window 1's value
    SDKDriverBaseC& driver = DriverOf(*this);
    const bool turned = driver.GetRotationCode() != 1 && driver.m_Caps.m_lRotationRule != 0;
    if (!driver.AnyImageProcessingEnabled() && !turned) return GetLongCheck(element, true);
    SDKChoicePtrC choice = GetChoice();
    bool groupFour = false;
    for (std::int32_t i = 0; i < choice->GetCount(); ++i) groupFour |= choice->GetLong(i) == 4;
    return groupFour && IsBlackWhite(CurrentFormat(driver)) ? 4 : 1;
}

std::uint16_t SDKTagGroup3OptionsC::GetTagID() const {
    const SDKFormatCapabilities& f = DriverOf(*this).m_Caps.m_Format;
    return f.m_bG3OneD || f.m_bG3TwoD ? 292 : 0;
}

SDKChoicePtrC SDKTagGroup3OptionsC::GetChoice() const {
    const SDKFormatCapabilities& f = DriverOf(*this).m_Caps.m_Format;
    if (f.m_bG3OneD && f.m_bG3TwoD) return ListOf({0, 1});
    return SDKChoicePtrC(new SDKChoiceOneLongC(!f.m_bG3OneD && f.m_bG3TwoD ? 1 : 0));
}

bool SDKTagKFactorC::IsEnabled() const { return Reads(DriverOf(*this).m_Std.pCompression, 1) == 3; }

// ColorMap

std::int32_t PaletteEntry(std::int32_t bitsPerSample, std::int32_t entry) {
    if (bitsPerSample == 8) {
        constexpr std::int32_t kPart = 256;
        const std::int32_t n = entry % kPart;
        std::int32_t level = 0;
        switch (entry / kPart) {
        case 0:
            level = n / 36;
            break;
        case 1:
            level = (n / 6) % 6;
            break;
        default:
            level = n % 6;
            break;
        }
        return level * 255 / 5;  // the palette's scale is 255, not 65535
    }
    constexpr std::int32_t kPart = 16;
    const std::int32_t n = entry % kPart;
    if (n >= 8) return 0;
    bool on = false;
    switch (entry / kPart) {
    case 0:
        on = n >= 4;
        break;
    case 1:
        on = (n & 0x2) != 0;
        break;
    default:
        on = (n & 0x1) != 0;
        break;
    }
    return on ? 65535 : 0;
}

SDKChoicePtrC SDKTagColorMapC::GetChoice() const {
    const std::int32_t length = Stored(DriverOf(*this).m_Std.pBitsPerSample, 1) == 4 ? 48 : 768;
    return SDKChoicePtrC(new SDKChoiceRangeC(0, 65535, 1, 0, length));
}

std::int32_t SDKTagColorMapC::GetLong(std::int32_t element) const {
    return PaletteEntry(Stored(DriverOf(*this).m_Std.pBitsPerSample, 1), element);
}

}  // namespace sdk
