#include "tags/BorderTags.h"

#include "common/ScopeGuard.h"
#include "model/DriverLog.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

constexpr const char* kLegal = "Legal - 8.5 x 14 in";
constexpr const char* kLegalRotated = "Legal (Rotated) - 14 x 8.5 in";
constexpr std::int32_t kOptionUnitRotation = 0x8;

}  // namespace

// border

sdk::SDKChoicePtrC BorderModeMethodC::GetChoice() const {
    if (AutoDetectionForbidden(Model())) return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(1));
    return ListTagC::GetChoice();
}

sdk::SDKChoicePtrC BorderMarginMMBaseC::GetChoice() const {
    const model::ModelCapabilities& caps = Caps();
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(
        caps.m_lBorderMarginMin, caps.m_lBorderMarginMax, 1, caps.m_lBorderMarginDefault));
}

sdk::SDKChoicePtrC BorderModeC::GetChoice() const {
    static const sdk::SDKLongC values[] = {0, 1, 2, 3};
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(values, 0));
}

std::string BorderModeC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return ModelTagC::GetChoiceString(item, mask);
    const std::int32_t value = BorderModeC::GetChoice()->GetLong(item);
    if (value == 0) return Driver().Localize("Standard Page Size");
    // The method's text as its current choice offers it.
    sdk::SDKTagBaseC& method = Tag(TagId::BorderModeMethod);
    const sdk::SDKChoicePtrC methods = method.GetChoice();
    for (std::int32_t i = 0; i < methods->GetCount(); ++i)
        if (methods->GetLong(i) == value) return ListItemText(*this, kBorderMethods, value);
    return Driver().Localize("unknown");
}

std::int32_t BorderModeC::GetLong(std::int32_t element) const {
    if (Tag(TagId::TagAutoSize).GetLong(element) == 0) return 0;
    return Tag(TagId::BorderModeMethod).GetLong(element);
}

void BorderModeC::SetLong(std::int32_t element, std::int32_t value) {
    DriverTags& t = ModelTags();
    if (value == 0) {
        t.m_TagAutoSize.SetLong(element, 0);
        return;
    }
    t.m_TagAutoSize.SetLong(element, 1);
    t.m_BorderModeMethod.SetLong(element, value);
}

// spread size

std::int32_t TagSpreadSizeC::GetLong(std::int32_t element) const {
    if (!Caps().m_bSpreadSizeSupported) return 0;
    const std::int32_t value = SDKTagLongC::GetLong(element);
    if (value == 0) return 0;
    if (!Driver().UseScanCopy() && !Model().IsPanelPrescan()) return value;
    // A scan of both sides or with blank skipping never uses spread size.
    DriverTags& t = ModelTags();
    if (t.m_ScanningSide.UserGetLong(element) != 0 || t.m_TagBlankSkip.UserGetLong(element) != 0)
        return 0;
    return value;
}

void TagSpreadSizeC::SetLong(std::int32_t element, std::int32_t value) {
    if (value == 1) {
        DriverTags& t = ModelTags();
        if (Driver().m_bStarted) ReapplyPageSize(Model());  // else the start applies it
        t.m_TagBlankSkip.SetLong(element, 0);
    }
    SetWithNotice(element, value);
}

// rotation

bool RotationOffered(ModelTagDriverI& driver) {
    return (TagAt(driver, TagId::OptionUnit).GetLong(0) & kOptionUnitRotation) != 0;
}

template <TagId kId, bool kGuarded>
std::int32_t RotationTagC<kId, kGuarded>::GetLong(std::int32_t) const {
    if (!RotationOffered(this->Model())) return 0;
    const PageSizeC& sizes = this->ModelTags().m_PageSize;
    return sizes.IsRotatedItem(sizes.GetCurrentIndex()) ? 1 : 0;
}

template <TagId kId, bool kGuarded>
void RotationTagC<kId, kGuarded>::SetLong(std::int32_t, std::int32_t value) {
    PageSizeC& sizes = this->ModelTags().m_PageSize;
    if constexpr (kGuarded) {
        static bool s_bSetting = false;  // the page size's own set comes back here
        if (s_bSetting || !this->Members().m_bPageSizeRotatable) return;
        s_bSetting = true;
        auto clear = qx::ScopeExit([] { s_bSetting = false; });
        sizes.SelectRotation(value != 0);
    } else {
        sizes.SelectRotation(value != 0);
    }
}

template class RotationTagC<TagId::TagRotationPage, true>;
template class RotationTagC<TagId::PageSizeRotated, false>;

// text direction

bool RecognizeDirectionC::IsEnabled() const { return !AutoDetectionForbidden(Model()); }

namespace {

/// Turns DataOrientation as an orientation code says; a failure is logged and leaves it.
void TurnData(ModelTagDriverI& driver, std::int32_t code) {
    try {
        driver.SetDataOrientationCode(code);
    } catch (int error) {
        model::WriteDriverLogF("DataOrientation not turned: %d", error);
    }
}

}  // namespace

void RecognizeDirectionC::SetLong(std::int32_t element, std::int32_t value) {
    const std::int32_t old = GetLong(element);
    if (old == 0 && value == 1) TurnData(Model(), Caps().m_lVlmScanOrientationDefault);
    SDKTagLongC::SetLong(element, value);
    if (old == 1 && value == 0) TurnData(Model(), Tag(TagId::VlmScanOrientation).GetLong(0));
    if (GetLong(element) != old) SettingChanged(Model());
}

// Legal

std::int32_t PageSizeLegalC::GetLong(std::int32_t) const {
    const std::string size = Tag(TagId::PageSize).GetAscii();
    sdk::SDKDriverBaseC& driver = Driver();
    for (const char* legal : {kLegal, kLegalRotated})
        if (size == legal || size == driver.Localize(legal)) return 1;
    return 0;
}

void PageSizeLegalC::SetLong(std::int32_t, std::int32_t value) {
    sdk::SDKTagBaseC& size = Tag(TagId::PageSize);
    if (value != 0) {
        size.SetAscii(kLegal);
    } else {
        size.SetDefault();
    }
}

}  // namespace tags
