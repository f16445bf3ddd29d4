#pragma once
// The roller-replacement reminder: a second instance of the library, started at logon through the
// library runner, watches the shared memory from a hidden window and shows "UserMessageDlg".

#include <windows.h>

namespace svc {

/// The machine's Run value that starts the reminder at logon.
void WriteRunValue();

int StartReminderProcess();
/// The resident reminder; returns when its window is gone.
int RunResidentReminder(HWND owner);
/// Shows the message now when it is due, and closes itself (and a resident reminder) after 2 s.
int RunDisplayOnce(HWND owner);
void RequestShutDown();

/// The module whose resources the reminder uses.
void SetResourceModule(HMODULE module);

}  // namespace svc
