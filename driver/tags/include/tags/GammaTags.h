#pragma once
// Gamma tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kGammaModes[] = {{0}, {1}};  // a drawn curve, or one from the factor
inline constexpr LongItem kGammaKinds[] = {{0, "Standard"}, {1, "Custom"}};
inline constexpr LongItem kCurveLengths[] = {{256}};
inline constexpr std::int32_t kCurvePoints = 256;

/// Redraws the curve control of an open gamma dialog.
void RedrawGammaCurves(ModelTagDriverI& driver);

/// One point of a curve generated from factor f: 256 (i / 256) to the power 1 / f, truncated.
std::int32_t GeneratedPoint(std::int32_t index, sdk::SDKRatC factor);

/// A tone curve of 256 points, drawn or generated from its channel's factor.
template <TagId kId, TagId kMode, TagId kFactor>
class GammaCurveC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(0, 255, 1, 0, kCurvePoints));
    }
    std::int32_t GetLong(std::int32_t element) const override {
        if (this->Tag(kMode).GetLong(0) == 1)
            return GeneratedPoint(element, this->Tag(kFactor).GetRational(0));
        return sdk::SDKTagLongC::GetLong(element);
    }
    /// A point outside the curve is ignored; a value is held to 0 .. 255.
    void SetLong(std::int32_t element, std::int32_t value) override {
        if (element < 0 || element >= this->GetLength()) return;
        sdk::SDKTagLongC::SetLong(element, value < 0 ? 0 : (value > 255 ? 255 : value));
        SettingChanged(this->Model());
    }
    /// The identity curve.
    void SetDefaultOne() override {
        SetLength(kCurvePoints);
        for (std::int32_t i = 0; i < kCurvePoints; ++i) sdk::SDKTagLongC::SetLong(i, i);
    }
    /// The gamma send and the dialog take 256 points: a curve keeps that length.
    void SetLength(std::int32_t length) override {
        if (length == kCurvePoints) sdk::SDKTagLongC::SetLength(length);
    }
};

/// Whether a curve is generated from its factor (1) or drawn (0); -1 while gamma is off.
template <TagId kId>
class GammaChannelModeC : public ListTagC<kId, kGammaModes, 1, -1> {
public:
    using ListTagC<kId, kGammaModes, 1, -1>::ListTagC;
    bool IsEnabled() const override { return this->Tag(TagId::Gamma).GetLong(0) != 0; }
    void SetLong(std::int32_t element, std::int32_t value) override {
        sdk::SDKTagLongC::SetLong(element, value);
        RedrawGammaCurves(this->Model());
    }
};

/// A curve's factor, held to 2/10 .. 5.
template <TagId kId>
class GammaChannelFactorC : public ModelTagC<sdk::SDKTagRatC, kId> {
public:
    using ModelTagC<sdk::SDKTagRatC, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyRatC(this, 1, 1));
    }
    void SetRational(std::int32_t element, sdk::SDKRatC value) override {
        const sdk::SDKRatC low(2, 10), high(5);
        if (value < low) value = low;
        if (value > high) value = high;
        const sdk::SDKRatC old = this->GetRational(element);
        sdk::SDKTagRatC::SetRational(element, value);
        if (this->GetRational(element) != old && this->Driver().m_bStarted)
            RedrawGammaCurves(this->Model());
    }
};

/// Gamma: the curves are used (1, "Custom") or not (0, "Standard"). Brightness and contrast
/// depend on it, so the panel hears of both.
class GammaC : public ListTagC<TagId::Gamma, kGammaKinds, 0> {
public:
    using ListTagC::ListTagC;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
};

using GammaColorC = ModelTagC<sdk::SDKTagLongC, TagId::GammaColor>;
using GammaGrayFrontC =
    GammaCurveC<TagId::GammaGrayFront, TagId::GammaModeGrayFront, TagId::GammaFactorGrayFront>;
using GammaGrayBackC =
    GammaCurveC<TagId::GammaGrayBack, TagId::GammaModeGrayBack, TagId::GammaFactorGrayBack>;
using GammaGrayLengthC = ListTagC<TagId::GammaGrayLength, kCurveLengths, 256>;
using GammaRedFrontC =
    GammaCurveC<TagId::GammaRedFront, TagId::GammaModeRedFront, TagId::GammaFactorRedFront>;
using GammaGreenFrontC =
    GammaCurveC<TagId::GammaGreenFront, TagId::GammaModeGreenFront, TagId::GammaFactorGreenFront>;
using GammaBlueFrontC =
    GammaCurveC<TagId::GammaBlueFront, TagId::GammaModeBlueFront, TagId::GammaFactorBlueFront>;
using GammaRedBackC =
    GammaCurveC<TagId::GammaRedBack, TagId::GammaModeRedBack, TagId::GammaFactorRedBack>;
using GammaGreenBackC =
    GammaCurveC<TagId::GammaGreenBack, TagId::GammaModeGreenBack, TagId::GammaFactorGreenBack>;
using GammaBlueBackC =
    GammaCurveC<TagId::GammaBlueBack, TagId::GammaModeBlueBack, TagId::GammaFactorBlueBack>;
using GammaRedLengthC = ListTagC<TagId::GammaRedLength, kCurveLengths, 256>;
using GammaGreenLengthC = ListTagC<TagId::GammaGreenLength, kCurveLengths, 256>;
using GammaBlueLengthC = ListTagC<TagId::GammaBlueLength, kCurveLengths, 256>;
using GammaModeC = ListTagC<TagId::GammaMode, kGammaModes, 1, -1>;
using GammaModeGrayFrontC = GammaChannelModeC<TagId::GammaModeGrayFront>;
using GammaModeGrayBackC = GammaChannelModeC<TagId::GammaModeGrayBack>;
using GammaModeRedFrontC = GammaChannelModeC<TagId::GammaModeRedFront>;
using GammaModeGreenFrontC = GammaChannelModeC<TagId::GammaModeGreenFront>;
using GammaModeBlueFrontC = GammaChannelModeC<TagId::GammaModeBlueFront>;
using GammaModeRedBackC = GammaChannelModeC<TagId::GammaModeRedBack>;
using GammaModeGreenBackC = GammaChannelModeC<TagId::GammaModeGreenBack>;
using GammaModeBlueBackC = GammaChannelModeC<TagId::GammaModeBlueBack>;
using GammaFactorC = ModelTagC<sdk::SDKTagRatC, TagId::GammaFactor>;
using GammaFactorLongC = RangeTagC<TagId::GammaFactorLong, 2, 50, 1, 10, 10>;
using GammaFactorGrayFrontC = GammaChannelFactorC<TagId::GammaFactorGrayFront>;
using GammaFactorGrayBackC = GammaChannelFactorC<TagId::GammaFactorGrayBack>;
using GammaFactorRedFrontC = GammaChannelFactorC<TagId::GammaFactorRedFront>;
using GammaFactorGreenFrontC = GammaChannelFactorC<TagId::GammaFactorGreenFront>;
using GammaFactorBlueFrontC = GammaChannelFactorC<TagId::GammaFactorBlueFront>;
using GammaFactorRedBackC = GammaChannelFactorC<TagId::GammaFactorRedBack>;
using GammaFactorGreenBackC = GammaChannelFactorC<TagId::GammaFactorGreenBack>;
using GammaFactorBlueBackC = GammaChannelFactorC<TagId::GammaFactorBlueBack>;

using GammaOpenDialogEnabledC = ListTagC<TagId::GammaOpenDialogEnabled, kOffOn, 0, 0>;

}  // namespace tags
