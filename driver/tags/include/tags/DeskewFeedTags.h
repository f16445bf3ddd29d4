#pragma once
// Deskew, feeder limit and feed mode tags.

#include "sdk/StandardTags.h"
#include "tags/DoubleFeedTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline constexpr LongItem kJamlessModes[] = {{0}, {1}, {2}};
inline constexpr LongItem kBackgroundColors[] = {{0, "White"}};

using AutoDeskewC =
    SetNoticeC<OfferedModelListTagC<TagId::AutoDeskew, kOffOn,
                                    &model::ModelCapabilities::m_bAutoDeskewAvailable,
                                    &model::ModelCapabilities::m_lAutoDeskewDefault,
                                    &model::ModelCapabilities::m_lAutoDeskewDisabled>>;

/// DeskewEx: the roller's deskew (bit 0) and the image deskew (bit 1) as one value.
class DeskewExC : public ModelTagC<sdk::SDKTagLongC, TagId::DeskewEx> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

using ScanMixtureC =
    SetNoticeC<OfferedModelListTagC<TagId::ScanMixture, kOffOn,
                                    &model::ModelCapabilities::m_bScanMixtureAvailable,
                                    &model::ModelCapabilities::m_lScanMixtureDefault,
                                    &model::ModelCapabilities::m_lScanMixtureDisabled>>;

/// FeederMaxWidth and FeederMaxLength: the largest sheet in millimetres, across and along the
/// image as the user turns it.
template <TagId kId, bool kWidth>
class FeederLimitC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};

using FeederMaxWidthC = FeederLimitC<TagId::FeederMaxWidth, true>;
using FeederMaxLengthC = FeederLimitC<TagId::FeederMaxLength, false>;

using FeederJamlessC =
    SetNoticeC<OfferedListTagC<TagId::FeederJamless, kJamlessModes,
                               &model::ModelCapabilities::m_bFeederJamlessAvailable>>;

/// TransferMode: compressed transfer, which the scan drops where the output cannot take it.
class TransferModeC
    : public SetNoticeC<OfferedListTagC<TagId::TransferMode, kOffOn,
                                        &model::ModelCapabilities::m_bTransferModeAvailable>> {
public:
    using SetNoticeC::SetNoticeC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override;
};

/// FeederPauseType: the single value 1, whatever is set.
class FeederPauseTypeC : public ModelTagC<sdk::SDKTagLongC, TagId::FeederPauseType> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(1));
    }
};

/// NonSeparationFeed: while feeding without separation; a change sends the feed mode again.
class NonSeparationFeedC : public ListTagC<TagId::NonSeparationFeed, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// BackgroundColor: the ground of side-by-side images, where offered.
class BackgroundColorC : public ListTagC<TagId::BackgroundColor, kBackgroundColors, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Caps().m_bBackgroundColorAvailable; }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override { return Caps().m_lBackgroundColorDisabled; }
};

}  // namespace tags
