#pragma once
// Preview and host cooperation tags: the toolkit's answers, and the model's time limit.

#include "sdk/StandardTags.h"
#include "tags/ModelTag.h"

namespace tags {

using PreviewResolutionC = ModelTagC<sdk::SDKTagPreviewResolutionC, TagId::PreviewResolution>;
using PreviewModeC = ModelTagC<sdk::SDKTagPreviewModeC, TagId::PreviewMode>;
using PreviewSpeedC = ModelTagC<sdk::SDKTagPreviewSpeedC, TagId::PreviewSpeed>;
using PreviewCallbackC = ModelTagC<sdk::SDKTagPreviewCallbackC, TagId::PreviewCallback>;
using MoreSettingsC = ModelTagC<sdk::SDKTagMoreSettingsC, TagId::MoreSettings>;
using ExtendedDialogC = ModelTagC<sdk::SDKTagExtendedDialogC, TagId::ExtendedDialog>;
using YieldProcC = ModelTagC<sdk::SDKTagYieldProcC, TagId::YieldProc>;
using UseOldAffectsC = ModelTagC<sdk::SDKTagUseOldAffectsC, TagId::UseOldAffects>;
using BufsizeC = ModelTagC<sdk::SDKTagBufsizeC, TagId::Bufsize>;

/// MaxTime: the model's time limit of a scan, in tenths of a second: a list of the one value that
/// the first driver to ask had, kept for the module's life.
class MaxTimeC : public ModelTagC<sdk::SDKTagMaxTimeC, TagId::MaxTime> {
public:
    using ModelTagC::ModelTagC;
    sdk::SDKChoicePtrC GetChoice() const override {
        static const sdk::SDKLongC kItems[] = {Caps().m_lMaxTime};
        return sdk::SDKChoicePtrC(new sdk::SDKChoiceListLongC(kItems, kItems[0]));
    }
};

using BellC = ModelTagC<sdk::SDKTagBellC, TagId::Bell>;
using DisableTimerC = ModelTagC<sdk::SDKTagDisableTimerC, TagId::DisableTimer>;

}  // namespace tags
