#include <commdlg.h>

#include "common/Interaction.h"

namespace qx {
namespace {

OpenFileFn& OpenHook() {
    static OpenFileFn hook;
    return hook;
}

}  // namespace

bool ChooseFileToOpen(HWND owner, const wchar_t* filter, std::wstring& path) {
    if (const auto& hook = OpenHook()) return hook(owner, filter, path);
    wchar_t name[262] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name;
    dialog.nMaxFile = 262;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!::GetOpenFileNameW(&dialog)) return false;
    path = name;
    return true;
}

void SetOpenFileFn(OpenFileFn fn) { OpenHook() = std::move(fn); }

}  // namespace qx
