// The preview image window "SDKPrevImg": the page at the client's scale, every scan area drawn on
// it, and the mouse and key edits that write the areas straight into the geometry tags.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <tuple>
#include <utility>

#include "common/Interaction.h"
#include "dialogs/Preview.h"
#include "HostPaint.h"
#include "dialogs/Ratio.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

// Measured in client pixels, since both resize steps pass client rectangles to DragEdges; how many
// image pixels that makes depends on the preview scale.
constexpr int kResizeLeast = 8;
// Measured in image pixels and taken off each of the four sides, so a new area starts 40 pixels
// narrower and 40 lower than the window it is derived from.
constexpr int kShrink = 20;

// Takes the plain ASCII texts char by char into wide strings, which is enough because both the
// format and the operation names are literals from this code. The code is shown as unsigned hex,
// so -2 reads fffffffe. Used where an error is reported and the paint or hit test then goes on
// with what it has.
void ShowPixError(std::int32_t code, const char* operation) {
    char text[64];
    std::snprintf(text, sizeof text, "PixErr: Error %x", static_cast<unsigned>(code));
    std::wstring wide(text, text + std::char_traits<char>::length(text));
    std::wstring caption(operation, operation + std::char_traits<char>::length(operation));
    qx::ShowMessageBox(nullptr, wide.c_str(), caption.c_str(), MB_OK);
}

RECT ToRect(const PixelRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// A sub-window is stored relative to the top left corner of its window. This converts between that
// form and page or client coordinates: add the window's corner to place it, subtract the corner to
// go back.
PixelRect Offset(PixelRect r, std::int32_t dx, std::int32_t dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
    return r;
}

/// The key is held: the high bit of its state.
bool KeyDown(int key) { return qx::KeyState(key) < 0; }

/// Moves the edges that the resize `handle` names to the pointer, keeping the area at least
/// `kResizeLeast` pixels wide and high.
PixelRect DragEdges(PixelRect r, std::int32_t px, std::int32_t py, std::int32_t handle) {
    // Each edge has its own test, so a corner handle passes two of them and moves two edges, while
    // the opposite edges stay put. With r running from 10 to 50 and the pointer at 47, a left
    // handle gives min(47, 50 - 8) = 42, leaving the least width of 8.
    if (handle & (kHitTopLeft | kHitLeft | kHitBottomLeft))
        r.left = std::min(px, r.right - kResizeLeast);
    // The mirrored case: the left edge is the fixed one, and the right edge stops 8 pixels beyond
    // it even when the pointer crosses to the other side.
    if (handle & (kHitTopRight | kHitRight | kHitBottomRight))
        r.right = std::max(px, r.left + kResizeLeast);
    if (handle & (kHitTopLeft | kHitTop | kHitTopRight))
        r.top = std::min(py, r.bottom - kResizeLeast);
    if (handle & (kHitBottomLeft | kHitBottom | kHitBottomRight))
        r.bottom = std::max(py, r.top + kResizeLeast);
    return r;
}

/// The geometry tags of the selected area.
struct AreaTags {
    // Looks the tags up once and keeps references, so the driver must outlive this object. The
    // references name tags, not areas: what Read and Write reach depends on the Window and
    // SubWindow selected at the moment of the call.
    explicit AreaTags(SDKDriverBaseC& driver)
        : driver(driver),
          x(driver.GetTagByName("XPositionInch")),
          y(driver.GetTagByName("YPositionInch")),
          width(driver.GetTagByName("ImageWidthInch")),
          length(driver.GetTagByName("ImageLengthInch")),
          sub(driver.GetTagByName("SubWindow")) {}

    // Gives inches. For a sub-window the position is relative to its window.
    InchArea Read() const {
        return {x.GetRational(0), y.GetRational(0), width.GetRational(0), length.GetRational(0)};
    }
    void Write(const InchArea& area) const {
        x.SetRational(0, area.x);
        y.SetRational(0, area.y);
        width.SetRational(0, area.width);
        length.SetRational(0, area.length);
    }
    // Looked up anew at each call instead of being kept as members, so the result belongs to the
    // selection that holds at that moment.
    std::pair<SDKRatC, SDKRatC> Resolutions() const {
        return {driver.GetTagByName("XResolution").GetRational(0),
                driver.GetTagByName("YResolution").GetRational(0)};
    }

    SDKDriverBaseC& driver;
    SDKTagBaseC& x;
    SDKTagBaseC& y;
    SDKTagBaseC& width;
    SDKTagBaseC& length;
    SDKTagBaseC& sub;
};

/// Writes `rect` snapped to whole `units`, then each of the `carried` sub-windows clipped to it
/// and snapped; each sub-window is read at the resolution that holds while it is selected.
void WriteSnappedArea(const AreaTags& tags, const PixelRect& rect, std::int32_t units,
                      std::int32_t carried) {
    auto [xr, yr] = tags.Resolutions();
    // The window itself goes first, while it is still the selected area; the loop below changes
    // the selection.
    tags.Write(SnapToUnits(rect, xr, yr, units));
    for (std::int32_t i = 1; i <= carried; ++i) {
        std::tie(xr, yr) = tags.Resolutions();
        tags.sub.SetLong(0, i);
        // Clipping needs both rectangles in the same coordinates, so the sub-window is moved to
        // page pixels first and moved back before it is written. In a window whose left edge is
        // 100, a sub-window from 20 to 60 is clipped as 120 to 160.
        PixelRect inner = Offset(AreaToPixelsTruncated(tags.Read(), xr, yr), rect.left, rect.top);
        inner = Offset(ClipSubArea(rect, inner), -rect.left, -rect.top);
        tags.Write(SnapToUnits(inner, xr, yr, units));
    }
}

/// Writes `rect` in inches; unless `keepLeftRounding`, a left edge that the tag rounds keeps the
/// right edge in place. The `carried` sub-windows are then clamped into the new size, and the
/// sub-window selection is put back.
void WriteExactArea(const AreaTags& tags, PixelRect rect, bool keepLeftRounding,
                    std::int32_t carried) {
    const auto [xr, yr] = tags.Resolutions();
    InchArea area = ToInches(rect, xr, yr);
    tags.x.SetRational(0, area.x);
    // Reads the position back from the tag and turns it into pixels again, which shows where the
    // left edge really came to rest after any rounding in the tag.
    const std::int32_t readBack = (xr * tags.x.GetRational(0)).ToLong();
    if (readBack != rect.left && !keepLeftRounding) {
        // Suppose rect runs from 100 to 300 and the tag keeps 98. The right edge becomes 302, the
        // width is then computed as 202, and 98 + 202 is 300 again. The recomputed area.x is not
        // written; the tag keeps its rounded value.
        rect.right += rect.left - readBack;
        area = ToInches(rect, xr, yr);
    }
    tags.y.SetRational(0, area.y);
    tags.width.SetRational(0, area.width);
    tags.length.SetRational(0, area.length);
    // Leaving here means that the sub-window selection was not touched, so there is nothing to
    // save or restore.
    if (carried == 0) return;
    tags.sub.SaveValue();
    // A local guard, so that the selection also comes back when SetLong or Write throws inside the
    // loop. Its destructor swallows errors because an exception that leaves a destructor ends the
    // program.
    struct RestoreSub {
        SDKTagBaseC& tag;
        ~RestoreSub() {
            try {
                tag.RestoreValue();
            } catch (...) {
                // Nothing more to put back.
            }
        }
    } restoreSub{tags.sub};
    for (std::int32_t i = 1; i <= carried; ++i) {
        tags.sub.SetLong(0, i);
        // The new width and length are enough for clamping: sub-window positions are relative to
        // the window, so a mere move of the window leaves them valid.
        tags.Write(ClampSubArea(area.width, area.length, tags.Read()));
    }
}

}  // namespace

namespace host_paint {

// Finds the SDKPrevImgC behind a window handle and passes the message on. The object is the
// pointer given as the creation parameter; the window's user data holds it from WM_NCCREATE until
// WM_NCDESTROY or until the object is destroyed, whichever comes first.
LRESULT CALLBACK ImageWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // WM_NCCREATE arrives before WM_CREATE, so the pointer is in place when OnCreate has to run.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        // The handle is set here and not after the creating call returns, because WM_CREATE is
        // handled before that return and OnCreate already uses m_hWnd.
        if (auto* image = static_cast<SDKPrevImgC*>(create->lpCreateParams)) image->m_hWnd = window;
    }
    auto* image = reinterpret_cast<SDKPrevImgC*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    // Reached by messages sent before WM_NCCREATE and by those that come after the link to the
    // object has been cut.
    if (!image) return ::DefWindowProcA(window, message, w, l);
    // This is the last message a window gets. Both directions of the link are cleared, so the
    // object stops using a dead handle and its destructor has no window left to detach. The object
    // itself is not deleted here.
    if (message == WM_NCDESTROY) {
        image->m_hWnd = nullptr;
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        return ::DefWindowProcA(window, message, w, l);
    }
    return image->OnMessage(message, w, l);
}

}  // namespace host_paint

// With CS_DBLCLKS the second press of a double click arrives as WM_LBUTTONDBLCLK, not as
// WM_LBUTTONDOWN. OnMessage leaves that message to the default handling, so the second press does
// not start a drag through OnButtonDown.
const SDKControlClass kPrevImgClass = {"SDKPrevImg", host_paint::ImageWndProc,
                                       host_paint::kImageBackground, CS_DBLCLKS};

// Releases the two GDI objects made in OnCreate, which this object owns, then ends the host's
// paint connection and finally the link from the window. The window itself is not destroyed here.
SDKPrevImgC::~SDKPrevImgC() {
    if (m_hLabelFont) ::DeleteObject(m_hLabelFont);
    if (m_hOutlinePen) ::DeleteObject(m_hOutlinePen);
    // Only a window that attached to the host's paint callback detaches from it; the zoomable
    // window never attaches.
    if (SDKDriverBaseC* driver = Driver(); driver && driver->m_lpfnPaint && m_bPaintAttached)
        host_paint::Call(*driver, host_paint::kDetach, 0);
    // If the window outlives this object, its later messages find a null pointer and go to the
    // default procedure instead of to freed memory.
    if (m_hWnd) ::SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, 0);
}

SDKDriverBaseC* SDKPrevImgC::Driver() const { return m_host.m_pDriver; }
bool SDKPrevImgC::Single() const { return m_host.m_bSingle; }

// A missing driver or tag counts as 0, so loops over areas simply do not run. SubWindowCount
// belongs to the selected window, so a caller has to select that window before asking.
std::int32_t SDKPrevImgC::Count(const char* name) const {
    SDKTagBaseC* tag = Driver() ? Driver()->FindTagByName(name) : nullptr;
    return tag ? tag->GetLong(0) : 0;
}

// The host's scale describes the page; the client size in it is replaced by the present size of
// this window once the window exists, so a resize takes effect at the next call without any cached
// value to refresh.
PreviewScale SDKPrevImgC::Scale() const {
    PreviewScale scale = m_host.Scale();
    if (m_hWnd) {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        // A client rectangle starts at 0, 0, so right and bottom are the width and height.
        scale.clientWidth = client.right;
        scale.clientHeight = client.bottom;
    }
    return scale;
}

// Empty when there is no page to scale to, which callers must test. A sub-window comes out scaled
// but still relative to its window, so its window's client corner has to be added before drawing
// or hit testing.
std::optional<PixelRect> SDKPrevImgC::ToClient(const PixelRect& image) const {
    return ImageToClient(image, Scale());
}

// ---- geometry through the tags ----

PixelRect SDKPrevImgC::GetAreaRect(std::int32_t window, std::int32_t sub) {
    SDKDriverBaseC& driver = *Driver();
    // Reads the area that is selected when it is called; the code below decides which one that is.
    auto read = [&] {
        const InchArea area{driver.GetTagByName("XPositionInch").GetRational(0),
                            driver.GetTagByName("YPositionInch").GetRational(0),
                            driver.GetTagByName("ImageWidthInch").GetRational(0),
                            driver.GetTagByName("ImageLengthInch").GetRational(0)};
        return AreaToPixels(area, driver.GetTagByName("XResolution").GetRational(0),
                            driver.GetTagByName("YResolution").GetRational(0));
    };
    // In single-area mode there is no selection to switch, so both index arguments are ignored.
    if (Single()) return read();
    // The scope puts the previous selection back when the method returns, after the rectangle has
    // been computed. This lets painting and hit testing ask about any area without disturbing what
    // the user has selected.
    SDKSelectionScope selection(driver);
    selection.Select(window, sub);
    return read();
}

void SDKPrevImgC::SetAreaRect(PixelRect rect, std::int32_t window, std::int32_t sub,
                              bool keepLeftRounding) {
    SDKDriverBaseC& driver = *Driver();
    // Optional because single-area mode must not switch the selection; when it is filled, the
    // earlier selection comes back at the end of the method or when a tag throws.
    std::optional<SDKSelectionScope> selection;
    if (!Single()) selection.emplace(driver);
    const std::int32_t snap = driver.GetTagByName("SnapCoords").GetLong(0);
    if (selection) selection->Select(window, sub);
    // Counted after Select, so the number belongs to the window being written and not to the one
    // selected before.
    const std::int32_t subCount = Count("SubWindowCount");
    const std::int32_t units = driver.GetTagByName("Units").GetLong(0);
    const AreaTags tags(driver);
    // A whole window carries its sub-windows along.
    const std::int32_t carried = !Single() && sub == 0 && subCount > 1 ? subCount : 0;
    // Snapping needs both a unit other than 0 and SnapCoords switched on. The snapped path ignores
    // keepLeftRounding, since whole units decide where its edges lie.
    if (units != 0 && snap != 0)
        WriteSnappedArea(tags, rect, units, carried);
    else
        WriteExactArea(tags, rect, keepLeftRounding, carried);
}

// ---- the window's life ----

void SDKPrevImgC::CreateLabelFont() {
    SDKDriverBaseC* driver = Driver();
    // Looks for a font on this window, then on the host control, then on the control's parent.
    // WM_GETFONT answers null for a window that uses the system font, hence the three attempts.
    HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
    if (!font) font = reinterpret_cast<HFONT>(::SendMessageA(m_host.m_hControl, WM_GETFONT, 0, 0));
    if (!font)
        font = reinterpret_cast<HFONT>(
            ::SendMessageA(::GetParent(m_host.m_hControl), WM_GETFONT, 0, 0));
    std::string description = "MS Sans Serif/8";
    if (font) {
        LOGFONTA log{};
        ::GetObjectA(font, sizeof log, &log);
        // A negative lfHeight is a character height in pixels and is converted to points for the
        // description: -11 at 96 dots per inch gives 11 * 72 / 96, rounded to 8. A positive height
        // is passed on as it is.
        int size = log.lfHeight;
        if (size < 0) {
            HDC desktop = ::GetDC(nullptr);
            size = -::MulDiv(log.lfHeight, 72, ::GetDeviceCaps(desktop, LOGPIXELSY));
            ::ReleaseDC(nullptr, desktop);
        }
        description = std::string(log.lfFaceName) + "/" + std::to_string(size);
    }
    // The description goes through localization, so a language can name another face and size for
    // the labels.
    const std::string translated = driver ? SDKLocalizeText(*driver, description) : description;
    if (font && translated == description) {
        LOGFONTA log{};
        ::GetObjectA(font, sizeof log, &log);
        // With an unchanged description the found font is copied whole, which keeps its weight and
        // character set; rebuilding it from face and size would lose them. A copy is needed
        // because the destructor deletes m_hLabelFont, and the found font belongs to somebody
        // else.
        m_hLabelFont = ::CreateFontIndirectA(&log);
        return;
    }
    const std::size_t slash = translated.find('/');
    // Without a size part no font is made. m_hLabelFont stays null, and the paint code then leaves
    // out the labels.
    if (slash == std::string::npos) return;
    int size = std::atoi(translated.c_str() + slash + 1);
    if (size > 0) {
        HDC desktop = ::GetDC(nullptr);
        // The way back from points to pixels: 8 points at 96 dots per inch become 11, negated so
        // that CreateFont takes it as character height. Text that is not a number gives 0 from
        // atoi, which skips this and lets CreateFont choose its default height.
        size = -::MulDiv(size, ::GetDeviceCaps(desktop, LOGPIXELSY), 72);
        ::ReleaseDC(nullptr, desktop);
    }
    m_hLabelFont = ::CreateFontA(size, 0, 0, 0, 0, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                                 translated.substr(0, slash).c_str());
}

// Runs inside WM_CREATE. Tag errors thrown here are caught in OnMessage.
void SDKPrevImgC::OnCreate() {
    CreateLabelFont();
    m_hOutlinePen = ::CreatePen(PS_SOLID, 3, RGB(192, 192, 192));
    SDKDriverBaseC* driver = Driver();
    // Without a driver the window still exists and paints a plain background; the selection is not
    // loaded.
    if (!driver) return;
    if (driver->m_lpfnPaint && dynamic_cast<SDKUpdateImgC*>(this) == nullptr) {
        // A refused attachment clears the driver's callback. From then on Paint fills the plain
        // background and UpdateZoom returns at once, so no later code has to know about the
        // failure.
        if (host_paint::Call(*driver, host_paint::kAttach, 0) < 0)
            driver->m_lpfnPaint = nullptr;
        else
            m_bPaintAttached = true;
    }
    UpdateZoom();
    // m_nWindow and m_nSubWindow are this window's own copy of the selection. Painting and hit
    // testing compare against them while the tags are switched from area to area; positive windows
    // are on the front, negative ones on the back.
    m_nWindow = driver->GetTagByName("Window").GetLong(0);
    m_nSubWindow = driver->GetTagByName("SubWindow").GetLong(0);
    m_Mode = DragMode::Idle;
}

void SDKPrevImgC::Refresh() {
    // A running drag must keep the selection it began with, so nothing is read from the tags until
    // the mode is Idle again.
    if (m_Mode != DragMode::Idle || !m_hWnd || !Driver()) return;
    try {
        if (!Single()) {
            const std::int32_t window = Driver()->GetTagByName("Window").GetLong(0);
            const std::int32_t sub = Driver()->GetTagByName("SubWindow").GetLong(0);
            // Once its last sub-window is deleted, the window itself is chosen, which the tag
            // reads as 0; the window keeps the mark of the deletion until another sub-window is
            // chosen, so that Delete pressed again beeps instead of taking the window away.
            const bool subJustDeleted = m_nSubWindow == -1 && window == m_nWindow && sub == 0;
            // Assigned after the test above, which still needs the old window number for its
            // comparison.
            m_nWindow = window;
            if (!subJustDeleted) m_nSubWindow = sub;
        }
        UpdateZoom();
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } catch (int code) {
        SDKShowError(Driver(), code);
    }
}

// Fits the host's picture to the present client width. Does nothing unless a paint callback is
// attached to the driver and the window exists.
void SDKPrevImgC::UpdateZoom() {
    SDKDriverBaseC* driver = Driver();
    if (!driver || !driver->m_lpfnPaint || !m_hWnd) return;
    const host_paint::HostImage picture = host_paint::AskImage(*driver);
    const PreviewScale scale = Scale();
    const std::int64_t zoom = host_paint::FitZoom(scale.clientWidth, m_host.m_XRes, picture.xr);
    // The reference width becomes the denominator of the packed zoom, so a width of 0 is replaced
    // by 1.
    const std::uint32_t reference = scale.referenceWidth ? scale.referenceWidth : 1;
    // Zoom and reference are each cut to 16 bits before they are packed as one rational value.
    host_paint::Set(*driver, host_paint::kZoom,
                    PackRational(static_cast<std::uint32_t>(zoom) % 65536, reference % 65536));
    host_paint::FinishZoom(*driver);
}

// Turns window messages into calls on the handlers below and is the place where their errors end,
// since an exception must not travel out through the system's window procedure call.
LRESULT SDKPrevImgC::OnMessage(UINT message, WPARAM w, LPARAM l) {
    // The sign matters: while the mouse is captured the pointer may be left of or above the
    // client. An x of -5 arrives as the word 65531, and the cast turns it back into -5.
    const auto x = static_cast<std::int16_t>(LOWORD(l));
    const auto y = static_cast<std::int16_t>(HIWORD(l));
    try {
        switch (message) {
        case WM_CREATE:
            OnCreate();
            return 0;
        case WM_PAINT:
            Paint();
            return 0;
        case WM_LBUTTONDOWN:
            OnButtonDown(x, y);
            return 0;
        case WM_MOUSEMOVE:
            OnMouseMove(x, y, (w & MK_LBUTTON) != 0);
            return 0;
        case WM_LBUTTONUP:
            OnButtonUp(x, y);
            return 0;
        case WM_KILLFOCUS:
            // Losing the focus moves the pointer marks on both rulers to 0. The break then lets
            // the default procedure see the message as well.
            if (m_host.m_pTopRuler) m_host.m_pTopRuler->ShowPointer(0, 0);
            if (m_host.m_pLeftRuler) m_host.m_pLeftRuler->ShowPointer(0, 0);
            break;
        default:
            break;
        }
    } catch (int code) {
        // The message counts as handled after the error has been shown. For WM_CREATE this return
        // of 0 means that a tag error does not stop the window from being created, unlike running
        // out of memory below.
        SDKShowError(Driver(), code);
        return 0;
    } catch (const std::bad_alloc&) {
        // A window left half made fails its creation.
        SDKShowError(Driver(), PIX_ERR_NOMEM);
        return message == WM_CREATE ? -1 : 0;
    }
    return ::DefWindowProcA(m_hWnd, message, w, l);
}

// ---- painting ----

void SDKPrevImgC::Paint() {
    PAINTSTRUCT paint;
    // BeginPaint also marks the invalid region as valid, so every run has to reach EndPaint. Tag
    // errors in the area drawing are caught in paintWindows and do not skip it.
    HDC dc = ::BeginPaint(m_hWnd, &paint);
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    SDKDriverBaseC* driver = Driver();
    if (driver && driver->m_lpfnPaint) {
        // The picture or the plain fill covers the whole client, which is why the InvalidateRect
        // calls here ask for no background erase; that avoids flicker.
        host_paint::PaintPicture(*driver, dc, client);
    } else {
        HBRUSH brush = ::CreateSolidBrush(::GetSysColor(COLOR_APPWORKSPACE));
        ::FillRect(dc, &client, brush);
        ::DeleteObject(brush);
    }
    // The areas go over the picture, so they come second. This call does more than draw: it also
    // moves a dragged sub-window, finishes released drags and creates the areas the user has
    // drawn.
    if (driver) paintWindows(dc);
    ::EndPaint(m_hWnd, &paint);
}

// Front windows are numbered 1 to n and back windows -1 to -m. The selected one is skipped in both
// loops and painted last, so its outline and handles lie on top of the others.
void SDKPrevImgC::paintWindows(HDC dc) {
    SDKDriverBaseC& driver = *Driver();
    try {
        if (Single()) {
            // Single-area mode has one rectangle and no selection to save, so the loops and the
            // drawing of new windows do not apply.
            paintWindow(dc, m_nWindow);
            return;
        }
        {
            SDKSelectionScope selection(driver, false);
            const std::int32_t n = Count("WindowCountFront"), m = Count("WindowCountBack");
            for (std::int32_t i = 1; i <= n; ++i)
                if (i != m_nWindow) paintWindow(dc, i);
            for (std::int32_t i = 1; i <= m; ++i)
                if (-i != m_nWindow) paintWindow(dc, -i);
            paintWindow(dc, m_nWindow);
        }
        // After the selection is put back: a window drawn to its end selects itself, and the
        // selection must outlast this paint.
        if (m_Mode == DragMode::DrawWindow) CreateWindowStep(dc);
    } catch (int code) {
        ShowPixError(code, "paintWindows");
    }
}

void SDKPrevImgC::paintWindow(HDC dc, std::int32_t window) {
    const PixelRect area = GetAreaRect(window, 0);
    m_rcLastArea = area;
    // Window 0 stands for front window 1 and back window -1 taken together. While it is selected,
    // its own outline, painted last, replaces that of window 1.
    if (m_nWindow == 0 && window == 1) return;
    // Back window -1 is left out as well if it covers the same rectangle as window 0; if it
    // differs, it still gets an outline of its own.
    if (m_nWindow == 0 && window == -1 && area == GetAreaRect(0, 0)) return;
    const std::optional<PixelRect> client = ToClient(area);
    if (!client) return;  // no page to scale to: nothing to draw
    const int oldRop = ::SetROP2(dc, R2_COPYPEN);
    HGDIOBJ oldPen = ::SelectObject(dc, m_hOutlinePen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, client->left, client->top, client->right, client->bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::SetROP2(dc, oldRop);
    const bool current = window == m_nWindow;
    if (current) {
        // The rulers have room for one range. The window claims it while no sub-window is selected
        // (0, or -1 after a deletion); otherwise paintSubWindow reports the selected sub-window.
        DrawHandles(dc, *client, m_nSubWindow <= 0);
        // The tags were already written while the pointer moved, so all that is left for the paint
        // is to close the mode once the button is up.
        if (m_Mode == DragMode::MoveWindow) FinishMove(window);
        if (m_Mode == DragMode::ResizeWindow) FinishResize(window);
    }
    if (m_hLabelFont && !Single()) DrawLabel(dc, *client, window, 0);
    // Sub-windows appear inside the selected window and nowhere else.
    if (current && !Single()) paintSubWindows(dc, *client, window);
}

void SDKPrevImgC::FinishMove(std::int32_t window) {
    // Called on each paint during a drag and passes this test after OnButtonUp has set
    // m_bReleased. Until then the mode and the mouse capture stay as they are.
    if (m_nDragWindow != window || !m_bReleased) return;
    m_Mode = DragMode::Idle;
    ::ReleaseCapture();
    Driver()->UpdateControls(1);
}

// A resize has nothing of its own to finish: its last rectangle is in the tags, and FinishMove
// resets whichever mode is set.
void SDKPrevImgC::FinishResize(std::int32_t window) { FinishMove(window); }

void SDKPrevImgC::DrawLabel(HDC dc, const PixelRect& outline, std::int32_t window,
                            std::int32_t sub) {
    SDKDriverBaseC& driver = *Driver();
    HGDIOBJ oldFont = ::SelectObject(dc, m_hLabelFont);
    TEXTMETRICA metrics{};
    ::GetTextMetricsA(dc, &metrics);
    int x = outline.left + metrics.tmAveCharWidth / 2 + 2;
    int y = outline.top + metrics.tmExternalLeading;
    // Tells whether the first back window starts at the same corner as the first front window, in
    // which case their labels would print over each other.
    const bool sameAsFirst = window == -1 && sub == 0 &&
                             GetAreaRect(1, 0).left == GetAreaRect(-1, 0).left &&
                             GetAreaRect(1, 0).top == GetAreaRect(-1, 0).top;
    // Back windows beyond -1, and -1 itself when it shares the corner of window 1, get their label
    // one text line lower, clear of the front labels.
    if ((window < -1 || sameAsFirst) && sub == 0) y += metrics.tmHeight + metrics.tmExternalLeading;
    if (sub == 0 && window != 0) {
        const PixelRect own = GetAreaRect(window, 0);
        const std::int32_t step = window > 0 ? 1 : -1;
        // Walks the earlier windows of the same side and shifts the label right for each one that
        // has the same corner. Three front windows at one corner get shifts of 0, 4 and 8 average
        // character widths.
        for (std::int32_t earlier = step; earlier != window; earlier += step) {
            const PixelRect other = GetAreaRect(earlier, 0);
            if (other.left == own.left && other.top == own.top) x += 4 * metrics.tmAveCharWidth;
        }
    }
    std::string text;
    {
        // The texts depend on the selection, so window and sub-window are selected in turn. The
        // scope ends before anything is drawn and gives the old selection back.
        SDKSelectionScope selection(driver);
        selection.Select(window, 0);
        text = driver.GetTagByName("Window").GetValueString(0, 0);
        if (sub != 0) {
            selection.Select(window, sub);
            std::string subText = driver.GetTagByName("SubWindow").GetValueString(0, 0);
            // A sub-window without a text of its own is shown by its number, so the label is never
            // just a dangling comma.
            if (subText.empty()) subText = std::to_string(sub);
            text += ", " + subText;
        }
    }
    if (sub == 0 && text.empty()) {
        char made[32];
        // The made-up names count from 0 on each side: window 1 becomes "F 0", window 3 "F 2" and
        // window -2 "B 1".
        std::snprintf(made, sizeof made, window > 0 ? "F %d" : "B %d",
                      window > 0 ? window - 1 : -window - 1);
        text = made;
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        if (window == m_nWindow && m_Mode == DragMode::MoveWindow)
            m_nLabelWidth = extent.cx + 2 * metrics.tmAveCharWidth;
    } else {
        SIZE extent{};
        ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
        // The widest label so far is kept. InvalidateArea adds this width to the region it
        // repaints, because a label can reach beyond the outline of a small area.
        m_nLabelWidth =
            std::max<std::int32_t>(m_nLabelWidth, extent.cx + 2 * metrics.tmAveCharWidth);
    }
    const int oldMode = ::SetBkMode(dc, TRANSPARENT);
    // Sub-window labels are blue. For a window label the present colour is read without being
    // changed, so the restoring call below works for both.
    const COLORREF oldColor = sub != 0 ? ::SetTextColor(dc, RGB(0, 0, 255)) : ::GetTextColor(dc);
    ::TextOutA(dc, x, y, text.c_str(), static_cast<int>(text.size()));
    ::SetTextColor(dc, oldColor);
    ::SetBkMode(dc, oldMode);
    ::SelectObject(dc, oldFont);
}

void SDKPrevImgC::paintSubWindows(HDC dc, const PixelRect& windowClient, std::int32_t window) {
    SDKDriverBaseC& driver = *Driver();
    try {
        // Choosing a window clears its sub-window choice: both are put back.
        SDKSelectionScope selection(driver);
        // The window must be selected before the next line, since SubWindowCount answers for the
        // selected window.
        driver.GetTagByName("Window").SetLong(0, window);
        const std::int32_t count = Count("SubWindowCount");
        for (std::int32_t sub = 1; sub <= count; ++sub)
            paintSubWindow(dc, windowClient, window, sub);
        // Comes after the loop so that the band being drawn lies over the existing sub-windows.
        if (m_Mode == DragMode::DrawSubWindow && (window == m_nWindow || m_nWindow == 0))
            CreateSubWindowStep(dc, windowClient, window);
    } catch (int code) {
        ShowPixError(code, "paintSubWindows");
    }
}

// Draws one sub-window and, if it is the one being dragged, first moves or resizes it. Sub-window
// drags are therefore carried out here, and pointer moves merely invalidate the area; window drags
// are carried out in the pointer handler itself.
void SDKPrevImgC::paintSubWindow(HDC dc, const PixelRect& windowClient, std::int32_t window,
                                 std::int32_t sub) {
    m_rcLastArea = GetAreaRect(window, sub);
    std::optional<PixelRect> client = ToClient(m_rcLastArea);
    if (!client) return;
    const bool dragged = window == m_nDragWindow && sub == m_nDragSubWindow;
    if ((m_Mode == DragMode::MoveSubWindow || m_Mode == DragMode::ResizeSubWindow) && dragged) {
        m_Mode == DragMode::MoveSubWindow ? MoveSubWindowStep(window, sub)
                                          : ResizeSubWindowStep(window, sub);
        // Read again from the tags because the step has just written them, and the stored result
        // may have been rounded, snapped or clamped away from the pointer.
        client = ToClient(GetAreaRect(window, sub));
        if (!client) return;
    }
    // The scaled rectangle is relative to the window; its client corner is added to place it on
    // the page.
    const PixelRect placed = Offset(*client, windowClient.left, windowClient.top);
    // Made for this one drawing. It is selected out of the device context again before it is
    // deleted, since a GDI object must not be deleted while it is selected.
    HPEN pen = ::CreatePen(PS_SOLID, 3, RGB(0, 128, 255));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(dc, placed.left, placed.top, placed.right, placed.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(pen);
    if (window == m_nWindow && sub == m_nSubWindow) DrawHandles(dc, placed, true);
    if (m_hLabelFont) DrawLabel(dc, placed, window, sub);
    if ((m_Mode == DragMode::MoveSubWindow || m_Mode == DragMode::ResizeSubWindow) && dragged) {
        // The moved or resized sub-window is framed and shown on the rulers until it is let go.
        const RECT frame = ToRect(placed);
        ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        ShowRangeOnRulers(&placed);
        // Serves the resize: OnButtonUp sets m_bReleased for it but returns early for a sub-window
        // move, which Hover ends.
        if (m_bReleased) {
            m_Mode = DragMode::Idle;
            ::ReleaseCapture();
            Driver()->UpdateControls(1);
        }
    }
}

void SDKPrevImgC::DrawHandles(HDC dc, const PixelRect& rect, bool showOnRulers) {
    const int oldRop = ::SetROP2(dc, R2_COPYPEN);
    // Pen and brush share one colour, so each handle comes out as a solid block without a visible
    // frame.
    HPEN pen = ::CreatePen(PS_SOLID, 0, RGB(64, 64, 64));
    HBRUSH brush = ::CreateSolidBrush(RGB(64, 64, 64));
    HGDIOBJ oldPen = ::SelectObject(dc, pen);
    HGDIOBJ oldBrush = ::SelectObject(dc, brush);
    for (const PixelRect& handle : HandleRects(rect))
        ::Rectangle(dc, handle.left, handle.top, handle.right, handle.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
    ::DeleteObject(brush);
    ::DeleteObject(pen);
    ::SetROP2(dc, oldRop);
    if (showOnRulers) ShowRangeOnRulers(&rect);
}

void SDKPrevImgC::ShowRangeOnRulers(const PixelRect* rect) {
    // This switch governs the range marks. The pointer marks in ShowPointerOnRulers depend just on
    // whether the ruler objects exist.
    if (!m_host.m_bRulers) return;
    if (m_host.m_pTopRuler) m_host.m_pTopRuler->ShowRange(rect);
    if (m_host.m_pLeftRuler) m_host.m_pLeftRuler->ShowRange(rect);
}

void SDKPrevImgC::ShowPointerOnRulers(std::int32_t x, std::int32_t y) {
    if (m_host.m_pTopRuler) m_host.m_pTopRuler->ShowPointer(x, y);
    if (m_host.m_pLeftRuler) m_host.m_pLeftRuler->ShowPointer(x, y);
}

// ---- hit tests ----

SDKPrevImgC::Hit SDKPrevImgC::HitWindow(std::int32_t x, std::int32_t y, std::int32_t window) {
    const std::optional<PixelRect> r = ToClient(GetAreaRect(window, 0));
    if (!r) return {};
    // The selected area can be hit one pixel outside its outline on every side and can report
    // handles. Any other window needs a point within its rectangle and reports kHitInside alone.
    if (window == m_nWindow || Single()) {
        const PixelRect inflated{r->left - 1, r->top - 1, r->right + 1, r->bottom + 1};
        if (Contains(inflated, x, y))
            return {window, kHitInside | kHitCurrent | HitHandle(*r, x, y), *r};
    } else if (Contains(*r, x, y)) {
        return {window, kHitInside, *r};
    }
    // An empty Hit carries kNone as its window, which callers test instead of the flags.
    return {};
}

SDKPrevImgC::Hit SDKPrevImgC::HitSubWindow(std::int32_t x, std::int32_t y, std::int32_t window,
                                           std::int32_t sub) {
    const std::optional<PixelRect> outer = ToClient(GetAreaRect(window, 0));
    const std::optional<PixelRect> inner = ToClient(GetAreaRect(window, sub));
    if (!outer || !inner) return {};
    const PixelRect placed = Offset(*inner, outer->left, outer->top);
    // As in HitWindow, the selected sub-window gets one extra pixel around it and reports its
    // handles; the others give a plain kHitSub. An empty result leaves sub at 0, hence the tests
    // for sub > 0 in the callers.
    if (sub == m_nSubWindow) {
        const PixelRect inflated{placed.left - 1, placed.top - 1, placed.right + 1,
                                 placed.bottom + 1};
        if (Contains(inflated, x, y))
            return {window, kHitCurrent | kHitSub | kHitCurrentSub | HitHandle(placed, x, y),
                    placed, sub};
    } else if (Contains(placed, x, y)) {
        return {window, kHitSub, placed, sub};
    }
    return {};
}

SDKPrevImgC::Hit SDKPrevImgC::hitTestSubWindowBorder(std::int32_t x, std::int32_t y) {
    Hit hit;
    if (Single()) return hit;
    SDKDriverBaseC& driver = *Driver();
    try {
        SDKSelectionScope selection(driver);
        // Makes the count below the one of the selected window; the scope above restores the
        // former choice on each of the returns.
        driver.GetTagByName("Window").SetLong(0, m_nWindow);
        const std::int32_t count = Count("SubWindowCount");
        if (count <= 1) return hit;
        const std::optional<PixelRect> outer = ToClient(GetAreaRect(m_nWindow, 0));
        if (!outer) return hit;
        for (std::int32_t sub = 1; sub <= count; ++sub) {
            const std::optional<PixelRect> inner = ToClient(GetAreaRect(m_nWindow, sub));
            if (!inner) continue;
            const PixelRect placed = Offset(*inner, outer->left, outer->top);
            // The first sub-window whose border is near the point wins, so where borders overlap
            // the lower number is reported. It need not be the selected one; kHitCurrentSub tells
            // the difference.
            if (const std::int32_t border = HitBorder(placed, x, y))
                return {m_nWindow,
                        border | kHitCurrent | kHitSub | (sub == m_nSubWindow ? kHitCurrentSub : 0),
                        placed, sub};
        }
    } catch (int code) {
        ShowPixError(code, "hitTestSubWindowBorder");
    }
    return hit;
}

// Tries the candidates in a fixed order: handles of the selected window, its border, borders of
// all windows, borders of its sub-windows, its inside, and at last the smallest other window
// around the point. The narrow targets come first because a large area would otherwise hide them.
SDKPrevImgC::Hit SDKPrevImgC::hitTest(std::int32_t x, std::int32_t y) {
    Hit hit;
    SDKDriverBaseC& driver = *Driver();
    try {
        std::optional<SDKSelectionScope> selection;
        std::int32_t n = 0, m = 0;
        if (!Single()) {
            selection.emplace(driver, false);
            n = Count("WindowCountFront");
            m = Count("WindowCountBack");
        }
        // In single-area mode index 0 is used; GetAreaRect ignores it there.
        const std::int32_t current = Single() ? 0 : m_nWindow;
        const std::optional<PixelRect> mine = ToClient(GetAreaRect(current, 0));
        if (!mine) return hit;
        if (const std::int32_t handle = HitHandle(*mine, x, y))
            return {current, handle | kHitInside | kHitCurrent, *mine};
        if (const std::int32_t border = HitBorder(*mine, x, y))
            return {current, border | kHitInside | kHitCurrent, *mine};
        // Visits front windows first and back windows second, each from the lowest number up. Both
        // searches below depend on this order to settle ties.
        auto each = [&](auto&& visit) {
            for (std::int32_t i = 1; i <= n; ++i) visit(i);
            for (std::int32_t i = 1; i <= m; ++i) visit(-i);
        };
        if (!Single()) {
            bool found = false;
            // The loop has no way to stop early, so the found flag makes the remaining visits
            // return at once and the first border in the visiting order is kept.
            each([&](std::int32_t window) {
                if (found) return;
                const std::optional<PixelRect> r = ToClient(GetAreaRect(window, 0));
                if (!r) return;
                if (const std::int32_t border = HitBorder(*r, x, y)) {
                    hit = {window, border | kHitInside | (window == m_nWindow ? kHitCurrent : 0),
                           *r};
                    found = true;
                }
            });
            if (found) return hit;
            const Hit border = hitTestSubWindowBorder(x, y);
            if (border.sub > 0) return border;
        }
        // The inside of the selected window beats any other window under the pointer, so it can be
        // dragged even where a smaller one lies over it.
        if (const Hit own = HitWindow(x, y, current); own.window != Hit::kNone) return own;
        if (!Single()) {
            std::int32_t best = INT32_MAX;
            each([&](std::int32_t window) {
                const Hit other = HitWindow(x, y, window);
                if (other.window == Hit::kNone) return;
                // Width plus height serves as the size: a window of 100 by 40 counts 140 and loses
                // against one of 60 by 60, which counts 120. Small windows thus stay reachable
                // inside large ones.
                const std::int32_t size = other.rect.Width() + other.rect.Height();
                // On equal sizes the later visit wins, so a back window is preferred to a front
                // window of the same size.
                if (size <= best) {
                    best = size;
                    hit = other;
                }
            });
        }
    } catch (int code) {
        ShowPixError(code, "hitTest");
    }
    return hit;
}

SDKPrevImgC::Hit SDKPrevImgC::HitTestSubWindows(std::int32_t x, std::int32_t y) {
    Hit hit;
    if (Single()) return hit;
    SDKDriverBaseC& driver = *Driver();
    try {
        SDKSelectionScope selection(driver);
        // The selected sub-window is asked first. If the point is on one of its handles the answer
        // is final; if it is merely inside, the border of any sub-window there takes precedence.
        if (m_nSubWindow > 0) {
            const Hit own = HitSubWindow(x, y, m_nWindow, m_nSubWindow);
            if (own.sub > 0) {
                if (!(own.flags & kHitHandles)) {
                    if (const Hit border = hitTestSubWindowBorder(x, y); border.sub > 0)
                        return border;
                }
                return own;
            }
        }
        if (const Hit border = hitTestSubWindowBorder(x, y); border.sub > 0) return border;
        driver.GetTagByName("Window").SetLong(0, m_nWindow);
        const std::int32_t count = Count("SubWindowCount");
        if (count <= 1) return hit;
        std::int32_t best = INT32_MAX;
        for (std::int32_t sub = 1; sub <= count; ++sub) {
            const Hit inner = HitSubWindow(x, y, m_nWindow, sub);
            if (inner.sub <= 0) continue;
            const std::int32_t size = inner.rect.Width() + inner.rect.Height();
            // Smallest sub-window first, as for windows, but a tie keeps the lower number here
            // because the comparison is strict.
            if (size < best) {
                best = size;
                hit = inner;
            }
        }
    } catch (int code) {
        ShowPixError(code, "hitTest");
    }
    return hit;
}

// The tests run from the most specific flag to the least, as a hit on a handle also carries the
// flags for inside and current.
void SDKPrevImgC::SetHitCursor(std::int32_t flags) {
    LPCWSTR cursor = IDC_ARROW;
    if (flags & (kHitTopLeft | kHitBottomRight))
        cursor = IDC_SIZENWSE;
    else if (flags & (kHitTopRight | kHitBottomLeft))
        cursor = IDC_SIZENESW;
    else if (flags & (kHitLeft | kHitRight))
        cursor = IDC_SIZEWE;
    else if (flags & (kHitTop | kHitBottom))
        cursor = IDC_SIZENS;
    else if (flags & kHitBorders) {
        // On the border of the selected sub-window the cursor is left as it is.
        if ((flags & kHitCurrentSub) && (flags & kHitCurrent)) return;
        cursor = IDC_UPARROW;
    } else if (flags & kHitCurrent)
        cursor = IDC_SIZEALL;
    ::SetCursor(::LoadCursorW(nullptr, cursor));
}

// ---- the mouse ----

void SDKPrevImgC::BeginDrag(const Hit& hit, std::int32_t x, std::int32_t y, DragMode mode) {
    ::SetCapture(m_hWnd);
    // The rectangle under the pointer at the start. The two drawing modes use its left and top as
    // the fixed corner of the band.
    m_rcDrag = hit.rect;
    m_Mode = mode;
    // A window resize keeps just the handle bits, which name the edges for DragEdges and decide
    // which edge must hold still when the tags round. Other modes keep the full flags.
    m_nDragFlags = mode == DragMode::ResizeWindow ? (hit.flags & kHitHandles) : hit.flags;
    // Taken from the selection and not from the hit: the move and resize steps and the finishing
    // code ignore calls for any other window.
    m_nDragWindow = m_nWindow;
    // The pair -1, -1 marks a drag that has not moved yet. MoveWindowStep sees it, records where
    // the window was gripped and leaves the window in place.
    m_ptPrevious = {-1, -1};
    m_ptCurrent = {x, y};
    m_bReleased = false;
}

// A press can join the two first windows (Ctrl), start a new window (Shift), resize or move the
// selected window, or select another one. The first test that matches decides. Sub-window drags do
// not begin here but at the first pointer move.
void SDKPrevImgC::OnButtonDown(std::int32_t x, std::int32_t y) {
    ::SetFocus(m_host.m_hControl);
    SDKDriverBaseC& driver = *Driver();
    const Hit hit = hitTest(x, y);
    SetHitCursor(hit.flags);
    // With window 1 selected, a Ctrl press on window -1 selects window 0, the two together, and
    // the same works from -1 to 1. Any other press with Ctrl held is swallowed, so it cannot start
    // a drag.
    if (KeyDown(VK_CONTROL) && !Single()) {
        if ((m_nWindow == 1 || m_nWindow == -1) && m_nSubWindow == 0 && hit.window == -m_nWindow &&
            hit.sub <= 0 && !(hit.flags & kHitHandles)) {
            m_nWindow = 0;
            m_nSubWindow = 0;
            driver.GetTagByName("Window").SetLong(0, 0);
            driver.UpdateControls(1);
        }
        return;
    }
    // A press during a drag that is still open is ignored, so the values stored by BeginDrag are
    // not overwritten halfway.
    if (m_Mode != DragMode::Idle) return;
    if (KeyDown(VK_SHIFT) && !Single()) {
        // Tested before the drag starts, so the user hears the refusal at once and not after
        // drawing a whole rectangle. CreateWindowStep asks again at the end to get the index.
        if (NewWindowIndex(true) == 0) {
            ::MessageBeep(MB_OK);
            return;
        }
        BeginDrag(hit, x, y, DragMode::DrawWindow);
        // Replaces the rectangle of the area under the pointer by an empty one at the press point,
        // from which CreateWindowStep spans its band.
        m_rcDrag = {x, y, x, y};
        m_nDragWindow = 0;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    if (hit.flags & kHitHandles) {
        BeginDrag(hit, x, y, DragMode::ResizeWindow);
        // Taken before the first write, so that a later comparison shows which other windows
        // changed along with the resized one.
        SnapshotWindows();
        ResizeWindowStep(m_nWindow);
    } else if (!Single() && hit.window != Hit::kNone && hit.window != m_nWindow) {
        // A single-area preview edits the selected area only and never selects another one.
        m_nWindow = hit.window;
        driver.GetTagByName("Window").SetLong(0, hit.window);
        // Read back because choosing a window clears its sub-window choice, and the local copy has
        // to follow the tag.
        m_nSubWindow = driver.GetTagByName("SubWindow").GetLong(0);
        driver.UpdateControls(1);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } else if (hit.flags & kHitCurrent) {
        BeginDrag(hit, x, y, DragMode::MoveWindow);
        SnapshotWindows();
        // This first call just records the grip point; the window moves with the next pointer
        // message.
        MoveWindowStep(m_nWindow);
    }
}

SDKPrevImgC::Hit SDKPrevImgC::HitAreaOrSubWindow(std::int32_t x, std::int32_t y) {
    Hit hit = hitTest(x, y);
    // Handles and borders of a window keep their priority. A plain hit on the inside gives way to
    // a sub-window at the same place.
    if (!(hit.flags & (kHitHandles | kHitBorders))) {
        const Hit sub = HitTestSubWindows(x, y);
        if (sub.sub > 0) hit = sub;
    }
    return hit;
}

void SDKPrevImgC::OnMouseMove(std::int32_t x, std::int32_t y, bool buttonDown) {
    ShowPointerOnRulers(x, y);
    if (!buttonDown) {
        Hover(x, y);
        return;
    }
    switch (m_Mode) {
    case DragMode::Idle:
        // The button is down but no drag is running, for instance after a press that selected
        // another window. The drag then starts from this move, without a second press.
        StartDragAt(x, y);
        break;
    case DragMode::MoveWindow:
    case DragMode::ResizeWindow:
    case DragMode::MoveSubWindow:
    case DragMode::ResizeSubWindow:
        FollowDrag(x, y);
        break;
    case DragMode::DrawWindow:
    case DragMode::DrawSubWindow:
        FollowDrawing(x, y);
        break;
    }
}

void SDKPrevImgC::Hover(std::int32_t x, std::int32_t y) {
    SetHitCursor((Single() ? hitTest(x, y) : HitAreaOrSubWindow(x, y)).flags);
    // A sub-window move ends here; the paint takes its frame away.
    if (m_Mode == DragMode::MoveSubWindow) InvalidateArea(m_nWindow, m_nDragSubWindow);
    // A move without the button ends whatever drag is still open. For a sub-window move this is
    // the regular end; for the others it covers a release that did not reach this window.
    m_Mode = DragMode::Idle;
    // Releases the capture if this window holds it, so another window's capture is left alone.
    if (::GetCapture() == m_hWnd) ::ReleaseCapture();
}

void SDKPrevImgC::StartDragAt(std::int32_t x, std::int32_t y) {
    const Hit hit = HitAreaOrSubWindow(x, y);
    // Both keys have their own meaning at the press, so a move with either held does not turn into
    // a drag.
    if (KeyDown(VK_CONTROL) || KeyDown(VK_SHIFT)) return;
    if (hit.window != Hit::kNone) ShowRangeOnRulers(&hit.rect);
    // An area must be selected before it can be dragged. Handles are left to OnButtonDown, which
    // starts a resize with the press itself.
    if (!(hit.flags & kHitCurrent) || (hit.flags & kHitHandles)) return;
    if (hit.flags & kHitCurrentSub) {
        BeginDrag(hit, x, y, DragMode::MoveSubWindow);
        m_nDragSubWindow = hit.sub;
        // The grip is taken where the drag starts: the pointer may move again before the paint
        // that moves the sub-window.
        m_ptGrab = {x - hit.rect.left, y - hit.rect.top};
        // Nothing is written yet; the paint that this asks for runs the first MoveSubWindowStep.
        InvalidateArea(m_nWindow, hit.sub);
    } else {
        BeginDrag(hit, x, y, DragMode::MoveWindow);
        m_nDragSubWindow = m_nSubWindow;
        SnapshotWindows();
        MoveWindowStep(m_nWindow);
    }
}

void SDKPrevImgC::FollowDrag(std::int32_t x, std::int32_t y) {
    // The former position is kept because InvalidateArea widens its region by the distance between
    // the two points, which covers the place the area has just left.
    m_ptPrevious = m_ptCurrent;
    m_ptCurrent = {x, y};
    if (m_Mode == DragMode::MoveSubWindow || m_Mode == DragMode::ResizeSubWindow) {
        // The paint moves the sub-window.
        InvalidateArea(m_nWindow, m_nDragSubWindow);
        return;
    }
    m_Mode == DragMode::MoveWindow ? MoveWindowStep(m_nWindow) : ResizeWindowStep(m_nWindow);
    // Writing one window can change the tags of others. Those are found by comparison with the
    // snapshot, and a new snapshot then becomes the base for the next pointer move.
    InvalidateMovedWindows();
    SnapshotWindows();
}

void SDKPrevImgC::FollowDrawing(std::int32_t x, std::int32_t y) {
    m_ptPrevious = m_ptCurrent;
    m_ptCurrent = {x, y};
    // The band of a new window may lie anywhere on the page, so everything is repainted. The band
    // of a sub-window is held inside its window, so the window's rectangle is enough.
    if (m_Mode == DragMode::DrawWindow) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    } else if (const std::optional<PixelRect> own = ToClient(GetAreaRect(m_nWindow, 0))) {
        const RECT area = ToRect(*own);
        ::InvalidateRect(m_hWnd, &area, FALSE);
    }
}

void SDKPrevImgC::OnButtonUp(std::int32_t x, std::int32_t y) {
    // A sub-window move ends at the next pointer move instead.
    if (m_Mode == DragMode::Idle || m_Mode == DragMode::MoveSubWindow) return;
    // Must be set before the paint that UpdateWindow forces below, since the finishing code in the
    // paint looks at this flag.
    m_bReleased = true;
    m_ptPrevious = m_ptCurrent;
    m_ptCurrent = {x, y};
    if (m_Mode == DragMode::ResizeSubWindow)
        InvalidateArea(m_nWindow, m_nDragSubWindow);
    else if (m_Mode == DragMode::DrawSubWindow)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    else if (m_Mode != DragMode::DrawWindow)
        InvalidateArea(m_nWindow, 0);
    else
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    Driver()->UpdateControls(1);
    // The paint that finishes the drag runs now: a pointer move that came before it would end the
    // mode first, and a window being drawn would be lost.
    ::UpdateWindow(m_hWnd);
}

// Moves the dragged window so that the gripped point stays under the pointer. It works in client
// pixels, keeps the window on the page, and converts to image pixels just before writing.
void SDKPrevImgC::MoveWindowStep(std::int32_t window) {
    if (window != m_nDragWindow) return;
    SDKDriverBaseC& driver = *Driver();
    std::optional<SDKSelectionScope> selection;
    if (!Single()) selection.emplace(driver, false);
    const PixelRect last = GetAreaRect(window, 0);
    m_rcLastArea = last;
    const PreviewScale scale = Scale();
    std::optional<PixelRect> client = ImageToClient(last, scale);
    if (!client) return;
    // First call of a drag: notes the distance from the window's corner to the pointer. Without it
    // the corner would jump to the pointer.
    if (m_ptPrevious.x == -1 && m_ptPrevious.y == -1) {
        m_ptGrab = {m_ptCurrent.x - client->left, m_ptCurrent.y - client->top};
        return;
    }
    const std::int32_t w = client->Width(), h = client->Height();
    // The upper limit is held at 0 or more because std::clamp requires low <= high. A client of
    // 200 with a window of 250 would give -50; with the limit at 0 the left edge stays at 0.
    const std::int32_t left =
        std::clamp<std::int32_t>(m_ptCurrent.x - m_ptGrab.x, 0, std::max(scale.clientWidth - w, 0));
    const std::int32_t top = std::clamp<std::int32_t>(m_ptCurrent.y - m_ptGrab.y, 0,
                                                      std::max(scale.clientHeight - h, 0));
    client = PixelRect{left, top, left + w, top + h};
    if (selection) {
        driver.GetTagByName("SubWindow").SetLong(0, 0);
        driver.GetTagByName("Window").SetLong(0, window);
    }
    const std::optional<PixelRect> image = ClientToImage(*client, scale, &last);
    if (!image) return;
    // Passing true leaves the width alone when the tag rounds the left edge, so the window shifts
    // by the rounding but does not change its size during a move.
    SetAreaRect(*image, window, 0, true);
    ShowSteppedWindow(window, *image, last, *client);
}

void SDKPrevImgC::ResizeWindowStep(std::int32_t window) {
    if (window != m_nDragWindow) return;
    SDKDriverBaseC& driver = *Driver();
    std::optional<SDKSelectionScope> selection;
    if (!Single()) selection.emplace(driver, false);
    const PixelRect last = GetAreaRect(window, 0);
    m_rcLastArea = last;
    const PreviewScale scale = Scale();
    std::optional<PixelRect> client = ImageToClient(last, scale);
    if (!client) return;
    const std::int32_t handle = m_nDragFlags;
    // The pointer is clamped to the client first, so a dragged edge follows it up to the edge of
    // the page even if the captured mouse goes beyond.
    const PixelRect r =
        DragEdges(*client, std::clamp<std::int32_t>(m_ptCurrent.x, 0, scale.clientWidth),
                  std::clamp<std::int32_t>(m_ptCurrent.y, 0, scale.clientHeight), handle);
    const std::optional<PixelRect> image = ClientToImage(r, scale, nullptr);
    if (!image) return;
    // If a left edge is being dragged, false is passed and the right edge stays in place when the
    // left one rounds. For the other handles the left edge is the fixed one and the rounding is
    // accepted.
    SetAreaRect(*image, window, 0, !(handle & (kHitTopLeft | kHitLeft | kHitBottomLeft)));
    ShowSteppedWindow(window, *image, last, r);
}

void SDKPrevImgC::ShowSteppedWindow(std::int32_t window, const PixelRect& image,
                                    const PixelRect& last, const PixelRect& client) {
    SDKDriverBaseC& driver = *Driver();
    // Snapping moved the area off the pointer: the rulers show where it went.
    std::optional<PixelRect> shown = client;
    if (driver.GetTagByName("SnapCoords").GetLong(0) != 0) shown = ToClient(GetAreaRect(window, 0));
    if (shown) ShowRangeOnRulers(&*shown);
    // A pointer move too small to change the image rectangle asks for no repaint and no refresh of
    // the controls.
    if (!(image == last)) {
        InvalidateArea(window, 0);
        driver.UpdateControls(1);
    }
}

void SDKPrevImgC::MoveSubWindowStep(std::int32_t window, std::int32_t sub) {
    SDKDriverBaseC& driver = *Driver();
    const std::optional<PixelRect> windowClient = ToClient(GetAreaRect(window, 0));
    const PixelRect last = GetAreaRect(window, sub);
    const std::optional<PixelRect> subClient = ToClient(last);
    if (!windowClient || !subClient) return;
    // The grab offset was taken when the drag started.
    const std::int32_t w = subClient->Width(), h = subClient->Height();
    // Computed relative to the window. With the pointer at 150, the window's left at 40 and a grip
    // of 10 the result is 100; in a window 300 wide, a sub-window of 250 is then held back to 50.
    const std::int32_t left = std::clamp<std::int32_t>(
        m_ptCurrent.x - windowClient->left - m_ptGrab.x, 0, std::max(windowClient->Width() - w, 0));
    const std::int32_t top = std::clamp<std::int32_t>(
        m_ptCurrent.y - windowClient->top - m_ptGrab.y, 0, std::max(windowClient->Height() - h, 0));
    const std::optional<PixelRect> image =
        ClientToImage({left, top, left + w, top + h}, Scale(), &last);
    // This step runs on every paint of the drag. Without the comparison, a paint caused by
    // something else would write the tags and refresh the controls again for no change.
    if (image && !(*image == last)) {
        SetAreaRect(*image, window, sub, true);
        driver.UpdateControls(1);
    }
}

void SDKPrevImgC::ResizeSubWindowStep(std::int32_t window, std::int32_t sub) {
    const std::optional<PixelRect> windowClient = ToClient(GetAreaRect(window, 0));
    const PixelRect last = GetAreaRect(window, sub);
    const std::optional<PixelRect> subClient = ToClient(last);
    if (!windowClient || !subClient) return;
    // Inside the window's own pixels, the pointer moves the edges that the handle names.
    const PixelRect r = DragEdges(
        *subClient,
        std::clamp<std::int32_t>(m_ptCurrent.x - windowClient->left, 0, windowClient->Width()),
        std::clamp<std::int32_t>(m_ptCurrent.y - windowClient->top, 0, windowClient->Height()),
        m_nDragFlags);
    const std::optional<PixelRect> image = ClientToImage(r, Scale(), nullptr);
    // The same guard as in MoveSubWindowStep, needed because this step too is called from the
    // paint.
    if (image && !(*image == last)) {
        SetAreaRect(*image, window, sub, true);
        Driver()->UpdateControls(1);
    }
}

void SDKPrevImgC::CreateSubWindowStep(HDC dc, const PixelRect& windowClient, std::int32_t window) {
    // The band runs from where the drag started to the pointer, both kept inside the window.
    const auto x = [&](std::int32_t v) {
        return std::clamp<std::int32_t>(v, windowClient.left, windowClient.right);
    };
    const auto y = [&](std::int32_t v) {
        return std::clamp<std::int32_t>(v, windowClient.top, windowClient.bottom);
    };
    // Both corners are clamped and then sorted, so the user may draw in any direction: from 80, 60
    // to 30, 90 gives the band 30, 60, 80, 90.
    const std::int32_t x0 = x(m_rcDrag.left), y0 = y(m_rcDrag.top);
    const std::int32_t x1 = x(m_ptCurrent.x), y1 = y(m_ptCurrent.y);
    const PixelRect band{std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1)};
    const RECT frame = ToRect(band);
    ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ShowRangeOnRulers(&band);
    // While the button is down the band is all there is; no tag has been touched so far.
    if (!m_bReleased) return;
    // The mode is closed before the index and the page are checked, so the drawing also ends when
    // no sub-window can be made.
    m_Mode = DragMode::Idle;
    ::ReleaseCapture();
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    const std::int32_t index = NewSubWindowIndex();
    // The band is in client coordinates, and sub-windows are stored relative to their window, so
    // the window's corner is taken off first.
    const std::optional<PixelRect> image =
        ClientToImage(Offset(band, -windowClient.left, -windowClient.top), Scale(), nullptr);
    if (index == 0 || !image) return;
    SDKDriverBaseC& driver = *Driver();
    driver.GetTagByName("SubWindowCount").SetLong(0, index + 1);
    driver.GetTagByName("SubWindow").SetLong(0, index);
    SetAreaRect(*image, window, index, true);
    m_nSubWindow = index;
    driver.UpdateControls(1);
}

// Draws the band of a new window and, once the button is up, turns it into a window. paintWindows
// calls it outside its selection scope, so the selection made here stays.
void SDKPrevImgC::CreateWindowStep(HDC dc) {
    const PreviewScale scale = Scale();
    const std::int32_t cx = std::clamp<std::int32_t>(m_ptCurrent.x, 0, scale.clientWidth);
    const std::int32_t cy = std::clamp<std::int32_t>(m_ptCurrent.y, 0, scale.clientHeight);
    const PixelRect band{std::min(m_rcDrag.left, cx), std::min(m_rcDrag.top, cy),
                         std::max(m_rcDrag.left, cx), std::max(m_rcDrag.top, cy)};
    const RECT frame = ToRect(band);
    ::FrameRect(dc, &frame, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    ShowRangeOnRulers(&band);
    if (!m_bReleased) return;
    m_Mode = DragMode::Idle;
    ::ReleaseCapture();
    // The side is decided here: a negative index makes a back window. An index of -2 sets
    // WindowCountBack to 2 and then selects window -2.
    const std::int32_t index = NewWindowIndex(true);
    const std::optional<PixelRect> image = ClientToImage(band, scale, nullptr);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    if (index == 0 || !image) return;
    SDKDriverBaseC& driver = *Driver();
    driver.GetTagByName(index < 0 ? "WindowCountBack" : "WindowCountFront")
        .SetLong(0, index < 0 ? -index : index);
    driver.GetTagByName("Window").SetLong(0, index);
    driver.GetTagByName("SubWindow").SetLong(0, 0);
    // A new window starts without sub-windows. The tag is optional, hence the lookup by pointer.
    if (SDKTagBaseC* count = driver.FindTagByName("SubWindowCount")) count->SetLong(0, 0);
    SetAreaRect(*image, index, 0, true);
    driver.UpdateControls(1);
}

// Reads the whole-pixel tags, not the inch tags of GetAreaRect. The order of the result is a
// contract with InvalidateMovedWindows: front windows from 1 up, then back windows from -1 down.
// Single-area mode gives exactly one entry.
std::vector<PixelRect> SDKPrevImgC::ReadPixelAreas(std::int32_t front, std::int32_t back) {
    SDKDriverBaseC& driver = *Driver();
    std::vector<PixelRect> areas;
    auto read = [&] {
        PixelRect r;
        r.left = driver.GetTagByName("XPosition").GetLong(0);
        r.top = driver.GetTagByName("YPosition").GetLong(0);
        r.right = r.left + driver.GetTagByName("ImageWidth").GetLong(0);
        r.bottom = r.top + driver.GetTagByName("ImageLength").GetLong(0);
        return r;
    };
    if (Single()) return {read()};
    SDKSelectionScope selection(driver);
    for (std::int32_t i = 1; i <= front; ++i) {
        selection.Select(i, 0);
        areas.push_back(read());
    }
    for (std::int32_t i = 1; i <= back; ++i) {
        selection.Select(-i, 0);
        areas.push_back(read());
    }
    return areas;
}

void SDKPrevImgC::SnapshotWindows() {
    // The counts are stored with the areas, so the later comparison reads the same windows in the
    // same order even if the count tags change meanwhile.
    m_nSnapshotFront = Single() ? 0 : Count("WindowCountFront");
    m_nSnapshotBack = Single() ? 0 : Count("WindowCountBack");
    m_Snapshot = ReadPixelAreas(m_nSnapshotFront, m_nSnapshotBack);
}

void SDKPrevImgC::InvalidateMovedWindows() {
    const std::vector<PixelRect> now = ReadPixelAreas(m_nSnapshotFront, m_nSnapshotBack);
    for (std::size_t i = 0; i < now.size() && i < m_Snapshot.size(); ++i) {
        if (now[i] == m_Snapshot[i]) continue;
        if (Single()) {
            InvalidateArea(0, 0);
            continue;
        }
        const auto index = static_cast<std::int32_t>(i);
        // Turns a list position back into a window number. With two front windows, positions 0, 1
        // and 2 stand for the windows 1, 2 and -1.
        const std::int32_t window =
            index < m_nSnapshotFront ? index + 1 : -(index - m_nSnapshotFront + 1);
        // The selected window is skipped because ShowSteppedWindow has already invalidated it.
        if (window != m_nWindow) InvalidateArea(window, 0);
    }
}

// Marks the area for repainting together with a margin that covers its former place, its label and
// a possible snap step. The region is computed from the tags as they are now, that is, after a
// window step has written them.
void SDKPrevImgC::InvalidateArea(std::int32_t window, std::int32_t sub) {
    SDKDriverBaseC& driver = *Driver();
    const PreviewScale scale = Scale();
    std::optional<PixelRect> client = ToClient(GetAreaRect(window, sub));
    if (!client) return;
    if (sub != 0) {
        if (const std::optional<PixelRect> outer = ToClient(GetAreaRect(window, 0)))
            client = Offset(*client, outer->left, outer->top);
    }
    // The margin for snapping, in client pixels. With units 1, a resolution of 300, a client 400
    // wide and an ImageWidth of 2400, sx is 400 * 300 / (8 * 2400), cut to 6. It stays 0 without
    // snapping.
    std::int32_t sx = 0, sy = 0;
    const std::int32_t units = driver.GetTagByName("Units").GetLong(0);
    if (driver.GetTagByName("SnapCoords").GetLong(0) != 0 && (units == 1 || units == 2)) {
        const SDKRatC xr = driver.GetTagByName("XResolution").GetRational(0);
        const SDKRatC yr = driver.GetTagByName("YResolution").GetRational(0);
        std::int64_t iw = driver.GetTagByName("ImageWidth").GetLong(0);
        std::int64_t il = driver.GetTagByName("ImageLength").GetLong(0);
        // Stands in for an empty size, which would otherwise make the divisor 0. The tests of dx
        // and dy below catch a zero denominator in the resolution in the same way.
        if (iw == 0) iw = 100;
        if (il == 0) il = 100;
        const std::int64_t perStepX = units == 1 ? 8 : 1000, perStepY = perStepX;
        const std::int64_t factor = units == 1 ? 1 : 254;
        const std::int64_t dx = std::int64_t{xr.Denominator()} * perStepX * iw;
        const std::int64_t dy = std::int64_t{yr.Denominator()} * perStepY * il;
        if (dx)
            sx = static_cast<std::int32_t>(std::int64_t{scale.clientWidth} * xr.Numerator() *
                                           factor / dx);
        if (dy)
            sy = static_cast<std::int32_t>(std::int64_t{scale.clientHeight} * yr.Numerator() *
                                           factor / dy);
    }
    // For a pointer that went from 100 to 112, a label width of 40 and sx of 6 the margin is 12 +
    // 40 + 6 + 5 = 63 pixels on each side. The label counts horizontally only.
    const std::int32_t dx = std::abs(m_ptCurrent.x - m_ptPrevious.x) + m_nLabelWidth + sx + 5;
    const std::int32_t dy = std::abs(m_ptCurrent.y - m_ptPrevious.y) + sy + 5;
    RECT r = ToRect(*client);
    ::InflateRect(&r, dx, dy);
    ::InvalidateRect(m_hWnd, &r, FALSE);
}

// ---- adding, deleting and selecting areas ----

std::int32_t SDKPrevImgC::NewWindowIndex(bool drawing) {
    // The result 0 means that no window can be added, here because window 0 belongs to neither
    // side.
    if (m_nWindow == 0) return 0;
    SDKDriverBaseC& driver = *Driver();
    const std::int32_t n = Count("WindowCountFront"), m = Count("WindowCountBack");
    bool back = false;
    if (!drawing)
        back = m_nWindow < 0;
    else
        back = n > m && !(n > 1 && m < 1);
    const char* name = back ? "WindowCountBack" : "WindowCountFront";
    SDKTagBaseC* tag = driver.FindTagByName(name);
    if (!tag) return 0;
    const std::int32_t index = std::max((back ? m : n) + 1, 1);
    SDKChoicePtrC choice = tag->GetChoice();
    // The last item of the count tag's choice is the highest number allowed. A tag without a
    // choice permits no new window.
    if (!choice || index > static_cast<std::int32_t>(choice->GetLong(kItemLast))) return 0;
    return back ? -index : index;
}

void SDKPrevImgC::AddWindow() {
    const std::int32_t index = NewWindowIndex(false);
    if (index == 0) return;
    SDKDriverBaseC& driver = *Driver();
    // Read before the new window is selected. The new window is the selected one drawn in by 20
    // pixels on each side: 100 to 500 becomes 120 to 480.
    PixelRect rect = GetAreaRect(m_nWindow, 0);
    rect = {rect.left + kShrink, rect.top + kShrink, rect.right - kShrink, rect.bottom - kShrink};
    driver.GetTagByName(index < 0 ? "WindowCountBack" : "WindowCountFront")
        .SetLong(0, std::abs(index));
    driver.GetTagByName("Window").SetLong(0, index);
    driver.GetTagByName("SubWindow").SetLong(0, 0);
    if (SDKTagBaseC* count = driver.FindTagByName("SubWindowCount")) count->SetLong(0, 0);
    SetAreaRect(rect, index, 0, true);
    m_nWindow = index;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    driver.UpdateControls(1);
}

std::int32_t SDKPrevImgC::NewSubWindowIndex() {
    SDKDriverBaseC& driver = *Driver();
    SDKTagBaseC* count = driver.FindTagByName("SubWindowCount");
    // Numbering starts at 1, also when the count is 0 or the tag does not exist.
    const std::int32_t index = std::max(count ? count->GetLong(0) : 0, 1);
    SDKChoicePtrC choice = driver.GetTagByName("SubWindow").GetChoice();
    if (!choice || index > static_cast<std::int32_t>(choice->GetLong(kItemLast))) return 0;
    return index;
}

void SDKPrevImgC::AddSubWindow() {
    SDKDriverBaseC& driver = *Driver();
    SDKTagBaseC* count = driver.FindTagByName("SubWindowCount");
    if (!count || m_nWindow == 0) return;
    const std::int32_t index = NewSubWindowIndex();
    if (index == 0) return;
    PixelRect rect = GetAreaRect(m_nWindow, 0);
    // Relative to the window, so its position on the page drops out: a window of 400 by 300 gives
    // 20, 20, 380, 280.
    rect = {kShrink, kShrink, rect.Width() - kShrink, rect.Height() - kShrink};
    count->SetLong(0, index + 1);
    driver.GetTagByName("SubWindow").SetLong(0, index);
    SetAreaRect(rect, m_nWindow, index, true);
    m_nSubWindow = index;
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    driver.UpdateControls(1);
}

// Used in place of a deletion when a side has no window to spare: the window goes to the page's
// origin and takes the last value offered for its width and length.
void SDKPrevImgC::ResetWindow(std::int32_t window) {
    SDKDriverBaseC& driver = *Driver();
    driver.GetTagByName("Window").SetLong(0, window);
    driver.GetTagByName("SubWindow").SetLong(0, 0);
    driver.GetTagByName("XPositionInch").SetRational(0, SDKRatC(0));
    driver.GetTagByName("YPositionInch").SetRational(0, SDKRatC(0));
    for (const char* name : {"ImageWidthInch", "ImageLengthInch"}) {
        SDKTagBaseC& tag = driver.GetTagByName(name);
        SDKChoicePtrC choice = tag.GetChoice();
        // A size tag without a choice offers no last value, so that size is left as it is.
        if (choice) tag.SetRational(0, choice->GetRational(kItemLast));
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    driver.UpdateControls(1);
}

void SDKPrevImgC::DeleteSubWindow(std::int32_t window, std::int32_t sub) {
    SDKDriverBaseC& driver = *Driver();
    try {
        driver.GetTagByName("Window").SetLong(0, window);
        SDKTagBaseC* count = driver.FindTagByName("SubWindowCount");
        if (count && sub == count->GetLong(0)) {
            count->SetLong(0, count->GetLong(0) - 1);
            driver.GetTagByName("SubWindow").SetLong(0, 0);
            m_nSubWindow = -1;
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
        } else {
            ::MessageBeep(MB_OK);  // only the last sub-window can go
        }
        driver.UpdateControls(1);
    } catch (int code) {
        SDKShowError(&driver, code);
    }
}

void SDKPrevImgC::DeleteArea(std::int32_t window, bool useCurrent) {
    SDKDriverBaseC& driver = *Driver();
    try {
        if (useCurrent) window = m_nWindow;
        // After a sub-window was deleted m_nSubWindow is -1, so this branch is taken again.
        // DeleteSubWindow finds no sub-window of that number and beeps, and the window itself
        // survives a repeated Delete.
        if (useCurrent && m_nSubWindow != 0) {
            DeleteSubWindow(window, m_nSubWindow);
            return;
        }
        const std::int32_t n = Count("WindowCountFront"), m = Count("WindowCountBack");
        // Sets the local selection together with the tags, then refreshes the controls, so both
        // agree when the controls are updated.
        auto select = [&](std::int32_t next) {
            m_nWindow = next;
            m_nSubWindow = 0;
            driver.GetTagByName("Window").SetLong(0, next);
            driver.GetTagByName("SubWindow").SetLong(0, 0);
            driver.UpdateControls(1);
        };
        // Just the highest number of a side can go, which keeps the numbering free of gaps. With
        // three front windows, deleting 3 sets the count to 2 and selects 2.
        if (window > 0 && window == n && n > 1) {
            driver.GetTagByName("WindowCountFront").SetLong(0, n - 1);
            select(n - 1);
        } else if (window < 0 && window == -m && m > 1) {
            driver.GetTagByName("WindowCountBack").SetLong(0, m - 1);
            // The back side counts downwards: with m at 3, window -3 goes and -2 is selected.
            select(-m + 1);
        } else if ((window > 0 && n <= 1) || (window < 0 && m <= 1) ||
                   (window == 0 && n <= 1 && m <= 1)) {
            // The sole window of a side is not removed but put back to its full size. What remains
            // is a window from the middle of the numbering, or window 0 with more windows present,
            // and that beeps.
            ResetWindow(window);
        } else {
            ::MessageBeep(MB_OK);
        }
    } catch (int code) {
        SDKShowError(&driver, code);
    }
}

void SDKPrevImgC::SelectNeighbour(bool forward, int kind) {
    // Window 0 covers both sides at once and so has no neighbour.
    if (m_nWindow == 0 || !Driver()) return;
    SDKDriverBaseC& driver = *Driver();
    // Brings the tags in line with the local selection first, so that the count below is the one
    // of this window. The mark -1 is written as 0.
    driver.GetTagByName("Window").SetLong(0, m_nWindow);
    driver.GetTagByName("SubWindow").SetLong(0, std::max(m_nSubWindow, 0));
    const std::int32_t k = Count("SubWindowCount");
    // Kind 1 goes round among the sub-windows; without any it falls back to walking the windows.
    if (kind == 1 && k == 0) kind = 2;
    std::optional<std::int32_t> sub;
    // Kind 0 steps through the sub-windows and, at either end, leaves sub empty so that the code
    // below moves on to the neighbouring window.
    if (kind == 0) {
        if (forward && m_nSubWindow + 1 <= k) sub = m_nSubWindow + 1;
        if (!forward && m_nSubWindow - 1 > 0) sub = m_nSubWindow - 1;
    } else if (kind == 1) {
        sub = forward ? (m_nSubWindow + 1 > k ? 1 : m_nSubWindow + 1)
                      : (m_nSubWindow - 1 < 1 ? k - 1 : m_nSubWindow - 1);
    }
    if (sub) {
        m_nSubWindow = *sub;
        driver.GetTagByName("SubWindow").SetLong(0, *sub);
        driver.UpdateControls(1);
        return;
    }
    const std::int32_t n = Count("WindowCountFront"), m = Count("WindowCountBack");
    std::int32_t next = m_nWindow;
    if (forward) {
        // The windows form a ring: fronts upwards, then backs, then the first front again. With
        // two on each side the way is 1, 2, -1, -2, 1.
        if (m_nWindow > 0)
            next = m_nWindow < n ? m_nWindow + 1 : (m > 0 ? -1 : 1);
        else
            next = -m_nWindow < m ? m_nWindow - 1 : 1;
    } else {
        // The same ring backwards: 1, -2, -1, 2, 1. Without back windows, going back from 1 leads
        // to the last front window.
        if (m_nWindow > 1)
            next = m_nWindow - 1;
        else if (m_nWindow == 1)
            next = m > 0 ? -m : n;
        else if (m_nWindow < -1)
            next = m_nWindow + 1;
        else
            next = n;
    }
    m_nWindow = next;
    // A change of window starts at the window itself, not at one of its sub-windows.
    m_nSubWindow = 0;
    driver.GetTagByName("Window").SetLong(0, next);
    driver.GetTagByName("SubWindow").SetLong(0, 0);
    driver.UpdateControls(1);
}

}  // namespace sdk
