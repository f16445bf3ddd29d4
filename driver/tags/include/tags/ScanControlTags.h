#pragma once
// Scan control and window tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

/// Configurations: the one item "Select Device".
class ConfigurationsC : public ModelTagC<sdk::SDKTagAsciiC, TagId::Configurations> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};
using Config_1C = ModelTagC<sdk::SDKTagConfig_1C, TagId::Config_1>;
using ScannerIDC = ModelTagC<sdk::SDKTagScannerIDC, TagId::ScannerID>;
using RescanC = ModelTagC<sdk::SDKTagRescanC, TagId::Rescan>;
using DefaultPageSizeC = ModelTagC<sdk::SDKTagAsciiC, TagId::DefaultPageSize>;
/// Feeder: the driver's feeder capability word as its one value.
class FeederC : public ModelTagC<sdk::SDKTagLongC, TagId::Feeder> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};
/// ScanType: a view of DocumentPlace and ScanningSide (0 automatic, 2 flatbed, 3 feeder, 4
/// duplex); between two events of a running scan with manual feeding, automatic and flatbed read
/// as feeder.
class ScanTypeC : public ModelTagC<sdk::SDKTagLongC, TagId::ScanType> {
public:
    using ModelTagC::ModelTagC;
    bool IsEnabled() const override;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::int32_t GetLong(std::int32_t element) const override;
    void SetLong(std::int32_t element, std::int32_t value) override;
    void RestoreValue() override { RestoreWithNotice(kPanelReadPage); }
    std::int32_t GetDisabledValue() const override { return 3; }
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;

    /// GetLong, except that automatic and flatbed read as feeder while ManualFeedEx is on.
    std::int32_t GetEffectiveScanType(std::int32_t element) const;
    /// A host's set: with manual feeding on, flatbed first switches it off and feeder is kept.
    void SetEffectiveScanType(std::int32_t element, std::int32_t value);

    /// The identifier under which the panel shows the scan side.
    static constexpr std::uint16_t kPanelReadPage = 2122;

private:
    bool ManualFeedState() const;
    bool FourOffered() const;
};
using TwainScanModeC = ModelTagC<sdk::SDKTagLongC, TagId::TwainScanMode>;
/// ManualTimeout: 0 or -1 (wait for ever), over the toolkit's availability.
class ManualTimeoutC : public ModelTagC<sdk::SDKTagManualTimeoutC, TagId::ManualTimeout> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
};
using NopageTimeoutC = ModelTagC<sdk::SDKTagNopageTimeoutC, TagId::NopageTimeout>;
using MaxPagesC = ModelTagC<sdk::SDKTagMaxPagesC, TagId::MaxPages>;
using ScanAheadC = ModelTagC<sdk::SDKTagScanAheadC, TagId::ScanAhead>;
using ScanAheadMaxPagesC = ModelTagC<sdk::SDKTagScanAheadMaxPagesC, TagId::ScanAheadMaxPages>;
using ScanAheadPagesC = ModelTagC<sdk::SDKTagScanAheadPagesC, TagId::ScanAheadPages>;
/// Window: -(back windows) .. (front windows) on a scanner with windows to choose, else only 0.
/// Every item reads " ".
class WindowC : public ModelTagC<sdk::SDKTagWindowC, TagId::Window> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override;
    std::string GetChoiceString(std::int32_t item, std::uint32_t mask) override;
};

using SubWindowC = ModelTagC<sdk::SDKTagSubWindowC, TagId::SubWindow>;
using SubWindowCountC = RangeTagC<TagId::SubWindowCount, 0, 0, 1, 0, 0>;
using WindowCountFrontC = ModelTagC<sdk::SDKTagWindowCountFrontC, TagId::WindowCountFront>;
using WindowCountBackC = ModelTagC<sdk::SDKTagWindowCountBackC, TagId::WindowCountBack>;

}  // namespace tags
