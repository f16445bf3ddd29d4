#pragma once
// The file dialogs of the administrator dialogs' back up and restore, behind a function that a
// test can replace.

#include <windows.h>

#include <functional>
#include <string>

namespace enrollui {

enum class BackupFileUse { Save, Open };

/// Shows the save-file or open-file dialog for a `.reg` backup; true with the chosen path.
bool ChooseBackupFile(HWND owner, BackupFileUse use, std::string& path);

using BackupFileFn = std::function<bool(HWND owner, BackupFileUse use, std::string& path)>;
/// Replaces the dialogs; an empty function puts the system's back.
void SetBackupFileFn(BackupFileFn fn);

}  // namespace enrollui
