#pragma once
// The dialogs that the GUI object opens. Each runs modally without an owner and raises what fails
// (Errors.h); the object's methods show it.

#include "enrollui/base/GuiSettings.h"

namespace enrollui {

enum class EditorForm { Full, Short };  // IDD_EDITOR_FULL and IDD_EDITOR_SHORT

/// The job editor for job `jobNo`.
void RunJobEditor(CGuiSettings& settings, long jobNo, EditorForm form);
/// The copy-job dialog; `max` below `min` means no range from the host.
void RunCopyDialog(CGuiSettings& settings, long sourceJobNo, long min, long max);
void RunVersionDialog(CGuiSettings& settings);
/// The administrator dialog of variant 1 to 4.
void RunControlDialog(CGuiSettings& settings, int variant);

}  // namespace enrollui
