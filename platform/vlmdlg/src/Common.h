#pragma once
// What both dialogs of the library share: the module, the caller's header, the font.

#include <windows.h>

#include <cstddef>

#include "vlmdlg/VlmDlg.h"

namespace vlmdlg {

HINSTANCE Module();

/// True when `bytes` from `address` lie in committed memory that may be read.
bool Readable(const void* address, std::size_t bytes);

/// A header that the caller filled as the library expects.
bool HeaderUsable(const DialogLibraryHeader* header);

/// The dialog's start: the caller's translation of its texts, the title, the caller's font.
class DialogLook {
public:
    DialogLook(const char* face, std::int32_t points) : m_face(face), m_points(points) {}
    ~DialogLook();
    DialogLook(const DialogLook&) = delete;
    DialogLook& operator=(const DialogLook&) = delete;
    void Apply(HWND dialog, const DialogLibraryHeader& header);

private:
    const char* m_face;
    std::int32_t m_points;
    HFONT m_font = nullptr;
};

/// Runs the caller's help for the dialog.
void ShowHelp(HWND dialog, const DialogLibraryHeader& header);

/// The commands both dialogs answer alike: help and cancel. False for any other command.
bool CommonCommand(HWND dialog, WORD id, const DialogLibraryHeader& header);

/// The edit record a dialog procedure works on: WM_INITDIALOG brings it and the window keeps it;
/// null for the messages before that one.
template <class Edit>
Edit* EditOf(HWND dialog, UINT message, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        ::SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return reinterpret_cast<Edit*>(lParam);
    }
    return reinterpret_cast<Edit*>(::GetWindowLongPtrA(dialog, DWLP_USER));
}

/// Runs one of the library's dialogs over its edit record, modal to `owner`: 0 on OK,
/// ERROR_CANCELLED when cancelled, the system's error when the dialog could not be made.
std::uint32_t RunDialog(HWND owner, int templateId, DLGPROC proc, void* edit);

}  // namespace vlmdlg
