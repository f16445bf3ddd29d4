#pragma once
// Brightness and contrast of each side: the front tags and the user's contrast mirror the plain
// tags in availability and choice; a back tag is available only while its side's switch is on,
// and then reads the front value. The views combine a switch and a level as Brightness and
// Contrast do.

#include "tags/LevelTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// Answers availability, choice and disabled value of tag kMirror; a change is told to the panel
/// under kPanel.
template <TagId kId, TagId kMirror, std::uint16_t kPanel>
class MirrorTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override { return this->Tag(kMirror).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override { return this->Tag(kMirror).GetChoice(); }
    std::int32_t GetDisabledValue() const override { return this->Tag(kMirror).GetDisabledLong(); }
    void SetLong(std::int32_t element, std::int32_t value) override {
        this->SetWithNotice(element, value, kPanel);
    }
    void RestoreValue() override { this->RestoreWithNotice(kPanel); }
};

/// A stored back value: available while kSwitch reads nonzero, with kChoiceOf's choice; else it
/// reads kFront's value.
template <TagId kId, TagId kSwitch, TagId kChoiceOf, TagId kFront>
class BackTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override { return this->Tag(kSwitch).GetLong(0) != 0; }
    sdk::SDKChoicePtrC GetChoice() const override { return this->Tag(kChoiceOf).GetChoice(); }
    std::int32_t GetDisabledValue() const override { return this->Tag(kFront).GetLong(0); }
    void SetLong(std::int32_t element, std::int32_t value) override {
        this->SetWithNotice(element, value);
    }
    void RestoreValue() override { this->RestoreWithNotice(); }
};

/// How a view packs a switch and a level into one number.
struct LevelViewRule {
    TagId automatic, manual;
    std::int32_t autoValue;  // the number that stands for automatic
    bool presets;            // -2, -1 and 0 stand for the model's preset levels
};

/// A view over a switch and a level; it stores nothing.
class LevelViewBaseC {
public:
    static std::int32_t Read(ModelTagDriverI& driver, const LevelViewRule& rule,
                             std::int32_t element);
    static void Write(ModelTagDriverI& driver, const LevelViewRule& rule, std::int32_t element,
                      std::int32_t value);
    /// "Auto" unless both levels are available, then the number.
    static std::string Text(sdk::SDKTagBaseC& view, ModelTagDriverI& driver, TagId plainLevel,
                            TagId sideLevel, std::int32_t element, std::uint32_t mask);
};

/// A front view: available, offered and read while unavailable as kMirror (Brightness or
/// Contrast).
template <TagId kId, const LevelViewRule& kRule, TagId kMirror, TagId kPlainLevel>
class FrontViewC : public ModelTagC<sdk::SDKTagLongC, kId>, private LevelViewBaseC {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override { return this->Tag(kMirror).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override { return this->Tag(kMirror).GetChoice(); }
    std::int32_t GetDisabledValue() const override { return this->Tag(kMirror).GetDisabledLong(); }
    std::int32_t GetLong(std::int32_t element) const override {
        return Read(this->Model(), kRule, element);
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        const std::int32_t old = this->GetLong(element);
        Write(this->Model(), kRule, element, value);
        if (this->GetLong(element) != old) SettingChanged(this->Model());
    }
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override {
        return Text(*this, this->Model(), kPlainLevel, kRule.manual, element, mask);
    }
    void RestoreValue() override { this->RestoreWithNotice(); }
};

/// A back view: available while kSwitch is on; else it reads kFront's value and shows
/// kFrontText's value text.
template <TagId kId, const LevelViewRule& kRule, TagId kSwitch, TagId kChoiceOf, TagId kFront,
          TagId kFrontText, TagId kPlainLevel>
class BackViewC : public ModelTagC<sdk::SDKTagLongC, kId>, private LevelViewBaseC {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override { return this->Tag(kSwitch).GetLong(0) != 0; }
    sdk::SDKChoicePtrC GetChoice() const override { return this->Tag(kChoiceOf).GetChoice(); }
    std::int32_t GetDisabledValue() const override { return this->Tag(kFront).GetLong(0); }
    std::int32_t GetLong(std::int32_t element) const override {
        return Read(this->Model(), kRule, element);
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        const std::int32_t old = this->GetLong(element);
        Write(this->Model(), kRule, element, value);
        if (this->GetLong(element) != old) SettingChanged(this->Model());
    }
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override {
        if (this->Tag(kSwitch).GetLong(0) == 0)
            return this->Tag(kFrontText).GetValueString(element, mask);
        return Text(*this, this->Model(), kPlainLevel, kRule.manual, element, mask);
    }
    void RestoreValue() override { this->RestoreWithNotice(); }
};

inline constexpr LevelViewRule kBrightnessFrontRule{TagId::BrightnessAutoFront,
                                                    TagId::BrightnessManualFront, -3, true};
inline constexpr LevelViewRule kBrightnessBackRule{TagId::BrightnessAutoBack,
                                                   TagId::BrightnessManualBack, -3, true};
inline constexpr LevelViewRule kContrastFrontRule{TagId::ContrastAutoFront,
                                                  TagId::ContrastManualFront, 0, false};
inline constexpr LevelViewRule kContrastBackRule{TagId::ContrastAutoBack, TagId::ContrastManualBack,
                                                 0, false};

/// The back side's own brightness may be switched on while automatic brightness and a custom
/// gamma are off.
class BrightnessBackEnabledC
    : public ListTagC<TagId::BrightnessBackEnabled, kOffOn, 0, 0, sdk::SDKTagLongC> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }

private:
    bool Evaluate() const;
};

class ContrastBackEnabledC
    : public ListTagC<TagId::ContrastBackEnabled, kOffOn, 0, 0, sdk::SDKTagLongC> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
};

/// The back level; while the back switch is off it reads the text-enhancement brightness (while
/// text enhancement is on) or the front level.
class BrightnessManualBackC
    : public BackTagC<TagId::BrightnessManualBack, TagId::BrightnessBackEnabled,
                      TagId::BrightnessManual, TagId::BrightnessManualFront> {
public:
    using BackTagC::BackTagC;
    std::int32_t GetDisabledValue() const override;
};

class ContrastAutoUserC : public ListTagC<TagId::ContrastAutoUser, kOffOn, 0, 1> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return Tag(TagId::ContrastAuto).IsEnabled(); }
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value, kPanelContrast);
    }
    void RestoreValue() override { RestoreWithNotice(kPanelContrast); }
};

class ContrastManualUserC : public ModelTagC<sdk::SDKTagLongC, TagId::ContrastManualUser> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Tag(TagId::ContrastManual).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetDisabledValue() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value, kPanelContrast);
    }
    void RestoreValue() override { RestoreWithNotice(kPanelContrast); }
};

/// The user's contrast: the user level, or 0 for automatic where the model has automatic
/// contrast. Its sets reach every element of the pair.
class ContrastUserC : public ModelTagC<sdk::SDKTagLongC, TagId::ContrastUser> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Tag(TagId::Contrast).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override { return Tag(TagId::Contrast).GetChoice(); }
    std::int32_t GetDisabledValue() const override {
        return Tag(TagId::Contrast).GetDisabledLong();
    }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    void RestoreValue() override { RestoreWithNotice(); }
};

using BrightnessManualFrontC =
    MirrorTagC<TagId::BrightnessManualFront, TagId::BrightnessManual, kPanelBrightness>;
using BrightnessAutoFrontC =
    MirrorTagC<TagId::BrightnessAutoFront, TagId::BrightnessAuto, kPanelBrightness>;
using BrightnessFrontC = FrontViewC<TagId::BrightnessFront, kBrightnessFrontRule, TagId::Brightness,
                                    TagId::BrightnessManual>;
using BrightnessAutoBackC = BackTagC<TagId::BrightnessAutoBack, TagId::BrightnessBackEnabled,
                                     TagId::BrightnessAuto, TagId::BrightnessAutoFront>;
using BrightnessBackC =
    BackViewC<TagId::BrightnessBack, kBrightnessBackRule, TagId::BrightnessBackEnabled,
              TagId::Brightness, TagId::BrightnessFront, TagId::BrightnessFront,
              TagId::BrightnessManual>;
using ContrastManualFrontC =
    MirrorTagC<TagId::ContrastManualFront, TagId::ContrastManual, kPanelContrast>;
using ContrastAutoFrontC =
    MirrorTagC<TagId::ContrastAutoFront, TagId::ContrastAuto, kPanelContrast>;
using ContrastFrontC =
    FrontViewC<TagId::ContrastFront, kContrastFrontRule, TagId::Contrast, TagId::ContrastManual>;
using ContrastManualBackC = BackTagC<TagId::ContrastManualBack, TagId::ContrastBackEnabled,
                                     TagId::ContrastManual, TagId::ContrastManualFront>;
using ContrastAutoBackC = BackTagC<TagId::ContrastAutoBack, TagId::ContrastBackEnabled,
                                   TagId::ContrastAuto, TagId::ContrastAutoFront>;
using ContrastBackC =
    BackViewC<TagId::ContrastBack, kContrastBackRule, TagId::ContrastBackEnabled, TagId::Contrast,
              TagId::ContrastFront, TagId::ContrastUser, TagId::ContrastManual>;

}  // namespace tags
