#pragma once
// The help file of the user's language, and the call that opens it.

#include <windows.h>

#include <functional>
#include <string>

namespace enrollui {

/// The help file's name for a language identifier in four lower-case hexadecimal digits.
const char* HelpFileFor(const std::string& language);

/// Opens the help file of the thread locale's language from the host program's folder.
void OpenHelp(HWND window);

/// What a test puts in place of WinHelp: receives the window and the path.
using WinHelpFn = std::function<void(HWND window, const std::string& path)>;
void SetWinHelpFn(WinHelpFn fn);

}  // namespace enrollui
