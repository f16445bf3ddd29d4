#include "tags/AutoColorTags.h"

#include <algorithm>
#include <limits>

#include "tags/InternalTags.h"
#include "common/ScopeGuard.h"
#include "model/WindowSelector.h"
#include "sdk/Errors.h"
#include "tags/GeometryTags.h"
#include "tags/ModelTags.h"
#include "tags/TextEnhanceTags.h"

namespace tags {
namespace {

constexpr std::int32_t kBitonal = 0x110000;
constexpr std::int32_t kGray = 0x180000;
constexpr std::int32_t kColour = 0x380000;
constexpr std::int32_t kTextEnhanced = 0x100;
constexpr std::int32_t kAdvancedII = 0x200;
constexpr std::int32_t kHardAdvancedII = 0x400;
constexpr std::int32_t kHiSpeed = 0x800;
// Values of the text-enhancement mode tag that a mode value selects by its bits.
constexpr std::int32_t kEnhanceModeHiSpeed = 2;
constexpr std::int32_t kEnhanceModeAdvancedII = 3;
constexpr std::int32_t kEnhanceModeHardAdvancedII = 4;
constexpr std::int32_t kGraySmoothing = 0x1;
constexpr std::int32_t kColourSmoothing = 0x2;
constexpr std::int32_t kVariantKey = 1050;
// The model table's keys of the image kinds this tag offers.
constexpr std::int32_t kKeyBitonalOn = 1000;
constexpr std::int32_t kKeyGrayOn = 1100;
constexpr std::int32_t kKeyColourOn = 1200;
constexpr std::int32_t kKeyBitonalAutoBrightness = 1001;
constexpr std::int32_t kKeyAutoBrightness = 4005;
// ModeLimit bits (the mode mask) that take a kind off the list.
constexpr std::int32_t kLimitBitonal = 0x1;
constexpr std::int32_t kLimitGray8 = 0x80;
constexpr std::int32_t kLimitColour24 = 0x800000;
constexpr std::int32_t kMaxVariants = 50;
constexpr std::int32_t kMissing = std::numeric_limits<std::int32_t>::min();

/// A ModeEx value taken apart.
struct ModeExFields {
    std::int32_t samples, bits, variant;
    bool acd;
    bool Bitonal() const { return samples == 1 && bits == 1; }
    bool Gray() const { return samples == 1 && bits == 8; }
    bool Colour() const { return samples == 3 && bits == 8; }
};

ModeExFields Decode(std::int32_t value) {
    return {(value >> 20) & 0xF, (value >> 16) & 0xF, (value >> 4) & 0xF,
            (value & kModeExAutoColor) != 0};
}

bool HardModeOn(const model::ModelCapabilities& c) {
    return c.m_bLowResolution && c.m_bHardTextEnhanceFlag2 && c.m_bHardTextEnhanceFlag3;
}

bool HasKey(ModelTagDriverI& driver, std::int32_t key) {
    return driver.GetModelValue(key, kMissing) != kMissing;
}

std::int32_t VariantCount(ModelTagDriverI& driver) {
    std::int32_t n = 0;
    while (n < kMaxVariants && driver.GetModelText(kVariantKey + n)) ++n;
    return n;
}

std::string VariantText(ModelTagDriverI& driver, std::int32_t variant) {
    const char* text = driver.GetModelText(kVariantKey + variant);
    return driver.TagBase().Localize(text ? text : "unknown");
}

/// The value of the Dither item that the current Dither text names (1 the plain halftone), 0
/// when it names none.
std::int32_t CurrentHalftone(DriverTags& t) {
    sdk::SDKChoicePtrC choice = t.m_Dither.GetChoice();
    return choice ? choice->FindAscii(t.m_Dither.GetAscii().c_str(), nullptr) : 0;
}

/// The text-enhancement bit that the current settings give a plain bitonal page, 0 for none.
/// `hardModeCounts`: the hard enhancement conditions offer it too (ModeEx, not ACDBinaryMode).
std::int32_t TextEnhancementBits(ModelTagDriverI& driver, bool hardModeCounts) {
    const model::ModelCapabilities& c = driver.Caps();
    DriverTags& t = driver.ModelTags();
    const bool offered = c.m_bTextEnhanced || c.m_bHiSpeedTextEnhance ||
                         c.m_bAdvancedTextEnhanceII || (hardModeCounts && HardModeOn(c));
    if (!offered || t.m_FilterTextEnhancedEx.GetLong(0) == 0) return 0;
    if (t.m_FilterTextEnhanced.GetLong(0) == 0) return kHiSpeed;
    switch (t.m_FilterTextEnhancedMode.GetLong(0)) {
    case kEnhanceModeAdvancedII:
        return kAdvancedII;
    case kEnhanceModeHardAdvancedII:
        return kHardAdvancedII;
    default:  // the product's own mode, whatever number the settings give it
        return kTextEnhanced;
    }
}

/// The bitonal part of a mode value as the current window's tags give it.
std::int32_t BitonalBits(ModelTagDriverI& driver, bool hardModeCounts) {
    const std::int32_t d = std::max(CurrentHalftone(driver.ModelTags()), 1);
    if (d == 1) return TextEnhancementBits(driver, hardModeCounts);
    return (d - 1) * 16;
}

/// Throws -4501 before anything changes when a bitonal value names none of the model's halftones,
/// which are the items of the bitonal Dither list.
void CheckHalftone(ModelTagDriverI& driver, const ModeExFields& f) {
    if (!f.Bitonal()) return;
    // The list itself, as SetBitonal will find it once the mode is bitonal.
    const DitherC& dither = driver.ModelTags().m_Dither;
    if (f.variant >= dither.DitherC::GetChoice()->GetCount()) throw sdk::PIX_ERR_PARAM;
}

/// Sets the halftone and text enhancement of a bitonal value; `mode` is the text-enhancement mode,
/// or negative for none.
void SetBitonal(DriverTags& t, std::int32_t variant, std::int32_t mode) {
    sdk::SDKChoicePtrC choice = t.m_Dither.GetChoice();
    t.m_Dither.SetAscii(choice->GetAscii(variant).c_str());
    t.m_FilterTextEnhancedEx.SetLongAll(mode >= 0 ? 1 : 0);
    if (mode >= 0) t.m_FilterTextEnhancedMode.SetLongAll(mode);
}

/// Auto colour detection: two windows a side, the first colour and the second black and white,
/// each detecting the page type.
void SetAutoColourWindows(DriverTags& t) {
    t.m_WindowCountFront.SetLong(0, 2);
    t.m_WindowCountBack.SetLong(0, 2);
    for (std::int32_t w : {1, -1, 2, -2}) {
        t.m_Window.SetLong(0, w);
        const bool colourWindow = w == 1 || w == -1;
        t.m_SamplesPerPixel.SetLong(0, colourWindow ? 3 : 1);
        t.m_BitsPerSample.SetLong(0, colourWindow ? 8 : 1);
        t.m_DetectPageType.SetLong(0, 1);
    }
    t.m_Window.SetLong(0, 0);
}

/// The text-enhancement mode that a bitonal value asks for and the model offers; -1 for none.
std::int32_t EnhancementModeOf(ModelTagDriverI& d, std::int32_t value) {
    const model::ModelCapabilities& c = d.Caps();
    if ((value & kHiSpeed) && c.m_bHiSpeedTextEnhance) return kEnhanceModeHiSpeed;
    if ((value & kTextEnhanced) && c.m_bTextEnhanced) return d.GetTextEnhancedMode();
    if ((value & kAdvancedII) && c.m_bAdvancedTextEnhanceII) return kEnhanceModeAdvancedII;
    if ((value & kHardAdvancedII) && HardModeOn(c)) return kEnhanceModeHardAdvancedII;
    return -1;
}

/// One window a side in the value's format; a bitonal value also sets its halftone and text
/// enhancement.
void SetSingleWindowFormat(ModelTagDriverI& d, const ModeExFields& f, std::int32_t value) {
    DriverTags& t = d.ModelTags();
    t.m_Window.SetLong(0, 0);
    t.m_WindowCountFront.SetLong(0, 1);
    t.m_WindowCountBack.SetLong(0, 1);
    t.m_DetectPageType.SetLongAll(0);
    if (f.Bitonal()) {
        t.m_SamplesPerPixel.SetLong(0, 1);
        t.m_BitsPerSample.SetLong(0, 1);
        SetBitonal(t, f.variant, EnhancementModeOf(d, value));
    } else if (f.Gray() || f.Colour()) {
        t.m_SamplesPerPixel.SetLong(0, f.samples);
        t.m_BitsPerSample.SetLong(0, f.bits);
    }
}

/// The smoothing filter takes the value's smoothing bit of its kind where the model smooths that
/// kind and the filter was enabled before the set (`allowed`); otherwise it is off.
void SetSmoothing(DriverTags& t, const model::ModelCapabilities& c, const ModeExFields& f,
                  std::int32_t value, bool allowed) {
    std::int32_t smooth = 0;
    if (allowed && f.Colour() && c.m_bSmoothingColor)
        smooth = (value & kColourSmoothing) ? 1 : 0;
    else if (allowed && f.Gray() && c.m_bSmoothingGray)
        smooth = (value & kGraySmoothing) ? 1 : 0;
    t.m_FilterEnhancedColorInternal.SetLong(0, smooth);
}

std::string ModeText(DriverTags& t, const ModeExFields& f) {
    sdk::SDKChoicePtrC modes = t.m_Mode.GetChoice();
    std::int32_t m = 0;
    for (std::int32_t i = 0; i < modes->GetCount(); ++i)
        if (modes->GetLong(i) == f.samples * 0x100 + f.bits) {
            m = i;
            break;
        }
    return t.m_Mode.GetChoiceString(m, 0);
}

}  // namespace

// ModeEx

bool ModeExC::IsEnabled() const { return !DisabledInDialog(Model(), kDisableModeEx); }

sdk::SDKChoicePtrC ModeExC::GetChoice() const {
    ModelTagDriverI& d = Model();
    const model::ModelCapabilities& c = Caps();
    sdk::SDKDriverBaseC& base = Driver();
    bool bitonal = HasKey(d, kKeyBitonalOn), gray = HasKey(d, kKeyGrayOn),
         colour = HasKey(d, kKeyColourOn);
    if (base.IsDialogFlag1()) gray = colour = false;
    const std::int32_t limit = ModelTags().m_ModeLimit.GetLong(0);
    if (limit & kLimitBitonal) bitonal = false;
    if (limit & kLimitGray8) gray = false;
    if (limit & kLimitColour24) colour = false;
    if (!bitonal && !gray && !colour) bitonal = true;
    const bool acd = bitonal && colour && c.m_bDetectPageTypeAvailable &&
                     Members().m_AppInfo.record.nAutoColorBlocked == 0 && !base.IsDialogFlag10();
    const bool smoothing = c.m_bSmoothing && ModelTags().m_FilterEnhancedColorInternal.IsEnabled();

    std::vector<sdk::SDKLongC> items;
    if (bitonal) {
        for (std::int32_t i = 0, n = VariantCount(d); i < n; ++i)
            items.emplace_back(kBitonal + 16 * i);
        if (c.m_bTextEnhanced && HasKey(d, kKeyBitonalAutoBrightness) &&
            HasKey(d, kKeyAutoBrightness))
            items.emplace_back(kBitonal | kTextEnhanced);
        if (c.m_bAdvancedTextEnhanceII) items.emplace_back(kBitonal | kAdvancedII);
        if (HardModeOn(c)) items.emplace_back(kBitonal | kHardAdvancedII);
        if (c.m_bHiSpeedTextEnhance) items.emplace_back(kBitonal | kHiSpeed);
    }
    if (gray) {
        items.emplace_back(kGray);
        if (smoothing && c.m_bSmoothingGray) items.emplace_back(kGray | kGraySmoothing);
    }
    if (colour) {
        items.emplace_back(kColour);
        if (smoothing && c.m_bSmoothingColor) items.emplace_back(kColour | kColourSmoothing);
    }
    if (acd) items.emplace_back(kModeExAutoColor);
    if (items.empty()) items.emplace_back(kBitonal);
    const sdk::SDKLongC first = items.front();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), first));
}

std::int32_t ModeExC::GetLong(std::int32_t element) const {
    if (m_bInSet) return m_lSetting;
    DriverTags& t = ModelTags();
    const model::ModelCapabilities& c = Caps();
    std::int32_t v =
        t.m_SamplesPerPixel.GetLong(0) * 0x100000 + t.m_BitsPerSample.GetLong(0) * 0x10000;
    if (t.m_DetectPageType.GetLong(0) == 1) return kModeExAutoColor;
    sdk::SDKDriverBaseC& base = Driver();
    if (base.IsImageType(0)) return v + BitonalBits(Model(), true);
    if (!c.m_bSmoothing || !t.m_FilterEnhancedColorInternal.IsEnabled() ||
        t.m_FilterEnhancedColorInternal.GetLong(element) == 0)
        return v;
    if (base.IsImageType(1) && c.m_bSmoothingGray) return v + kGraySmoothing;
    if (base.IsImageType(2) && c.m_bSmoothingColor) return v + kColourSmoothing;
    return v;
}

void ModeExC::SetLong(std::int32_t element, std::int32_t value) {
    if (m_bInSet) return;
    ModelTagDriverI& d = Model();
    DriverTags& t = ModelTags();
    const model::ModelCapabilities& c = Caps();
    ModeExFields f = Decode(value);
    f.acd = f.acd && c.m_bDetectPageTypeAvailable;
    if (!f.acd) CheckHalftone(d, f);

    m_bInSet = true;
    m_lSetting = value;
    const std::int32_t notify = d.ExchangePanelNotify(0);
    // Every way out leaves Window at 0, the panel's notices as they were and the guard clear.
    auto done = qx::ScopeExit([&] {
        t.m_Window.SetLong(0, 0);
        d.ExchangePanelNotify(notify);
        m_bInSet = false;
    });
    const bool smoothingAllowed = t.m_FilterEnhancedColorInternal.IsEnabled();
    ModelTagC::SetLong(element, value);

    if (f.acd) {
        SetAutoColourWindows(t);
    } else {
        SetSingleWindowFormat(d, f, value);
        if (c.m_bSmoothing) SetSmoothing(t, c, f, value, smoothingAllowed);
    }
    done.Dismiss();
    d.ExchangePanelNotify(notify);
    d.SendSettingsToPanel(kBrightnessPanelId, kPanelSettingChanged);
    d.SendSettingsToPanel(kContrastPanelId, kPanelSettingChanged);
    m_bInSet = false;
    d.RecomputeScanLock();
}

std::string ModeExC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const model::ModelCapabilities& c = Caps();
    DriverTags& t = ModelTags();
    const std::int32_t v = GetChoice()->GetLong(item);
    const ModeExFields f = Decode(v);
    if (f.acd && c.m_bDetectPageTypeAvailable) return Driver().Localize("Auto Color Detection");
    if (f.Bitonal()) {
        if ((v & kTextEnhanced) && c.m_bTextEnhanced)
            return t.m_FilterTextEnhancedMode.GetChoiceString(0, 0);
        if ((v & kHiSpeed) && c.m_bHiSpeedTextEnhance)
            return Driver().Localize("Hi-Speed Text Enhancement");
        if ((v & kAdvancedII) && c.m_bAdvancedTextEnhanceII)
            return Driver().Localize("Advanced Text Enhancement II");
        if ((v & kHardAdvancedII) && HardModeOn(c))
            return Driver().Localize("Hard Advanced Text Enhancement II");
        if (f.variant > 0) return VariantText(Model(), f.variant);
        return ModeText(t, f);
    }
    if (t.m_FilterEnhancedColorInternal.IsEnabled()) {
        if ((v & kColourSmoothing) && c.m_bSmoothingColor)
            return Driver().Localize("24-bit Smoothing Color");
        if ((v & kGraySmoothing) && c.m_bSmoothingGray)
            return Driver().Localize("256-level Smoothing Gray");
    }
    return ModeText(t, f);
}

// the ACD windows

bool ACDBinaryModeC::IsEnabled() const {
    DriverTags& t = ModelTags();
    if (t.m_DetectPageType.GetLong(0) == 0) return true;
    model::WindowSelector window(Driver());
    const std::int32_t front = t.m_WindowCountFront.GetLong(0);
    const std::int32_t back = t.m_WindowCountBack.GetLong(0);
    for (std::int32_t w = -back; w <= front; ++w) {
        if (w == 0) continue;
        window.Select(w);
        if (t.m_SamplesPerPixel.GetLong(0) == 1 && t.m_BitsPerSample.GetLong(0) != 1) return false;
    }
    return true;
}

sdk::SDKChoicePtrC ACDBinaryModeC::GetChoice() const {
    if (m_items.empty()) {
        const model::ModelCapabilities& c = Caps();
        for (std::int32_t i = 0, n = VariantCount(Model()); i < n; ++i)
            m_items.emplace_back(kBitonal + 16 * i);
        if (c.m_bTextEnhanced) m_items.emplace_back(kBitonal | kTextEnhanced);
        if (c.m_bAdvancedTextEnhanceII) m_items.emplace_back(kBitonal | kAdvancedII);
        if (m_items.empty()) m_items.emplace_back(kBitonal);
    }
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListLongC(std::span<const sdk::SDKLongC>(m_items), m_items.front()));
}

std::int32_t ACDBinaryModeC::GetLong(std::int32_t) const {
    model::WindowSelector window(Driver(), 2);
    if (!Driver().IsImageType(0)) return 0;
    return kBitonal + BitonalBits(Model(), false);
}

void ACDBinaryModeC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    const model::ModelCapabilities& c = Caps();
    const ModeExFields f = Decode(value);
    CheckHalftone(Model(), {1, 1, f.variant, false});
    std::int32_t mode = -1;
    if ((value & kTextEnhanced) && c.m_bTextEnhanced)
        mode = Model().GetTextEnhancedMode();
    else if ((value & kAdvancedII) && c.m_bAdvancedTextEnhanceII)
        mode = 3;
    model::WindowSelector window(Driver());
    for (std::int32_t w : {2, -2}) {
        window.Select(w);
        if (Driver().IsImageType(0)) SetBitonal(t, f.variant, mode);
    }
}

std::string ACDBinaryModeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const model::ModelCapabilities& c = Caps();
    const std::int32_t v = GetChoice()->GetLong(item);
    if ((v & kTextEnhanced) && c.m_bTextEnhanced)
        return ModelTags().m_FilterTextEnhancedMode.GetChoiceString(0, 0);
    if ((v & kAdvancedII) && c.m_bAdvancedTextEnhanceII)
        return Driver().Localize("Advanced Text Enhancement II");
    if ((v & kHardAdvancedII) && HardModeOn(c))
        return Driver().Localize("Hard Advanced Text Enhancement II");
    if (const std::int32_t variant = Decode(v).variant; variant > 0)
        return VariantText(Model(), variant);
    return Driver().Localize("Black and White");
}

template <TagId kId, TagId kLevel>
bool ACDLevelC<kId, kLevel>::IsEnabled() const {
    model::WindowSelector window(this->Driver(), 2);
    return this->Tag(kLevel).IsEnabled();
}

template <TagId kId, TagId kLevel>
sdk::SDKChoicePtrC ACDLevelC<kId, kLevel>::GetChoice() const {
    model::WindowSelector window(this->Driver(), 2);
    return this->Tag(kLevel).GetChoice();
}

template <TagId kId, TagId kLevel>
std::int32_t ACDLevelC<kId, kLevel>::GetLong(std::int32_t element) const {
    model::WindowSelector window(this->Driver(), 2);
    return this->Tag(kLevel).GetLong(element);
}

template <TagId kId, TagId kLevel>
void ACDLevelC<kId, kLevel>::SetLong(std::int32_t element, std::int32_t value) {
    model::WindowSelector window(this->Driver());
    for (std::int32_t w : {2, -2}) {
        window.Select(w);
        this->Tag(kLevel).SetLong(element, value);
    }
}

template class ACDLevelC<TagId::ACDBrightness, TagId::TextEnhanceBrightness>;
template class ACDLevelC<TagId::ACDContrast, TagId::TextEnhanceContrast>;

}  // namespace tags
