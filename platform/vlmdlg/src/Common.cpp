#include "Common.h"

#include "vlmdlg/Controls.h"

namespace vlmdlg {
namespace {

HINSTANCE g_module = nullptr;

BOOL CALLBACK SetFontOf(HWND child, LPARAM font) {
    ::SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    return TRUE;
}

}  // namespace

HINSTANCE Module() { return g_module; }

bool HeaderUsable(const DialogLibraryHeader* header) {
    return header && !::IsBadReadPtr(header, sizeof(*header)) &&
           header->size == sizeof(DialogLibraryHeader);
}

DialogLook::~DialogLook() {
    if (m_font) ::DeleteObject(m_font);
}

void DialogLook::Apply(HWND dialog, const DialogLibraryHeader& header) {
    if (header.init) header.init(dialog, WM_INITDIALOG, 0, 0);
    if (header.title && *header.title) ::SetWindowTextA(dialog, header.title);
    if (!m_face || !*m_face || m_points <= 0) return;
    HDC dc = ::GetDC(dialog);
    const int height = -::MulDiv(m_points, ::GetDeviceCaps(dc, LOGPIXELSY), 72);
    ::ReleaseDC(dialog, dc);
    m_font = ::CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                           DEFAULT_PITCH | FF_DONTCARE, m_face);
    if (m_font) ::EnumChildWindows(dialog, SetFontOf, reinterpret_cast<LPARAM>(m_font));
}

void ShowHelp(HWND dialog, const DialogLibraryHeader& header) {
    if (header.help) header.help(dialog, header.context);
}

bool CommonCommand(HWND dialog, WORD id, const DialogLibraryHeader& header) {
    switch (id) {
    case IDC_HELP_BUTTON:
        ShowHelp(dialog, header);
        return true;
    case IDCANCEL:
        ::EndDialog(dialog, IDCANCEL);
        return true;
    default:
        return false;
    }
}

std::uint32_t RunDialog(HWND owner, int templateId, DLGPROC proc, void* edit) {
    ::SetLastError(0);
    const INT_PTR result = ::DialogBoxParamA(Module(), MAKEINTRESOURCEA(templateId), owner, proc,
                                             reinterpret_cast<LPARAM>(edit));
    if (result == IDOK) return 0;
    if (result == -1) return ::GetLastError() != 0 ? ::GetLastError() : ERROR_INVALID_HANDLE;
    return ERROR_CANCELLED;
}

}  // namespace vlmdlg

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        vlmdlg::g_module = instance;  // NOLINT: set once, before any entry runs
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
