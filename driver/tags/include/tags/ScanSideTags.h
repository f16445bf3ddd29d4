#pragma once
// Scan side and scan mode tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// ReverseScanType: the back side first, where the model can and no folio is scanned.
class ReverseScanTypeC : public ModelTagC<sdk::SDKTagLongC, TagId::ReverseScanType> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(kPanelReadPageId); }

    static constexpr std::uint16_t kPanelReadPageId = 2122;
};

/// TagReadPage: sides, order and blank skipping as one code (0 front, 1 back, 2 and 3 duplex,
/// 4 to 7 the same with blank skipping; 16 flatbed, 32 automatic); a view that stores nothing.
class TagReadPageC : public ModelTagC<sdk::SDKTagLongC, TagId::TagReadPage> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::int32_t GetDisabledValue() const override;
};

/// ScanSide: the dialogs' and the panel's side choice (0 simplex, 2 duplex, 4 and 6 blank skip,
/// 8 folio, 16 flatbed, 32 automatic); a view that stores nothing.
class ScanSideC : public ModelTagC<sdk::SDKTagLongC, TagId::ScanSide> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
    /// What the sides come to while the TWAIN source restricts them: the folio, else the place.
    std::int32_t GetDisabledValue() const override;
};

/// TwainScanModeEx: the TWAIN source's transfer mode over ScanAhead and TwainScanMode.
class TwainScanModeExC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainScanModeEx> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
    std::int32_t GetDisabledValue() const override;
};

/// FrontBack: which side the scan handles; a read works out the side flags of the data block
/// from TagReadPage, a set sets them.
class FrontBackC : public ListTagC<TagId::FrontBack, kOffOn, 0> {
public:
    using ListTagC::ListTagC;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    /// A host's reset of all tags must not clear the side flags of a running scan.
    void SetDefault() override;
};

}  // namespace tags
