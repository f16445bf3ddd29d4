#pragma once
// The PDF options dialog that the save page opens for a PDF job: the job store's "Single_PDF"
// and the settings' PDF dialog flag choose which.

#include "enrollui/base/JobPage.h"

namespace enrollui {

void RunPdfDialog(CJobEditorServices& editor);

}  // namespace enrollui
