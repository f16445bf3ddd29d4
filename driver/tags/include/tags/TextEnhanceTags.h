#pragma once
// Text enhancement tags: the switch, its modes and levels, the older and the dialog forms, the
// automatic brightness tags, and the brightness and contrast that govern the current settings.

#include <vector>

#include "sdk/StandardTags.h"
#include "tags/DoubleFeedTags.h"
#include "tags/PlainTags.h"

namespace tags {

inline bool AscSaved(const model::ModelCapabilities& c) { return c.m_bFilterAsc; }
inline bool TextEnhancedExSaved(const model::ModelCapabilities& c) {
    return (c.m_bFilterAsc || c.m_bAEAdjustment) && c.m_bTextEnhanced;
}

/// The panel's identifiers of brightness and contrast.
inline constexpr std::uint16_t kBrightnessPanelId = 1282;
inline constexpr std::uint16_t kContrastPanelId = 1281;

/// A set or restore that really changes the level also tells the panel of `kPanelId`.
template <typename T, std::uint16_t kPanelId>
class LevelNoticeC : public T {
public:
    using T::T;
    void SetLong(std::int32_t element, std::int32_t value) override {
        this->SetWithNotice(element, value, kPanelId);
    }
    void RestoreValue() override { this->RestoreWithNotice(kPanelId); }
};

/// The display text of a text-enhancement mode (localised; "unknown" for other values).
std::string TextEnhancedModeText(const sdk::SDKTagBaseC& tag, std::int32_t mode);

/// Automatic exposure: offered only while the model has it and automatic brightness is on.
class AEAdjustmentC : public ModelTagC<sdk::SDKTagLongC, TagId::AEAdjustment> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
    std::int32_t GetDisabledValue() const override { return Caps().m_lAEAdjustmentDefault; }
};

/// The brightness that governs the settings; the choice is kept for 200 ms at a time.
class BrightnessExC : public ModelTagC<sdk::SDKTagLongC, TagId::BrightnessEx> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override { return Target().GetChoice(); }
    std::int32_t GetLong(std::int32_t element) const override { return Target().GetLong(element); }
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override { return Target().GetDisabledLong(); }

private:
    sdk::SDKTagBaseC& Target() const;
    /// 0 BrightnessManualFront, 1 AEAdjustment, 2 TextEnhanceBrightness, 3 FilterAscBrightness.
    mutable std::int32_t m_nBrightnessSource = 0;
};

/// The contrast that governs the settings, chosen anew at each call.
class ContrastExC : public ModelTagC<sdk::SDKTagLongC, TagId::ContrastEx> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Target().IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override { return Target().GetChoice(); }
    std::int32_t GetLong(std::int32_t element) const override { return Target().GetLong(element); }
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override { return Target().GetDisabledLong(); }

private:
    bool TextEnhancementGoverns() const;
    sdk::SDKTagBaseC& Target() const;
};

/// The text-enhancement switch; in a model without a switch of its own it is BrightnessAuto.
class FilterTextEnhancedExC
    : public SavedWhenC<ListTagC<TagId::FilterTextEnhancedEx, kOffOn, 0, 0>, TextEnhancedExSaved> {
public:
    using SavedWhenC::SavedWhenC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    /// On, in the hi-speed mode.
    bool IsHiSpeedMode() const;
    /// On, in the hi-speed or an advanced II mode.
    bool IsExtendedMode() const;

private:
    bool OwnValue() const { return Caps().m_bAEAdjustment || Caps().m_bFilterAsc; }
};

/// The older on/off form: on, and not the hi-speed mode.
class FilterTextEnhancedC : public ListTagC<TagId::FilterTextEnhanced, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

class FilterTextEnhancedModeC : public ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhancedMode> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void RestoreValue() override { RestoreWithNotice(); }
};

/// The dialog's single list: "None" or a mode.
class FilterTextEnhancedModeDlgC
    : public ModelTagC<sdk::SDKTagLongC, TagId::FilterTextEnhancedModeDlg> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

private:
    /// Made at the first request and kept.
    mutable std::vector<sdk::SDKLongC> m_items;
};

using FilterIncreaseThinLineC =
    SetNoticeC<OfferedListTagC<TagId::FilterIncreaseThinLine, kOffOn,
                               &model::ModelCapabilities::m_bIncreaseThinLine>>;

/// A level of the advanced text-enhancement modes.
template <TagId kId, std::uint16_t kPanelId, std::int32_t kFirstPlainMode>
class TextEnhanceLevelC : public LevelNoticeC<RangeTagC<kId, 1, 255, 1, 128, 128>, kPanelId> {
public:
    using LevelNoticeC<RangeTagC<kId, 1, 255, 1, 128, 128>, kPanelId>::LevelNoticeC;
    bool IsEnabled() const override {
        if (TagAt(this->Model(), TagId::FilterTextEnhancedEx).GetLong(0) == 0) return false;
        const std::int32_t mode = TagAt(this->Model(), TagId::FilterTextEnhancedMode).GetLong(0);
        const std::int32_t first =
            TagAt(this->Model(), TagId::Gamma).GetLong(0) != 0 ? 3 : kFirstPlainMode;
        return mode >= first && mode <= 4;
    }
};

using TextEnhanceBrightnessC =
    TextEnhanceLevelC<TagId::TextEnhanceBrightness, kBrightnessPanelId, 1>;
using TextEnhanceContrastC = TextEnhanceLevelC<TagId::TextEnhanceContrast, kContrastPanelId, 2>;

/// TextEnhanceContrast under the extended tag number 259.
class TextEnhanceContrastExtendedC
    : public ModelTagC<sdk::SDKTagLongC, TagId::TextEnhanceContrastExtended> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Contrast().IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override { return Contrast().GetChoice(); }
    std::int32_t GetLong(std::int32_t element) const override {
        return Contrast().GetLong(element);
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        Contrast().SetLong(element, value);
    }
    std::int32_t GetDisabledValue() const override { return Contrast().GetDisabledLong(); }

private:
    sdk::SDKTagBaseC& Contrast() const { return Tag(TagId::TextEnhanceContrast); }
};

/// The ASC switch: BrightnessAuto, where the model has it, for a plain bitonal page.
class FilterAscC : public SavedWhenC<ListTagC<TagId::FilterAsc, kOffOn, 0, 0>, AscSaved> {
public:
    using SavedWhenC::SavedWhenC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override {
        return Tag(TagId::BrightnessAuto).GetLong(element);
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        Tag(TagId::BrightnessAuto).SetLong(element, value);
    }
};

class FilterAscBrightnessC
    : public SavedWhenC<
          LevelNoticeC<ModelTagC<sdk::SDKTagLongC, TagId::FilterAscBrightness>, kBrightnessPanelId>,
          AscSaved> {
public:
    using SavedWhenC::SavedWhenC;
    bool IsEnabled() const override { return Tag(TagId::FilterAsc).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override {
        const model::ModelCapabilities& c = Caps();
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(c.m_lFilterAscBrightnessMin,
                                                           c.m_lFilterAscBrightnessMax, 1,
                                                           c.m_lFilterAscBrightnessDefault));
    }
    std::int32_t GetDisabledValue() const override { return Caps().m_lFilterAscBrightnessDisabled; }
};

}  // namespace tags
