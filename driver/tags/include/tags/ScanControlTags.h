#pragma once
// Scan control and window tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using ConfigurationsC = ModelTagC<sdk::SDKTagAsciiC, TagId::Configurations>;
using Config_1C = ModelTagC<sdk::SDKTagConfig_1C, TagId::Config_1>;
using ScannerIDC = ModelTagC<sdk::SDKTagScannerIDC, TagId::ScannerID>;
using RescanC = ModelTagC<sdk::SDKTagRescanC, TagId::Rescan>;
using DefaultPageSizeC = ModelTagC<sdk::SDKTagAsciiC, TagId::DefaultPageSize>;
using FeederC = ModelTagC<sdk::SDKTagLongC, TagId::Feeder>;
using ScanTypeC = ModelTagC<sdk::SDKTagLongC, TagId::ScanType>;
using TwainScanModeC = ModelTagC<sdk::SDKTagLongC, TagId::TwainScanMode>;
using ManualTimeoutC = ModelTagC<sdk::SDKTagManualTimeoutC, TagId::ManualTimeout>;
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
