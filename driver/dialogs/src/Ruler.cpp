// The rulers beside the preview image: a scale in the dialog's units and XOR markers.

#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/Preview.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr int kTickBase = 22;

LRESULT CALLBACK SDKRulerWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_CREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
        auto* ruler = static_cast<SDKRulerC*>(create->lpCreateParams);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(ruler));
        if (ruler) {
            ruler->m_hWnd = window;
            ruler->m_bHorizontal = create->cy < create->cx;
        }
        return ::DefWindowProcA(window, message, w, l);
    }
    auto* ruler = reinterpret_cast<SDKRulerC*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!ruler) return ::DefWindowProcA(window, message, w, l);
    return ruler->OnMessage(window, message, w, l);
}

}  // namespace

const SDKControlClass kRulerClass = {"SDKRuler", SDKRulerWndProc, 0,           CS_DBLCLKS,
                                     0,          nullptr,         LTGRAY_BRUSH};

SDKRulerC::~SDKRulerC() {
    if (m_hWnd) ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
}

LRESULT SDKRulerC::OnMessage(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_PAINT) {
        // The markers are XOR lines over the whole ruler: a paint of a part of it would wipe
        // them there and leave them standing elsewhere, so the ruler always paints whole.
        RECT update{}, client{};
        ::GetClientRect(window, &client);
        if (::GetUpdateRect(window, &update, FALSE) && !::EqualRect(&update, &client))
            ::InvalidateRect(window, nullptr, TRUE);
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        // The paint ends before a box shows the error, so that the box does not bring the same
        // paint back.
        std::optional<int> error;
        try {
            Paint(dc);
        } catch (int code) {
            error = code;
        } catch (const std::bad_alloc&) {
            error = PIX_ERR_NOMEM;
        }
        if (error) {
            ::EndPaint(window, &paint);
            SDKShowError(m_host.m_pDriver, *error);
            return 0;
        }
        ::EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY) m_hWnd = nullptr;
    return ::DefWindowProcA(window, message, w, l);
}

void SDKRulerC::Refresh() {
    if (!m_hWnd || !m_host.m_pDriver) return;
    try {
        SDKDriverBaseC& driver = *m_host.m_pDriver;
        const std::int32_t units = driver.GetTagByName("Units").GetLong(0);
        // The scale stands on the units, the host's page in pixels and the ruler's length; the
        // area being edited moves only the markers. So a drag step leaves the scale standing.
        const PreviewScale scale = m_host.Scale();
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        const std::int32_t start = m_bHorizontal ? client.left : client.top;
        const std::int32_t end = m_bHorizontal ? client.right : client.bottom;
        if (units != m_nUnits ||
            static_cast<std::int32_t>(scale.referenceWidth) != m_nReferenceWidth ||
            static_cast<std::int32_t>(scale.referenceLength) != m_nReferenceLength ||
            start != m_nStart || end != m_nEnd)
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
    } catch (int code) {
        SDKShowError(m_host.m_pDriver, code);
    }
}

void SDKRulerC::Paint(HDC dc) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HPEN white = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HPEN dark = ::CreatePen(PS_SOLID, 1, RGB(64, 64, 64));
    const int oldRop = ::SetROP2(dc, R2_COPYPEN);
    HGDIOBJ oldPen = ::SelectObject(dc, white);
    if (m_bHorizontal) {
        ::MoveToEx(dc, 0, 0, nullptr);
        ::LineTo(dc, client.right, 0);
        ::SelectObject(dc, dark);
        ::MoveToEx(dc, 0, client.bottom - 1, nullptr);
        ::LineTo(dc, client.right, client.bottom - 1);
        m_nStart = client.left;
        m_nEnd = client.right;
    } else {
        ::MoveToEx(dc, 0, 0, nullptr);
        ::LineTo(dc, 0, client.bottom);
        ::SelectObject(dc, dark);
        ::MoveToEx(dc, client.right - 1, 0, nullptr);
        ::LineTo(dc, client.right - 1, client.bottom);
        m_nStart = client.top;
        m_nEnd = client.bottom;
    }
    ::SelectObject(dc, oldPen);
    ::SetROP2(dc, oldRop);
    ::DeleteObject(white);
    ::DeleteObject(dark);
    DrawScale(dc);
    // The markers are drawn anew on the new background.
    m_nPointer = -1;
    const RECT range = m_rcRange;
    m_rcRange = {-1, -1, -1, -1};
    if (range.left != -1 || range.top != -1) {
        const PixelRect shown{range.left, range.top, range.right, range.bottom};
        ShowRange(&shown);
    }
}

double SDKRulerC::PixelsPerInch() const {
    const PreviewScale scale = m_host.Scale();
    if (scale.referenceWidth == 0 || m_host.m_XRes.Denominator() == 0) return 0;
    return static_cast<double>(scale.clientWidth) * m_host.m_XRes.ToDouble() / scale.referenceWidth;
}

void SDKRulerC::DrawScale(HDC dc) {
    SDKDriverBaseC* driver = m_host.m_pDriver;
    if (!driver) return;
    HGDIOBJ oldFont = ::SelectObject(dc, ::GetStockObject(ANSI_VAR_FONT));
    HGDIOBJ oldPen = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    m_nUnits = driver->GetTagByName("Units").GetLong(0);
    const PreviewScale scale = m_host.Scale();
    m_nReferenceWidth = static_cast<std::int32_t>(scale.referenceWidth);
    m_nReferenceLength = static_cast<std::int32_t>(scale.referenceLength);
    const double pixels =
        scale.referenceWidth ? static_cast<double>(scale.clientWidth) / scale.referenceWidth : 0;
    const double p = RulerPixelsPerUnit(m_nUnits, PixelsPerInch(), pixels);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    for (const RulerTick& tick : RulerTicks(m_nUnits, p, m_nStart, m_nEnd)) {
        if (tick.drawn) {
            if (m_bHorizontal) {
                ::MoveToEx(dc, tick.at, kTickBase, nullptr);
                ::LineTo(dc, tick.at, kTickBase - tick.length);
            } else {
                ::MoveToEx(dc, kTickBase, tick.at, nullptr);
                ::LineTo(dc, kTickBase - tick.length, tick.at);
            }
        }
        if (!tick.label) continue;
        const std::string digits = std::to_string(*tick.label);
        // A label that the ruler's end would cut is left out: half a number reads as another.
        if (m_bHorizontal) {
            std::vector<int> columns;
            int x = tick.at + m_nStart - 4;
            for (const char digit : digits) {
                x += digit == '1' ? 5 : 6;
                columns.push_back(x - m_nStart);
                if (digit == '1') --x;
            }
            SIZE last = {};
            ::GetTextExtentPoint32A(dc, &digits.back(), 1, &last);
            if (columns.back() + last.cx > m_nEnd - m_nStart) continue;
            for (std::size_t i = 0; i < digits.size(); ++i)
                ::TextOutA(dc, columns[i], 0, &digits[i], 1);
        } else {
            const int step = metrics.tmHeight - 3;
            const int count = *tick.label == 0 ? 3 : static_cast<int>(digits.size()) + 2;
            int y = (count - 3) * step + tick.at;
            if (y + metrics.tmAscent > m_nEnd - m_nStart) continue;
            for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit, y -= step)
                ::TextOutA(dc, 3, y, &*digit, 1);
        }
    }
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldPen);
    ::SelectObject(dc, oldFont);
}

void SDKRulerC::DrawMarker(std::int32_t position) {
    if (!m_hWnd || position < 0 || m_nStart + position > m_nEnd) return;
    HDC dc = ::GetDC(m_hWnd);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    HPEN pen = ::CreatePen(PS_DASH, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    const int oldRop = ::SetROP2(dc, R2_XORPEN);
    if (m_bHorizontal) {
        ::MoveToEx(dc, position, 0, nullptr);
        ::LineTo(dc, position, client.bottom - 2);
    } else {
        ::MoveToEx(dc, 0, position, nullptr);
        ::LineTo(dc, client.right - 2, position);
    }
    ::SetROP2(dc, oldRop);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    ::ReleaseDC(m_hWnd, dc);
}

void SDKRulerC::ShowPointer(std::int32_t x, std::int32_t y) {
    const std::int32_t position = (m_bHorizontal ? x : y) - 1;
    DrawMarker(m_nPointer);
    DrawMarker(position);
    m_nPointer = position;
}

void SDKRulerC::ShowRange(const PixelRect* rect) {
    const RECT next =
        rect ? RECT{rect->left, rect->top, rect->right, rect->bottom} : RECT{-1, -1, -1, -1};
    const std::int32_t oldLow = m_bHorizontal ? m_rcRange.left : m_rcRange.top;
    const std::int32_t oldHigh = m_bHorizontal ? m_rcRange.right : m_rcRange.bottom;
    const std::int32_t newLow = m_bHorizontal ? next.left : next.top;
    const std::int32_t newHigh = m_bHorizontal ? next.right : next.bottom;
    if (oldLow != -1) {
        if (oldLow != newLow) DrawMarker(oldLow);
        if (oldHigh != newHigh) DrawMarker(oldHigh);
    }
    if (newLow != -1) {
        if (newLow != oldLow) DrawMarker(newLow);
        if (newHigh != oldHigh) DrawMarker(newHigh);
    }
    m_rcRange = next;
}

}  // namespace sdk
