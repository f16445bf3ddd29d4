// The zoomable preview window "SDKUpdateImg": the host application paints its picture, a
// rectangle drawn with the mouse zooms into it, the bars and the arrow keys scroll it.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dialogs/Preview.h"
#include "dialogs/Ratio.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr std::uint16_t kZoomTag = 5780;
constexpr std::int32_t kMostZoom = 0x4000;

LRESULT CALLBACK SDKUpdateImgWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        if (auto* image = static_cast<SDKPrevImgC*>(create->lpCreateParams)) image->m_hWnd = window;
    }
    auto* image = reinterpret_cast<SDKPrevImgC*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!image) return ::DefWindowProcA(window, message, w, l);
    if (message == WM_NCDESTROY) {
        image->m_hWnd = nullptr;
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return ::DefWindowProcA(window, message, w, l);
    }
    return image->OnMessage(message, w, l);
}

std::int32_t CallPaint(SDKDriverBaseC& driver, std::int32_t code, std::int32_t parameter) {
    return driver.m_lpfnPaint ? driver.m_lpfnPaint(code, parameter, driver.m_lPaintData) : 0;
}

std::int32_t Pointer(const void* pointer) {
    return static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(pointer));
}

POINT Clamped(HWND window, std::int32_t x, std::int32_t y) {
    RECT client{};
    ::GetClientRect(window, &client);
    return {std::clamp<LONG>(x, 0, client.right), std::clamp<LONG>(y, 0, client.bottom)};
}

}  // namespace

const SDKControlClass kUpdateImgClass = {"SDKUpdateImg", SDKUpdateImgWndProc,
                                         COLOR_APPWORKSPACE + 1, CS_DBLCLKS};

void SDKUpdateImgC::Refresh() {
    if (m_nMode != 0 || !m_hWnd || !Driver()) return;
    try {
        m_nWindow = Driver()->GetTagByName("Window").GetLong(0);
        m_nSubWindow = Driver()->GetTagByName("SubWindow").GetLong(0);
        UpdateZoomTo(false);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } catch (int code) {
        SDKShowError(Driver(), code);
    }
}

void SDKUpdateImgC::UpdateZoomTo(bool band) {
    SDKDriverBaseC* driver = Driver();
    if (!driver || !driver->m_lpfnPaint || !m_hWnd) return;
    RATIONAL ir{}, iry{};
    std::int32_t iw = 0, il = 0;
    CallPaint(*driver, (282 << 16) | 3, Pointer(&ir));
    CallPaint(*driver, (283 << 16) | 3, Pointer(&iry));
    CallPaint(*driver, (256 << 16) | 3, Pointer(&iw));
    CallPaint(*driver, (257 << 16) | 3, Pointer(&il));
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const std::int64_t cw = client.right, ch = client.bottom;
    const SDKRatC& hr = m_host.m_XRes;
    const std::int64_t rw = m_host.m_uPageWidth ? m_host.m_uPageWidth : 1;
    std::int64_t a = std::int64_t{hr.Denominator()} * ir.numerator;
    if (a == 0) a = 1;
    const auto fit = static_cast<std::int32_t>((cw * hr.Numerator() * ir.denominator + a / 2) / a);
    SDKTagBaseC* zoomTag = driver->FindTagByID(kZoomTag);
    const std::int32_t level = zoomTag ? zoomTag->GetLong(0) : 0;
    std::int64_t zoom = 0;
    if (!band) {
        zoom = ZoomFromLevel(level, fit);
    } else {
        const std::int64_t bw = std::abs(m_ptBandEnd.x - m_ptBandStart.x);
        zoom = bw != 0 ? std::int64_t{m_nZoomWidth} * cw / bw : m_nZoomWidth;
        if (zoomTag) zoomTag->SetLong(0, LevelFromZoom(static_cast<std::int32_t>(zoom), fit));
    }
    zoom = std::clamp<std::int64_t>(zoom, 0, kMostZoom);
    const std::int32_t previous = m_nZoomWidth;
    m_nZoomWidth = static_cast<std::int32_t>(zoom);
    m_nZoomLevel = level;
    CallPaint(*driver, (4096 << 16) | 4,
              PackRational(static_cast<std::uint32_t>(zoom) % 65536,
                           static_cast<std::uint32_t>(rw) % 65536));
    // A zoom of 0 shows the whole page: no scrolling, no offsets.
    const std::int64_t page = zoom != 0 ? std::int64_t{fit} * 100 / zoom : 100;
    SCROLLINFO info{sizeof info, SIF_PAGE, 0, 0, static_cast<UINT>(std::max<std::int64_t>(page, 0)),
                    0,           0};
    if (page < 100) {
        ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
        ::EnableScrollBar(m_hWnd, SB_BOTH, ESB_ENABLE_BOTH);
    } else {
        ::SetScrollPos(m_hWnd, SB_HORZ, 1, TRUE);
        ::SetScrollPos(m_hWnd, SB_VERT, 1, TRUE);
        ::EnableScrollBar(m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
    }
    const std::int32_t left = std::min(m_ptBandStart.x, m_ptBandEnd.x);
    const std::int32_t top = std::min(m_ptBandStart.y, m_ptBandEnd.y);
    if (band && previous != 0) {
        ::SetScrollPos(m_hWnd, SB_HORZ, ::GetScrollPos(m_hWnd, SB_HORZ) + left * 100 / previous + 1,
                       TRUE);
        if (ch != 0)
            ::SetScrollPos(m_hWnd, SB_VERT,
                           ::GetScrollPos(m_hWnd, SB_VERT) +
                               static_cast<int>(top * 100 * cw / previous / ch) + 1,
                           TRUE);
    }
    auto offset = [&](std::int64_t size, int bar) -> std::int32_t {
        if (page >= 100 || zoom == 0) return 0;
        const double pos = ::GetScrollPos(m_hWnd, bar);
        const double value = (size - static_cast<double>(size) * fit / zoom) * (pos - 1) /
                             (100.0 - page) * zoom / rw;
        return static_cast<std::int32_t>(value);
    };
    CallPaint(*driver, (286 << 16) | 4, offset(iw, SB_HORZ));
    CallPaint(*driver, (287 << 16) | 4, offset(il, SB_VERT));
    CallPaint(*driver, (4098 << 16) | 4, 4);
    CallPaint(*driver, (4099 << 16) | 4, 1);
}

void SDKUpdateImgC::RequestRefresh() {
    if (SDKDriverBaseC* driver = Driver()) {
        driver->m_Dialog.m_bPreviewRefresh = true;
        driver->UpdateControls(1);
    }
}

void SDKUpdateImgC::Scroll(int bar, int code, int thumb) {
    SCROLLINFO info{sizeof info, SIF_PAGE | SIF_POS, 0, 0, 0, 0, 0};
    ::GetScrollInfo(m_hWnd, bar, &info);
    int pos = info.nPos;
    const int page = static_cast<int>(info.nPage);
    switch (code) {
    case SB_LINEUP:
        pos = std::max(pos - 1, 0);
        break;
    case SB_LINEDOWN:
        pos = std::min(pos + 1, 100);
        break;
    case SB_PAGEUP:
        pos = std::max(pos - page, 0);
        break;
    case SB_PAGEDOWN:
        pos = std::min(pos + page, 100);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        pos = thumb;
        break;
    case SB_TOP:
        pos = 0;
        break;
    case SB_BOTTOM:
        pos = 100;
        break;
    default:
        return;
    }
    ::SetScrollPos(m_hWnd, bar, pos, TRUE);
    RequestRefresh();
}

LRESULT SDKUpdateImgC::OnMessage(UINT message, WPARAM w, LPARAM l) {
    const auto x = static_cast<std::int16_t>(LOWORD(l));
    const auto y = static_cast<std::int16_t>(HIWORD(l));
    SDKDriverBaseC* driver = Driver();
    const bool painted = driver && driver->m_lpfnPaint;
    try {
        switch (message) {
        case WM_CREATE:
            CreateLabelFont();
            m_hOutlinePen = ::CreatePen(PS_SOLID, 3, RGB(192, 192, 192));
            ::ShowScrollBar(m_hWnd, SB_BOTH, TRUE);
            ::SetScrollRange(m_hWnd, SB_HORZ, 1, 100, FALSE);
            ::SetScrollRange(m_hWnd, SB_VERT, 1, 100, FALSE);
            if (driver) {
                m_nWindow = driver->GetTagByName("Window").GetLong(0);
                m_nSubWindow = driver->GetTagByName("SubWindow").GetLong(0);
            }
            UpdateZoomTo(false);
            return 0;
        case WM_PAINT: {
            PAINTSTRUCT paintStruct;
            HDC dc = ::BeginPaint(m_hWnd, &paintStruct);
            RECT client{};
            ::GetClientRect(m_hWnd, &client);
            if (painted) {
                struct Block {
                    std::uint32_t size;
                    HDC dc;
                    RECT client;
                    RECT clip;
                } block{40, dc, client, {}};
                ::GetClipBox(dc, &block.clip);
                if (CallPaint(*driver, 5, Pointer(&block)) != 0)
                    ::FillRect(dc, &client, static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH)));
                if (m_bBand) {
                    const RECT band{std::min(m_ptBandStart.x, m_ptBandEnd.x),
                                    std::min(m_ptBandStart.y, m_ptBandEnd.y),
                                    std::max(m_ptBandStart.x, m_ptBandEnd.x),
                                    std::max(m_ptBandStart.y, m_ptBandEnd.y)};
                    ::FrameRect(dc, &band, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
                }
            } else {
                HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_APPWORKSPACE));
                ::FillRect(dc, &client, brush);
                ::DeleteObject(brush);
            }
            ::EndPaint(m_hWnd, &paintStruct);
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (!painted) return 0;
            ::SetFocus(m_host.m_hControl);
            m_ptBandStart = {x, y};
            m_bBandDragging = true;
            ::SetCapture(m_hWnd);
            return 0;
        case WM_MOUSEMOVE:
            if (m_bBandDragging) {
                m_ptBandEnd = Clamped(m_hWnd, x, y);
                m_bBand = true;
                ::InvalidateRect(m_hWnd, nullptr, FALSE);
            }
            return 0;
        case WM_LBUTTONUP:
            if (!painted) return 0;
            m_ptBandEnd = Clamped(m_hWnd, x, y);
            m_bBandDragging = false;
            m_bBand = true;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
            ::ReleaseCapture();
            return 0;
        case WM_RBUTTONDOWN:
            if (!painted || !m_bBand) return 0;
            UpdateZoomTo(true);
            m_ptBandStart = m_ptBandEnd = {};
            m_bBand = m_bBandDragging = false;
            if (SDKTagBaseC* zoom = driver->FindTagByID(kZoomTag)) m_nZoomLevel = zoom->GetLong(0);
            RequestRefresh();
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(w), HIWORD(w));
            return 0;
        case WM_KEYDOWN: {
            const int bar = (w == VK_LEFT || w == VK_RIGHT) ? SB_HORZ : SB_VERT;
            if (w != VK_LEFT && w != VK_RIGHT && w != VK_UP && w != VK_DOWN) break;
            Scroll(bar, (w == VK_LEFT || w == VK_UP) ? SB_PAGEUP : SB_PAGEDOWN, 0);
            return 0;
        }
        case WM_KILLFOCUS:
            break;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(driver, code);
        return 0;
    }
    return ::DefWindowProcA(m_hWnd, message, w, l);
}

}  // namespace sdk
