#pragma once
// What both dialogs of the library share: the module, the caller's header, the font.

#include <windows.h>

#include "vlmdlg/VlmDlg.h"

namespace vlmdlg {

HINSTANCE Module();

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

/// The library's answer for a dialog's end: 0 on OK, ERROR_CANCELLED otherwise.
std::uint32_t DialogAnswer(INT_PTR result);

}  // namespace vlmdlg
