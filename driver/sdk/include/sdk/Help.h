#pragma once
// The driver's help windows: HTML-help topics of the driver's help file and the context help of a
// dialog, shown by the system's HTML help, which is bound on first use.

#include <windows.h>

#include <string>

namespace sdk {

/// The system's HTML-help call: owner, "file::topic" or file, command, command data.
using HtmlHelpFn = HWND(WINAPI*)(HWND owner, const char* path, UINT command, DWORD_PTR data);

/// Puts `fn` in place of the system's call (a test); none gives the system's back.
void SetHtmlHelpFn(HtmlHelpFn fn);

/// Shows the topic `path` ("file::topic.htm") in a help window owned by `owner`.
void ShowHtmlHelpTopic(HWND owner, const std::string& path);

/// Closes every help window that this process opened.
void CloseHtmlHelpWindows();

/// The help of `file` for the help message `message` (WM_HELP or WM_CONTEXTMENU) that `window`
/// received: the topic of the context-help id of the control that the message names, when it has
/// one.
void ShowContextHelp(HWND window, const std::string& file, UINT message, WPARAM w, LPARAM l);

}  // namespace sdk
