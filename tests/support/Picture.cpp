/*
 * Takes a window's picture by copying its rectangle from the screen, so anything lying over it
 * would be copied too. The window is therefore made topmost and its messages are pumped for a
 * while before the copy. The pixels are then fetched as 24-bit lines and handed to the shared
 * bitmap file writer.
 */
#include "testsupport/Picture.h"

#include <cstdlib>
#include <vector>

#include "common/UniqueHandle.h"
#include "testsupport/TestFiles.h"

namespace testsupport {
namespace {

constexpr DWORD kPaintMs = 300;

void LetItPaint(HWND window) {
    ::SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    ::RedrawWindow(window, nullptr, nullptr,
                   RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The unsigned difference below stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
    // it gives 32 ms.
    const DWORD start = ::GetTickCount();
    MSG message;
    while (::GetTickCount() - start < kPaintMs) {
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

bool WriteBitmap(const std::wstring& path, HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFOHEADER info = TrueColourHeader(width, height);
    // Bitmap lines are padded to four bytes: a width of 5 gives 15, plus 3 is 18, masked down to
    // 16.
    const DWORD stride = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(stride) * height);
    if (!::GetDIBits(dc, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info),
                     DIB_RGB_COLORS))
        return false;
    return WriteBitmapFile(path, width, height, pixels);
}

}  // namespace

bool SavePicture(HWND window, const std::wstring& name) {
    const wchar_t* folder = _wgetenv(L"QX_PICTURES");
    // Tested before the window, so without a folder even an invalid window answers true.
    if (!folder || !*folder) return true;
    if (!::IsWindow(window)) return false;
    LetItPaint(window);
    RECT area{};
    ::GetWindowRect(window, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = ::GetDC(nullptr);
    qx::UniqueDc memory(::CreateCompatibleDC(screen));
    qx::UniqueGdiObject bitmap(::CreateCompatibleBitmap(screen, width, height));
    HGDIOBJ old = ::SelectObject(memory.Get(), bitmap.Get());
    const bool copied =
        ::BitBlt(memory.Get(), 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    ::SelectObject(memory.Get(), old);
    // GetDIBits requires that the bitmap is not selected into a device context, so the old object
    // went back first.
    const bool written =
        copied && WriteBitmap(std::wstring(folder) + L"\\" + name + L".bmp", memory.Get(),
                              static_cast<HBITMAP>(bitmap.Get()), width, height);
    ::ReleaseDC(nullptr, screen);
    ::SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return written;
}

}  // namespace testsupport
