#include "tags/GammaTags.h"

#include <algorithm>
#include <new>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/Format.h"
#include "sdk/Errors.h"
#include "tags/LevelTags.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

using Code = GammaCurveCode;

// The model table's keys that decide the channels on offer.
constexpr std::int32_t kKeyGrayOn = 1100;
constexpr std::int32_t kKeyColourOn = 1200;
constexpr std::int32_t kKeyFeederCaps = 11100;
constexpr std::int32_t kFeederTwoSided = 0x80;  // the feeder scans both sides

}  // namespace

std::int32_t GeneratedPoint(std::int32_t index, sdk::SDKRatC factor) {
    const double f = factor.ToDouble();
    if (f <= 0) return index;
    return static_cast<std::int32_t>(256.0 * std::pow(index / 256.0, 1.0 / f));
}

void GammaC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    SDKTagLongC::SetLong(element, value);
    RedrawGammaCurve(Model());
    if (GetLong(element) == old) return;
    SettingChanged(Model(), kPanelBrightness);
    Model().SendSettingsToPanel(kPanelContrast, kPanelSettingChanged);
}

void GammaC::RestoreValue() {
    const std::int32_t old = GetLong(0);
    SDKTagLongC::RestoreValue();
    if (GetLong(0) == old) return;
    Model().SendSettingsToPanel(kPanelBrightness, kPanelSettingChanged);
    Model().SendSettingsToPanel(kPanelContrast, kPanelSettingChanged);
}

// channel selection

GammaChannel ChannelOf(ModelTagDriverI& driver, std::int32_t code) {
    DriverTags& t = driver.ModelTags();
    switch (code) {
    case Code::kGray:
        return {&t.m_GammaGrayFront, &t.m_GammaGrayLength, &t.m_GammaModeGrayFront,
                &t.m_GammaFactorGrayFront};
    case Code::kRed:
        return {&t.m_GammaRedFront, &t.m_GammaRedLength, &t.m_GammaModeRedFront,
                &t.m_GammaFactorRedFront};
    case Code::kGreen:
        return {&t.m_GammaGreenFront, &t.m_GammaGreenLength, &t.m_GammaModeGreenFront,
                &t.m_GammaFactorGreenFront};
    case Code::kBlue:
        return {&t.m_GammaBlueFront, &t.m_GammaBlueLength, &t.m_GammaModeBlueFront,
                &t.m_GammaFactorBlueFront};
    case Code::kBackSide | Code::kGray:
        return {&t.m_GammaGrayBack, &t.m_GammaGrayLength, &t.m_GammaModeGrayBack,
                &t.m_GammaFactorGrayBack};
    case Code::kBackSide | Code::kRed:
        return {&t.m_GammaRedBack, &t.m_GammaRedLength, &t.m_GammaModeRedBack,
                &t.m_GammaFactorRedBack};
    case Code::kBackSide | Code::kGreen:
        return {&t.m_GammaGreenBack, &t.m_GammaGreenLength, &t.m_GammaModeGreenBack,
                &t.m_GammaFactorGreenBack};
    case Code::kBackSide | Code::kBlue:
        return {&t.m_GammaBlueBack, &t.m_GammaBlueLength, &t.m_GammaModeBlueBack,
                &t.m_GammaFactorBlueBack};
    default:
        return {};
    }
}

GammaChannel SelectGammaCurve(ModelTagDriverI& driver) {
    return ChannelOf(driver, driver.ModelTags().m_GammaColor.GetLong(0));
}

bool GammaColorC::GrayCapable() const { return Model().GetModelValue(kKeyGrayOn, 0) != 0; }
bool GammaColorC::ColorCapable() const { return Model().GetModelValue(kKeyColourOn, 0) != 0; }
bool GammaColorC::TwoSided() const {
    return (Model().GetModelValue(kKeyFeederCaps, 0) & kFeederTwoSided) != 0;
}

sdk::SDKChoicePtrC GammaColorC::GetChoice() const {
    std::vector<sdk::SDKLongC> codes;
    for (std::int32_t side = 0; side < (TwoSided() ? 2 : 1); ++side) {
        const std::int32_t back = side == 0 ? 0 : Code::kBackSide;
        if (GrayCapable()) codes.emplace_back(back | Code::kGray);
        if (ColorCapable())
            for (std::int32_t c : {Code::kRed, Code::kGreen, Code::kBlue})
                codes.emplace_back(back | c);
    }
    if (codes.empty()) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(0));
    const sdk::SDKLongC first = codes.front();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(codes), first));
}

std::string GammaColorC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    static constexpr const char* kChannels[] = {"Black and White", "Gray", "Red", "Green", "Blue"};
    const std::int32_t code = GetChoice()->GetLong(item);
    const char* side = (code & Code::kBackSide) ? "Back" : "Front";
    if (!ColorCapable()) return Driver().Localize(side);
    const std::int32_t channel = code & Code::kChannelMask;
    std::string text = TwoSided() ? Driver().Localize(side) + " - " : std::string();
    return text + Driver().Localize(channel <= 4 ? kChannels[channel] : "unknown");
}

void GammaColorC::SetLong(std::int32_t element, std::int32_t value) {
    SDKTagLongC::SetLong(element, value);
    m_lLastValue = SDKTagLongC::GetLong(element);
    RedrawGammaCurve(Model());
}

void GammaColorC::RestoreValue() {
    SDKTagLongC::RestoreValue();
    m_lLastValue = SDKTagLongC::GetLong(0);
}

// the views of the channel

std::int32_t GammaModeC::GetLong(std::int32_t) const {
    sdk::SDKTagBaseC* mode = GetSelectedModeTag();
    return mode ? mode->GetLong(0) : 0;
}

void GammaModeC::SetLong(std::int32_t, std::int32_t value) {
    sdk::SDKTagBaseC* mode = GetSelectedModeTag();
    if (!mode) return;
    const std::int32_t old = mode->GetLong(0);
    mode->SetLong(0, value);
    if (mode->GetLong(0) != old) SettingChanged(Model());
}

bool GammaFactorC::IsEnabled() const {
    DriverTags& t = ModelTags();
    return t.m_Gamma.GetLong(0) != 0 && t.m_GammaMode.GetLong(0) == 1;
}

sdk::SDKRatC GammaFactorC::GetRational(std::int32_t) const {
    sdk::SDKTagBaseC* factor = GetSelectedFactorTag();
    return factor ? factor->GetRational(0) : sdk::SDKRatC(1);
}

void GammaFactorC::SetRational(std::int32_t, sdk::SDKRatC value) {
    sdk::SDKTagBaseC* factor = GetSelectedFactorTag();
    if (!factor) return;
    const sdk::SDKRatC old = factor->GetRational(0);
    factor->SetRational(0, value);
    if (factor->GetRational(0) != old) SettingChanged(Model());
}

std::string GammaFactorC::GetValueString(std::int32_t element, std::uint32_t) {
    if (!IsEnabled()) return {};
    return DotToLocaleDecimal(qx::Format("%3.1f", GetRational(element).ToDouble()));
}

void GammaFactorC::SetValueStringAt(std::int32_t, const char* text, std::uint32_t) {
    const std::string dotted = LocaleDecimalToDot(text ? text : "");
    if (dotted.empty() ||
        !(std::isdigit(static_cast<unsigned char>(dotted[0])) || dotted[0] == '.'))
        return;
    // Held to the factor's bounds before the conversion, so that no text overflows it.
    const double f = std::clamp(std::strtod(dotted.c_str(), nullptr), 0.2, 5.0);
    SetRational(0, sdk::SDKRatC(static_cast<std::int32_t>(f * 10 + 0.5), 10));
}

sdk::SDKRatC GammaFactorC::SetFactorFromPoint(std::int32_t x, std::int32_t y) {
    if (x > 0 && y > 0 && x < 256 && y < 256) {
        const double g = std::log(x / 256.0) / std::log(y / 256.0);
        const double tenths = std::clamp(g, 0.2, 5.0) * 10 + 0.5;
        SetRational(0, sdk::SDKRatC(static_cast<std::int32_t>(tenths), 10));
        Driver().UpdateControls(1);
    }
    return GetRational(0);
}

bool GammaFactorLongC::IsEnabled() const { return ModelTags().m_GammaFactor.IsEnabled(); }

std::int32_t GammaFactorLongC::GetLong(std::int32_t element) const {
    const sdk::SDKRatC f = ModelTags().m_GammaFactor.GetRational(element);
    return static_cast<std::int32_t>(std::int64_t{f.Numerator()} * 10 / f.Denominator());
}

void GammaFactorLongC::SetLong(std::int32_t element, std::int32_t value) {
    ModelTags().m_GammaFactor.SetRational(element, sdk::SDKRatC(value, 10));
}

std::string GammaFactorLongC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return RangeTagC::GetChoiceString(item, mask);
    return DotToLocaleDecimal(LocalFormat(*this, "%3.1f", GetChoice()->GetLong(item) / 10.0));
}

bool GammaOpenDialogEnabledC::IsEnabled() const {
    DriverTags& t = ModelTags();
    return t.m_Gamma.GetLong(0) != 0 && t.m_GammaMode.GetLong(0) == 0;
}

std::int32_t OpenGammaCurve(ModelTagDriverI& driver, HWND owner) {
    const GammaChannel channel = SelectGammaCurve(driver);
    if (!channel.curve) return sdk::PIX_ERR_PARAM;
    channel.curve->SaveValue();
    try {
        // The loader's answer is not looked at: a cancelled file dialog has changed nothing, and
        // the push button that runs this ignores what it answers.
        driver.TagBase().LoadGammaFile(channel.curve, channel.length, owner);
    } catch (int code) {
        channel.curve->RestoreValue();
        return code;
    }
    channel.curve->FlushValue();
    RedrawGammaCurve(driver);
    return 0;
}

}  // namespace tags

extern "C" std::int32_t __stdcall SDKOpenGammaFunc(sdk::SDKDriverBaseC* driver, HWND window) {
    auto* model = dynamic_cast<tags::ModelTagDriverI*>(driver);
    if (!model) return sdk::PIX_ERR_PARAM;
    try {
        return tags::OpenGammaCurve(*model, window);
    } catch (int code) {
        return code;
    } catch (const std::bad_alloc&) {
        return -4500;
    }
}
