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
    /// Runs `store`; then the document source follows ScanType, a change is heard by the
    /// preference and the panel, and a resolution that the place does not offer is set anew.
    template <typename F>
    void Change(std::int32_t element, F store);
};
/// TwainScanTypeAuto: the TWAIN source's automatic place switch over DocumentPlace.
class TwainScanTypeAutoC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainScanTypeAuto> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// TwainDocumentPlace: DocumentPlace with an automatic place told as the one place there is.
class TwainDocumentPlaceC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainDocumentPlace> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
};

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
/// ScanAheadEx: reads ScanAhead; what is set is kept and read by nobody.
class ScanAheadExC : public ModelTagC<sdk::SDKTagLongC, TagId::ScanAheadEx> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, UserGetLong(0)));
    }
    std::int32_t GetLong(std::int32_t element) const override;
};

/// ManualFeedEx: FeedOption and NotSeparateButton as one list (1 feeding without separation).
class ManualFeedExC : public ModelTagC<sdk::SDKTagLongC, TagId::ManualFeedEx> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    std::int32_t GetDisabledValue() const override;
};

/// ManualFeedDlg: ManualFeedEx for the dialogs, always available.
class ManualFeedDlgC : public TagViewC<TagId::ManualFeedDlg, TagId::ManualFeedEx> {
public:
    using TagViewC::TagViewC;
    bool IsEnabled() const override { return true; }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override {
        return Viewed().GetChoiceString(item, mask);
    }
    std::int32_t GetDisabledValue() const override { return Viewed().GetDisabledLong(); }
};

/// FeedOption: 0 standard, 2 panel feeding, 3 automatic feeding, as the model offers them.
class FeedOptionC : public ModelTagC<sdk::SDKTagLongC, TagId::FeedOption> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
    void RestoreValue() override { RestoreWithNotice(); }
};

/// NotSeparateButton: feeding without separation, where the model has the switch; the scanner's
/// panel record follows a change.
class NotSeparateButtonC : public ListTagC<TagId::NotSeparateButton, kOffOn, 0, 0> {
public:
    using ListTagC::ListTagC;
    bool IsEnabled() const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override;

private:
    void ReportToDevice(std::int32_t value);
};

}  // namespace tags
