#pragma once
// Noise removal, deskew, crop and edge tags.

#include "sdk/StandardTags.h"
#include "tags/DoubleFeedTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kCropKinds[] = {{0}, {2}};

/// Speck erase: the model does not offer it, and a dialog or scan with a plain halftone rules it
/// out as well.
class TagGomiEraseC : public SetNoticeC<ListTagC<TagId::TagGomiErase, kOffOn, 0, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
};

/// Notch erase: not offered by the model; a main dialog with a grey or colour page rules it out.
class TagNotchEraseC : public SetNoticeC<ListTagC<TagId::TagNotchErase, kOffOn, 0, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
};

using MedianFilterC = SetNoticeC<ListTagC<TagId::MedianFilter, kOffOn, 0, 0>>;

/// Software deskew: not with hi-speed text enhancement, except in the dialog of more settings
/// and while a re-sampling scan is set up; a running scan with hi-speed text enhancement in any
/// window reads it off.
class VlmDeskewC : public SetNoticeC<ListTagC<TagId::VlmDeskew, kOffOn, 0, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override;
};

/// A second name of VlmDeskew.
class DeskewCompatibleC : public ModelTagC<sdk::SDKTagLongC, TagId::DeskewCompatible> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::int32_t GetDisabledValue() const override;
};

/// Crop detection; while hi-speed text enhancement rules it out it reads as on, except to the
/// scan thread.
class CropDetectC : public SetNoticeC<ListTagC<TagId::CropDetect, kCropKinds, 0, 0>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    std::int32_t GetDisabledValue() const override;
};

using CropMethodC = SetNoticeC<ListTagC<TagId::CropMethod, kOnlyZero, 0, 0>>;

/// Edge emphasis: not with the extended text-enhancement modes outside the dialog of more
/// settings.
class EdgeEmphasisC
    : public SetNoticeC<OfferedListTagC<TagId::EdgeEmphasis, kOffOn,
                                        &model::ModelCapabilities::m_bEdgeEmphasisAvailable>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
};

/// The model's range of edge strengths; read as the default strength while emphasis is off.
template <TagId kId>
class EdgeStrengthC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        const model::ModelCapabilities& c = this->Caps();
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(c.m_lEdgeEmphasisIntensityMin,
                                                           c.m_lEdgeEmphasisIntensityMax, 1,
                                                           c.m_lEdgeEmphasisIntensityDefault));
    }
    std::int32_t GetDisabledValue() const override {
        return this->Caps().m_lEdgeEmphasisIntensityDefault;
    }
};

class EdgeEmphasisIntensityC : public SetNoticeC<EdgeStrengthC<TagId::EdgeEmphasisIntensity>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
};

/// Edge emphasis and its strength as one value: a set switches emphasis on.
class EdgeEmphasisExC : public EdgeStrengthC<TagId::EdgeEmphasisEx> {
public:
    using EdgeStrengthC::EdgeStrengthC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

}  // namespace tags
