/*
 * Manages drop-out, colour emphasis and emboss, both singly and as one combined effect list, and
 * runs the dialog that picks a custom colour. The combined tag stores nothing of its own: it packs
 * the three underlying tags into one number on reading and splits that number on writing. The sign
 * of the current window decides which paper side is meant. A process-wide tick, shared by the ways
 * into the dialog, keeps it from reopening at once, and a remembered colour lets a set over
 * several windows ask only once.
 */
#include "tags/DropOutTags.h"

#include <new>
#include <vector>

#include "model/WindowSelector.h"
#include "sdk/Errors.h"
#include "tags/DialogLibrary.h"
#include "tags/GeometryTags.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

// These ids fill the low 16 bits of a combined effect, and the choice within that effect fills the
// high 16 bits. They must stay in step with the hexadecimal keys in kEffectTexts.
constexpr std::int32_t kDropOutId = 1410;
constexpr std::int32_t kEmphasisId = 1823;
constexpr std::int32_t kEmbossId = 1886;
constexpr std::int32_t kCustomColor = 4;
/// A second colour dialog within this time of the last one is refused.
constexpr DWORD kColorDialogPause = 1000;

constexpr LongItem kDropOutTexts[] = {
    {0, "None"}, {1, "Red"}, {2, "Green"}, {3, "Blue"}, {4, "Custom"}};
constexpr LongItem kEmphasisTexts[] = {
    {0, "None"}, {1, "Red Enhance"}, {2, "Green Enhance"}, {3, "Blue Enhance"}, {4, "Custom"}};
// Each key is (choice << 16) | id. Drop-out green is choice 2 with id 1410, or 0x582, which gives
// 0x20582. A bare id is choice 0 and so reads as "None".
constexpr LongItem kEffectTexts[] = {{0, "None"},
                                     {kDropOutId, "None"},
                                     {kEmphasisId, "None"},
                                     {kEmbossId, "None"},
                                     {0x10582, "Drop-out color Red"},
                                     {0x20582, "Drop-out color Green"},
                                     {0x30582, "Drop-out color Blue"},
                                     {0x40582, "Drop-out color Custom"},
                                     {0x1071F, "Red Enhance"},
                                     {0x2071F, "Green Enhance"},
                                     {0x3071F, "Blue Enhance"},
                                     {0x4071F, "Custom color Enhance"},
                                     {0x1075E, "Emboss Enhancement"}};

std::int32_t CurrentWindow(ModelTagDriverI& driver) {
    sdk::SDKTagBaseC* window = driver.TagBase().WindowTag();
    return window ? window->GetLong(0) : 0;
}

bool DropOutOffered(ModelTagDriverI& driver, Side side) {
    const model::ModelCapabilities& c = driver.Caps();
    return side == Side::Front ? c.m_bDropOutFront : c.m_bDropOutBack;
}

sdk::SDKChoicePtrC DropOutChoice(ModelTagDriverI& driver, Side side) {
    if (!DropOutOffered(driver, side)) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(0));
    std::vector<sdk::SDKLongC> items{0, 1, 2, 3};
    if (driver.Caps().m_bCustomDropOut) items.emplace_back(kCustomColor);
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), 0));
}

// Window 0 and positive windows count as front, negative ones as back.
Side SideOfWindow(ModelTagDriverI& driver) {
    return CurrentWindow(driver) >= 0 ? Side::Front : Side::Back;
}

/// The tick of the last opening or closing of the colour dialog in this process.
DWORD g_lastColorDialog = 0;

/// The clock of the repeat guard and of the colour a set reuses.
ColorDialogClock g_colorDialogClock = ::GetTickCount;

}  // namespace

// While this holds, the drop-out, emphasis and combined effect tags report themselves disabled.
bool ColourPageInMainDialog(ModelTagDriverI& driver) {
    return driver.TagBase().IsImageType(2) && driver.IsMainDialogOpen();
}

// Keeps the number of the current window and changes only its side: at window -2 the front is read
// from 2 and the back from -2. Window 0 names no single window, so 1 or -1 is used instead. The
// selector must stay alive until the value has been read.
std::int32_t ReadOnSide(ModelTagDriverI& driver, sdk::SDKTagBaseC& tag, Side side,
                        std::int32_t element) {
    std::int32_t w = CurrentWindow(driver);
    w = w < 0 ? -w : w;
    if (w == 0) w = 1;
    model::WindowSelector window(driver.TagBase(), side == Side::Front ? w : -w);
    return tag.GetLong(element);
}

// Unlike ReadOnSide, which reads one window, this hands the driver a side code, 1 for front and 2
// for back.
void SetOnSide(ModelTagDriverI& driver, sdk::SDKTagBaseC& tag, Side side, std::int32_t element,
               std::int32_t value) {
    driver.SetLongCheckAllWindows(tag, element, value, side == Side::Front ? 1 : 2);
}

// emphasis and drop-out

bool ColorEmphasisC::IsEnabled() const {
    if (ColourPageInMainDialog(Model())) return false;
    const model::ModelCapabilities& c = Caps();
    return c.m_bEmphasisRed || c.m_bEmphasisGreen || c.m_bEmphasisBlue;
}

sdk::SDKChoicePtrC ColorEmphasisC::GetChoice() const {
    const model::ModelCapabilities& c = Caps();
    std::vector<sdk::SDKLongC> items{0};
    if (c.m_bEmphasisRed) items.emplace_back(1);
    if (c.m_bEmphasisGreen) items.emplace_back(2);
    if (c.m_bEmphasisBlue) items.emplace_back(3);
    if (c.m_bEmphasisCustom) items.emplace_back(kCustomColor);
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), 0));
}

// Drop-out takes precedence: while it is not 0, emphasis reads as 0 even if another value is
// stored. The stored value shows again once drop-out returns to 0.
std::int32_t ColorEmphasisC::GetLong(std::int32_t element) const {
    if (Tag(TagId::DropOut).GetLong(element) != 0) return 0;
    return SetNoticeC::GetLong(element);
}

std::string ColorEmphasisC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SetNoticeC::GetChoiceString(item, mask);
    return ListItemText(*this, kEmphasisTexts, GetChoice()->GetLong(item));
}

bool DropOutC::IsEnabled() const {
    return !ColourPageInMainDialog(Model()) && DropOutOffered(Model(), SideOfWindow(Model()));
}

// A side without drop-out still gets a list, holding only 0, so callers can read an entry without
// testing for an empty one.
sdk::SDKChoicePtrC DropOutC::GetChoice() const {
    return DropOutChoice(Model(), SideOfWindow(Model()));
}

std::string DropOutC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SetNoticeC::GetChoiceString(item, mask);
    return ListItemText(*this, kDropOutTexts, GetChoice()->GetLong(item));
}

// Drop-out is tested for the fixed side of this view, because the drop-out tag itself would answer
// for the side of the current window. The other tags make no such difference and are asked
// directly.
template <TagId kId, TagId kTag, Side kSide>
bool SideViewC<kId, kTag, kSide>::IsEnabled() const {
    if constexpr (kTag == TagId::DropOut) {
        return !ColourPageInMainDialog(this->Model()) && DropOutOffered(this->Model(), kSide);
    } else {
        return this->Tag(kTag).IsEnabled();
    }
}

template <TagId kId, TagId kTag, Side kSide>
sdk::SDKChoicePtrC SideViewC<kId, kTag, kSide>::GetChoice() const {
    if constexpr (kTag == TagId::DropOut) {
        return DropOutChoice(this->Model(), kSide);
    } else {
        return this->Tag(kTag).GetChoice();
    }
}

template class SideViewC<TagId::ColorEmphasisFront, TagId::ColorEmphasis, Side::Front>;
template class SideViewC<TagId::ColorEmphasisBack, TagId::ColorEmphasis, Side::Back>;
template class SideViewC<TagId::DropOutFront, TagId::DropOut, Side::Front>;
template class SideViewC<TagId::DropOutBack, TagId::DropOut, Side::Back>;
template class SideViewC<TagId::ColorEffectFront, TagId::ColorEffect, Side::Front>;
template class SideViewC<TagId::ColorEffectBack, TagId::ColorEffect, Side::Back>;

// the combined list

bool ColorEffectC::IsEnabled() const {
    if (ColourPageInMainDialog(Model())) return false;
    return !DisabledInDialog(Model(), kDisableColorEffect);
}

// The first entry is the disabled value, which is also the default. Each enabled source then adds
// its own choices except its disabled one, so "none" is listed once and not per source. Blue
// emphasis, choice 3, becomes (3 << 16) | 1823 = 0x3071F.
sdk::SDKChoicePtrC ColorEffectC::GetChoice() const {
    DriverTags& t = ModelTags();
    std::vector<sdk::SDKLongC> items{GetDisabledValue()};
    const std::pair<sdk::SDKTagBaseC*, std::int32_t> sources[] = {{&t.m_DropOut, kDropOutId},
                                                                  {&t.m_ColorEmphasis, kEmphasisId},
                                                                  {&t.m_EmbossEnhance, kEmbossId}};
    for (const auto& [tag, id] : sources) {
        if (!tag->IsEnabled()) continue;
        sdk::SDKChoicePtrC choice = tag->GetChoice();
        const std::int32_t disabled = tag->GetDisabledLong();
        for (std::int32_t i = 0; i < choice->GetCount(); ++i) {
            const std::int32_t v = choice->GetLong(i);
            if (v != disabled) items.emplace_back((v << 16) | id);
        }
    }
    const sdk::SDKLongC first = items.front();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), first));
}

// The first setting that is not 0 wins, in the order drop-out, emphasis, emboss. Emphasis reads as
// 0 under an active drop-out anyway, so the order agrees with ColorEmphasisC::GetLong.
std::int32_t ColorEffectC::GetLong(std::int32_t) const {
    DriverTags& t = ModelTags();
    if (const std::int32_t v = t.m_DropOut.GetLong(0)) return (v << 16) | kDropOutId;
    if (const std::int32_t v = t.m_ColorEmphasis.GetLong(0)) return (v << 16) | kEmphasisId;
    if (const std::int32_t v = t.m_EmbossEnhance.GetLong(0)) return (v << 16) | kEmbossId;
    return 0;
}

// The three effects exclude each other: one at most is given a value and the others are written as
// 0. For 0x2071F the id is 1823 and n is 2, so emphasis becomes 2 and the rest 0. A value with an
// unknown id, such as 0, clears all three.
void ColorEffectC::SetLong(std::int32_t, std::int32_t value) {
    DriverTags& t = ModelTags();
    const std::int32_t id = value & 0xFFFF;
    // Shifting as unsigned brings in zeros from the left, so the sign bit cannot spread into the
    // choice.
    const std::int32_t n = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) >> 16);
    std::int32_t dropOut = 0, emphasis = 0, emboss = 0;
    if (id == kDropOutId) {
        dropOut = n;
    } else if (id == kEmphasisId) {
        emphasis = n;
    } else if (id == kEmbossId) {
        // Emboss is only on or off, so the upper half of the value is not used for it.
        emboss = 1;
    }
    const std::int32_t window = CurrentWindow(Model());
    const bool custom = (dropOut == kCustomColor || emphasis == kCustomColor) &&
                        Driver().m_Dialog.m_bDialogOpen && !Caps().m_bCustomColorByButton;
    std::optional<ChosenColour> colour;
    // The colour is fetched before anything is stored, since ColourForSet may throw and the
    // settings must then be untouched. Only windows -1, 0 and 1 may open the dialog; others can
    // just reuse a recent colour.
    if (custom) colour = ColourForSet(value, window >= -1 && window <= 1);
    t.m_DropOut.SetLongAll(dropOut);
    t.m_ColorEmphasis.SetLongAll(emphasis);
    t.m_EmbossEnhance.SetLongAll(emboss);
    if (colour) {
        t.m_DropOutRGB.SetLongAll(colour->rgb);
        t.m_DropOutRange.SetLongAll(colour->range);
    }
}

std::optional<ColorEffectC::ChosenColour> ColorEffectC::ColourForSet(std::int32_t value,
                                                                     bool mayAsk) {
    // A set at Window 0 reaches every window one after the other: the windows after the first
    // take the colour chosen for it, which the dialog's repeat guard would refuse to ask again.
    if (m_chosen && m_chosen->value == value &&
        g_colorDialogClock() - m_chosen->tick < kColorDialogPause)
        return m_chosen;
    m_chosen.reset();
    if (!mayAsk) return std::nullopt;
    DriverTags& t = ModelTags();
    // The dialog starts from the colour and range now in force. Its tick stays 0 until the dialog
    // has closed, so time spent choosing does not use up the reuse period.
    ChosenColour chosen{value, t.m_DropOutRGB.GetLong(0), t.m_DropOutRange.GetLong(0), 0};
    // A cancelled or failed dialog fails the set and leaves every setting as it was.
    const std::int32_t result =
        ShowCustomColorDialog(Model(), ::GetActiveWindow(), nullptr, chosen.rgb, chosen.range);
    if (result != 0) throw static_cast<int>(result);
    chosen.tick = g_colorDialogClock();
    m_chosen = chosen;
    return chosen;
}

std::string ColorEffectC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kEffectTexts, GetChoice()->GetLong(item));
}

bool TransparencyTypeC::IsEnabled() const {
    if (!Model().IsTwainHost()) return false;
    return Driver().IsImageType(0) || Tag(TagId::DetectPageType).GetLong(0) != 0;
}

// the colour dialog

ColorDialogClock SetColorDialogClock(ColorDialogClock clock) {
    const ColorDialogClock previous = g_colorDialogClock;
    g_colorDialogClock = clock ? clock : ::GetTickCount;
    return previous;
}

// Returns 0 and changes colour and range only when the user confirms; a cancel or an error leaves
// them alone. With a pause of 1000, a dialog closed at tick 5000 makes a call at 5400 return the
// cancel code, while one at 6000 opens again. Models that pick the colour by button skip this
// check.
std::int32_t ShowCustomColorDialog(ModelTagDriverI& driver, HWND owner, const char* title,
                                   std::int32_t& colour, std::int32_t& range) {
    if (!driver.Caps().m_bCustomColorByButton) {
        const DWORD now = g_colorDialogClock();
        // A tick of 0 means that no dialog has been opened yet, so the first call is not refused.
        if (g_lastColorDialog != 0 && now - g_lastColorDialog < kColorDialogPause)
            return sdk::PIX_ERR_CANCEL;
    }
    // Stamped before the dialog opens, so that a second call arriving while it is up is measured
    // from the opening. The stamp after the dialog moves the start of the pause to its closing.
    g_lastColorDialog = g_colorDialogClock();
    DialogLibrary library;
    const auto show = reinterpret_cast<vlmdlg::ShowColorDialogFn>(
        reinterpret_cast<void*>(library.Entry("ShowColorDialogA")));
    if (!show) return PIX_ERR_NODIALOGLIBRARY;

    sdk::SDKDriverBaseC& base = driver.TagBase();
    // The caption, the context and the header are locals that the dialog uses through pointers, so
    // they have to live until show returns.
    const std::string caption = title ? std::string(title) : base.Localize("Color Settings");
    DialogHelpContext context{&driver, kColorDialogKind};
    vlmdlg::DialogLibraryHeader header;
    FillDialogHeader(header, context, 1, caption.c_str());

    sdk::SDKChoicePtrC ranges = driver.ModelTags().m_DropOutRange.GetChoice();
    vlmdlg::ColorDialogInfo info{};
    info.size = 32;
    info.header = &header;
    info.colour = colour;
    info.fixed3 = 3;
    info.fixed36 = 36;
    info.arrayCount = 3;
    info.range = range;
    // The limits are the first and last entries of the choice, which relies on its values being in
    // ascending order.
    info.rangeMinimum = ranges->GetLong(0);
    info.rangeMaximum = ranges->GetLong(ranges->GetCount() - 1);

    std::string face = "MS Sans Serif";
    // The font specification is itself a translatable text, so a language can supply another face
    // and size. If the translation has no slash, the face set above remains and the size is 0.
    const std::int32_t points = ParseFontSpec(base.Localize("MS Sans Serif/8"), face);
    const std::int32_t result = DialogResult(show(owner, &info, face.c_str(), points));
    if (result == 0) {
        colour = info.colour;
        range = info.range;
    }
    g_lastColorDialog = g_colorDialogClock();
    return result;
}

// Edits the colour of window w, whichever window is current. The window is selected once for
// reading and again for writing, each time in its own block, so the selection is not held while
// the dialog is open.
std::int32_t EditCustomDropout(ModelTagDriverI& driver, std::int32_t w) {
    DriverTags& t = driver.ModelTags();
    std::int32_t colour = 0, range = 0;
    {
        model::WindowSelector window(driver.TagBase(), w);
        colour = t.m_DropOutRGB.GetLong(0);
        range = t.m_DropOutRange.GetLong(0);
    }
    const std::int32_t result =
        ShowCustomColorDialog(driver, ::GetActiveWindow(), nullptr, colour, range);
    if (result == 0) {
        model::WindowSelector window(driver.TagBase(), w);
        t.m_DropOutRGB.SetLongAll(colour);
        t.m_DropOutRange.SetLongAll(range);
    }
    return result;
}

}  // namespace tags

namespace {

// Turns exceptions into return codes, because the exported C functions that call it should not let
// them escape. A null driver, or one that is not a model driver, makes the cast yield null and
// returns the parameter error.
std::int32_t EditCustomDropoutOf(sdk::SDKDriverBaseC* driver, std::int32_t window) {
    auto* model = dynamic_cast<tags::ModelTagDriverI*>(driver);
    if (!model) return sdk::PIX_ERR_PARAM;
    try {
        return tags::EditCustomDropout(*model, window);
    } catch (int code) {
        return code;
    } catch (const std::bad_alloc&) {
        return -4500;
    }
}

}  // namespace

// Window 1 is the front and -1 the back. The window handle passed in is not used; the dialog is
// owned by the active window.
extern "C" std::int32_t __stdcall SDKCustomDropoutFrontFunc(sdk::SDKDriverBaseC* driver, HWND) {
    return EditCustomDropoutOf(driver, 1);
}

extern "C" std::int32_t __stdcall SDKCustomDropoutBackFunc(sdk::SDKDriverBaseC* driver, HWND) {
    return EditCustomDropoutOf(driver, -1);
}
