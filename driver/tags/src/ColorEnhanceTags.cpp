#include "tags/ColorEnhanceTags.h"

#include "tags/ModelTags.h"
#include "tags/TagText.h"

namespace tags {
namespace {

constexpr std::int32_t kQualityFrom = 400;
constexpr std::int32_t kEnhancedColorBelow = 600;
constexpr std::int32_t kMoireThinList = 300;

bool Smoothing(const model::ModelCapabilities& c) {
    return c.m_bSmoothingGray || c.m_bSmoothingColor;
}

std::int32_t Whole(const sdk::SDKTagBaseC& tag) { return tag.GetRational(0).ToLong(); }

sdk::SDKChoicePtrC List(std::vector<sdk::SDKLongC> items, std::int32_t def) {
    return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(std::move(items), def));
}

bool AtLeastQualityResolution(std::pair<std::int32_t, std::int32_t> r) {
    return r.first >= kQualityFrom || r.second >= kQualityFrom;
}

}  // namespace

std::pair<std::int32_t, std::int32_t> ComparedResolutions(ModelTagDriverI& driver) {
    if (!driver.CheckDuplexSameSetting()) return driver.GetMaxWindowResolution();
    DriverTags& t = driver.ModelTags();
    return {Whole(t.m_XResolution), Whole(t.m_YResolution)};
}

bool FilterEnhancedColorC::IsEnabled() const { return Smoothing(Caps()); }

sdk::SDKChoicePtrC FilterEnhancedColorC::GetChoice() const {
    return List({0, 1}, Caps().m_lEnhancedColorDefault);
}

sdk::SDKTagBaseC& FilterEnhancedColorC::Place() const {
    if (Tag(TagId::DocumentPlace).GetLong(0) == 1) return Tag(TagId::FilterEnhancedColorFlatbed);
    return Tag(TagId::FilterEnhancedColorFeeder);
}

bool FilterEnhancedColorInternalC::IsEnabled() const {
    return Smoothing(Caps()) && Whole(Tag(TagId::XResolution)) < kEnhancedColorBelow;
}

// quality and moire

bool TagImageQualityC::IsEnabled() const {
    if (!Caps().m_bImageQuality) return false;
    if (Model().IsMoreDialogOpen()) return true;
    return AtLeastQualityResolution(ComparedResolutions(Model()));
}

bool TagImageQualityC::QualityOnly() const {
    return !Model().CheckDuplexSameSetting() &&
           AtLeastQualityResolution(Model().GetMaxWindowResolution());
}

sdk::SDKChoicePtrC TagImageQualityC::GetChoice() const {
    if (QualityOnly()) return List({1}, 1);
    return List({0, 1}, 0);
}

std::int32_t TagImageQualityC::GetLong(std::int32_t element) const {
    if (QualityOnly()) return 1;
    return SetNoticeC::GetLong(element);
}

std::string TagImageQualityC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SetNoticeC::GetChoiceString(item, mask);
    static constexpr LongItem kTexts[] = {{0, "Speed priority"}, {1, "Image quality priority"}};
    return ListItemText(*this, kTexts, GetChoice()->GetLong(item));
}

std::int32_t TagImageQualityC::GetDisabledValue() const {
    if (!Caps().m_bImageQuality) return 0;
    return Tag(TagId::TagMoireRemove).GetLong(0) == 3 ? 1 : 0;
}

bool TagMoireRemoveC::IsEnabled() const {
    const model::ModelCapabilities& c = Caps();
    if (!c.m_bMoireRemove) return false;
    if (Model().IsMoreDialogOpen()) return true;
    DriverTags& t = ModelTags();
    if (Driver().IsImageType(0) && t.m_FilterTextEnhancedEx.IsHiSpeedMode()) return false;
    if (t.m_FilterAsc.GetLong(0) == 1) return false;
    const auto [x, y] = ComparedResolutions(Model());
    return x <= c.m_lMoireRemoveMaxResolution || y <= c.m_lMoireRemoveMaxResolution;
}

sdk::SDKChoicePtrC TagMoireRemoveC::GetChoice() const {
    if (Whole(Tag(TagId::XResolution)) == kMoireThinList && !Model().IsMoreDialogOpen())
        return List({1, 3}, 1);
    return List({1, 2, 3}, 1);
}

std::string TagMoireRemoveC::GetChoiceString(std::int32_t item, std::uint32_t mask) {
    if (mask != 0) return SetNoticeC::GetChoiceString(item, mask);
    static constexpr LongItem kTexts[] = {
        {1, "None"}, {2, "High Speed Moire Reduction"}, {3, "High Quality Moire Reduction"}};
    return ListItemText(*this, kTexts, GetChoice()->GetLong(item));
}

// transparency and background

bool TransparentAndGroundColorRemoveEnableC::IsEnabled() const {
    if (!Caps().m_bTransparentAndGroundColorRemove) return false;
    DriverTags& t = ModelTags();
    if (Driver().IsImageType(0) && t.m_FilterTextEnhancedEx.GetLong(0) != 0) return false;
    // While a scan runs (on whichever thread asks) or a page is loaded, sides of differing
    // settings rule the removal out.
    const model::DriverMembersC& m = Members();
    if ((m.m_bInPageLoaded || Driver().ScanCopyActive()) && !m.m_bDuplexSameSetting) return false;
    return t.m_DetectPageType.GetLong(0) == 0;
}

std::string TransparentAndGroundColorRemoveManualC::GetChoiceString(std::int32_t item,
                                                                    std::uint32_t mask) {
    if (mask != 0) return SetNoticeC::GetChoiceString(item, mask);
    return DotToLocaleDecimal(
        LocalFormat(*this, "%d", GetChoice()->GetLong(item).operator std::int32_t()));
}

std::string ScannerMemoryCheckCommentC::GetAscii() const {
    if (!Model().IsScanLocked(0)) return {};
    return Driver().Localize("!!! With the present setting, it is not possible to scan. !!!");
}

}  // namespace tags
