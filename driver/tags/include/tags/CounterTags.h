#pragma once
// Counter, JPEG and TWAIN-side tags: the device's panel and total counters, the JPEG qualities,
// and the tags that the TWAIN data source on top of the driver uses.

#include <windows.h>

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// The error of a counter write whose device gave no code of its own.
inline constexpr std::int32_t kCounterWriteFailed = -4431;

/// A device counter: each read asks the device (0 when it fails); a host's set writes it.
template <TagId kId, model::CounterRange model::ModelCapabilities::*kRange>
class CounterTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    bool IsEnabled() const override { return (this->Caps().*kRange).bAvailable; }
    sdk::SDKChoicePtrC GetChoice() const override {
        const model::CounterRange& range = this->Caps().*kRange;
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceRangeC(range.lMin, range.lMax, 1, range.lDefault));
    }
    std::int32_t GetDisabledValue() const override { return (this->Caps().*kRange).lDisabled; }
};

class ScannerPanelCounterC : public CounterTagC<TagId::ScannerPanelCounter,
                                                &model::ModelCapabilities::m_PanelCounterRange> {
public:
    using CounterTagC::CounterTagC;
    std::int32_t GetLong(std::int32_t element) const override;
    /// Writes the counter to the device; throws the device's error.
    void WriteCounterToDevice(std::int32_t value);
};

class ScannerTotalCounterC : public CounterTagC<TagId::ScannerTotalCounter,
                                                &model::ModelCapabilities::m_TotalCounterRange> {
public:
    using CounterTagC::CounterTagC;
    std::int32_t GetLong(std::int32_t element) const override;
    /// Replaces the total count in the device's service data; throws the device's error, or
    /// kCounterWriteFailed, and sends nothing when the service data cannot be read.
    void WriteCounterToDevice(std::int32_t value);
};

/// A JPEG quality 0 to 100 whose default is the product's setting.
template <TagId kId>
class JpegQualityTagC : public ModelTagC<sdk::SDKTagLongC, kId> {
public:
    using ModelTagC<sdk::SDKTagLongC, kId>::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceRangeC(0, 100, 1, this->Caps().m_lJpegQualityDefault));
    }
};

using JpegCompressionFactorC = JpegQualityTagC<TagId::JpegCompressionFactor>;

/// TwainJpegQuality: JpegCompressionFactor with the TWAIN levels -3, -2 and -1.
class TwainJpegQualityC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainJpegQuality> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(
            new sdk::SDKChoiceRangeC(-3, 100, 1, Caps().m_lJpegQualityDefault));
    }
    std::int32_t GetLong(std::int32_t element) const override {
        return Tag(TagId::JpegCompressionFactor).GetLong(element);
    }
    void SetLong(std::int32_t element, std::int32_t value) override;
};

/// TransferHighJpegQuality: the quality of the device's compressed transfer.
class TransferHighJpegQualityC : public JpegQualityTagC<TagId::TransferHighJpegQuality> {
public:
    using JpegQualityTagC::JpegQualityTagC;
    void SetLong(std::int32_t element, std::int32_t value) override {
        SetWithNotice(element, value);
    }
};

/// TwainBatchsepDlg: a set with the address of a request record opens the batch separation
/// dialog; nothing is stored.
class TwainBatchsepDlgC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainBatchsepDlg> {
public:
    using ModelTagC::ModelTagC;
    /// The caller's request: its size (16), the parent window and the caption.
    struct Request {
        std::uint32_t size;
        std::uint32_t window;
        std::uint32_t caption;
        std::uint32_t reserved;
    };
    static_assert(sizeof(Request) == 16);

    bool IsEnabled() const override { return Caps().m_bBatchSepDialogAvailable; }
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
    void SetLong(std::int32_t element, std::int32_t value) override;
    /// The request of the dialog that is open, or null.
    const Request* CurrentRequest() const { return m_pBatchSepRequest; }

private:
    const Request* m_pBatchSepRequest = nullptr;
};

/// The start of "EXTENDEDBATCHSEPDIALOG": the caller's caption, when it can be read.
std::int32_t BatchSepDialogStart(ModelTagDriverI& model, HWND dialog);

/// TwainBrightness: the black-and-white threshold through BrightnessManual.
class TwainBrightnessC : public ModelTagC<sdk::SDKTagRatC, TagId::TwainBrightness> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(0, 255, 1, 128));
    }
    sdk::SDKRatC GetRational(std::int32_t element) const override;
    void SetRational(std::int32_t element, sdk::SDKRatC value) override;
    sdk::SDKRatC GetDisabledValue() const override { return 128; }
};

/// TwainMultistream: several image streams; offered only where the model says so.
class TwainMultistreamC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainMultistream> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override { return Caps().m_bMultistreamAvailable; }
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceOneLongC(Model().HasMultipleWindows() ? 1 : 0));
    }
};

/// TwainYieldProc: the TWAIN data source's procedure that the driver calls while it waits.
class TwainYieldProcC : public ModelTagC<sdk::SDKTagLongC, TagId::TwainYieldProc> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceAnyLongC(this, 0));
    }
    /// Calls the stored procedure; true when it asks the wait to stop.
    bool YieldSaysStop() const;
};

}  // namespace tags
