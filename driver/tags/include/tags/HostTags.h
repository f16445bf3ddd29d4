#pragma once
// Preview and host cooperation tags.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using PreviewResolutionC = ModelTagC<sdk::SDKTagRatC, TagId::PreviewResolution>;
using PreviewModeC = ModelTagC<sdk::SDKTagLongC, TagId::PreviewMode>;
using PreviewSpeedC = ModelTagC<sdk::SDKTagPreviewSpeedC, TagId::PreviewSpeed>;
using PreviewCallbackC = ModelTagC<sdk::SDKTagPreviewCallbackC, TagId::PreviewCallback>;
using MoreSettingsC = ModelTagC<sdk::SDKTagLongC, TagId::MoreSettings>;
using ExtendedDialogC = ModelTagC<sdk::SDKTagLongC, TagId::ExtendedDialog>;
using YieldProcC = ModelTagC<sdk::SDKTagYieldProcC, TagId::YieldProc>;
using UseOldAffectsC = ModelTagC<sdk::SDKTagUseOldAffectsC, TagId::UseOldAffects>;
using BufsizeC = ModelTagC<sdk::SDKTagBufsizeC, TagId::Bufsize>;
using MaxTimeC = ModelTagC<sdk::SDKTagMaxTimeC, TagId::MaxTime>;
using BellC = ModelTagC<sdk::SDKTagBellC, TagId::Bell>;
using DisableTimerC = ModelTagC<sdk::SDKTagDisableTimerC, TagId::DisableTimer>;

}  // namespace tags
