#include "FileDialogs.h"

#include <commdlg.h>

#include "enrollui/base/Localizer.h"

namespace enrollui {

namespace {

ChooseFileFn& Replacement() {
    static ChooseFileFn fn;
    return fn;
}

}  // namespace

void SetChooseFileFn(ChooseFileFn fn) { Replacement() = std::move(fn); }

bool ChooseFile(HWND owner, const FileDialogRequest& request, std::string& path) {
    if (Replacement()) return Replacement()(owner, request, path);
    std::string filter = request.filter;
    for (char& c : filter)
        if (c == '|') c = '\0';
    char file[MAX_PATH] = {};
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.lpstrFile = file;
    dialog.nMaxFile = MAX_PATH;
    dialog.lpstrDefExt =
        request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    dialog.lpstrTitle = request.title.empty() ? nullptr : request.title.c_str();
    dialog.Flags = request.flags;
    const BOOL chosen = request.save ? ::GetSaveFileNameA(&dialog) : ::GetOpenFileNameA(&dialog);
    if (!chosen) return false;
    path = file;
    return true;
}

bool ChooseBackupFile(HWND owner, bool save, std::string& path) {
    FileDialogRequest request;
    request.save = save;
    request.filter = LookupText("Back up Files") + " (*.reg) |*.reg||";
    request.defaultExtension = "reg";
    request.flags = OFN_HIDEREADONLY | (save ? OFN_OVERWRITEPROMPT : 0);
    return ChooseFile(owner, request, path);
}

}  // namespace enrollui
