#pragma once
// Margin and custom page size tags: a margin in millimetres around the scanned area, the image
// size with it, and the name and size of a new page size for the page-size dialog.

#include <string>

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// A length in millimetres shown in the unit that Units holds, with the user's decimal mark.
std::string MillimetreText(const sdk::SDKTagBaseC& tag, ModelTagDriverI& driver,
                           std::int32_t millimetres);

/// A range in millimetres whose item texts follow Units.
template <typename T>
class MillimetreTextC : public T {
public:
    using T::T;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override {
        if (mask != 0) return T::GetChoiceString(item, mask);
        return MillimetreText(*this, this->Model(), this->GetChoice()->GetLong(item));
    }
    /// The value text is the current value's item text.
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override {
        if (mask != 0) return T::GetValueString(element, mask);
        return MillimetreText(*this, this->Model(), this->GetLong(element));
    }
};

/// Margin: the margin is added, where the host program allows it and the page is not deskewed.
class MarginC : public ModelTagC<sdk::SDKTagLongC, TagId::Margin> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
};

/// The margin range of the model, built at each request.
template <TagId kId>
class MarginRangeBaseC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        const model::ModelCapabilities& caps = this->Caps();
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(caps.m_lMarginmmMin, caps.m_lMarginmmMax,
                                                           1, caps.m_lMarginmmDefault));
    }
};

/// Marginmm: the margin in millimetres, while Margin is on.
class MarginmmBaseC : public MarginRangeBaseC<TagId::Marginmm> {
public:
    using MarginRangeBaseC::MarginRangeBaseC;
    bool IsEnabled() const override { return Tag(TagId::Margin).GetLong(0) == 1; }
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
    void RestoreValue() override { RestoreWithNotice(); }
    std::int32_t GetDisabledValue() const override { return Caps().m_lMarginmmDisabled; }
};
using MarginmmC = MillimetreTextC<MarginmmBaseC>;

/// MarginLengthEx: 0 without a margin, else Marginmm; a view.
class MarginLengthExBaseC : public MarginRangeBaseC<TagId::MarginLengthEx> {
public:
    using MarginRangeBaseC::MarginRangeBaseC;
    bool IsEnabled() const override { return Tag(TagId::Margin).IsEnabled(); }
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};
using MarginLengthExC = MillimetreTextC<MarginLengthExBaseC>;

/// A margin in millimetres as pixels at `resolution` dots an inch, in 32-bit integer steps.
constexpr std::int32_t MarginToPixels(std::int32_t millimetres, std::int32_t resolution) {
    return millimetres * resolution * 10 / 254;
}

/// The image size in pixels with the margin added once.
template <TagId kId, TagId kSize, TagId kResolution>
class PlusMarginTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    std::int32_t GetLong(std::int32_t) const override {
        const std::int32_t size = this->Tag(kSize).GetLong(0);
        const std::int32_t margin = this->Tag(TagId::Marginmm).GetLong(0);
        const std::int32_t dpi = this->Tag(kResolution).GetRational(0).ToLong();
        return size + MarginToPixels(margin, dpi);
    }
};

using ImageWidthPlusMarginC =
    PlusMarginTagC<TagId::ImageWidthPlusMargin, TagId::ImageWidth, TagId::XResolution>;
using ImageLengthPlusMarginC =
    PlusMarginTagC<TagId::ImageLengthPlusMargin, TagId::ImageLength, TagId::YResolution>;

/// CustomPageSize: the name typed for a new page size.
class CustomPageSizeC : public ModelTagC<sdk::SDKTagAsciiC, TagId::CustomPageSize> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyAsciiC(this, sdk::SDKAsciiC(""), 1));
    }
    std::string GetDisabledValue() const override { return ""; }
};

/// The width or length of a new page size, held within the limits that the dialog sets.
template <TagId kId, TagId kResolution>
class CustomPageInchTagC : public ModelTagC<sdk::SDKTagRatC, kId> {
public:
    using ModelTagC<sdk::SDKTagRatC, kId>::ModelTagC;
    /// A long set stores the whole number as it is, past the limits.
    void SetLong(std::int32_t element, std::int32_t value) override {
        sdk::SDKTagRatC::SetRational(element, value);
    }
    void SetLongCheck(std::int32_t element, std::int32_t value) override {
        this->UserSetLong(element, value);
    }
    void SetRational(std::int32_t element, sdk::SDKRatC value) override {
        if (value > m_ratMax) value = m_ratMax;
        if (value < m_ratMin) value = m_ratMin;
        sdk::SDKTagRatC::SetRational(element, value);
    }
    std::string GetValueString(std::int32_t element, std::uint32_t mask) override;
    void SetValueStringAt(std::int32_t element, const char* text, std::uint32_t mask) override;
    void SetLimits(sdk::SDKRatC minimum, sdk::SDKRatC maximum) {
        m_ratMin = minimum;
        m_ratMax = maximum;
    }

    sdk::SDKRatC m_ratMax{0, 1};
    sdk::SDKRatC m_ratMin{0, 1};
};

using CustomPageWidthInchC = CustomPageInchTagC<TagId::CustomPageWidthInch, TagId::XResolution>;
using CustomPageLengthInchC = CustomPageInchTagC<TagId::CustomPageLengthInch, TagId::YResolution>;

/// AddPageSizeEnabled: available while the page-size list has room for another size.
class AddPageSizeEnabledC : public ListTagC<TagId::AddPageSizeEnabled, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
};

/// DeletePageSizeEnabled: available while the selected size is one of the user's own.
class DeletePageSizeEnabledC : public ListTagC<TagId::DeletePageSizeEnabled, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
};

}  // namespace tags
