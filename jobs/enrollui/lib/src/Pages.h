#pragma once
// The setting pages of the job editor, one class per kind.

#include <memory>

#include "enrollui/base/JobPage.h"

namespace enrollui {

/// Where and how a saving job saves its images; template 109 (with "Save Image") or 119.
std::unique_ptr<CJobPage> MakeSaveSettingPage(CJobEditorServices& editor, UINT templateId);
std::unique_ptr<CJobPage> MakeMailSettingPage(CJobEditorServices& editor);
std::unique_ptr<CJobPage> MakePrinterSettingPage(CJobEditorServices& editor);
std::unique_ptr<CJobPage> MakeAppSettingPage(CJobEditorServices& editor);

}  // namespace enrollui
