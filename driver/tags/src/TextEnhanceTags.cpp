#include "tags/TextEnhanceTags.h"

#include <windows.h>

#include <atomic>

#include "common/ScopeGuard.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::int32_t kHiSpeedMode = 2;
constexpr std::int32_t kAdvancedIIMode = 3;
constexpr std::int32_t kHardMode = 4;

/// The model offers the hard advanced mode: the resolution condition and the third device flag.
bool HardModeOffered(const model::ModelCapabilities& c) {
    return c.m_bLowResolution && c.m_bHardTextEnhanceFlag3;
}

bool IsBrightnessAuto(ModelTagDriverI& driver) {
    return driver.Caps().m_bAEAdjustment && driver.ModelTags().m_BrightnessAuto.GetLong(0) != 0;
}

/// The output is bitonal, text enhancement is on and its mode is one of the advanced ones.
bool IsTextEnhancementActive(ModelTagDriverI& driver) {
    DriverTags& t = driver.ModelTags();
    if (!driver.TagBase().IsImageType(0) || t.m_FilterTextEnhancedEx.GetLong(0) == 0) return false;
    const std::int32_t mode = t.m_FilterTextEnhancedMode.GetLong(0);
    return mode >= 1 && mode <= 4;
}

/// Switches the panel's notices off for one set and back on, also on an error; the panel then
/// hears once of a change of `tag`.
template <typename F>
void SetQuietly(ModelTagDriverI& driver, const sdk::SDKTagBaseC& tag, std::int32_t element,
                std::uint16_t panelId, F set) {
    const std::int32_t old = tag.GetLong(element);
    {
        const std::int32_t notify = driver.ExchangePanelNotify(0);
        auto back = qx::ScopeExit([&] { driver.ExchangePanelNotify(notify); });
        set();
    }
    if (tag.GetLong(element) != old) driver.SendSettingsToPanel(panelId, kPanelSettingChanged);
}

/// One answer of BrightnessEx's availability for the whole process, with the tick it was made.
struct BrightnessExCache {
    DWORD tick = 0;
    bool enabled = false;
};
BrightnessExCache g_brightnessExCache;

}  // namespace

std::string TextEnhancedModeText(const sdk::SDKTagBaseC& tag, std::int32_t mode) {
    static constexpr const char* kTexts[] = {
        "Text Enhanced", "Advanced Text Enhancement", "Hi-Speed Text Enhancement",
        "Advanced Text Enhancement II", "Hard Advanced Text Enhancement II"};
    const char* text = mode >= 0 && mode <= 4 ? kTexts[mode] : "unknown";
    return tag.GetDriver()->Localize(text);
}

// automatic exposure

bool AEAdjustmentC::IsEnabled() const { return IsBrightnessAuto(Model()); }

sdk::SDKChoicePtrC AEAdjustmentC::GetChoice() const {
    const model::ModelCapabilities& c = Caps();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(c.m_lAEAdjustmentMin, c.m_lAEAdjustmentMax,
                                                       1, c.m_lAEAdjustmentDefault));
}

void AEAdjustmentC::SetLong(std::int32_t element, std::int32_t value) {
    SetWithNotice(element, value, kBrightnessPanelId);
}

void AEAdjustmentC::RestoreValue() {
    static bool restoring = false;
    if (restoring) {
        ModelTagC::RestoreValue();
        return;
    }
    restoring = true;
    auto clear = qx::ScopeExit([] { restoring = false; });
    RestoreWithNotice(kBrightnessPanelId);
}

// the governing levels

bool BrightnessExC::IsEnabled() const {
    const DWORD now = ::GetTickCount();
    BrightnessExCache& cache = g_brightnessExCache;
    if (cache.tick != 0 && now >= cache.tick && now - cache.tick <= 200) return cache.enabled;
    cache.tick = now != 0 ? now : 1;
    DriverTags& t = ModelTags();
    if (IsBrightnessAuto(Model())) {
        m_nBrightnessSource = 1;
    } else if (IsTextEnhancementActive(Model())) {
        m_nBrightnessSource = 2;
    } else if (t.m_FilterAsc.GetLong(0) != 0) {
        m_nBrightnessSource = 3;
    } else {
        m_nBrightnessSource = 0;
    }
    cache.enabled = Target().IsEnabled();
    return cache.enabled;
}

sdk::SDKTagBaseC& BrightnessExC::Target() const {
    DriverTags& t = ModelTags();
    switch (m_nBrightnessSource) {
    case 1:
        return t.m_AEAdjustment;
    case 2:
        return t.m_TextEnhanceBrightness;
    case 3:
        return t.m_FilterAscBrightness;
    default:
        return t.m_BrightnessManualFront;
    }
}

void BrightnessExC::SetLong(std::int32_t element, std::int32_t value) {
    sdk::SDKTagBaseC& target = m_nBrightnessSource == 0 && Model().IsPanelPrescan()
                                   ? static_cast<sdk::SDKTagBaseC&>(ModelTags().m_Brightness)
                                   : Target();
    SetQuietly(Model(), *this, element, kBrightnessPanelId,
               [&] { target.SetLong(element, value); });
}

std::string BrightnessExC::GetValueString(std::int32_t element, std::uint32_t mask) {
    if (!IsEnabled()) return Driver().Localize("Auto");
    return ModelTagC::GetValueString(element, mask);
}

bool ContrastExC::TextEnhancementGoverns() const {
    return Driver().IsImageType(0) && ModelTags().m_FilterTextEnhancedEx.IsExtendedMode();
}

sdk::SDKTagBaseC& ContrastExC::Target() const {
    DriverTags& t = ModelTags();
    if (TextEnhancementGoverns()) return t.m_TextEnhanceContrast;
    return t.m_ContrastManualUser;
}

void ContrastExC::SetLong(std::int32_t element, std::int32_t value) {
    sdk::SDKTagBaseC& target = !TextEnhancementGoverns() && Model().IsPanelPrescan()
                                   ? static_cast<sdk::SDKTagBaseC&>(ModelTags().m_Contrast)
                                   : Target();
    SetQuietly(Model(), *this, element, kContrastPanelId, [&] { target.SetLong(element, value); });
}

std::string ContrastExC::GetValueString(std::int32_t element, std::uint32_t mask) {
    if (!IsEnabled()) return Driver().Localize("Auto");
    return ModelTagC::GetValueString(element, mask);
}

// the switch and its forms

bool FilterTextEnhancedExC::IsEnabled() const {
    const model::ModelCapabilities& c = Caps();
    if (!Driver().IsImageType(0)) {
        if (Model().IsMainDialogOpen()) return false;
        const bool scanning = Driver().ScanCopyActive() || Members().m_bInPageLoaded;
        const bool scanSide =
            Driver().InScanThread() || ::GetCurrentThreadId() == Members().m_dwPrescanThreadId;
        if (scanning && scanSide) return false;
    }
    return c.m_bTextEnhanced || c.m_bHiSpeedTextEnhance;
}

std::int32_t FilterTextEnhancedExC::GetLong(std::int32_t element) const {
    if (OwnValue()) return SavedWhenC::GetLong(element);
    return Tag(TagId::BrightnessAuto).GetLong(element);
}

void FilterTextEnhancedExC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SavedWhenC::SetLong(element, value);
    if (GetLong(element) != old) ModelTags().m_UserPreference.OnSettingChanged();
    if (!OwnValue()) Tag(TagId::BrightnessAuto).SetLong(element, value);
    Model().SendSettingsToPanel(kBrightnessPanelId, kPanelSettingChanged);
    Model().SendSettingsToPanel(kContrastPanelId, kPanelSettingChanged);
}

bool FilterTextEnhancedExC::IsHiSpeedMode() const {
    return GetLong(0) != 0 && ModelTags().m_FilterTextEnhancedMode.GetLong(0) == kHiSpeedMode;
}

bool FilterTextEnhancedExC::IsExtendedMode() const {
    if (GetLong(0) == 0) return false;
    const std::int32_t mode = ModelTags().m_FilterTextEnhancedMode.GetLong(0);
    return mode >= kHiSpeedMode && mode <= kHardMode;
}

bool FilterTextEnhancedC::IsEnabled() const {
    return Caps().m_bTextEnhanced && ModelTags().m_FilterTextEnhancedEx.IsEnabled();
}

std::int32_t FilterTextEnhancedC::GetLong(std::int32_t) const {
    DriverTags& t = ModelTags();
    return t.m_FilterTextEnhancedEx.GetLong(0) != 0 &&
                   t.m_FilterTextEnhancedMode.GetLong(0) != kHiSpeedMode
               ? 1
               : 0;
}

void FilterTextEnhancedC::SetLong(std::int32_t element, std::int32_t value) {
    DriverTags& t = ModelTags();
    if (value == 1 && GetLong(element) == 0)
        t.m_FilterTextEnhancedMode.SetLongAll(Model().GetTextEnhancedMode());
    t.m_FilterTextEnhancedEx.SetLongAll(value);
}

sdk::SDKChoicePtrC FilterTextEnhancedModeC::GetChoice() const {
    const model::ModelCapabilities& c = Caps();
    const std::int32_t setting = Model().GetTextEnhancedMode();
    if (!c.m_bHiSpeedTextEnhance && !c.m_bAdvancedTextEnhanceII)
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(setting));
    std::vector<sdk::SDKLongC> items{setting};
    if (c.m_bHiSpeedTextEnhance) items.emplace_back(kHiSpeedMode);
    if (c.m_bAdvancedTextEnhanceII) items.emplace_back(kAdvancedIIMode);
    if (HardModeOffered(c)) items.emplace_back(kHardMode);
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), setting));
}

std::int32_t FilterTextEnhancedModeC::GetLong(std::int32_t element) const {
    const std::int32_t stored = ModelTagC::GetLong(element);
    const model::ModelCapabilities& c = Caps();
    if (stored == kHardMode &&
        !(c.m_bLowResolution && c.m_bHardTextEnhanceFlag2 && c.m_bHardTextEnhanceFlag3))
        return kAdvancedIIMode;
    return stored;
}

std::string FilterTextEnhancedModeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return TextEnhancedModeText(*this, GetChoice()->GetLong(item));
}

sdk::SDKChoicePtrC FilterTextEnhancedModeDlgC::GetChoice() const {
    if (m_items.empty()) {
        const model::ModelCapabilities& c = Caps();
        m_items = {-1, Model().GetTextEnhancedMode()};
        if (c.m_bAdvancedTextEnhanceII) m_items.emplace_back(kAdvancedIIMode);
        if (c.m_bHiSpeedTextEnhance) m_items.emplace_back(kHiSpeedMode);
        if (HardModeOffered(c)) m_items.emplace_back(kHardMode);
    }
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListLongC(std::span<const sdk::SDKLongC>(m_items), -1));
}

std::int32_t FilterTextEnhancedModeDlgC::GetLong(std::int32_t) const {
    DriverTags& t = ModelTags();
    if (t.m_FilterTextEnhancedEx.GetLong(0) == 0) return -1;
    return t.m_FilterTextEnhancedMode.GetLong(0);
}

void FilterTextEnhancedModeDlgC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    if (value < 0) {
        t.m_FilterTextEnhancedEx.SetLongAll(0);
        return;
    }
    t.m_FilterTextEnhancedMode.SetLongAll(value);
    if (t.m_FilterTextEnhancedEx.GetLong(0) == 0) t.m_FilterTextEnhancedEx.SetLongAll(1);
}

std::string FilterTextEnhancedModeDlgC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const std::int32_t value = GetChoice()->GetLong(item);
    if (value < 0) return Driver().Localize("None");
    sdk::SDKChoicePtrC modes = ModelTags().m_FilterTextEnhancedMode.GetChoice();
    for (std::int32_t i = 0; i < modes->GetCount(); ++i)
        if (modes->GetLong(i) == value) return TextEnhancedModeText(*this, value);
    return Driver().Localize("unknown");
}

bool FilterAscC::IsEnabled() const {
    if (!Caps().m_bFilterAsc) return false;
    try {
        DriverTags& t = ModelTags();
        if (!Driver().IsImageType(0) || t.m_FilterTextEnhancedEx.GetLong(0) != 0 ||
            t.m_Gamma.GetLong(0) != 0)
            return false;
        sdk::SDKChoicePtrC dither = t.m_Dither.GetChoice();
        return dither && dither->FindAscii(t.m_Dither.GetAscii().c_str(), nullptr) == 1;
    } catch (int) {
        return false;
    }
}

}  // namespace tags
