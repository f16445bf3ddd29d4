#pragma once
// The system's open-file and save-file dialogs as the library uses them, behind a function that a
// test can replace.

#include <windows.h>

#include <functional>
#include <string>

namespace enrollui {

struct FileDialogRequest {
    bool save = false;
    std::string filter;  // pairs of description and pattern separated by "|", ending in "||"
    std::string defaultExtension;
    std::string title;  // empty: the system's
    DWORD flags = 0;
};

/// True with the chosen path; false when the user cancelled.
bool ChooseFile(HWND owner, const FileDialogRequest& request, std::string& path);

using ChooseFileFn =
    std::function<bool(HWND owner, const FileDialogRequest& request, std::string& path)>;
/// Replaces the dialogs; an empty function puts the system's back.
void SetChooseFileFn(ChooseFileFn fn);

/// The dialogs of a `.reg` backup: the save dialog asks before overwriting.
bool ChooseBackupFile(HWND owner, bool save, std::string& path);

}  // namespace enrollui
