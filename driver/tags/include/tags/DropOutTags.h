#pragma once
// Drop-out and colour emphasis tags: the per-window drop-out and emphasis with their side views,
// the combined colour effect list of the dialogs, emboss, the custom colour with its range, the
// enabling of the custom-colour buttons, and the reverse-image switch.

#include <windows.h>

#include <optional>

#include "sdk/StandardTags.h"
#include "tags/DoubleFeedTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kDropOutTitle[] = {{0, "Drop-out color"}};

/// The side of a view: front windows 1 .. n, back windows -1 .. -n.
enum class Side { Front, Back };

/// The colour of a page in a main settings dialog rules drop-out and emphasis out.
bool ColourPageInMainDialog(ModelTagDriverI& driver);

/// Reads `tag` at the window of `side` that Window names (window 1 or -1 while Window is 0).
std::int32_t ReadOnSide(ModelTagDriverI& driver, sdk::SDKTagBaseC& tag, Side side,
                        std::int32_t element);
/// Sets `tag` in every window of `side` while Window is 0, else in the current window.
void SetOnSide(ModelTagDriverI& driver, sdk::SDKTagBaseC& tag, Side side, std::int32_t element,
               std::int32_t value);

/// Colour emphasis; a drop-out in the same window reads it as none.
class ColorEmphasisC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, TagId::ColorEmphasis>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// Drop-out of the side that Window names.
class DropOutC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, TagId::DropOut>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// A window-indexed tag seen from one side. The drop-out views answer availability and choice
/// for their own side; the other views take them from the tag.
template <TagId kId, TagId kTag, Side kSide>
class SideViewC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override {
        return ReadOnSide(this->Model(), this->Tag(kTag), kSide, element);
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetOnSide(this->Model(), this->Tag(kTag), kSide, element, value);
    }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override {
        return this->Tag(kTag).GetChoiceString(item, mask);
    }
    std::int32_t GetDisabledValue() const override { return this->Tag(kTag).GetDisabledLong(); }
};

using ColorEmphasisFrontC = SideViewC<TagId::ColorEmphasisFront, TagId::ColorEmphasis, Side::Front>;
using ColorEmphasisBackC = SideViewC<TagId::ColorEmphasisBack, TagId::ColorEmphasis, Side::Back>;
using DropOutFrontC = SideViewC<TagId::DropOutFront, TagId::DropOut, Side::Front>;
using DropOutBackC = SideViewC<TagId::DropOutBack, TagId::DropOut, Side::Back>;

class ColorEffectTitleC : public ListTagC<TagId::ColorEffectTitle, kDropOutTitle, 0, 0> {
public:
    using ListTagC::ListTagC;
    std::string GetChoiceString(std::int32_t, std::uint32_t) override {
        return Driver().Localize("Drop-out color");
    }
};

/// Drop-out, emphasis and emboss as one list: tag identifier + 65536 x value.
class ColorEffectC : public ModelTagC<sdk::SDKTagLongC, TagId::ColorEffect> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    /// A custom colour chosen in an open dialog asks for the colour first; a failed or cancelled
    /// colour dialog changes nothing and throws the dialog's error (-4526 for a cancel).
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

private:
    /// The colour and range that the dialog gave to a set of `value` at `tick`.
    struct ChosenColour {
        std::int32_t value;
        std::int32_t rgb;
        std::int32_t range;
        DWORD tick;
    };
    /// The colour of a custom set: the one just chosen for the same set, else the dialog's when
    /// `mayAsk`, else none (the window keeps its colour). Throws the dialog's error.
    std::optional<ChosenColour> ColourForSet(std::int32_t value, bool mayAsk);
    std::optional<ChosenColour> m_chosen;
};

using ColorEffectFrontC = SideViewC<TagId::ColorEffectFront, TagId::ColorEffect, Side::Front>;
using ColorEffectBackC = SideViewC<TagId::ColorEffectBack, TagId::ColorEffect, Side::Back>;

using EmbossEnhanceC =
    OfferedModelListTagC<TagId::EmbossEnhance, kOffOn, &model::ModelCapabilities::m_bEmbossEnhance,
                         &model::ModelCapabilities::m_lEmbossEnhanceDefault,
                         &model::ModelCapabilities::m_lEmbossEnhanceDisabled>;

/// The custom colour, as the colour dialog gives it.
class DropOutRGBC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, TagId::DropOutRGB>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override { return Caps().m_bCustomDropOut; }
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
};

/// The width of the colour range around the custom colour.
class DropOutRangeC : public SetNoticeC<RangeTagC<TagId::DropOutRange, 6, 358, 2, 40, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override { return Caps().m_bCustomDropOut || Caps().m_bEmphasisCustom; }
};

/// Whether the custom-colour button of one side may be used.
template <TagId kId, TagId kDropOut, TagId kEmphasis>
class CustomColorButtonC : public ListTagC<kId, kOffOn, 0, 0> {
public:
    using ListTagC<kId, kOffOn, 0, 0>::ListTagC;
    bool IsEnabled() const override {
        return this->Tag(kDropOut).GetLong(0) == 4 || this->Tag(kEmphasis).GetLong(0) == 4;
    }
};

using CustomDropoutDialogFrontEnabledC =
    CustomColorButtonC<TagId::CustomDropoutDialogFrontEnabled, TagId::DropOutFront,
                       TagId::ColorEmphasisFront>;
using CustomDropoutDialogBackEnabledC =
    CustomColorButtonC<TagId::CustomDropoutDialogBackEnabled, TagId::DropOutBack,
                       TagId::ColorEmphasisBack>;

/// Reverse image: for the TWAIN source, on a bitonal page or with page types detected.
class TransparencyTypeC : public SetNoticeC<ListTagC<TagId::TransparencyType, kOffOn, 0, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
};

/// The millisecond clock of the colour dialog's repeat guard; null puts the system's back. Answers
/// the clock it replaces.
using ColorDialogClock = DWORD(__stdcall*)();
ColorDialogClock SetColorDialogClock(ColorDialogClock clock);

/// Shows the colour dialog of the maker's dialog library over `colour` and `range`, which change
/// only when the user confirms. Answers 0, or -4526 (cancelled, or a second opening within a
/// second), -4501, -4433, or -4594 without the library or its entry.
std::int32_t ShowCustomColorDialog(ModelTagDriverI& driver, HWND owner, const char* title,
                                   std::int32_t& colour, std::int32_t& range);

/// The colour dialog over the custom colour of window `window` (1 or -1); Window is left as it
/// was.
std::int32_t EditCustomDropout(ModelTagDriverI& driver, std::int32_t window);

}  // namespace tags

/// The Setting buttons of the drop-out dialog: the custom colour of window 1 or of window -1.
extern "C" std::int32_t __stdcall SDKCustomDropoutFrontFunc(sdk::SDKDriverBaseC* driver,
                                                            HWND window);
extern "C" std::int32_t __stdcall SDKCustomDropoutBackFunc(sdk::SDKDriverBaseC* driver,
                                                           HWND window);
