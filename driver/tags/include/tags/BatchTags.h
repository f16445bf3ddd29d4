#pragma once
// Job separation, scan wait, batch partition and page counter tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using JobSepDetectedC = ModelTagC<sdk::SDKTagJobSepDetectedC, TagId::JobSepDetected>;
using DetectJobSepC = ModelTagC<sdk::SDKTagDetectJobSepC, TagId::DetectJobSep>;
using TagScanWaitC = ModelTagC<sdk::SDKTagLongC, TagId::TagScanWait>;
using TagScanWaitDlgC = ModelTagC<sdk::SDKTagLongC, TagId::TagScanWaitDlg>;
using TagBatchPartitionC = ModelTagC<sdk::SDKTagLongC, TagId::TagBatchPartition>;
using AutoNewFileC = ModelTagC<sdk::SDKTagLongC, TagId::AutoNewFile>;
using TagBatchPartitionExC = ModelTagC<sdk::SDKTagLongC, TagId::TagBatchPartitionEx>;
using TagScannedPageCountC = ModelTagC<sdk::SDKTagLongC, TagId::TagScannedPageCount>;
using TagFeedCountC = ModelTagC<sdk::SDKTagLongC, TagId::TagFeedCount>;

}  // namespace tags
