#pragma once
// Gamma tags.

#include <windows.h>

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kGammaModes[] = {{0}, {1}};  // a drawn curve, or one from the factor
inline constexpr LongItem kGammaKinds[] = {{0, "Standard"}, {1, "Custom"}};
inline constexpr LongItem kCurveLengths[] = {{256}};
inline constexpr std::int32_t kCurvePoints = 256;

/// Redraws the curve control of an open gamma dialog.
void RedrawGammaCurve(ModelTagDriverI& driver);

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
    /// The identity curve; like any drawn change it ends the chosen preference.
    void SetDefaultOne() override {
        SetLength(kCurvePoints);
        for (std::int32_t i = 0; i < kCurvePoints; ++i) sdk::SDKTagLongC::SetLong(i, i);
        SettingChanged(this->Model());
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
        RedrawGammaCurve(this->Model());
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
        if (this->GetRational(element) != old) NotifyFactorChanged();
    }
    /// A changed factor redraws the curves once the driver has started.
    void NotifyFactorChanged() {
        if (this->Driver().m_bStarted) RedrawGammaCurve(this->Model());
    }
    static sdk::SDKRatC GetFactorMaximum() { return 5; }
    static sdk::SDKRatC GetFactorMinimum() { return sdk::SDKRatC(2, 10); }
};

/// Gamma: the curves are used (1, "Custom") or not (0, "Standard"). Brightness and contrast
/// depend on it, so the panel hears of both.
class GammaC : public ListTagC<TagId::Gamma, kGammaKinds, 0> {
public:
    using ListTagC::ListTagC;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
};

/// The tags of one channel: its curve, length, mode and factor; all null for a code that names
/// no channel.
struct GammaChannel {
    sdk::SDKTagBaseC* curve = nullptr;
    sdk::SDKTagBaseC* length = nullptr;
    sdk::SDKTagBaseC* mode = nullptr;
    sdk::SDKTagBaseC* factor = nullptr;
};
GammaChannel ChannelOf(ModelTagDriverI& driver, std::int32_t code);
/// The channel that GammaColor selects.
GammaChannel SelectGammaCurve(ModelTagDriverI& driver);

/// A GammaColor value: a curve's channel, plus kBackSide for the back side's curve.
struct GammaCurveCode {
    static constexpr std::int32_t kGray = 1, kRed = 2, kGreen = 3, kBlue = 4;
    static constexpr std::int32_t kBackSide = 0x80;
    static constexpr std::int32_t kChannelMask = 0x7F;
};

/// GammaColor: the channel (GammaCurveCode) that the views, the dialog and the curve control
/// address.
class GammaColorC : public ModelTagC<sdk::SDKTagLongC, TagId::GammaColor> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Tag(TagId::Gamma).GetLong(0) != 0; }
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
    std::int32_t GetDisabledValue() const override { return m_lLastValue; }

private:
    bool GrayCapable() const;
    bool ColorCapable() const;
    bool TwoSided() const;

    std::int32_t m_lLastValue = 0;
};

/// GammaMode: the selected channel's mode.
class GammaModeC : public ListTagC<TagId::GammaMode, kGammaModes, 1, -1> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Tag(TagId::Gamma).GetLong(0) != 0; }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    /// The mode tag of the selected channel, or null.
    sdk::SDKTagBaseC* GetSelectedModeTag() const { return SelectGammaCurve(Model()).mode; }
};

/// GammaFactor: the selected channel's factor, available for a generated curve.
class GammaFactorC : public ModelTagC<sdk::SDKTagRatC, TagId::GammaFactor> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    /// Any factor; the default is the plain curve's, 1.
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyRatC(this, 1, 1));
    }
    sdk::SDKRatC GetRational(std::int32_t element) const override;
    void SetRational(std::int32_t element, sdk::SDKRatC value) override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    void SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) override;
    sdk::SDKRatC GetDisabledValue() const override { return 1; }
    /// The factor tag of the selected channel, or null.
    sdk::SDKTagBaseC* GetSelectedFactorTag() const { return SelectGammaCurve(Model()).factor; }

    /// The factor whose curve passes through output level `y` at input level `x`, in tenths;
    /// answers the factor now set.
    sdk::SDKRatC SetFactorFromPoint(std::int32_t x, std::int32_t y);
    static sdk::SDKRatC GetFactorMaximum() { return 5; }
    static sdk::SDKRatC GetFactorMinimum() { return sdk::SDKRatC(2, 10); }
};

/// GammaFactorLong: GammaFactor in tenths.
class GammaFactorLongC : public RangeTagC<TagId::GammaFactorLong, 2, 50, 1, 10, 10> {
public:
    using RangeTagC::RangeTagC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// GammaOpenDialogEnabled: available while the selected curve is a drawn one under custom gamma.
class GammaOpenDialogEnabledC : public ListTagC<TagId::GammaOpenDialogEnabled, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
};

/// Paints the selected curve over the curve control `control` of `dialog`.
void PaintGammaCurve(ModelTagDriverI& driver, HWND dialog, HWND control);
/// The driver whose curves the window procedure of the driver dialogs edits (set by a dialog's
/// start).
void SetDialogProcDriver(ModelTagDriverI* driver);
/// The window procedure of every driver dialog: it draws and edits the curve control, makes the
/// Close box a Cancel, and passes everything on to the procedure kept in "VlmPrevWndProc".
LRESULT CALLBACK DriverDialogSubclassProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
/// The gamma dialog of the maker's dialog library over every curve; a confirmed dialog writes the
/// curves, factors, modes and the gamma switch back. Answers 0, -4526 when cancelled, -4501,
/// -4433, or -4594 without the library or its entry.
std::int32_t ShowGammaDialog(ModelTagDriverI& driver, HWND owner);

/// Loads a gamma table file into the selected curve; a failed read leaves the curve as it was
/// and answers the error. -4501 while no curve is selected.
std::int32_t OpenGammaCurve(ModelTagDriverI& driver, HWND owner);

}  // namespace tags

/// The push function of the gamma dialog's file button, for a driver that holds the model's tags.
extern "C" std::int32_t __stdcall SDKOpenGammaFunc(sdk::SDKDriverBaseC* driver, HWND window);
/// The push function of the "Gamma..." buttons: the gamma dialog, and a box for its failures.
extern "C" std::int32_t __stdcall SDKGammaDlgFunc(sdk::SDKDriverBaseC* driver, HWND window);

namespace tags {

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
using GammaModeGrayFrontC = GammaChannelModeC<TagId::GammaModeGrayFront>;
using GammaModeGrayBackC = GammaChannelModeC<TagId::GammaModeGrayBack>;
using GammaModeRedFrontC = GammaChannelModeC<TagId::GammaModeRedFront>;
using GammaModeGreenFrontC = GammaChannelModeC<TagId::GammaModeGreenFront>;
using GammaModeBlueFrontC = GammaChannelModeC<TagId::GammaModeBlueFront>;
using GammaModeRedBackC = GammaChannelModeC<TagId::GammaModeRedBack>;
using GammaModeGreenBackC = GammaChannelModeC<TagId::GammaModeGreenBack>;
using GammaModeBlueBackC = GammaChannelModeC<TagId::GammaModeBlueBack>;
using GammaFactorGrayFrontC = GammaChannelFactorC<TagId::GammaFactorGrayFront>;
using GammaFactorGrayBackC = GammaChannelFactorC<TagId::GammaFactorGrayBack>;
using GammaFactorRedFrontC = GammaChannelFactorC<TagId::GammaFactorRedFront>;
using GammaFactorGreenFrontC = GammaChannelFactorC<TagId::GammaFactorGreenFront>;
using GammaFactorBlueFrontC = GammaChannelFactorC<TagId::GammaFactorBlueFront>;
using GammaFactorRedBackC = GammaChannelFactorC<TagId::GammaFactorRedBack>;
using GammaFactorGreenBackC = GammaChannelFactorC<TagId::GammaFactorGreenBack>;
using GammaFactorBlueBackC = GammaChannelFactorC<TagId::GammaFactorBlueBack>;

}  // namespace tags
