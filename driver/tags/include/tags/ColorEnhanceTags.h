#pragma once
// Colour enhancement and image quality tags: enhanced colour for feeder and flatbed, punch-hole
// removal, speed or quality, moire reduction, transparency and background removal, and the text
// that warns of settings that cannot be scanned.

#include <utility>

#include "sdk/StandardTags.h"
#include "tags/DoubleFeedTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// The resolutions that the moire and quality rules compare: the current ones while both sides
/// share one setting, else the highest of every window.
std::pair<std::int32_t, std::int32_t> ComparedResolutions(ModelTagDriverI& driver);

/// Enhanced colour of one document place: offered with a smoothing mode, then in the dialog of
/// more settings or for a colour page.
template <TagId kId, std::int32_t model::ModelCapabilities::*kDefault>
class EnhancedColorPlaceC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, kId>> {
public:
    using SetNoticeC<ModelTagC<sdk::SDKTagLongC, kId>>::SetNoticeC;
    bool IsEnabled() const override {
        const model::ModelCapabilities& c = this->Caps();
        if (!c.m_bSmoothingGray && !c.m_bSmoothingColor) return false;
        return this->Model().IsMoreDialogOpen() || this->Driver().GetImageType() == 2;
    }
    sdk::SDKChoicePtrC GetChoice() const override {
        static const std::vector<sdk::SDKLongC> items{0, 1};
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceListLongC(std::span(items), this->Caps().*kDefault));
    }
    std::int32_t GetDisabledValue() const override { return this->Caps().m_lEnhancedColorDisabled; }
};

using FilterEnhancedColorFeederC =
    EnhancedColorPlaceC<TagId::FilterEnhancedColorFeeder,
                        &model::ModelCapabilities::m_lEnhancedColorDefault>;
using FilterEnhancedColorFlatbedC =
    EnhancedColorPlaceC<TagId::FilterEnhancedColorFlatbed,
                        &model::ModelCapabilities::m_lEnhancedColorFlatbedDefault>;

/// The enhanced colour of the current document place.
class FilterEnhancedColorC : public ModelTagC<sdk::SDKTagLongC, TagId::FilterEnhancedColor> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override { return Place().GetLong(element); }
    void SetLong(std::int32_t element, std::int32_t value) override {
        Place().SetLong(element, value);
    }
    std::int32_t GetDisabledValue() const override { return Caps().m_lEnhancedColorDisabled; }

private:
    sdk::SDKTagBaseC& Place() const;
};

/// FilterEnhancedColor below 600 dpi, for the scan-mode list.
class FilterEnhancedColorInternalC
    : public ModelTagC<sdk::SDKTagLongC, TagId::FilterEnhancedColorInternal> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override { return Color().GetChoice(); }
    std::int32_t GetLong(std::int32_t element) const override { return Color().GetLong(element); }
    void SetLong(std::int32_t element, std::int32_t value) override {
        Color().SetLong(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
    std::int32_t GetDisabledValue() const override { return Color().GetDisabledLong(); }

private:
    sdk::SDKTagBaseC& Color() const { return Tag(TagId::FilterEnhancedColor); }
};

using TagDeleteHoleC = SetNoticeC<ListTagC<TagId::TagDeleteHole, kOffOn, 0, 0>>;

/// Speed or image quality; from 400 dpi on, differing sides leave only quality.
class TagImageQualityC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, TagId::TagImageQuality>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override;

private:
    bool QualityOnly() const;
};

/// Moire reduction, up to the model's highest resolution.
class TagMoireRemoveC : public SetNoticeC<ModelTagC<sdk::SDKTagLongC, TagId::TagMoireRemove>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override { return 1; }
};

class TransparentAndGroundColorRemoveEnableC
    : public SetNoticeC<ListTagC<TagId::TransparentAndGroundColorRemoveEnable, kOffOn, 0, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
};

class TransparentAndGroundColorRemoveManualC
    : public SetNoticeC<RangeTagC<TagId::TransparentAndGroundColorRemoveManual, 1, 7, 1, 4, 4>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override {
        return Tag(TagId::TransparentAndGroundColorRemoveEnable).GetLong(0) != 0;
    }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

/// A warning while the settings cannot be scanned; writing it changes nothing it reads.
class ScannerMemoryCheckCommentC
    : public ModelTagC<sdk::SDKTagAsciiC, TagId::ScannerMemoryCheckComment> {
public:
    using ModelTagC::ModelTagC;
    std::string GetAscii() const override;
};

}  // namespace tags
