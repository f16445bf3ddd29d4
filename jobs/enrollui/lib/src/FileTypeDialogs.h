#pragma once
// The dialogs that the save page and the administrator dialogs open.

#include <windows.h>

#include <string>

#include "enrollui/base/JobPage.h"

namespace enrollui {

/// The options dialog of a file type (JPEG, PDF or TIFF); nothing for BMP.
void RunFileTypeDialog(CJobEditorServices& editor, long fileType);

/// The access setting dialog: true after OK with the edited strings, false leaves them.
bool RunAccessSettingDialog(HWND owner, std::string& user, std::string& password);

}  // namespace enrollui
