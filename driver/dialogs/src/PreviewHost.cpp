// The preview host controls "SDKPreview" and "SDKUpdate": their size and their dialog's, the
// places of the image and the rulers, the redraw when what they show changed, and the keys.

#include <algorithm>
#include <new>

#include "common/ScopeGuard.h"
#include "dialogs/Preview.h"
#include "sdk/AreaTags.h"
#include "sdk/Errors.h"

namespace sdk {
namespace {

constexpr std::uint32_t kPreviewFlag = 0x8;
constexpr int kDialogMargin = 8;
constexpr int kDockDistance = 30;

/// The Shift, Ctrl and Alt keys as the preview and the update control saw them go down.
struct KeyFlags {
    bool shift = false, ctrl = false, alt = false;
};
KeyFlags g_previewKeys, g_updateKeys;

/// The work area's size, or the screen's when the system cannot tell it.
SIZE WorkAreaSize() {
    RECT work{};
    if (::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
        return {work.right - work.left, work.bottom - work.top};
    return {::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
}

bool Differs(const RECT& a, const RECT& b) {
    return a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom;
}

std::int32_t LongOf(SDKDriverBaseC& driver, const char* name, std::int32_t missing = 0) {
    SDKTagBaseC* tag = driver.FindTagByName(name);
    return tag ? tag->GetLong(0) : missing;
}

/// The last value of a tag's choice, as a long.
std::int32_t ChoiceMaximum(SDKDriverBaseC& driver, const char* name) {
    SDKTagBaseC* tag = driver.FindTagByName(name);
    if (!tag) return 0;
    SDKChoicePtrC choice = tag->GetChoice();
    return choice ? static_cast<std::int32_t>(choice->GetLong(kItemLast)) : 0;
}

PixelRect ReadPixelArea(SDKDriverBaseC& driver) {
    PixelRect rect;
    rect.left = LongOf(driver, "XPosition");
    rect.top = LongOf(driver, "YPosition");
    rect.right = rect.left + LongOf(driver, "ImageWidth");
    rect.bottom = rect.top + LongOf(driver, "ImageLength");
    return rect;
}

/// Destroys the image and the rulers, which point back to the control's objects.
void DestroyChildren(SDKPreviewC& preview) {
    for (HWND* child : {&preview.m_hImage, &preview.m_hTopRuler, &preview.m_hLeftRuler}) {
        if (*child) ::DestroyWindow(*child);
        *child = nullptr;
    }
}

SDKDriverBaseC* DriverOf(SDKPreviewC* preview) {
    return preview && preview->m_pDriver ? preview->m_pDriver : SDKCurrentDialogDriver();
}

/// Makes the control's object and its children. A creation that fails takes back what it made
/// here: a window whose creation failed is not sure to see WM_DESTROY.
LRESULT CreatePreview(HWND window, LPARAM create, bool update) {
    SDKPreviewC* object =
        update ? new (std::nothrow) SDKUpdateC : new (std::nothrow) SDKPreviewC(false);
    if (!object) return -1;
    // Held by the window from the start; a base that refuses the control takes it away itself.
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(object));
    LRESULT answer = -1;
    try {
        answer = object->OnCreate(window, create);
    } catch (int code) {
        SDKShowError(DriverOf(object), code);
    } catch (const std::bad_alloc&) {
        SDKShowError(DriverOf(object), PIX_ERR_NOMEM);
    }
    if (answer < 0 && SDKCustCtrlC::FromWindow(window) == object) {
        DestroyChildren(*object);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete object;
    }
    return answer;
}

LRESULT CALLBACK PreviewWndProc(HWND window, UINT message, WPARAM w, LPARAM l, bool update) {
    auto* preview = static_cast<SDKPreviewC*>(SDKCustCtrlC::FromWindow(window));
    if (message == WM_CREATE) return CreatePreview(window, l, update);
    try {
        switch (message) {
        case WM_SETFONT:
            return 1;
        case WM_GETDLGCODE:
            return ::DefWindowProcA(window, message, w, l) | DLGC_WANTARROWS | DLGC_WANTTAB |
                   DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        case WM_KEYDOWN:
        case WM_KEYUP:
        case WM_CHAR:
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR:
            if (preview && preview->OnKey(message, w)) return 0;
            return ::DefWindowProcA(window, message, w, l);
        case WM_LBUTTONDOWN:
            ::SetFocus(window);
            return 0;
        case WM_DESTROY:
            if (preview) DestroyChildren(*preview);
            return SDKCustCtrlWndProc(window, message, w, l);
        default:
            if (!preview) return ::DefWindowProcA(window, message, w, l);
            return SDKCustCtrlWndProc(window, message, w, l);
        }
    } catch (int code) {
        SDKShowError(DriverOf(preview), code);
    } catch (const std::bad_alloc&) {
        SDKShowError(DriverOf(preview), PIX_ERR_NOMEM);
    }
    return 0;
}

LRESULT CALLBACK SDKPreviewWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return PreviewWndProc(window, message, w, l, false);
}
LRESULT CALLBACK SDKUpdateWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return PreviewWndProc(window, message, w, l, true);
}

}  // namespace

// Light grey shows where no child covers the host: the corner between the rulers, and the whole
// control when it was left without its image.
const SDKControlClass kPreviewClass = {"SDKPreview", SDKPreviewWndProc, 0, CS_DBLCLKS, 0,
                                       nullptr,      LTGRAY_BRUSH};
const SDKControlClass kUpdateClass = {"SDKUpdate", SDKUpdateWndProc, 0,           CS_DBLCLKS,
                                      0,           nullptr,          LTGRAY_BRUSH};

bool PreviewView::operator==(const PreviewView& o) const {
    return front == o.front && back == o.back && !Differs(dialog, o.dialog) &&
           countFront == o.countFront && countBack == o.countBack && window == o.window &&
           subWindow == o.subWindow && units == o.units && snap == o.snap &&
           xr.Numerator() == o.xr.Numerator() && xr.Denominator() == o.xr.Denominator() &&
           yr.Numerator() == o.yr.Numerator() && yr.Denominator() == o.yr.Denominator() &&
           maxWidth == o.maxWidth && maxLength == o.maxLength && paintData == o.paintData;
}

SDKSelectionScope::SDKSelectionScope(SDKDriverBaseC& driver, bool subWindow)
    : m_window(driver.FindTagByName("Window")),
      m_sub(subWindow ? driver.FindTagByName("SubWindow") : nullptr) {
    if (m_window) m_window->SaveValue();
    if (m_sub) {
        try {
            m_sub->SaveValue();
        } catch (...) {
            if (m_window) m_window->RestoreValue();
            throw;
        }
    }
}

SDKSelectionScope::~SDKSelectionScope() {
    try {
        if (m_sub) m_sub->RestoreValue();
        if (m_window) m_window->RestoreValue();
    } catch (...) {
        // A restore that fails leaves nothing more to put back.
    }
}

void SDKSelectionScope::Select(std::int32_t window, std::int32_t sub) {
    if (m_window) m_window->SetLong(0, window);
    if (m_sub) m_sub->SetLong(0, sub);
}

SDKPreviewC::SDKPreviewC(bool update) : m_bUpdate(update) {}

SDKPreviewC::~SDKPreviewC() {
    m_pTopRuler.reset();
    m_pLeftRuler.reset();
    m_pImage.reset();
}

void SDKPreviewC::ParseText(const char* text) {
    const std::string t = text ? text : "";
    if (m_bUpdate) return;  // no rulers, every window, no forced docking
    m_bRulers = !t.empty() && t.substr(0, t.find(',')) != "0";
    m_bSingle = t.size() >= 3 && (t[0] == '0' || t[0] == '1') && t[1] == ',' && t[2] == '1';
    const std::size_t first = t.find(',');
    const std::size_t second = first == std::string::npos ? first : t.find(',', first + 1);
    m_bForceDocking = second != std::string::npos && second + 1 < t.size() && t[second + 1] == '1';
}

PreviewScale SDKPreviewC::Scale() const {
    PreviewScale scale;
    if (m_hImage) {
        RECT client{};
        ::GetClientRect(m_hImage, &client);
        scale.clientWidth = client.right;
        scale.clientHeight = client.bottom;
    }
    scale.referenceWidth = m_uPageWidth;
    scale.referenceLength = m_uPageLength;
    return scale;
}

LRESULT SDKPreviewC::OnCreate(HWND window, LPARAM create) {
    SDKDriverBaseC* driver = SDKCurrentDialogDriver();
    HWND dialog = ::GetParent(window);
    // Every value is saved around the creation and put back on every way out.
    if (driver) driver->TagSaveValue(0);
    const auto restore = qx::ScopeExit([&] {
        if (driver) driver->TagRestoreValue(0);
    });
    m_hControl = window;
    ::GetWindowRect(window, &m_rcPlacement);
    ::GetClientRect(window, &m_rcClient);
    const LRESULT base = SDKCreateControl(window, create, this, nullptr, 0, false);
    if (base < 0) return base;
    const RECT placed = TakePlacement(dialog);
    if (!m_pDriver || !(m_pDriver->m_Dialog.m_dwDialogFlags & kPreviewFlag)) {
        CutDialogAt(dialog, placed);
        return 0;
    }
    m_bCreated = true;
    Layout(true);
    if (!CreateChildWindows()) return -1;
    m_pDriver->UpdateControls(1);
    return 0;
}

RECT SDKPreviewC::TakePlacement(HWND dialog) {
    RECT d{}, p{};
    ::GetWindowRect(dialog, &d);
    ::GetWindowRect(m_hControl, &p);
    // A preview that lies within reach of the dialog's right and bottom edges (and of its top,
    // under the caption) is docked: it sizes the dialog with it.
    m_bAutoSize = !(p.top - d.top - ::GetSystemMetrics(SM_CYCAPTION) > kDockDistance ||
                    d.right - p.right > kDockDistance || d.bottom - p.bottom > kDockDistance);
    if (m_bForceDocking) m_bAutoSize = true;
    m_rcDialog = m_rcDialogCreated = d;
    m_rcPlacement = {0, 0, p.right - p.left, p.bottom - p.top};
    return p;
}

void SDKPreviewC::CutDialogAt(HWND dialog, const RECT& placed) {
    // Without a preview a docked dialog ends at the preview's left edge; one that does not dock
    // keeps the control as an empty area.
    const RECT& d = m_rcDialogCreated;
    if (m_bAutoSize)
        ::SetWindowPos(dialog, nullptr, 0, 0, placed.left - d.left, d.bottom - d.top,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    m_bAutoSize = false;
}

bool SDKPreviewC::CreateChildWindows() {
    const DWORD style = WS_CHILD | WS_VISIBLE;
    auto create = [&](const char* className, const RECT& place, DWORD ownStyle, void* object) {
        return ::CreateWindowExA(
            0, className, "", ownStyle, place.left, place.top, place.right - place.left,
            place.bottom - place.top, m_hControl,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(::GetDlgCtrlID(m_hControl))),
            SDKDialogModule(), object);
    };
    m_pImage =
        m_bUpdate ? std::make_unique<SDKUpdateImgC>(*this) : std::make_unique<SDKPrevImgC>(*this);
    m_hImage = create(m_bUpdate ? "SDKUpdateImg" : "SDKPrevImg", m_rcImage, style, m_pImage.get());
    if (!m_hImage) return false;
    if (!m_bRulers) return true;
    m_pLeftRuler = std::make_unique<SDKRulerC>(*this);
    m_hLeftRuler = create("SDKRuler", m_rcLeftRuler, style | WS_BORDER, m_pLeftRuler.get());
    m_pTopRuler = std::make_unique<SDKRulerC>(*this);
    m_hTopRuler = create("SDKRuler", m_rcTopRuler, style | WS_BORDER, m_pTopRuler.get());
    return m_hLeftRuler && m_hTopRuler;
}

void SDKPreviewC::ComputePageArea() {
    SDKDriverBaseC& driver = *m_pDriver;
    driver.TagSaveValue(0);
    const auto restore = qx::ScopeExit([&] { driver.TagRestoreValue(0); });
    if (!m_bSingle) {
        if (SDKTagBaseC* window = driver.FindTagByName("Window")) window->SetLong(0, 0);
        if (SDKTagBaseC* sub = driver.FindTagByName("SubWindow")) sub->SetLong(0, 0);
    }
    driver.GetTagByName("XPositionInch").SetRational(0, SDKRatC(0));
    driver.GetTagByName("YPositionInch").SetRational(0, SDKRatC(0));
    SDKRatC width, length;
    if (auto* page = dynamic_cast<SDKTagPageSizeC*>(driver.FindTagByName("PageSize")))
        page->GetPageDimensions(&width, &length, true);
    m_XRes = driver.GetTagByName("XResolution").GetRational(0);
    m_YRes = driver.GetTagByName("YResolution").GetRational(0);
    const std::int32_t w = (m_XRes * width).ToLong(), l = (m_YRes * length).ToLong();
    m_uPageWidth = static_cast<std::uint32_t>(std::max(w, 0));
    m_uPageLength = static_cast<std::uint32_t>(std::max(l, 0));
}

void SDKPreviewC::Layout(bool force) {
    try {
        ComputePageArea();
    } catch (int code) {
        SDKShowError(m_pDriver, code);
    }
    if (!(m_bAutoSize || force) || !m_hControl) return;
    HWND dialog = ::GetParent(m_hControl);
    if (!dialog) return;
    const bool embedded = !(::GetWindowLongA(dialog, GWL_STYLE) & WS_DLGFRAME);
    RECT p{}, d{};
    ::GetWindowRect(m_hControl, &p);
    ::GetWindowRect(dialog, &d);
    // Without a page area the preview keeps its template size: nothing to divide by.
    if (m_uPageWidth == 0 || m_uPageLength == 0) {
        PlaceChildren({0, 0, p.right - p.left, p.bottom - p.top});
        return;
    }
    const int r = m_bRulers ? m_nRulerSize : 0;
    const int margin = (embedded && !m_bUpdate) ? 0 : kDialogMargin;
    const PreviewFit fit = FitToPage(p, d, margin, WorkAreaSize());
    m_rcDialog = fit.dialog;
    if (!embedded || m_bUpdate) {
        if (Differs(fit.dialog, d))
            ::SetWindowPos(dialog, nullptr, 0, 0, fit.dialog.right - fit.dialog.left,
                           fit.dialog.bottom - fit.dialog.top,
                           SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    } else {
        // A page of a sheet is as large as the preview and what lies left of it.
        POINT at{p.left, p.top};
        ::ScreenToClient(dialog, &at);
        ::SetWindowPos(dialog, nullptr, 0, 0, fit.width + r + at.x, fit.height + r,
                       SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    }
    PlaceChildren({0, 0, fit.width + r, fit.height + r});
}

SDKPreviewC::PreviewFit SDKPreviewC::FitToPage(RECT p, RECT d, int margin, SIZE screen) const {
    const int r = m_bRulers ? m_nRulerSize : 0;
    const int createdHeight = m_rcDialogCreated.bottom - m_rcDialogCreated.top;
    auto widthFor = [&](std::int64_t h) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(h, 0) * m_uPageWidth /
                                         m_uPageLength);
    };
    auto heightFor = [&](std::int64_t w) {
        return static_cast<std::int32_t>(std::max<std::int64_t>(w, 0) * m_uPageLength /
                                         m_uPageWidth);
    };
    // The image fills the dialog's height at the page's aspect, unless that runs off the screen
    // to the right; the dialog never gets lower than it was made.
    if (d.bottom > screen.cy) d.bottom = std::max<LONG>(screen.cy, d.top + createdHeight);
    std::int32_t h = d.bottom - p.top - r - margin;
    std::int32_t w = widthFor(h);
    p.right = p.left + w + r;
    if (screen.cx < p.right + kDialogMargin) {
        w = screen.cx - p.left - r - kDialogMargin;
        h = heightFor(w);
        p.bottom = p.top + h + r;
        d.bottom = p.bottom + kDialogMargin;
        p.right = p.left + w + r;
    }
    if (d.bottom - d.top < createdHeight) {
        d.bottom = d.top + createdHeight;
        h = d.bottom - p.top - r - kDialogMargin;
        w = widthFor(h);
        p.right = p.left + w + r;
    }
    d.right = p.right + kDialogMargin;
    return {d, w, h};
}

void SDKPreviewC::PlaceChildren(const RECT& rect) {
    if (!m_hControl) return;
    if (Differs(rect, m_rcPlacement)) {
        m_rcPlacement = rect;
        ::SetWindowPos(m_hControl, nullptr, 0, 0, rect.right, rect.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    const int r = m_bRulers ? m_nRulerSize : 0;
    const RECT image = m_bUpdate ? rect : RECT{r, r, rect.right, rect.bottom};
    if (Differs(image, m_rcImage)) {
        m_rcImage = image;
        if (m_hImage)
            ::MoveWindow(m_hImage, image.left, image.top, image.right - image.left,
                         image.bottom - image.top, TRUE);
    }
    if (!m_bRulers) return;
    const RECT left{0, m_rcImage.top, r, m_rcImage.bottom};
    const RECT top{m_rcImage.left, 0, m_rcImage.right, r};
    // A ruler that changes its length draws its scale anew: what it drew for the old length
    // would keep labels that the new end cuts.
    if (Differs(left, m_rcLeftRuler)) {
        m_rcLeftRuler = left;
        if (m_hLeftRuler) {
            ::MoveWindow(m_hLeftRuler, left.left, left.top, r, left.bottom - left.top, TRUE);
            ::InvalidateRect(m_hLeftRuler, nullptr, TRUE);
        }
    }
    if (Differs(top, m_rcTopRuler)) {
        m_rcTopRuler = top;
        if (m_hTopRuler) {
            ::MoveWindow(m_hTopRuler, top.left, top.top, top.right - top.left, r, TRUE);
            ::InvalidateRect(m_hTopRuler, nullptr, TRUE);
        }
    }
}

PreviewView SDKPreviewC::ReadView() {
    SDKDriverBaseC& driver = *m_pDriver;
    PreviewView view;
    if (!m_bSingle) {
        SDKSelectionScope selection(driver);
        view.window = LongOf(driver, "Window");
        view.subWindow = LongOf(driver, "SubWindow");
        view.countFront = LongOf(driver, "WindowCountFront");
        view.countBack = LongOf(driver, "WindowCountBack");
        view.front.resize(static_cast<std::size_t>(std::max(view.countFront, 0)) + 1);
        view.back.resize(static_cast<std::size_t>(std::max(view.countBack, 0)) + 1);
        for (std::int32_t i = 1; i <= view.countFront; ++i) {
            selection.Select(i, 0);
            view.front[static_cast<std::size_t>(i)] = ReadPixelArea(driver);
        }
        for (std::int32_t i = 1; i <= view.countBack; ++i) {
            selection.Select(-i, 0);
            view.back[static_cast<std::size_t>(i)] = ReadPixelArea(driver);
        }
    } else {
        view.front.assign(1, ReadPixelArea(driver));
    }
    view.xr = driver.GetTagByName("XResolution").GetRational(0);
    view.yr = driver.GetTagByName("YResolution").GetRational(0);
    view.maxWidth = ChoiceMaximum(driver, "ImageWidth");
    view.maxLength = ChoiceMaximum(driver, "ImageLength");
    if (HWND dialog = ::GetParent(m_hControl)) ::GetWindowRect(dialog, &view.dialog);
    view.paintData = driver.m_lPaintData;
    view.units = LongOf(driver, "Units");
    view.snap = LongOf(driver, "SnapCoords");
    return view;
}

void SDKPreviewC::Refresh() {
    if (!m_bCreated || !m_pDriver) return;
    try {
        Layout(false);
        bool changed = m_pDriver->m_Dialog.m_bPreviewRefresh;
        m_pDriver->m_Dialog.m_bPreviewRefresh = false;
        PreviewView view = ReadView();
        if (!m_bViewTaken || !(view == m_View)) changed = true;
        if (changed) {
            if (m_pTopRuler) m_pTopRuler->Refresh();
            if (m_pLeftRuler) m_pLeftRuler->Refresh();
            if (m_pImage) m_pImage->Refresh();
        }
        m_View = std::move(view);
        m_bViewTaken = true;
    } catch (int code) {
        SDKShowError(m_pDriver, code);
    }
}

bool SDKPreviewC::OnKey(UINT message, WPARAM w) {
    KeyFlags& keys = m_bUpdate ? g_updateKeys : g_previewKeys;
    SDKPrevImgC* image = m_pImage.get();
    switch (message) {
    case WM_KEYDOWN:
        if (w == VK_SHIFT) keys.shift = true;
        if (w == VK_CONTROL) keys.ctrl = true;
        if (m_bSingle || !image) return false;
        switch (w) {
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
            const bool forward = w == VK_RIGHT || w == VK_DOWN;
            image->SelectNeighbour(forward, (w == VK_LEFT || w == VK_RIGHT) ? 1 : 2);
            if (m_bUpdate && m_hImage) ::SendMessageA(m_hImage, WM_KEYDOWN, w, 0);
            return false;
        }
        case VK_INSERT:
            if (!m_bUpdate) keys.shift ? image->AddSubWindow() : image->AddWindow();
            return false;
        case VK_DELETE:
            image->DeleteArea(0, true);
            return true;
        default:
            return false;
        }
    case WM_KEYUP:
        if (w == VK_SHIFT) keys.shift = false;
        if (w == VK_CONTROL) keys.ctrl = false;
        return false;
    case WM_CHAR:
        if (w == VK_TAB && !m_bSingle && image) {
            image->SelectNeighbour(!keys.shift, 0);
            return true;
        }
        if ((w == 26 && keys.ctrl) || w == 27) {
            if (image) image->CancelEdit();
        }
        return false;
    case WM_SYSKEYDOWN:
        if (w == VK_MENU) keys.alt = true;
        return false;
    case WM_SYSKEYUP:
        if (w == VK_MENU) keys.alt = false;
        return false;
    case WM_SYSCHAR:
        if (w == 8 && keys.alt && image) image->CancelEdit();
        return false;
    default:
        return false;
    }
}

}  // namespace sdk
