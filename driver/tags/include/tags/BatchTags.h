#pragma once
// Job separation, scan wait, batch partition and page counter tags.

#include "sdk/StandardTags.h"
#include "tags/PlainTags.h"

namespace tags {

using JobSepDetectedC = ModelTagC<sdk::SDKTagJobSepDetectedC, TagId::JobSepDetected>;
using DetectJobSepC = ModelTagC<sdk::SDKTagDetectJobSepC, TagId::DetectJobSep>;
using TagScanWaitC = ModelTagC<sdk::SDKTagLongC, TagId::TagScanWait>;
using TagScanWaitDlgC = ModelTagC<sdk::SDKTagLongC, TagId::TagScanWaitDlg>;
using TagBatchPartitionC = ModelTagC<sdk::SDKTagLongC, TagId::TagBatchPartition>;
using AutoNewFileC = ModelTagC<sdk::SDKTagLongC, TagId::AutoNewFile>;
using TagBatchPartitionExC = ModelTagC<sdk::SDKTagLongC, TagId::TagBatchPartitionEx>;
using TagScannedPageCountC = RangeTagC<TagId::TagScannedPageCount, 0, 2147483647, 1, 0, 0>;
using TagFeedCountC = RangeTagC<TagId::TagFeedCount, 0, 2147483647, 1, 0, 0>;

}  // namespace tags
