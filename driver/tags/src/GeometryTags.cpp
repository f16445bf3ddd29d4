#include "tags/GeometryTags.h"

#include <algorithm>
#include <cstring>

#include "common/Format.h"
#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "model/ScanRecords.h"
#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

constexpr std::int32_t kOptionUnitRotation = 0x8;
constexpr std::uint16_t kPanelXResolution = 282;

/// The inch member that a pixel tag shows.
template <TagId kInch>
auto& InchMember(DriverTags& t) {
    if constexpr (kInch == TagId::XPositionInch) {
        return t.m_XPositionInch;
    } else if constexpr (kInch == TagId::YPositionInch) {
        return t.m_YPositionInch;
    } else if constexpr (kInch == TagId::ImageWidthInch) {
        return t.m_ImageWidthInch;
    } else {
        return t.m_ImageLengthInch;
    }
}

bool Turned(std::int32_t orientation) { return orientation == 2 || orientation == 4; }

/// Whether the Y resolution follows X for the current image type.
bool YFollowsX(sdk::SDKDriverBaseC& driver) {
    const std::int32_t type = driver.GetImageType();
    if (type < 0 || type > 2) return false;
    return driver.m_Caps.m_Resolutions[3 + type].kind == 2;
}

sdk::SDKRatC InchesOf(std::int32_t pixels, std::int32_t resolution) {
    if (resolution <= 0) return {};
    return sdk::SDKRatC(pixels, resolution);
}

}  // namespace

bool DisabledInDialog(ModelTagDriverI& driver, std::int32_t mask) {
    return !driver.ModelTags().m_DisableTags.IsEnabledBit(mask);
}

bool UsesWindowArea(ModelTagDriverI& driver) {
    auto on = [&](TagId id) { return TagAt(driver, id).GetLong(0) != 0; };
    if (on(TagId::TagAutoSize) || on(TagId::VlmDeskew) || on(TagId::RecognizeDirection))
        return false;
    return !(on(TagId::TagSpreadSize) && !on(TagId::ScanningSide) && !on(TagId::TagBlankSkip));
}

sdk::SDKRatC FitSixteenBits(sdk::SDKRatC value) {
    std::int32_t n = value.Numerator();
    std::int32_t d = value.Denominator();
    auto outside = [](std::int32_t v) { return v < -32768 || v > 32767; };
    if (n != 0) {
        while (outside(n) || outside(d)) {
            n /= 2;
            d /= 2;
        }
    }
    return sdk::SDKRatC(n, d);
}

// PageSize

void PageSizeC::SetAscii(const char* text) {
    sdk::SDKDriverBaseC& driver = Driver();
    sdk::SDKPageGeometry& geometry = driver.m_Caps.m_Geometry;
    if (!m_bFirstSet) {
        m_lSavedMaxWidthPixels = geometry.m_lMaxWidthPixels;
        m_SavedMaxWidth = geometry.m_MaxWidth;
        m_lSavedMaxLengthPixels = geometry.m_lMaxLengthPixels;
        m_SavedMaxLength = geometry.m_MaxLength;
        m_bFirstSet = true;
    }
    const std::string old = GetAscii().substr(0, 127);
    SDKTagPageSizeC::SetAscii(text);
    if (GetAscii() != old) {
        DriverTags& t = ModelTags();
        for (sdk::SDKTagBaseC* area : {static_cast<sdk::SDKTagBaseC*>(&t.m_XPositionInch),
                                       static_cast<sdk::SDKTagBaseC*>(&t.m_YPositionInch),
                                       static_cast<sdk::SDKTagBaseC*>(&t.m_ImageWidthInch),
                                       static_cast<sdk::SDKTagBaseC*>(&t.m_ImageLengthInch)})
            area->SetRationalAll(area->GetRational(0));
        SettingChanged(Model());
    }
    ApplyPageSize();
}

void PageSizeC::RestoreValue() {
    const std::string old = GetAscii().substr(0, 255);
    SDKTagPageSizeC::RestoreValue();
    if (GetAscii().substr(0, 255) != old) SettingChanged(Model());
    ApplyPageSize();
}

void PageSizeC::ApplyPageSize() {
    DriverTags& t = ModelTags();
    try {
        UpdatePageLimits();
        sdk::SDKRatC width, length;
        GetPageDimensions(&width, &length);
        // The rotation follows the chosen item; it is no longer the user's own choice.
        Members().m_bPageSizeRotatable = false;
        if (t.m_OptionUnit.GetLong(0) & kOptionUnitRotation) {
            t.m_TagRotationPage.SetLong(0, IsRotatedItem(GetCurrentIndex()) ? 1 : 0);
            ApplyDeviceLimits(width, length, t.m_TagRotationPage.GetLong(0) != 0);
        } else {
            t.m_TagRotationPage.SetLong(0, 0);
        }
        if (Turned(t.m_DataOrientation.GetLong(0))) std::swap(width, length);
        Model().SetRationalCheckAllWindows(t.m_ImageWidthInch, 0, width, 0);
        Model().SetRationalCheckAllWindows(t.m_ImageLengthInch, 0, length, 0);
    } catch (int) {
        // The new size stays selected; a tag that refuses its part keeps its value.
    }
}

std::int32_t PageSizeC::FindPageSize(const char* name) const {
    sdk::SDKChoicePtrC choice = GetChoice();
    for (std::int32_t i = 0; i < choice->GetCount(); ++i)
        if (choice->GetAscii(i) == name) return i;
    return -1;
}

std::int32_t PageSizeC::GetCurrentIndex() const {
    sdk::SDKChoicePtrC choice = GetChoice();
    const std::string current = GetAscii();
    for (std::int32_t i = 0; i < choice->GetCount(); ++i)
        if (sdk::EqualNoCase(choice->GetAscii(i).c_str(), current.c_str())) return i;
    return -1;
}

void PageSizeC::GetPageDimensions(sdk::SDKRatC* width, sdk::SDKRatC* length) const {
    sdk::SDKRatC w, l;
    SDKTagPageSizeC::GetPageDimensions(&w, &l, false);
    // On the scan flow's grid of 1/12000 inch, in 16-bit terms, as the scan area expects them.
    model::RationalTo16(&w, w);
    model::RationalTo16(&l, l);
    if (m_bFirstSet && m_SavedMaxWidth.Numerator() > 0) w = std::min(w, m_SavedMaxWidth);
    if (m_bFirstSet && m_SavedMaxLength.Numerator() > 0) l = std::min(l, m_SavedMaxLength);
    if (width) *width = w;
    if (length) *length = l;
}

void PageSizeC::GetNamedDimensions(sdk::SDKRatC* width, sdk::SDKRatC* length) const {
    sdk::SDKRatC w, l;
    switch (ModelTags().m_DataOrientation.GetLong(0)) {
    case 1:
    case 3:
        w = m_PageWidth, l = m_PageLength;
        break;
    case 2:
    case 4:
        w = m_PageLength, l = m_PageWidth;
        break;
    default:
        break;
    }
    if (width) *width = w;
    if (length) *length = l;
}

sdk::SDKRatC PageSizeC::NamedWidth() const {
    sdk::SDKRatC w, l;
    GetPageDimensions(&w, &l);
    return Turned(ModelTags().m_ScanOrientation.GetLong(0)) ? l : w;
}

sdk::SDKRatC PageSizeC::ToNamedSize(sdk::SDKRatC value) const {
    if (!m_bNamedSize) return value;
    const sdk::SDKRatC size = NamedWidth();
    if (size.Numerator() == 0) return value;
    return value * m_PageWidth / size;
}

sdk::SDKRatC PageSizeC::FromNamedSize(sdk::SDKRatC value) const {
    if (!m_bNamedSize || m_PageWidth.Numerator() == 0) return value;
    return value * NamedWidth() / m_PageWidth;
}

void PageSizeC::UpdatePageLimits() {
    DriverTags& t = ModelTags();
    sdk::SDKRatC width, length;
    GetPageDimensions(&width, &length);
    bool rotated = t.m_TagRotationPage.GetLong(0) != 0;
    if ((t.m_OptionUnit.GetLong(0) & kOptionUnitRotation) && Turned(t.m_ScanOrientation.GetLong(0)))
        rotated = !rotated;
    ApplyDeviceLimits(width, length, rotated);
}

void PageSizeC::ApplyDeviceLimits(sdk::SDKRatC width, sdk::SDKRatC length, bool rotated) {
    DriverTags& t = ModelTags();
    const std::int32_t widthPixels = (width * t.m_XResolution.GetRational(0)).ToLong();
    const std::int32_t lengthPixels = (length * t.m_YResolution.GetRational(0)).ToLong();
    // This model's table of named sizes is empty, so the size is never a named one.
    sdk::SDKPageGeometry& geometry = Driver().m_Caps.m_Geometry;
    if (!rotated) {
        geometry.m_lMaxWidthPixels = std::max(widthPixels, m_lSavedMaxWidthPixels);
        geometry.m_lMaxLengthPixels = std::max(lengthPixels, m_lSavedMaxLengthPixels);
        geometry.m_MaxWidth = FromNamedSize(m_SavedMaxWidth);
        geometry.m_MaxLength = FromNamedSize(m_SavedMaxLength);
        if (!m_bNamedSize) m_PageWidth = width, m_PageLength = length;
    } else {
        geometry.m_lMaxWidthPixels = std::max(widthPixels, m_lSavedMaxLengthPixels);
        geometry.m_lMaxLengthPixels = std::max(lengthPixels, m_lSavedMaxWidthPixels);
        geometry.m_MaxWidth = FromNamedSize(m_SavedMaxLength);
        geometry.m_MaxLength = FromNamedSize(m_SavedMaxWidth);
        if (!m_bNamedSize) m_PageWidth = length, m_PageLength = width;
    }
}

// XResolution, YResolution

template <typename Base, TagId kId>
void ResolutionTagC<Base, kId>::SetRational(std::int32_t element, sdk::SDKRatC value) {
    const sdk::SDKRatC old = this->GetRational(element);
    Base::SetRational(element, value);
    if (this->GetRational(element) != old) {
        UpdateSizeLimits();
        // A set of either resolution is announced under the horizontal one; a restore under its
        // own.
        SettingChanged(this->Model(), kPanelXResolution);
    }
    this->Members().m_bLowResolution = value.ToLong() < 400;  // on every set, changed or not
    if constexpr (kId == TagId::XResolution) this->Model().RecomputeScanLock();
}

template <typename Base, TagId kId>
void ResolutionTagC<Base, kId>::RestoreValue() {
    const sdk::SDKRatC old = this->GetRational(0);
    Base::RestoreValue();
    if (this->GetRational(0) != old) {
        UpdateSizeLimits();
        SettingChanged(this->Model(), kPanelId);
    }
}

template <typename Base, TagId kId>
void ResolutionTagC<Base, kId>::UpdateSizeLimits() {
    DriverTags& t = this->ModelTags();
    sdk::SDKPageGeometry& g = this->Driver().m_Caps.m_Geometry;
    const bool rotated = t.m_TagRotationPage.GetLong(0) != 0;
    if constexpr (kId == TagId::XResolution) {
        const std::int32_t x = this->GetRational(0).ToLong();
        const std::int32_t m = this->Members().m_MaxXResolution.ToLong();
        g.m_MinWidth = InchesOf(rotated ? g.m_lMinLengthPixels : g.m_lMinWidthPixels, x);
        g.m_MaxWidth = InchesOf(rotated ? g.m_lMaxLengthPixels : g.m_lMaxWidthPixels, m);
        t.m_PageSize.UpdatePageLimits();
        if (YFollowsX(this->Driver())) t.m_YResolution.UpdateSizeLimits();
    } else {
        const std::int32_t y = this->GetRational(0).ToLong();
        const std::int32_t m = this->Members().m_MaxYResolution.ToLong();
        g.m_MinLength = InchesOf(rotated ? g.m_lMinWidthPixels : g.m_lMinLengthPixels, y);
        g.m_MaxLength = InchesOf(rotated ? g.m_lMaxWidthPixels : g.m_lMaxLengthPixels, m);
        t.m_PageSize.UpdatePageLimits();
    }
}

template class ResolutionTagC<sdk::SDKTagXResolutionC, TagId::XResolution>;
template class ResolutionTagC<sdk::SDKTagYResolutionC, TagId::YResolution>;

std::string XResolutionC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ResolutionTagC::GetChoiceString(item, mask);
    return LocalFormat(*this, "%d dpi", GetChoice()->GetRational(item).ToLong());
}

sdk::SDKChoicePtrC YResolutionC::GetChoice() const {
    if (!YFollowsX(Driver())) model::WriteDriverLog("YResolution: not implemented");
    return ModelTags().m_XResolution.GetChoice();
}

// the orientations

namespace {

constexpr std::int32_t kOrientationSupport = 13000;
const sdk::SDKLongC kFourTurns[] = {1, 2, 3, 4};

}  // namespace

sdk::SDKChoicePtrC ScanOrientationC::GetChoice() const {
    if (Model().GetModelValue(kOrientationSupport, 0) != 0 && Caps().m_bScanOrientationChoices)
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(kFourTurns, 1));
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(1));
}

void ScanOrientationC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t before = GetLong(element);
    if (value != before && !m_bSetting) {
        m_bSetting = true;
        auto clear = qx::ScopeExit([this] { m_bSetting = false; });
        DriverTags& t = ModelTags();
        if (value == 1 || value == 3) {
            t.m_PageOrientation.SetLongAll(1);
        } else if (value == 2 || value == 4) {
            if (t.m_OptionUnit.GetLong(0) & kOptionUnitRotation) {
                sdk::SDKRatC width, length;
                t.m_PageSize.GetPageDimensions(&width, &length);
                t.m_PageSize.ApplyDeviceLimits(width, length, t.m_TagRotationPage.GetLong(0) == 0);
            }
            t.m_PageOrientation.SetLongAll(2);
        }
    }
    SDKTagScanOrientationC::SetLong(element, value);
}

std::string ScanOrientationC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    static constexpr LongItem kTurns[] = {
        {1, "0 degrees"}, {2, "90 degrees"}, {3, "180 degrees"}, {4, "270 degrees"}};
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    return ListItemText(*this, kTurns, GetChoice()->GetLong(item));
}

sdk::SDKChoicePtrC DataOrientationC::GetChoice() const {
    if (Model().GetModelValue(kOrientationSupport, 0) != 0 && Caps().m_bDataOrientationChoices)
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(kFourTurns, 1));
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(1));
}

std::int32_t DataOrientationC::GetLong(std::int32_t element) const {
    const std::int32_t value = SDKTagDataOrientationC::GetLong(element);
    const model::DriverMembersC& m = Members();
    const bool scanRead = Driver().UseScanCopy() || m.m_bInPageLoaded || Model().IsPanelPrescan();
    return scanRead ? Model().GetDuplexOrientation(value) : value;
}

std::int32_t PageOrientationC::GetLong(std::int32_t element) const {
    if (ModelTags().m_DataOrientation.GetLong(0) == 4) return 2;
    return SDKTagPageOrientationC::GetLong(element);
}

// the scan area

template <typename Base, TagId kId, TagId kResolution, bool kSize>
bool InchTagC<Base, kId, kResolution, kSize>::IsEnabled() const {
    if (this->Driver().ScanCopyActive()) return true;
    return UsesWindowArea(this->Model());
}

template <typename Base, TagId kId, TagId kResolution, bool kSize>
sdk::SDKChoicePtrC InchTagC<Base, kId, kResolution, kSize>::GetChoice() const {
    sdk::SDKChoicePtrC range = Base::GetChoice();
    auto reduce = [](sdk::SDKRatC r) { return sdk::SDKRatC(r.Numerator(), r.Denominator()); };
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(
        reduce(range->GetRational(0xFFFF)), reduce(range->GetRational(0xFFFE)),
        reduce(range->GetRational(0xFFFD)), reduce(range->GetRationalDefault(0)), 1));
}

template <typename Base, TagId kId, TagId kResolution, bool kSize>
std::string InchTagC<Base, kId, kResolution, kSize>::GetValueString(std::int32_t element,
                                                                    std::uint32_t mask) {
    DriverTags& t = this->ModelTags();
    if (kSize && t.m_TagAutoSize.GetLong(0) != 0) return this->Driver().Localize("Auto");
    if (t.m_Units.GetLong(0) == 0) {
        const sdk::SDKRatC pixels = this->GetRational(0) * this->Tag(kResolution).GetRational(0);
        return qx::Format("%d", pixels.ToLong());
    }
    return DotToLocaleDecimal(Base::GetValueString(element, mask));
}

template <typename Base, TagId kId, TagId kResolution, bool kSize>
void InchTagC<Base, kId, kResolution, kSize>::SetValueStringAt(std::int32_t element,
                                                               const char* text,
                                                               std::uint32_t mask) {
    const std::string dotted = LocaleDecimalToDot(text ? text : "");
    Base::SetValueStringAt(element, dotted.c_str(), mask);
}

template <typename Base, TagId kId, TagId kResolution, bool kSize>
void InchTagC<Base, kId, kResolution, kSize>::SetRational(std::int32_t element,
                                                          sdk::SDKRatC value) {
    const sdk::SDKRatC old = this->GetRational(element);
    sdk::SDKTagRatC::SetRational(element, FitSixteenBits(value));
    if (this->GetRational(element) == old) return;
    if constexpr (!kSize) sdk::SDKTagRatC::SetRational(element, sdk::SDKTagRatC::GetRational(0));
    this->ModelTags().m_UserPreference.OnSettingChanged();
}

template <typename Base, TagId kId, TagId kResolution, bool kSize>
void InchTagC<Base, kId, kResolution, kSize>::RestoreValue() {
    const sdk::SDKRatC old = this->GetRational(0);
    Base::RestoreValue();
    if (this->GetRational(0) != old) this->ModelTags().m_UserPreference.OnSettingChanged();
}

template <typename Base, TagId kId, TagId kResolution, bool kSize>
sdk::SDKRatC InchTagC<Base, kId, kResolution, kSize>::GetNamedRational(std::int32_t element) {
    return this->ModelTags().m_PageSize.ToNamedSize(this->GetRational(element));
}

template <typename Base, TagId kId, TagId kResolution, bool kSize>
void InchTagC<Base, kId, kResolution, kSize>::SetNamedRational(std::int32_t element,
                                                               sdk::SDKRatC value) {
    this->SetRational(element, this->ModelTags().m_PageSize.FromNamedSize(value));
}

template class InchTagC<sdk::SDKTagXPositionInchC, TagId::XPositionInch, TagId::XResolution, false>;
template class InchTagC<sdk::SDKTagYPositionInchC, TagId::YPositionInch, TagId::YResolution, false>;
template class InchTagC<sdk::SDKTagImageWidthInchC, TagId::ImageWidthInch, TagId::XResolution,
                        true>;
template class InchTagC<sdk::SDKTagImageLengthInchC, TagId::ImageLengthInch, TagId::YResolution,
                        true>;

template <typename Base, TagId kId, TagId kInch, TagId kResolution, bool kSize>
sdk::SDKChoicePtrC PixelTagC<Base, kId, kInch, kResolution, kSize>::GetChoice() const {
    sdk::SDKTagBaseC& inch = this->Tag(kInch);
    if (inch.IsEnabled()) return Base::GetChoice();
    std::int32_t value = 0;
    if constexpr (kSize)
        value = (inch.GetRational(0) * this->Tag(kResolution).GetRational(0)).ToLong();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(value));
}

template <typename Base, TagId kId, TagId kInch, TagId kResolution, bool kSize>
std::int32_t PixelTagC<Base, kId, kInch, kResolution, kSize>::GetPixels(std::int32_t element) {
    const sdk::SDKRatC inches = InchMember<kInch>(this->ModelTags()).GetNamedRational(element);
    return (inches * this->Tag(kResolution).GetRational(0)).ToLong();
}

template <typename Base, TagId kId, TagId kInch, TagId kResolution, bool kSize>
void PixelTagC<Base, kId, kInch, kResolution, kSize>::SetPixels(std::int32_t element,
                                                                std::int32_t pixels) {
    const sdk::SDKRatC inches = sdk::SDKRatC(pixels) / this->Tag(kResolution).GetRational(0);
    InchMember<kInch>(this->ModelTags()).SetNamedRational(element, inches);
}

template class PixelTagC<sdk::SDKTagXPositionC, TagId::XPosition, TagId::XPositionInch,
                         TagId::XResolution, false>;
template class PixelTagC<sdk::SDKTagYPositionC, TagId::YPosition, TagId::YPositionInch,
                         TagId::YResolution, false>;
template class PixelTagC<sdk::SDKTagImageWidthC, TagId::ImageWidth, TagId::ImageWidthInch,
                         TagId::XResolution, true>;
template class PixelTagC<sdk::SDKTagImageLengthC, TagId::ImageLength, TagId::ImageLengthInch,
                         TagId::YResolution, true>;

}  // namespace tags
