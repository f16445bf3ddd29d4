#pragma once
// Answers the file dialog that a driver module opens on the test's own thread, as a user would:
// the name typed into the dialog's name box, then OK.

#include <windows.h>

#include <string>

namespace testsupport {

/// Answers the next file dialog on this thread with `path` while it lives; one that never comes
/// leaves it unanswered, and after 20 seconds whatever is open is cancelled, so the test ends.
class FileDialogAnswer {
public:
    explicit FileDialogAnswer(std::wstring path);
    ~FileDialogAnswer();
    FileDialogAnswer(const FileDialogAnswer&) = delete;
    FileDialogAnswer& operator=(const FileDialogAnswer&) = delete;

    bool Answered() const { return m_answered; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);

    static inline FileDialogAnswer* s_self = nullptr;
    std::wstring m_path;
    UINT_PTR m_timer = 0;
    DWORD m_start = 0;
    bool m_answered = false;
};

}  // namespace testsupport
