/*
 * Shows an automatic switch and a manual level as one value, and decides when the back side may
 * have brightness and contrast of its own. Reads let the automatic switch win and otherwise pass
 * the manual level on; writes set the switch first and then, for a manual value, the level.
 */
#include "tags/SideLevelTags.h"

#include "common/ScopeGuard.h"
#include "tags/ModelTags.h"

namespace tags {

std::int32_t LevelViewBaseC::Read(ModelTagDriverI& driver, const LevelViewRule& rule,
                                  std::int32_t element) {
    if (TagAt(driver, rule.automatic).GetLong(element) != 0) return rule.autoValue;
    return TagAt(driver, rule.manual).GetLong(element);
}

void LevelViewBaseC::Write(ModelTagDriverI& driver, const LevelViewRule& rule, std::int32_t element,
                           std::int32_t value) {
    // Tested before the presets, so an autoValue between -2 and 0 means automatic. The manual
    // level is left as it was and shows again once automatic is off.
    if (value == rule.autoValue) {
        TagAt(driver, rule.automatic).SetLong(element, 1);
        return;
    }
    // Presets are looked up in the model values: -2 reads 4001, -1 reads 4002 and 0 reads 4003.
    // The looked-up level is stored, so a later read returns it and not the preset number.
    if (rule.presets && value >= -2 && value <= 0) value = driver.GetModelValue(4003 + value, 0);
    TagAt(driver, rule.automatic).SetLong(element, 0);
    TagAt(driver, rule.manual).SetLong(element, value);
}

std::string LevelViewBaseC::Text(sdk::SDKTagBaseC& view, ModelTagDriverI& driver, TagId plainLevel,
                                 TagId sideLevel, std::int32_t element, std::uint32_t mask) {
    if (TagAt(driver, plainLevel).IsEnabled() && TagAt(driver, sideLevel).IsEnabled())
        return view.sdk::SDKTagBaseC::GetValueString(element, mask);
    return driver.TagBase().Localize("Auto");
}

// the back switches

bool BrightnessBackEnabledC::IsEnabled() const {
    if (Tag(TagId::TagPreScan).GetLong(0) != 0) return false;
    // A read of this tag from inside its own evaluation answers what the evaluation has so far.
    static bool s_bEvaluating = false;
    static bool s_bResult = true;
    if (s_bEvaluating) return s_bResult;
    s_bEvaluating = true;
    // Set to true before evaluating, so a nested read gets true, not the result of an earlier
    // call.
    s_bResult = true;
    // Clears the flag on every way out, including an exception; a flag left set would freeze the
    // answer.
    auto done = qx::ScopeExit([] { s_bEvaluating = false; });
    s_bResult = Evaluate();
    return s_bResult;
}

bool BrightnessBackEnabledC::Evaluate() const {
    const model::ModelCapabilities& caps = Caps();
    if (!caps.m_bBrightnessPerSide) return false;
    if (caps.m_bFilterAsc) {
        if (Tag(TagId::FilterAsc).GetLong(0) != 0) return false;
        if (Tag(TagId::FilterTextEnhancedEx).GetLong(0) != 0) return false;
    } else if (Tag(TagId::BrightnessAuto).GetLong(0) != 0) {
        return false;
    }
    return Tag(TagId::Gamma).GetLong(0) == 0;
}

bool ContrastBackEnabledC::IsEnabled() const {
    if (!Caps().m_bContrastPerSide || Tag(TagId::TagPreScan).GetLong(0) != 0) return false;
    return Tag(TagId::ContrastManual).IsEnabled();
}

std::int32_t BrightnessManualBackC::GetDisabledValue() const {
    if (Tag(TagId::FilterTextEnhanced).GetLong(0) != 0)
        return Tag(TagId::TextEnhanceBrightness).GetLong(0);
    return Tag(TagId::BrightnessManualFront).GetLong(0);
}

// the user's contrast

sdk::SDKChoicePtrC ContrastManualUserC::GetChoice() const {
    const std::int32_t max = Driver().m_Caps.m_lContrastMax;
    // The range starts at 1 because ContrastUserC uses 0 for automatic. The last argument is the
    // middle, 4 for a maximum of 7, and GetDisabledValue uses the same formula.
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(1, max, 1, (max + 1) / 2));
}

std::int32_t ContrastManualUserC::GetDisabledValue() const {
    return (Driver().m_Caps.m_lContrastMax + 1) / 2;
}

std::int32_t ContrastUserC::GetLong(std::int32_t) const {
    // The automatic switch counts only if model value 4101 is nonzero; otherwise the manual level
    // is shown even with the switch on.
    if (Model().GetModelValue(4101, 0) != 0 && Tag(TagId::ContrastAutoUser).GetLong(0) != 0)
        return 0;
    return Tag(TagId::ContrastManualUser).GetLong(0);
}

void ContrastUserC::SetLong(std::int32_t, std::int32_t value) {
    sdk::SDKTagBaseC& automatic = Tag(TagId::ContrastAutoUser);
    if (value == 0) {
        automatic.SetLongAll(1);
        return;
    }
    automatic.SetLongAll(0);
    Tag(TagId::ContrastManualUser).SetLongAll(value);
}

std::string ContrastUserC::GetValueString(std::int32_t element, std::uint32_t) {
    const std::int32_t value = GetLong(element);
    if (value == 0) return Driver().Localize("Auto");
    return std::to_string(value);
}

}  // namespace tags
