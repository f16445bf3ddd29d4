#pragma once
// Feeder alignment and orientation tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// FeederAlignment: where the feeder aligns the sheets (2 centred), one value.
class FeederAlignmentC : public ModelTagC<sdk::SDKTagLongC, TagId::FeederAlignment> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};

/// DuplexOrientation: the back of a duplex page turned against the front, where offered.
class DuplexOrientationC : public ModelTagC<sdk::SDKTagLongC, TagId::DuplexOrientation> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
    std::int32_t GetDisabledValue() const override { return Caps().m_lDuplexOrientationDisabled; }
};

/// VlmScanOrientation: the user's turn of the image, a view of DataOrientation.
class VlmScanOrientationC : public ModelTagC<sdk::SDKTagLongC, TagId::VlmScanOrientation> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override { return Caps().m_lVlmScanOrientationDefault; }
};

}  // namespace tags
