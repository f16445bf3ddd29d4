/*
 * Checks the caller's records, dresses a dialog in the caller's texts and font, and runs it to a
 * Windows code. DllMain stores the module handle when the library loads, and RunDialog needs it to
 * find the dialog templates. The checks belong before RunDialog, because the dialog procedures use
 * the header without testing it again. Apply then runs while the dialog starts, and CommonCommand
 * takes the commands that a dialog does not handle itself.
 */
#include "Common.h"

#include "vlmdlg/Controls.h"

namespace vlmdlg {
namespace {

HINSTANCE g_module = nullptr;

BOOL CALLBACK SetFontOf(HWND child, LPARAM font) {
    ::SendMessageA(child, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
    // TRUE goes on to the next child; FALSE would end the enumeration.
    return TRUE;
}

}  // namespace

HINSTANCE Module() { return g_module; }

bool Readable(const void* address, std::size_t bytes) {
    constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY |
                                PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    auto at = reinterpret_cast<std::uintptr_t>(address);
    const std::uintptr_t end = at + bytes;
    // An end below the start means that the address range wrapped round.
    if (address == nullptr || end < at) return false;
    while (at < end) {
        MEMORY_BASIC_INFORMATION region{};
        if (::VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) == 0)
            return false;
        if (region.State != MEM_COMMIT || (region.Protect & (PAGE_GUARD | PAGE_NOACCESS)) ||
            !(region.Protect & kReadable))
            return false;
        // Continues at the next region, since a record may span several with different protection.
        at = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    }
    return true;
}

bool HeaderUsable(const DialogLibraryHeader* header) {
    return Readable(header, sizeof(*header)) && header->size == sizeof(DialogLibraryHeader);
}

// The controls do not own the font, so it must outlive the dialog.
DialogLook::~DialogLook() {
    if (m_font) ::DeleteObject(m_font);
}

void DialogLook::Apply(HWND dialog, const DialogLibraryHeader& header) {
    if (header.init) header.init(dialog, WM_INITDIALOG, 0, 0);
    // Set after the callback, so a title in the header wins over one the callback set.
    if (header.title && *header.title) ::SetWindowTextA(dialog, header.title);
    if (!m_face || !*m_face || m_points <= 0) return;
    HDC dc = ::GetDC(dialog);
    // Negative asks for character height, not cell height: 10 points at 96 dots per inch give -13.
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
    // A failure without an error code must not be answered as 0, which means confirmed.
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
