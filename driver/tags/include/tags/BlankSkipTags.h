#pragma once
// Blank page skip tags: the switch, the mode, and the sensitivity held as a ratio and as a slider
// position that follow each other.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// The slider position of a ratio, and back: 0 .. 0.05 one to one in thousandths, above that
/// three thousandths a step, so that 100 is 0.2.
std::int32_t RatioToSlider(sdk::SDKRatC ratio);
sdk::SDKRatC SliderToRatio(std::int32_t slider);

/// TagBlankSkip: offered where the model skips blank pages, the place allows it, no folio is
/// scanned and the extended area dialog is closed.
class TagBlankSkipC : public ListTagC<TagId::TagBlankSkip, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value, kPanelReadPageId);
    }
    void RestoreValue() override { RestoreWithNotice(kPanelReadPageId); }

    static constexpr std::uint16_t kPanelReadPageId = 2122;
};

class TagBlankSkipModeC : public ModelTagC<sdk::SDKTagLongC, TagId::TagBlankSkipMode> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
};

/// BlankSkipCompatible: TagBlankSkip under its older number.
class BlankSkipCompatibleC : public ListTagC<TagId::BlankSkipCompatible, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Caps().m_bBlankSkipAvailable; }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// BlankSkipSlice: the sensitivity as a ratio; a set moves the slider.
class BlankSkipSliceC : public ModelTagC<sdk::SDKTagRatC, TagId::BlankSkipSlice> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Caps().m_bBlankSkipAvailable; }
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetRational(std::int32_t element, sdk::SDKRatC value) override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    void SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) override;
    void RestoreValue() override;

private:
    bool m_bBlankSkipSliceSetting = false;  // a set runs: the slider's set back is dropped
};

/// BlankSkipSliceEx and BlankSkipSliceCompatible: the ratio in thousandths, shown in percent.
template <TagId kId>
class BlankSkipThousandthsC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override;
};

using BlankSkipSliceExC = BlankSkipThousandthsC<TagId::BlankSkipSliceEx>;
using BlankSkipSliceCompatibleC = BlankSkipThousandthsC<TagId::BlankSkipSliceCompatible>;

/// BlankSkipSliceNew: the slider the dialogs show; a set moves the ratio.
class BlankSkipSliceNewC : public ModelTagC<sdk::SDKTagLongC, TagId::BlankSkipSliceNew> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(); }

private:
    bool m_bBlankSkipSliceNewSetting = false;  // a set runs: the ratio's set back is dropped
};

}  // namespace tags
