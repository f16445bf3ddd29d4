#pragma once
// The scan mode as one value (ModeEx), the black-and-white mode, brightness and contrast of the
// windows that automatic colour detection scans in black and white, and the last error.
//
// A ModeEx value: bits 20-23 samples per pixel, 16-19 bits per sample, 4-7 the halftone (item of
// the Dither list), 0x100 text enhancement in the configured mode, 0x200 advanced II, 0x400 hard
// advanced II, 0x800 hi-speed, 0x1 grey smoothing, 0x2 colour smoothing, and 0x10000000 alone for
// automatic colour detection.

#include <vector>

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

inline constexpr std::int32_t kModeExAutoColor = 0x10000000;

/// The value has a halftone other than the plain one.
constexpr bool ModeExHasVariant(std::int32_t value) { return (value & 0xF0) != 0; }
/// The value has none of the variant, text-enhancement or smoothing bits.
constexpr bool ModeExIsPlain(std::int32_t value) { return (value & 0xFFFF) == 0; }

class ModeExC : public ModelTagC<sdk::SDKTagLongC, TagId::ModeEx> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    /// Sets the group of tags that the value stands for; a nested set does nothing.
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

private:
    bool m_bInSet = false;
    std::int32_t m_lSetting = 0;
};

class ACDBinaryModeC : public ModelTagC<sdk::SDKTagLongC, TagId::ACDBinaryMode> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

private:
    /// Made at the first request and kept.
    mutable std::vector<sdk::SDKLongC> m_items;
};

/// A text-enhancement level seen from window 2, set in windows 2 and -2.
template <TagId kId, TagId kLevel>
class ACDLevelC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::int32_t GetDisabledValue() const override { return this->Tag(kLevel).GetDisabledLong(); }
};

using ACDBrightnessC = ACDLevelC<TagId::ACDBrightness, TagId::TextEnhanceBrightness>;
using ACDContrastC = ACDLevelC<TagId::ACDContrast, TagId::TextEnhanceContrast>;

/// The code of the last failed driver message.
class LastErrorC : public ModelTagC<sdk::SDKTagLongC, TagId::LastError> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
    std::int32_t GetLong(std::int32_t) const override { return m_lLast; }
    void SetLong(std::int32_t element, std::int32_t value) override {
        ModelTagC::SetLong(element, value);
        m_lLast = value;
    }

private:
    std::int32_t m_lLast = 0;
};

}  // namespace tags
