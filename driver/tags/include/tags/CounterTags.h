#pragma once
// Counter, JPEG and TWAIN-side tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using ScannerPanelCounterC = ModelTagC<sdk::SDKTagLongC, TagId::ScannerPanelCounter>;
using ScannerTotalCounterC = ModelTagC<sdk::SDKTagLongC, TagId::ScannerTotalCounter>;
using JpegCompressionFactorC = ModelTagC<sdk::SDKTagLongC, TagId::JpegCompressionFactor>;
using TwainJpegQualityC = ModelTagC<sdk::SDKTagLongC, TagId::TwainJpegQuality>;
using TransferHighJpegQualityC = ModelTagC<sdk::SDKTagLongC, TagId::TransferHighJpegQuality>;
using TwainBatchsepDlgC = ModelTagC<sdk::SDKTagLongC, TagId::TwainBatchsepDlg>;
using TwainBrightnessC = ModelTagC<sdk::SDKTagRatC, TagId::TwainBrightness>;
using TwainMultistreamC = ModelTagC<sdk::SDKTagLongC, TagId::TwainMultistream>;
using TwainYieldProcC = ModelTagC<sdk::SDKTagLongC, TagId::TwainYieldProc>;

}  // namespace tags
