#include <commdlg.h>

#include <cwchar>
#include <vector>

#include "common/Interaction.h"

namespace qx {
namespace {

OpenFileFn& OpenHook() {
    static OpenFileFn hook;
    return hook;
}

OpenFilesFn& OpenFilesHook() {
    static OpenFilesFn hook;
    return hook;
}

constexpr DWORD kSelectionChars = 8192;
constexpr DWORD kPathChars = MAX_PATH + 2;  // the chosen path, in characters

}  // namespace

bool ChooseFileToOpen(HWND owner, const wchar_t* filter, std::wstring& path) {
    if (const auto& hook = OpenHook()) return hook(owner, filter, path);
    wchar_t name[kPathChars] = {};
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = name;
    dialog.nMaxFile = kPathChars;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    if (!::GetOpenFileNameW(&dialog)) return false;
    path = name;
    return true;
}

void SetOpenFileFn(OpenFileFn fn) { OpenHook() = std::move(fn); }

bool ChooseFilesToOpen(HWND owner, const wchar_t* filter, std::vector<std::wstring>& paths) {
    if (const auto& hook = OpenFilesHook()) return hook(owner, filter, paths);
    std::vector<wchar_t> names(kSelectionChars + 2, L'\0');
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = names.data();
    dialog.nMaxFile = kSelectionChars;
    dialog.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                   OFN_HIDEREADONLY;
    if (!::GetOpenFileNameW(&dialog)) return false;
    // One file is a full path; several are the folder followed by the names, each ended by a zero.
    const std::wstring first = names.data();
    const wchar_t* next = names.data() + first.size() + 1;
    paths.clear();
    if (*next == L'\0') {
        paths.push_back(first);
        return true;
    }
    for (; *next; next += std::wcslen(next) + 1) {
        std::wstring path = first;
        if (!path.empty() && path.back() != L'\\') path += L'\\';
        paths.push_back(path + next);
    }
    return true;
}

void SetOpenFilesFn(OpenFilesFn fn) { OpenFilesHook() = std::move(fn); }

}  // namespace qx
