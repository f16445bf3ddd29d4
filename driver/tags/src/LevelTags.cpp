#include "tags/LevelTags.h"

#include <optional>

#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "model/WindowSelector.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr std::uint32_t kModelFlagBackSide = 0x80;

std::int32_t WindowOf(sdk::SDKDriverBaseC& driver) {
    sdk::SDKTagBaseC* window = driver.WindowTag();
    return window ? window->GetLong(0) : 0;
}

constexpr std::uint32_t kPanelAutoBrightnessItem = 4;
constexpr std::uint32_t kPanelBrightnessItem = 1024;
constexpr std::uint32_t kPanelAdjustmentItem = 2048;

/// A manual brightness level on the device panel's scale; none without a scale.
std::optional<std::int32_t> PanelLevel(const model::ModelCapabilities& c, std::int32_t level) {
    constexpr std::int32_t kManualMinimum = 1;
    const std::int32_t manualSpan = c.m_lBrightnessMax - kManualMinimum;
    if (!c.m_bPanelBrightnessScale || manualSpan <= 0) return std::nullopt;
    return level * (c.m_lPanelBrightnessMax - c.m_lPanelBrightnessMin) / manualSpan + 1;
}

std::uint8_t LowByte(std::int32_t value) { return static_cast<std::uint8_t>(value & 0xFF); }

}  // namespace

// BrightnessAuto

const model::AutoBrightnessRange* BrightnessAutoC::Record() const {
    const std::int32_t type = Driver().GetImageType();
    if (type < 0 || type > 2) return nullptr;
    return &Caps().m_aAutoBrightness[type];
}

bool BrightnessAutoC::IsEnabled() const {
    if (!SDKTagBrightnessAutoC::IsEnabled()) return false;
    const model::AutoBrightnessRange* record = Record();
    if (!record) return true;
    if (!record->bEnabled) return false;
    if (Driver().GetImageType() == 0 && Caps().m_bFilterAsc)
        return ModelTags().m_FilterAsc.IsEnabled();
    return true;
}

sdk::SDKChoicePtrC BrightnessAutoC::GetChoice() const {
    const model::AutoBrightnessRange* record = Record();
    if (!record || !record->bEnabled) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(0));
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceRangeC(record->lMin, record->lMax, 1, record->lDefault));
}

void BrightnessAutoC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t window = WindowOf(Driver());
    model::WriteDriverLogF("BrightnessAuto.SetLong(%d), Window %d", value, window);
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    const std::int32_t now = GetLong(element);
    DriverTags& t = ModelTags();
    if (window == -1) t.m_BrightnessAutoBack.SetLong(element, now);
    if (window == 1) t.m_BrightnessAutoFront.SetLong(element, now);
    if (now != old) {
        bool refresh = now == 1 && t.m_FilterAscBrightness.GetLong(0) == 9;
        const model::ModelCapabilities& c = Caps();
        const bool panelShowsIt = (Model().PanelState().value_or(0) & 0x1) != 0;
        if (c.m_bAEAdjustment && panelShowsIt &&
            t.m_AEAdjustment.GetLong(0) == c.m_lAEAdjustmentMax) {
            // The dialogs redraw the adjustment only when its value moves.
            t.m_AEAdjustment.SetLong(0, c.m_lAEAdjustmentMax - 1);
            Driver().UpdateControls(1);
            t.m_AEAdjustment.SetLong(0, c.m_lAEAdjustmentMax);
            refresh = false;
        }
        if (refresh) Driver().UpdateControls(1);
        SettingChanged(Model(), kPanelBrightness);
    }
    UpdatePanelBrightness();
    model::WriteDriverLogF("BrightnessAuto.SetLong(%d) END", now);
}

std::int32_t BrightnessAutoC::UpdatePanelBrightness() {
    const model::ModelCapabilities& c = Caps();
    DriverTags& t = ModelTags();
    try {
        if (GetLong(0) != 0) {
            if (!c.m_bPanelAutoBrightness) return 0;
            Model().SendPanelSettings(kPanelAutoBrightnessItem, 1, 0);
            Model().SendPanelSettings(kPanelAdjustmentItem, LowByte(t.m_AEAdjustment.GetLong(0)),
                                      0);
            return 0;
        }
        if (c.m_bPanelAutoBrightness) Model().SendPanelSettings(kPanelAutoBrightnessItem, 0, 0);
        if (const auto level = PanelLevel(c, t.m_Brightness.GetLong(0)))
            Model().SendPanelSettings(kPanelBrightnessItem, LowByte(*level), 0);
    } catch (int) {
    }
    return 0;
}

void BrightnessAutoC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    const std::int32_t now = GetLong(0);
    // The side tags follow through the set of each window. A set at Window 0 would reach every
    // window with one value, so at 0 each window is set again with its own restored value.
    sdk::SDKTagBaseC& member = ModelTags().m_BrightnessAuto;
    if (WindowOf(Driver()) != 0) {
        member.SetLong(0, now);
    } else {
        model::WindowSelector select(Driver());
        const model::ModelCapabilities& c = Caps();
        for (std::int32_t w = -c.m_nWindowCountBackMax; w <= c.m_nWindowCountFrontMax; ++w) {
            if (w == 0) continue;
            select.Select(w);
            member.SetLong(0, GetLong(0));
        }
    }
    if (now != old) SettingChanged(Model(), kPanelBrightness);
    UpdatePanelBrightness();
}

// BrightnessManual

std::atomic<bool> BrightnessManualC::s_bSetting{false};
bool BrightnessManualC::s_bRestoring = false;

bool BrightnessManualC::IsEnabled() const {
    DriverTags& t = ModelTags();
    return t.m_Gamma.GetLong(0) == 0 && t.m_BrightnessAuto.GetLong(0) != 1;
}

std::int32_t BrightnessManualC::GetLong(std::int32_t element) const {
    DriverTags& t = ModelTags();
    if (WindowOf(Driver()) < 0 && t.m_BrightnessBackEnabled.GetLong(0) != 0)
        return t.m_BrightnessManualBack.GetLong(element);
    return SDKTagLongC::GetLong(element);
}

void BrightnessManualC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t window = WindowOf(Driver());
    model::WriteDriverLogF("BrightnessManual.SetLong(%d), Window %d", value, window);
    if (s_bSetting.exchange(true)) {
        model::WriteDriverLogF("BrightnessManualC::SetLong multiple calling. Return");
        return;
    }
    auto release = qx::ScopeExit([] { s_bSetting = false; });
    const std::int32_t old = GetLong(element);
    SDKTagBrightnessManualC::SetLong(element, value);
    const std::int32_t now = GetLong(element);
    DriverTags& t = ModelTags();
    if (window == -1) t.m_BrightnessManualBack.SetLong(element, now);
    const bool zeroIsFront = (Driver().m_Caps.m_dwFeederCaps & kModelFlagBackSide) == 0;
    if (window == 1 || (window == 0 && zeroIsFront))
        t.m_BrightnessManualFront.SetLong(element, now);
    AfterChange(old);
    model::WriteDriverLogF("BrightnessManual.SetLong(%d) END", now);
    model::WriteDriverLogF("state %08x", Model().PanelState().value_or(0));
}

void BrightnessManualC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    if (s_bRestoring) return;
    s_bRestoring = true;
    auto clear = qx::ScopeExit([] { s_bRestoring = false; });
    AfterChange(old);
}

void BrightnessManualC::AfterChange(std::int32_t old) {
    const std::int32_t now = GetLong(0);
    const auto level = PanelLevel(Caps(), now);
    if (level && level != PanelLevel(Caps(), old)) {
        try {
            Model().SendPanelSettings(kPanelBrightnessItem, LowByte(*level), 0);
        } catch (int) {
        }
    }
    if (now != old) SettingChanged(Model(), kPanelBrightness);
}

// Brightness

std::int32_t BrightnessC::GetLong(std::int32_t element) const {
    model::WriteDriverLogF("BrightnessC::GetLong In, Window %d", WindowOf(Driver()));
    const std::int32_t value = SDKTagBrightnessC::GetLong(element);
    model::WriteDriverLogF("BrightnessC::GetLong Out(%d)", value);
    return value;
}

void BrightnessC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagBrightnessC::SetLong(element, value);
    if (GetLong(element) != old) SettingChanged(Model(), kPanelBrightness);
}

std::string BrightnessC::GetValueString(std::int32_t element, std::uint32_t mask) {
    if (!ModelTags().m_BrightnessManual.IsEnabled()) return Driver().Localize("Auto");
    return SDKTagBrightnessC::GetValueString(element, mask);
}

// contrast

sdk::SDKChoicePtrC ContrastAutoC::GetChoice() const {
    const std::int32_t only = ModelTags().m_ContrastManual.IsEnabled() ? 0 : 1;
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(only, only, 1, only));
}

void ContrastAutoC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    const std::int32_t window = WindowOf(Driver());
    if (window == 0 || window == 1) ModelTags().m_ContrastAutoUser.SetLong(element, value);
    if (GetLong(element) != old) SettingChanged(Model(), kPanelContrast);
}

bool ContrastManualC::IsEnabled() const {
    if (Members().m_AppInfo.record.lContrastManualForced != 0) return true;
    DriverTags& t = ModelTags();
    if (t.m_Gamma.GetLong(0) != 0) return false;
    static constexpr std::int32_t kKeys[] = {1002, 1102, 1202};
    const std::int32_t type = Driver().GetImageType();
    const std::int32_t key = type >= 0 && type <= 2 ? kKeys[type] : 0;
    if (Model().GetModelValue(key, 0) == 0) return false;
    if (!Driver().IsImageType(0)) return true;
    if (t.m_FilterTextEnhancedEx.GetLong(0) != 0) return Caps().m_bContrastTextEnhanced;
    if (t.m_FilterAsc.GetLong(0) != 0) return false;
    sdk::SDKTagBaseC& dither = t.m_Dither;
    std::int32_t extra = 0;
    const std::int32_t item = dither.GetChoice()->FindAscii(dither.GetAscii().c_str(), &extra);
    return item == 1 ? Caps().m_bContrastBitonalPlain : Caps().m_bContrastBitonalDither;
}

void ContrastManualC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    const std::int32_t window = WindowOf(Driver());
    if (window == 0 || window == 1) ModelTags().m_ContrastManualUser.SetLong(element, value);
    if (GetLong(element) != old) SettingChanged(Model(), kPanelContrast);
}

void ContrastC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagContrastC::SetLong(element, value);
    if (GetLong(element) != old) SettingChanged(Model(), kPanelContrast);
}

}  // namespace tags
