#pragma once
// Document place and feeding tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// DocumentPlace: where the sheets are scanned, 0 automatic, 1 flatbed, 2 feeder, among the places
/// the model has.
class DocumentPlaceC : public ModelTagC<sdk::SDKTagLongC, TagId::DocumentPlace> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;

private:
    /// After a change: the document source follows ScanType, the preference and the panel hear of
    /// it, and a resolution that the new place does not offer is set anew.
    void AfterChange(sdk::SDKRatC oldResolution);
};
using TwainScanTypeAutoC = ModelTagC<sdk::SDKTagLongC, TagId::TwainScanTypeAuto>;
using TwainDocumentPlaceC = ModelTagC<sdk::SDKTagLongC, TagId::TwainDocumentPlace>;
/// ScanningSide: 0 simplex, 1 duplex, where the feeder can turn the sheet.
class ScanningSideC : public ModelTagC<sdk::SDKTagLongC, TagId::ScanningSide> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;
};

/// The document source that ScanType gives: 1 flatbed, 2 feeder, else 0.
void UpdateDocumentSource(ModelTagDriverI& driver);
using ScanAheadExC = ModelTagC<sdk::SDKTagLongC, TagId::ScanAheadEx>;
using ManualFeedExC = ModelTagC<sdk::SDKTagLongC, TagId::ManualFeedEx>;
using ManualFeedDlgC = ModelTagC<sdk::SDKTagLongC, TagId::ManualFeedDlg>;
using FeedOptionC = ModelTagC<sdk::SDKTagLongC, TagId::FeedOption>;
using NotSeparateButtonC = ListTagC<TagId::NotSeparateButton, kOffOn, 0, 0>;

}  // namespace tags
