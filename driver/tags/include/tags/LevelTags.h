#pragma once
// Brightness and contrast: the host's views Brightness and Contrast over the stored pairs of an
// automatic switch and a manual level, per window. A set at a first window also reaches the
// side's own tags.

#include <atomic>

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

/// BrightnessAuto: offered per image type by the model's automatic-brightness records.
class BrightnessAutoC : public ModelTagC<sdk::SDKTagBrightnessAutoC, TagId::BrightnessAuto> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
    std::int32_t GetDisabledValue() const override { return 0; }
    /// Tells the device's panel of the automatic brightness and the level, where it shows them;
    /// 0, also when the device fails.
    std::int32_t UpdatePanelBrightness();

private:
    const model::AutoBrightnessRange* Record() const;
};

/// BrightnessManual: the level; on a back window it reads the back side's own level while that is
/// enabled.
class BrightnessManualC : public ModelTagC<sdk::SDKTagBrightnessManualC, TagId::BrightnessManual> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;

private:
    /// The panel's level follows a change; then the setting changed.
    void AfterChange(std::int32_t old);

    static std::atomic<bool> s_bSetting;  // a set that comes back while one runs is dropped
    static bool s_bRestoring;
};

class BrightnessC : public ModelTagC<sdk::SDKTagBrightnessC, TagId::Brightness> {
public:
    using ModelTagC::ModelTagC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    void RestoreValue() override { RestoreWithNotice(kPanelBrightness); }
};

/// ContrastAuto: automatic contrast is never offered beside a manual level: its one value is 0
/// while ContrastManual is available, else 1.
class ContrastAutoC : public ModelTagC<sdk::SDKTagContrastAutoC, TagId::ContrastAuto> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(kPanelContrast); }
};

class ContrastManualC : public ModelTagC<sdk::SDKTagContrastManualC, TagId::ContrastManual> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(kPanelContrast); }
};

class ContrastC : public ModelTagC<sdk::SDKTagContrastC, TagId::Contrast> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return true; }
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::int32_t GetDisabledValue() const override { return 0; }
    void RestoreValue() override { RestoreWithNotice(kPanelContrast); }
};

}  // namespace tags
