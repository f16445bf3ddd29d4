#pragma once
// The title edit that the job editor and the copy-job dialog share, for scanners whose job titles
// must be single-byte text (CModelFlags::SingleByteTitle).

#include "enrollui/base/GuiSettings.h"
#include "enrollui/base/LocalDialog.h"

namespace enrollui {

/// True when the text of `edit` is single-byte. Otherwise shows "Use single character code." once,
/// not again on every keystroke until the title has been right in between.
bool CheckSingleByteTitle(const CLocalDialog& dialog, int edit, CModelFlags& flags);

/// The test before OK: asks whether an empty title is meant, then checks the title afresh. True
/// when the dialog may close; on false the edit has the focus. Always true for other scanners.
bool ConfirmJobTitle(const CLocalDialog& dialog, int edit, CModelFlags& flags);

}  // namespace enrollui
