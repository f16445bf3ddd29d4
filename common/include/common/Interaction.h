#pragma once
// The places where the code waits for a person or a clock. Products call these; a test program can
// put its own answer in, so that no test waits for a click, a key or minutes of real time.
// Each module links its own copy, so a replacement reaches the code linked into the test program.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace qx {

using MessageBoxFn =
    std::function<int(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type)>;
using KeyStateFn = std::function<SHORT(int virtualKey)>;
/// Waits up to `milliseconds`; answers early when `wake` (if any) is signalled. Answers true when
/// woken, false when the time ran out.
using PauseFn = std::function<bool(DWORD milliseconds, HANDLE wake)>;

int ShowMessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type);
SHORT KeyState(int virtualKey);
bool Pause(DWORD milliseconds, HANDLE wake = nullptr);

/// The file-open dialog: `filter` is the dialog's double-zero-terminated filter list. Answers true
/// with the chosen path (which must exist), false when the user cancelled.
using OpenFileFn = std::function<bool(HWND owner, const wchar_t* filter, std::wstring& path)>;
bool ChooseFileToOpen(HWND owner, const wchar_t* filter, std::wstring& path);
void SetOpenFileFn(OpenFileFn fn);
/// The same with several files at once: answers the full paths of the chosen files.
using OpenFilesFn =
    std::function<bool(HWND owner, const wchar_t* filter, std::vector<std::wstring>& paths)>;
bool ChooseFilesToOpen(HWND owner, const wchar_t* filter, std::vector<std::wstring>& paths);
void SetOpenFilesFn(OpenFilesFn fn);

/// Replaces the behaviour for this module; an empty function puts the real one back.
void SetMessageBoxFn(MessageBoxFn fn);
void SetKeyStateFn(KeyStateFn fn);
void SetPauseFn(PauseFn fn);

}  // namespace qx
