// Localisation of dialog texts and fonts.

#include "dialogs/Localize.h"

#include <cstdio>
#include <cstdlib>

#include "dialogs/Text.h"
#include "sdk/Driver.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr int kMaxLocalizedText = 511;

int DesktopPixelsPerInch() {
    HDC screen = ::GetDC(nullptr);
    const int perInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    return perInch > 0 ? perInch : 96;
}

struct FontMetrics {
    int averageWidth = 0;
    int height = 0;
};

FontMetrics SDKGetFontMetrics(HWND window, HFONT font) {
    FontMetrics metrics;
    HDC windowDc = ::GetDC(window);
    HDC memory = ::CreateCompatibleDC(windowDc);
    HGDIOBJ old = ::SelectObject(memory, font ? font : ::GetStockObject(SYSTEM_FONT));
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size = {};
    ::GetTextExtentPoint32A(memory, kLetters, 52, &size);
    TEXTMETRICA text = {};
    ::GetTextMetricsA(memory, &text);
    metrics.averageWidth = (size.cx / 26 + 1) / 2;
    metrics.height = text.tmHeight;
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(window, windowDc);
    return metrics;
}

void TraceWindow(HWND window) {
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    const std::string text = GetWindowTextString(window, 127);
    SDK_TRACE(kTraceDefault, "{/*%08x*/ %ld, %ld, %ld, %ld, \"%s\"},",
              static_cast<unsigned>(reinterpret_cast<UINT_PTR>(window)), rect.left, rect.top,
              rect.right, rect.bottom, text.c_str());
}

}  // namespace

void SDKLocalizeWindowText(SDKDriverBaseC& driver, HWND window) {
    const std::string text = GetWindowTextString(window, kMaxLocalizedText);
    if (text.empty()) return;
    const std::string translated = driver.Localize(text);
    if (translated != text) ::SetWindowTextA(window, translated.c_str());
}

std::string SDKFontKey(HFONT font) {
    LOGFONTA face = {};
    if (!font || !::GetObjectA(font, sizeof face, &face)) return {};
    const int height = face.lfHeight;
    const int points = height >= 0 ? height : -::MulDiv(height, 72, DesktopPixelsPerInch());
    char key[64];
    std::snprintf(key, sizeof key, "%s/%d", face.lfFaceName, points);
    return key;
}

HFONT SDKFontFromKey(const std::string& key) {
    const std::size_t slash = key.find('/');
    if (slash == std::string::npos) return nullptr;
    LOGFONTA face = {};
    std::snprintf(face.lfFaceName, sizeof face.lfFaceName, "%s", key.substr(0, slash).c_str());
    const int points = std::atoi(key.c_str() + slash + 1);
    face.lfHeight = points > 0 ? -::MulDiv(points, DesktopPixelsPerInch(), 72) : points;
    face.lfCharSet = DEFAULT_CHARSET;
    return ::CreateFontIndirectA(&face);
}

void SDKScaleToFont(HWND window, HFONT font) {
    if (!font) return;
    const HFONT current = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
    const FontMetrics before = SDKGetFontMetrics(window, current);
    const FontMetrics after = SDKGetFontMetrics(window, font);
    if (before.averageWidth <= 0 || before.height <= 0) return;
    RECT outer = {}, client = {};
    ::GetWindowRect(window, &outer);
    ::GetClientRect(window, &client);
    const int frameX = (outer.right - outer.left) - client.right;
    const int frameY = (outer.bottom - outer.top) - client.bottom;
    const int width = ::MulDiv(client.right, after.averageWidth, before.averageWidth);
    const int height = ::MulDiv(client.bottom, after.height, before.height);
    ::SetWindowPos(window, nullptr, 0, 0, width + frameX, height + frameY,
                   SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
    TraceWindow(window);
    if (HWND parent = ::GetParent(window)) TraceWindow(parent);
    for (HWND child = ::GetWindow(window, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        RECT rect = {};
        ::GetWindowRect(child, &rect);
        const std::string kind = GetClassNameString(child);
        if (EqualsNoCase(kind, "COMBOBOX") || EqualsNoCase(kind, "SDKComboBox")) {
            // The answer of this message differs between systems (some give 0 on success): the
            // rectangle it fills is what tells.
            RECT dropped = {};
            ::SendMessageA(child, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&dropped));
            if (dropped.bottom > dropped.top) rect.bottom += dropped.bottom - dropped.top;
        }
        ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
        const int left = ::MulDiv(rect.left, after.averageWidth, before.averageWidth);
        const int right = ::MulDiv(rect.right, after.averageWidth, before.averageWidth);
        const int top = ::MulDiv(rect.top, after.height, before.height);
        const int bottom = ::MulDiv(rect.bottom, after.height, before.height);
        ::SetWindowPos(child, nullptr, left, top, right - left, bottom - top,
                       SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
        ::SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        if (EqualsNoCase(kind, "SDKEdit") || EqualsNoCase(kind, "SDKHSlider"))
            ::SendMessageA(child, WM_SIZE, SIZE_RESTORED, MAKELPARAM(right - left, bottom - top));
        TraceWindow(child);
    }
    // The window itself keeps reporting its template font: the sheet's panels are keyed by the
    // page's font after the page has been rescaled, and must find the same substitute.
}

void SDKLocalizeFont(SDKDriverBaseC& driver, HWND window) {
    const HFONT current = reinterpret_cast<HFONT>(::SendMessageA(window, WM_GETFONT, 0, 0));
    const std::string key = SDKFontKey(current);
    if (key.empty()) return;
    const std::string translated = driver.Localize(key);
    if (translated == key) return;
    // The substitute lives as long as the module: the pages keep using it after this call.
    if (HFONT font = SDKFontFromKey(translated)) SDKScaleToFont(window, font);
}

void SDKLocalizePage(SDKDriverBaseC& driver, HWND page) {
    SDKLocalizeFont(driver, page);
    SDKLocalizeWindowText(driver, page);
    for (HWND child = ::GetWindow(page, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        SDKLocalizeWindowText(driver, child);
}

void SDKLocalizeSheet(SDKDriverBaseC& driver, HWND sheet) {
    SDKLocalizeWindowText(driver, sheet);
    for (HWND child = ::GetWindow(sheet, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        const int id = ::GetDlgCtrlID(child);
        if (id <= 10 || id > 42) SDKLocalizeWindowText(driver, child);
    }
}

}  // namespace sdk
