#include "BackupFiles.h"

#include <commdlg.h>

#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

BackupFileFn& Replacement() {
    static BackupFileFn fn;
    return fn;
}

}  // namespace

void SetBackupFileFn(BackupFileFn fn) { Replacement() = std::move(fn); }

bool ChooseBackupFile(HWND owner, BackupFileUse use, std::string& path) {
    if (Replacement()) return Replacement()(owner, use, path);
    std::string filter = LookupText("Back up Files") + " (*.reg) |*.reg||";
    for (char& c : filter)
        if (c == '|') c = '\0';
    char file[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt = "reg";
    dialog.Flags = OFN_HIDEREADONLY | (use == BackupFileUse::Save ? OFN_OVERWRITEPROMPT : 0);
    const BOOL chosen =
        use == BackupFileUse::Save ? ::GetSaveFileNameA(&dialog) : ::GetOpenFileNameA(&dialog);
    if (!chosen) return false;
    path = file;
    return true;
}

}  // namespace enrollui
