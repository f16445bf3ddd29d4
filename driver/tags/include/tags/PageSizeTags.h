#pragma once
// Page size and automatic size tags: the page in inches and pixels as PageSize and the resolution
// give it, automatic size detection with its method and option, and PageSizeEx, the page sizes
// and "Auto-detection" as one list.

#include <string>
#include <vector>

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// Sets PageSize to its own text again, so that it is validated and applied anew; its errors
/// pass on to the caller.
void ReapplyPageSize(ModelTagDriverI& driver);

/// The host program's record may take automatic detection away from it.
bool AutoDetectionForbidden(ModelTagDriverI& driver);

/// PageWidthInch and PageLengthInch: the selected page, or the largest page the scanner detects
/// while automatic size detection is on. Computed at every read; a stored value is never read.
template <TagId kId, bool kLength>
class PageInchTagC : public ModelTagC<sdk::SDKTagRatC, kId> {
public:
    using ModelTagC<sdk::SDKTagRatC, kId>::ModelTagC;
    sdk::SDKRatC GetRational(std::int32_t element) const override;
};

using PageWidthInchC = PageInchTagC<TagId::PageWidthInch, false>;
using PageLengthInchC = PageInchTagC<TagId::PageLengthInch, true>;

/// PageWidth and PageLength: the inch tag times the resolution, truncated to pixels.
template <TagId kId, TagId kInch, TagId kResolution>
class PagePixelTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    std::int32_t GetLong(std::int32_t element) const override {
        const sdk::SDKRatC inches = this->Tag(kInch).GetRational(element);
        return (this->Tag(kResolution).GetRational(element) * inches).ToLong();
    }
};

using PageWidthC = PagePixelTagC<TagId::PageWidth, TagId::PageWidthInch, TagId::XResolution>;
using PageLengthC = PagePixelTagC<TagId::PageLength, TagId::PageLengthInch, TagId::YResolution>;

/// The panel identifier under which a page size change is told.
inline constexpr std::uint16_t kPanelPageSize = 1294;

/// TagAutoSize: automatic size detection; every set applies PageSize anew.
class TagAutoSizeC : public ListTagC<TagId::TagAutoSize, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override { return !AutoDetectionForbidden(Model()); }
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(kPanelPageSize); }
};

inline constexpr LongItem kAutoSizeMethods[] = {{1}, {2}};
inline constexpr LongItem kAutoSizeMethodTexts[] = {
    {0, "None"}, {1, "Image Width"}, {2, "Guide Plate"}};

/// A refinement of automatic detection that the model may offer: available while offered and
/// detection is on; a change empties the selected preference.
template <TagId kId, const auto& kItems, bool model::ModelCapabilities::*kOffered,
          std::int32_t model::ModelCapabilities::*kDefault,
          std::int32_t model::ModelCapabilities::*kDisabled>
class AutoSizeDetailTagC : public OfferedModelListTagC<kId, kItems, kOffered, kDefault, kDisabled> {
public:
    using OfferedModelListTagC<kId, kItems, kOffered, kDefault, kDisabled>::OfferedModelListTagC;
    bool IsEnabled() const override {
        return this->Caps().*kOffered && this->Tag(TagId::TagAutoSize).GetLong(0) == 1;
    }
    void SetLong(std::int32_t element, std::int32_t value) override {
        this->SetWithNotice(element, value);
    }
    void RestoreValue() override { this->RestoreWithNotice(); }
};

using TagAutoSizeMedthodC =
    AutoSizeDetailTagC<TagId::TagAutoSizeMedthod, kAutoSizeMethods,
                       &model::ModelCapabilities::m_bAutoSizeMethodAvailable,
                       &model::ModelCapabilities::m_lAutoSizeMethodDefault,
                       &model::ModelCapabilities::m_lAutoSizeMethodDisabled>;
using TagAutoSizeOptionC = AutoSizeDetailTagC<TagId::TagAutoSizeOption, kOffOn,
                                              &model::ModelCapabilities::m_bAutoSizeOptionAvailable,
                                              &model::ModelCapabilities::m_lAutoSizeOptionDefault,
                                              &model::ModelCapabilities::m_lAutoSizeOptionDisabled>;

/// TagAutoSizeMedthodEx: 0 without automatic detection, else its method; a view.
class TagAutoSizeMedthodExC : public ModelTagC<sdk::SDKTagLongC, TagId::TagAutoSizeMedthodEx> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Tag(TagId::TagAutoSize).IsEnabled(); }
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// PageSizeEx: the PageSize list followed by "Auto-detection"; it reports and sets PageSize and
/// TagAutoSize and keeps nothing of its own that matters.
class PageSizeExC : public ModelTagC<sdk::SDKTagAsciiC, TagId::PageSizeEx> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetAscii() const override;
    std::string GetAsciiCheck(bool driverRead) override;
    void SetAscii(const char* text) override;
    void SetDefaultOne() override {}
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::string GetDisabledValue() const override { return ""; }

    /// Copies the PageSize list anew; the page-size dialog calls it after it changed the store.
    void RebuildPageSizeExList() const;

    /// The extra entries after the page sizes: one, "Auto-detection".
    static constexpr std::int32_t kExtraCount = 1;
    static const char* ExtraText(std::int32_t entry);

private:
    struct Item {
        std::string text;
        std::int32_t index;  // position in PageSize's list, or negative for an extra entry
        bool custom;
    };
    std::string Find(const std::string& value) const;
    std::int32_t Position(const std::string& text, std::string* stored) const;

    mutable std::vector<Item> m_Items;
    mutable bool m_bAutoSizeSeen = false;  // TagAutoSize's availability at the last build
};

}  // namespace tags
