#include "tags/FilterTags.h"

#include "tags/FormatTags.h"
#include "tags/ModelTags.h"

namespace tags {
namespace {

/// The halftone rule of speck erase: text enhancement off and the Dither item of value 2 (error
/// diffusion) chosen.
bool PlainHalftoneWithoutEnhancement(DriverTags& t) {
    return t.m_FilterTextEnhanced.GetLong(0) == 0 && HasChoiceValue2(t.m_Dither);
}

/// In a main dialog a grey or colour page rules the erase filters out unless page types are
/// detected.
bool GreyPageWithoutDetection(ModelTagDriverI& driver) {
    return !driver.TagBase().IsImageType(0) && driver.ModelTags().m_DetectPageType.GetLong(0) == 0;
}

}  // namespace

bool TagGomiEraseC::IsEnabled() const {
    const model::DriverMembersC& m = Members();
    if (Model().IsMainDialogOpen()) {
        if (GreyPageWithoutDetection(Model())) return false;
        if (PlainHalftoneWithoutEnhancement(ModelTags())) return false;
    } else if (Driver().UseScanCopy() || Model().IsPanelPrescan() || m.m_bInPageLoaded) {
        if (PlainHalftoneWithoutEnhancement(ModelTags())) return false;
    }
    return Caps().m_bGomiEraseAvailable;
}

bool TagNotchEraseC::IsEnabled() const {
    if (Model().IsMainDialogOpen() && GreyPageWithoutDetection(Model())) return false;
    return Caps().m_bNotchEraseAvailable;
}

bool VlmDeskewC::IsEnabled() const {
    if (!Caps().m_bVlmDeskewAvailable) return false;
    if (Members().m_bReScanSetup || Model().IsMoreDialogOpen()) return true;
    return !ModelTags().m_FilterTextEnhancedEx.IsHiSpeedMode();
}

std::int32_t VlmDeskewC::GetLong(std::int32_t element) const {
    if (Members().m_ScannerState.flags[0] != 0 && Model().IsHiSpeedInAnyWindow()) return 0;
    return SetNoticeC::GetLong(element);
}

bool DeskewCompatibleC::IsEnabled() const { return ModelTags().m_VlmDeskew.IsEnabled(); }
sdk::SDKChoicePtrC DeskewCompatibleC::GetChoice() const {
    return ModelTags().m_VlmDeskew.GetChoice();
}
std::int32_t DeskewCompatibleC::GetLong(std::int32_t element) const {
    return ModelTags().m_VlmDeskew.GetLong(element);
}
void DeskewCompatibleC::SetLong(std::int32_t element, std::int32_t value) {
    ModelTags().m_VlmDeskew.SetLong(element, value);
}
std::int32_t DeskewCompatibleC::GetDisabledValue() const {
    return ModelTags().m_VlmDeskew.GetDisabledValue();
}

bool CropDetectC::IsEnabled() const {
    return Model().IsMoreDialogOpen() || !ModelTags().m_FilterTextEnhancedEx.IsHiSpeedMode();
}

std::int32_t CropDetectC::GetDisabledValue() const {
    if (Model().IsMoreDialogOpen() || !ModelTags().m_FilterTextEnhancedEx.IsHiSpeedMode() ||
        Driver().UseScanCopy())
        return 0;
    return 2;
}

bool EdgeEmphasisC::IsEnabled() const {
    if (!Caps().m_bEdgeEmphasisAvailable) return false;
    if (Model().IsMoreDialogOpen()) return true;
    return !ModelTags().m_FilterTextEnhancedEx.IsExtendedMode();
}

sdk::SDKChoicePtrC EdgeEmphasisC::GetChoice() const {
    static const std::vector<sdk::SDKLongC> items{0, 1};
    return sdk::SDKChoicePtrC(
        new sdk::SDKChoiceListLongC(std::span(items), Caps().m_lEdgeEmphasisDefault));
}

bool EdgeEmphasisIntensityC::IsEnabled() const {
    return ModelTags().m_EdgeEmphasis.GetLong(0) == 1;
}

bool EdgeEmphasisExC::IsEnabled() const { return ModelTags().m_EdgeEmphasis.IsEnabled(); }

std::int32_t EdgeEmphasisExC::GetLong(std::int32_t element) const {
    DriverTags& t = ModelTags();
    if (t.m_EdgeEmphasis.GetLong(element) != 0) return t.m_EdgeEmphasisIntensity.GetLong(element);
    return Caps().m_lEdgeEmphasisIntensityDefault;
}

void EdgeEmphasisExC::SetLong(std::int32_t element, std::int32_t value) {
    EdgeStrengthC::SetLong(element, value);
    DriverTags& t = ModelTags();
    t.m_EdgeEmphasis.SetLong(element, 1);
    t.m_EdgeEmphasisIntensity.SetLong(element, value);
}

}  // namespace tags
