// The zoomable preview window "SDKUpdateImg": the host application paints its picture, a
// rectangle drawn with the mouse zooms into it, the bars and the arrow keys scroll it.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "HostPaint.h"
#include "dialogs/Preview.h"
#include "dialogs/Ratio.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr std::uint16_t kZoomTag = 5780;
constexpr std::int32_t kMostZoom = 0x4000;

POINT Clamped(HWND window, std::int32_t x, std::int32_t y) {
    RECT client{};
    ::GetClientRect(window, &client);
    return {std::clamp<LONG>(x, 0, client.right), std::clamp<LONG>(y, 0, client.bottom)};
}

}  // namespace

const SDKControlClass kUpdateImgClass = {"SDKUpdateImg", host_paint::ImageWndProc,
                                         host_paint::kImageBackground, CS_DBLCLKS};

void SDKUpdateImgC::Refresh() {
    if (m_Mode != DragMode::Idle || !m_hWnd || !Driver()) return;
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
    const host_paint::HostImage picture = host_paint::AskImage(*driver);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    const std::int64_t referenceWidth = m_host.m_uPageWidth ? m_host.m_uPageWidth : 1;
    const auto fit =
        static_cast<std::int32_t>(host_paint::FitZoom(client.right, m_host.m_XRes, picture.xr));
    SDKTagBaseC* zoomTag = driver->FindTagByID(kZoomTag);
    const std::int32_t level = zoomTag ? zoomTag->GetLong(0) : 0;
    std::int64_t zoom = 0;
    if (!band) {
        zoom = ZoomFromLevel(level, fit);
    } else {
        zoom = BandZoom(client.right);
        if (zoomTag) zoomTag->SetLong(0, LevelFromZoom(static_cast<std::int32_t>(zoom), fit));
    }
    zoom = std::clamp<std::int64_t>(zoom, 0, kMostZoom);
    const std::int32_t previous = m_nZoomWidth;
    m_nZoomWidth = static_cast<std::int32_t>(zoom);
    m_nZoomLevel = level;
    host_paint::Set(*driver, host_paint::kZoom,
                    PackRational(static_cast<std::uint32_t>(zoom) % 65536,
                                 static_cast<std::uint32_t>(referenceWidth) % 65536));
    // A zoom of 0 shows the whole page: no scrolling, no offsets.
    const std::int64_t page = zoom != 0 ? std::int64_t{fit} * 100 / zoom : 100;
    SetScrollBars(page);
    if (band && previous != 0) ScrollToBand(previous, client);
    const PictureScroll scroll{fit, zoom, page, referenceWidth};
    host_paint::Set(*driver, host_paint::kXPosition, ScrollOffset(picture.width, SB_HORZ, scroll));
    host_paint::Set(*driver, host_paint::kYPosition, ScrollOffset(picture.length, SB_VERT, scroll));
    host_paint::FinishZoom(*driver);
}

std::int64_t SDKUpdateImgC::BandZoom(std::int64_t clientWidth) const {
    const std::int64_t bandWidth = std::abs(m_ptBandEnd.x - m_ptBandStart.x);
    return bandWidth != 0 ? std::int64_t{m_nZoomWidth} * clientWidth / bandWidth : m_nZoomWidth;
}

void SDKUpdateImgC::SetScrollBars(std::int64_t page) {
    if (page < 100) {
        SCROLLINFO info{
            sizeof info, SIF_PAGE, 0, 0, static_cast<UINT>(std::max<std::int64_t>(page, 0)), 0, 0};
        ::SetScrollInfo(m_hWnd, SB_HORZ, &info, TRUE);
        ::SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
        ::EnableScrollBar(m_hWnd, SB_BOTH, ESB_ENABLE_BOTH);
    } else {
        ::SetScrollPos(m_hWnd, SB_HORZ, 1, TRUE);
        ::SetScrollPos(m_hWnd, SB_VERT, 1, TRUE);
        ::EnableScrollBar(m_hWnd, SB_BOTH, ESB_DISABLE_BOTH);
    }
}

void SDKUpdateImgC::ScrollToBand(std::int32_t previousZoom, const RECT& client) {
    const std::int32_t left = std::min(m_ptBandStart.x, m_ptBandEnd.x);
    const std::int32_t top = std::min(m_ptBandStart.y, m_ptBandEnd.y);
    ::SetScrollPos(m_hWnd, SB_HORZ, ::GetScrollPos(m_hWnd, SB_HORZ) + left * 100 / previousZoom + 1,
                   TRUE);
    if (client.bottom != 0)
        ::SetScrollPos(m_hWnd, SB_VERT,
                       ::GetScrollPos(m_hWnd, SB_VERT) +
                           static_cast<int>(top * 100 * std::int64_t{client.right} / previousZoom /
                                            client.bottom) +
                           1,
                       TRUE);
}

std::int32_t SDKUpdateImgC::ScrollOffset(std::int64_t size, int bar,
                                         const PictureScroll& scroll) const {
    if (scroll.page >= 100 || scroll.zoom == 0) return 0;
    const double pos = ::GetScrollPos(m_hWnd, bar);
    const double value = (size - static_cast<double>(size) * scroll.fit / scroll.zoom) * (pos - 1) /
                         (100.0 - scroll.page) * scroll.zoom / scroll.referenceWidth;
    return static_cast<std::int32_t>(value);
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

void SDKUpdateImgC::SetUpWindow() {
    CreateLabelFont();
    m_hOutlinePen = ::CreatePen(PS_SOLID, 3, RGB(192, 192, 192));
    ::ShowScrollBar(m_hWnd, SB_BOTH, TRUE);
    ::SetScrollRange(m_hWnd, SB_HORZ, 1, 100, FALSE);
    ::SetScrollRange(m_hWnd, SB_VERT, 1, 100, FALSE);
    if (SDKDriverBaseC* driver = Driver()) {
        m_nWindow = driver->GetTagByName("Window").GetLong(0);
        m_nSubWindow = driver->GetTagByName("SubWindow").GetLong(0);
    }
    UpdateZoomTo(false);
}

void SDKUpdateImgC::PaintPicture() {
    PAINTSTRUCT paintStruct;
    HDC dc = ::BeginPaint(m_hWnd, &paintStruct);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    if (SDKDriverBaseC* driver = Driver(); driver && driver->m_lpfnPaint) {
        host_paint::PaintPicture(*driver, dc, client);
        if (m_bBand) {
            const RECT band{
                std::min(m_ptBandStart.x, m_ptBandEnd.x), std::min(m_ptBandStart.y, m_ptBandEnd.y),
                std::max(m_ptBandStart.x, m_ptBandEnd.x), std::max(m_ptBandStart.y, m_ptBandEnd.y)};
            ::FrameRect(dc, &band, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        }
    } else {
        HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_APPWORKSPACE));
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
    }
    ::EndPaint(m_hWnd, &paintStruct);
}

void SDKUpdateImgC::StartBand(std::int32_t x, std::int32_t y) {
    ::SetFocus(m_host.m_hControl);
    m_ptBandStart = {x, y};
    m_bBandDragging = true;
    ::SetCapture(m_hWnd);
}

void SDKUpdateImgC::StretchBand(std::int32_t x, std::int32_t y) {
    m_ptBandEnd = Clamped(m_hWnd, x, y);
    m_bBand = true;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void SDKUpdateImgC::EndBand(std::int32_t x, std::int32_t y) {
    m_bBandDragging = false;
    StretchBand(x, y);
    ::ReleaseCapture();
}

void SDKUpdateImgC::ZoomIntoBand() {
    UpdateZoomTo(true);
    m_ptBandStart = m_ptBandEnd = {};
    m_bBand = m_bBandDragging = false;
    if (SDKTagBaseC* zoom = Driver()->FindTagByID(kZoomTag)) m_nZoomLevel = zoom->GetLong(0);
    RequestRefresh();
}

bool SDKUpdateImgC::ScrollByKey(WPARAM key) {
    const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
    if (!horizontal && key != VK_UP && key != VK_DOWN) return false;
    Scroll(horizontal ? SB_HORZ : SB_VERT,
           (key == VK_LEFT || key == VK_UP) ? SB_PAGEUP : SB_PAGEDOWN, 0);
    return true;
}

LRESULT SDKUpdateImgC::OnMessage(UINT message, WPARAM w, LPARAM l) {
    const auto x = static_cast<std::int16_t>(LOWORD(l));
    const auto y = static_cast<std::int16_t>(HIWORD(l));
    SDKDriverBaseC* driver = Driver();
    const bool painted = driver && driver->m_lpfnPaint;
    try {
        switch (message) {
        case WM_CREATE:
            SetUpWindow();
            return 0;
        case WM_PAINT:
            PaintPicture();
            return 0;
        case WM_LBUTTONDOWN:
            if (painted) StartBand(x, y);
            return 0;
        case WM_MOUSEMOVE:
            if (m_bBandDragging) StretchBand(x, y);
            return 0;
        case WM_LBUTTONUP:
            if (painted) EndBand(x, y);
            return 0;
        case WM_RBUTTONDOWN:
            if (painted && m_bBand) ZoomIntoBand();
            return 0;
        case WM_HSCROLL:
        case WM_VSCROLL:
            Scroll(message == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(w), HIWORD(w));
            return 0;
        case WM_KEYDOWN:
            if (ScrollByKey(w)) return 0;
            break;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(driver, code);
        return 0;
    } catch (const std::bad_alloc&) {
        // A window left half made fails its creation.
        SDKShowError(driver, PIX_ERR_NOMEM);
        return message == WM_CREATE ? -1 : 0;
    }
    return ::DefWindowProcA(m_hWnd, message, w, l);
}

}  // namespace sdk
