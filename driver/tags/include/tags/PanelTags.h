#pragma once
// Operation panel tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using PanelTypeC = ModelTagC<sdk::SDKTagLongC, TagId::PanelType>;
using PanelModeC = ModelTagC<sdk::SDKTagLongC, TagId::PanelMode>;
using PrescanModeC = ModelTagC<sdk::SDKTagLongC, TagId::PrescanMode>;
using TagPreScanC = ModelTagC<sdk::SDKTagLongC, TagId::TagPreScan>;
using ScannerProductInfoC = ModelTagC<sdk::SDKTagAsciiC, TagId::ScannerProductInfo>;
using ScannerButtonC = ModelTagC<sdk::SDKTagLongC, TagId::ScannerButton>;
using DriverIcon16C = ModelTagC<sdk::SDKTagLongC, TagId::DriverIcon16>;
using DriverIcon32C = ModelTagC<sdk::SDKTagLongC, TagId::DriverIcon32>;
using StartButtonColorC = ModelTagC<sdk::SDKTagLongC, TagId::StartButtonColor>;
using PanelStatusTextC = ModelTagC<sdk::SDKTagAsciiC, TagId::PanelStatusText>;

}  // namespace tags
