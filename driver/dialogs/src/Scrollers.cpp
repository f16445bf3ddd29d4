// The scroll bars and the slider: a tag's value as a position among its choice's items.

#include <algorithm>
#include <cstdlib>
#include <new>

#include <commctrl.h>

#include "dialogs/Numeric.h"
#include "dialogs/Text.h"
#include "sdk/Choices.h"
#include "sdk/Trace.h"

namespace sdk {
namespace {

constexpr DWORD kPageDebounceMs = 150;
constexpr int kGuessFrom = 10;  // choices longer than this are guessed into first

DWORD g_lastPageUp = 0;
DWORD g_lastPageDown = 0;
bool g_popupAltDown = false;

std::int32_t ItemCount(SDKTagBaseC& tag) {
    const SDKChoicePtrC choice = tag.GetChoice();
    return choice ? choice->GetCount() : 0;
}

/// The new position for a scroll code; answers false for codes that change nothing.
std::int32_t ScrollTarget(int code, std::int32_t p, std::int32_t n, std::int32_t page,
                          std::int32_t track, std::int32_t first, std::int32_t last) {
    switch (code) {
    case SB_LINELEFT:
        return p - 1;
    case SB_LINERIGHT:
        return p + 1;
    case SB_PAGELEFT:
        return p - page;
    case SB_PAGERIGHT:
        return p + page;
    case SB_LEFT:
        return first;
    case SB_RIGHT:
        return last == -1 ? n : last;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        return track;
    default:
        return p;
    }
}

/// Sets a trackbar's range in full 32-bit positions: the packed form of TBM_SETRANGE holds only
/// 16-bit signed ends, so a choice of more than 32768 items would end below its start.
void SetTrackRange(HWND trackbar, std::int32_t last, bool redraw) {
    ::SendMessageA(trackbar, TBM_SETRANGEMIN, FALSE, 0);
    ::SendMessageA(trackbar, TBM_SETRANGEMAX, redraw, last);
}

void EnableHostAndChildren(HWND host, bool enable) {
    ::EnableWindow(host, enable);
    for (HWND child = ::GetWindow(host, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT))
        ::EnableWindow(child, enable);
}

// ---- the scroll bars ----

class SDKScrollC : public SDKCustCtrlC {
public:
    explicit SDKScrollC(bool vertical) : m_bVertical(vertical) {}

    bool ApplyProperties(const char* text) override {
        const bool any = SDKCustCtrlC::ApplyProperties(text);
        if (const char* color = GetProperty("scrollcolor")) m_crScroll = ParseColor(color);
        return any;
    }
    void Refresh() override;
    void OnScroll(int code, std::int32_t track);

    bool m_bVertical;
    COLORREF m_crScroll = 0xFFFFFFFF;
};

void SDKScrollC::Refresh() {
    if (!m_pTag) return;
    RefreshColors();
    m_pTag->NotifyDialog(Dialog());
    try {
        if (!m_pTag->IsVisible()) {
            ::EnableWindow(m_hWnd, FALSE);
            if (!m_bVertical) ::EnableWindow(m_hControl, FALSE);
            ::ShowWindow(m_hWnd, SW_HIDE);
            if (!m_bVertical) ::ShowWindow(m_hControl, SW_HIDE);
            ShowLinkedControls(false);
            return;
        }
        const std::int32_t n = ItemCount(*m_pTag);
        ::ShowWindow(m_hWnd, SW_SHOW);
        if (!m_bVertical) ::ShowWindow(m_hControl, SW_SHOW);
        if (n < 2) {
            if (m_bVertical || ::IsWindowEnabled(m_hWnd)) ::EnableWindow(m_hControl, FALSE);
            return;
        }
        const std::int32_t p = ChoicePosition(*m_pTag, m_dwFlags).value_or(0);
        if (MayEnable(true)) {
            if (!::IsWindowEnabled(m_hWnd)) {
                ::EnableWindow(m_hControl, TRUE);
                ::EnableScrollBar(m_hWnd, SB_CTL, ESB_ENABLE_BOTH);
            }
            int low = 0, high = 0;
            ::GetScrollRange(m_hWnd, SB_CTL, &low, &high);
            if (low != 0 || high != n - 1) ::SetScrollRange(m_hWnd, SB_CTL, 0, n - 1, FALSE);
            bool set = ::GetScrollPos(m_hWnd, SB_CTL) != p;
            if (m_bVertical) {
                SCROLLINFO info = {sizeof info, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
                if (::GetScrollInfo(m_hWnd, SB_CTL, &info)) set = info.nTrackPos != p;
            }
            if (set) ::SetScrollPos(m_hWnd, SB_CTL, p, TRUE);
        } else if (::IsWindowEnabled(m_hWnd)) {
            ::SetScrollRange(m_hWnd, SB_CTL, 0, 0, TRUE);
            ::EnableScrollBar(m_hWnd, SB_CTL, ESB_DISABLE_BOTH);
            ::EnableWindow(m_hWnd, FALSE);
        }
        ShowLinkedControls(true);
    } catch (int code) {
        ShowError(code);
    }
}

void SDKScrollC::OnScroll(int code, std::int32_t track) {
    const std::int32_t n = ItemCount(*m_pTag);
    const std::optional<std::int32_t> p = ChoicePosition(*m_pTag, m_dwFlags);
    if (!p) return;
    const std::int32_t page = std::max(n / 10, 1);
    std::int32_t q = ScrollTarget(code, *p, n, page, track, 0, -1);
    q = std::clamp(q, 0, std::max(n - 1, 0));
    if (q == *p && code != SB_THUMBPOSITION) return;
    if (code != SB_THUMBTRACK) ::SetScrollPos(m_hWnd, SB_CTL, q, TRUE);
    const std::string text = m_pTag->GetChoiceString(q, m_dwFlags);
    if (m_bVertical) {
        m_pTag->SetValueString(text.c_str(), m_dwFlags);  // an error skips the refresh
    } else {
        try {
            m_pTag->SetValueString(text.c_str(), m_dwFlags);
        } catch (int error) {
            ShowPackedError(*this, error);
        }
    }
    m_pDriver->UpdateControls(0);
}

class SDKHScrollC : public SDKScrollC {
public:
    SDKHScrollC() : SDKScrollC(false) {}
};

class SDKVScrollC : public SDKScrollC {
public:
    SDKVScrollC() : SDKScrollC(true) {}
};

LRESULT ScrollProc(HWND window, UINT message, WPARAM w, LPARAM l, bool vertical) {
    auto* scroll = static_cast<SDKScrollC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKScrollC(vertical);
            const DWORD style =
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | (vertical ? SBS_VERT : SBS_HORZ);
            if (SDKCreateControl(window, l, created, "SCROLLBAR", style, true, 0, 0) < 0) return -1;
            ::EnableWindow(window, created->m_pTag && ItemCount(*created->m_pTag) > 1);
            return 0;
        }
        case WM_HSCROLL:
        case WM_VSCROLL:
            if ((message == WM_VSCROLL) != vertical) break;
            if (!scroll || !scroll->m_pTag) return -1;
            scroll->OnScroll(LOWORD(w), HIWORD(w));  // the track position is unsigned
            return 0;
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
            if (scroll) {
                const LRESULT brush = SDKCustCtrlWndProc(window, message, w, l);
                if ((scroll->m_crScroll >> 24) != 0xFF)
                    ::SetBkColor(reinterpret_cast<HDC>(w), scroll->m_crScroll);
                return brush;
            }
            break;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(scroll ? scroll->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

LRESULT CALLBACK SDKHScrollWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return ScrollProc(window, message, w, l, false);
}
LRESULT CALLBACK SDKVScrollWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    return ScrollProc(window, message, w, l, true);
}

// ---- the slider ----

class SDKHSliderC : public SDKCustCtrlC {
public:
    ~SDKHSliderC() override {
        if (m_hWnd && m_pfnPrevious)
            ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnPrevious));
    }
    void ParseText(const char* text) override;
    bool ApplyProperties(const char* text) override;
    void Refresh() override;
    void OnScroll(int code, std::int32_t track);
    void CreateLabels(const CREATESTRUCTA& create);
    void LayOut(int width, int height);

    std::int32_t m_lPageSize = 0;
    std::int32_t m_lTicks = 0;
    std::int32_t m_lThumb = 0;
    bool m_bLabels = false;
    HWND m_hLow = nullptr;
    HWND m_hHigh = nullptr;
    SIZE m_LabelSize = {};
    std::int32_t m_lLabelsOnTop = 0;
    std::optional<std::string> m_LowText;
    std::optional<std::string> m_HighText;
    WNDPROC m_pfnPrevious = nullptr;
    bool m_bPageSet = false, m_bTicksSet = false, m_bThumbSet = false;
};

void SDKHSliderC::ParseText(const char* text) {
    const std::string whole = text ? text : "";
    std::string parts[4];
    int part = 0;
    for (char c : whole) {
        if (c == ',' && part < 3) {
            ++part;
            continue;
        }
        parts[part] += c;
    }
    m_pszTag = parts[0];
    if (!parts[1].empty() && !m_bPageSet) m_lPageSize = LeadingInteger(parts[1]);
    if (!parts[2].empty() && !m_bTicksSet) m_lTicks = LeadingInteger(parts[2]);
    if (!parts[3].empty() && !m_bThumbSet) m_lThumb = LeadingInteger(parts[3]);
}

bool SDKHSliderC::ApplyProperties(const char* text) {
    const bool any = SDKCustCtrlC::ApplyProperties(text);
    if (!any) {
        // Without a properties block the label may be asked for by keyword.
        if (FindKeyword(text, "label", 1, ',')) m_bLabels = true;
        return false;
    }
    auto localized = [&](const char* value) {
        SDKDriverBaseC* driver = SDKCurrentDialogDriver();
        return driver ? driver->Localize(value) : std::string(value);
    };
    if (const char* label = GetProperty("label")) m_bLabels = label[0] == '1';
    if (const char* low = GetProperty("lowtext")) m_LowText = localized(low);
    if (const char* high = GetProperty("hightext")) m_HighText = localized(high);
    if (const char* ticks = GetProperty("ticks")) {
        m_lTicks =
            ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, ticks, 4, "auto", 4) == CSTR_EQUAL
                ? -1
                : LeadingInteger(ticks);
        m_bTicksSet = true;
    }
    if (const char* page = GetProperty("pagesize"))
        m_lPageSize = LeadingInteger(page), m_bPageSet = true;
    if (const char* thumb = GetProperty("thumbsize"))
        m_lThumb = LeadingInteger(thumb), m_bThumbSet = true;
    if (const char* position = GetProperty("position"))
        m_lLabelsOnTop = ::CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, position, 3, "top",
                                          3) == CSTR_EQUAL;
    return any;
}

void SDKHSliderC::Refresh() {
    if (!m_pTag) return;
    m_pTag->NotifyDialog(Dialog());
    try {
        if (!m_pTag->IsVisible()) {
            EnableHostAndChildren(m_hControl, false);
            ::ShowWindow(m_hWnd, SW_HIDE);
            ::ShowWindow(m_hControl, SW_HIDE);
            ShowLinkedControls(false);
            return;
        }
        const std::int32_t n = ItemCount(*m_pTag);
        ::ShowWindow(m_hWnd, SW_SHOW);
        ::ShowWindow(m_hControl, SW_SHOW);
        if (n < 2) {
            EnableHostAndChildren(m_hControl, false);
            return;
        }
        EnableHostAndChildren(m_hControl, true);
        const std::int32_t p = ChoicePosition(*m_pTag, 0).value_or(0);
        if (MayEnable(true)) {
            if (!::IsWindowEnabled(m_hWnd)) EnableHostAndChildren(m_hControl, true);
            if (::SendMessageA(m_hWnd, TBM_GETRANGEMIN, 0, 0) != 0 ||
                ::SendMessageA(m_hWnd, TBM_GETRANGEMAX, 0, 0) != n - 1)
                SetTrackRange(m_hWnd, n - 1, false);
            if (::SendMessageA(m_hWnd, TBM_GETPOS, 0, 0) != p)
                ::SendMessageA(m_hWnd, TBM_SETPOS, TRUE, p);
            if (m_bLabels) {
                const std::string low = m_pTag->GetChoiceString(kItemFirst, 0);
                const std::string high = m_pTag->GetChoiceString(kItemLast, 0);
                if (!m_LowText && m_hLow && GetWindowTextString(m_hLow, 64) != low)
                    ::SetWindowTextA(m_hLow, low.c_str());
                if (!m_HighText && m_hHigh && GetWindowTextString(m_hHigh, 64) != high)
                    ::SetWindowTextA(m_hHigh, high.c_str());
            }
        } else if (::IsWindowEnabled(m_hWnd)) {
            SetTrackRange(m_hWnd, 0, true);
            EnableHostAndChildren(m_hControl, false);
        }
        ShowLinkedControls(true);
    } catch (int code) {
        ShowError(code);
    }
}

void SDKHSliderC::OnScroll(int code, std::int32_t track) {
    const std::int32_t n = ItemCount(*m_pTag);
    const std::optional<std::int32_t> p = ChoicePosition(*m_pTag, 0);
    if (!p) return;
    const DWORD now = ::GetTickCount();
    if (code == SB_PAGELEFT) {
        if (now - g_lastPageUp < kPageDebounceMs) return;
        g_lastPageUp = now;
    }
    if (code == SB_PAGERIGHT) {
        if (now - g_lastPageDown < kPageDebounceMs) return;
        g_lastPageDown = now;
    }
    const std::int32_t page = m_lPageSize > 0 ? m_lPageSize : std::max(n / 10, 1);
    const auto first = static_cast<std::int32_t>(::SendMessageA(m_hWnd, TBM_GETRANGEMIN, 0, 0));
    const auto last = static_cast<std::int32_t>(::SendMessageA(m_hWnd, TBM_GETRANGEMAX, 0, 0));
    std::int32_t q = ScrollTarget(code, *p, n, page, track, first, last);
    q = std::clamp(q, 0, std::max(n - 1, 0));
    if (q == *p && code != SB_THUMBPOSITION) return;
    if (code != SB_THUMBTRACK) ::SendMessageA(m_hWnd, TBM_SETPOS, TRUE, q);
    try {
        m_pTag->SetValueString(m_pTag->GetChoiceString(q, 0).c_str(), 0);
    } catch (int error) {
        ShowPackedError(*this, error);
    }
    m_pDriver->UpdateControls(0);
}

void SDKHSliderC::CreateLabels(const CREATESTRUCTA& create) {
    SDKTagModelC::AllTagsScope fullChoice(*m_pDriver);
    HWND dialog = ::GetParent(m_hControl);
    const WPARAM font = ::SendMessageA(dialog, WM_GETFONT, 0, 0);
    RECT client = {};
    ::GetClientRect(m_hWnd, &client);
    const int y = m_lLabelsOnTop ? 0 : client.bottom;
    const int width = create.cx / 2;
    const std::string low =
        m_LowText.value_or(m_pTag ? m_pTag->GetChoiceString(kItemFirst, 0) : "");
    const std::string high =
        m_HighText.value_or(m_pTag ? m_pTag->GetChoiceString(kItemLast, 0) : "");
    m_hLow = ::CreateWindowExA(0, "STATIC", low.c_str(), WS_CHILD | WS_VISIBLE, 0, y, width,
                               m_LabelSize.cy, m_hControl, nullptr, create.hInstance, nullptr);
    m_hHigh = ::CreateWindowExA(0, "STATIC", high.c_str(), WS_CHILD | WS_VISIBLE | SS_RIGHT,
                                client.right - width, y, width, m_LabelSize.cy, m_hControl, nullptr,
                                create.hInstance, nullptr);
    ::SendMessageA(m_hLow, WM_SETFONT, font, FALSE);
    ::SendMessageA(m_hHigh, WM_SETFONT, font, FALSE);
    if (m_lLabelsOnTop)
        ::SetWindowPos(m_hWnd, nullptr, 0, m_LabelSize.cy, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

SIZE MeasureM(HWND dialog) {
    HDC dc = ::GetDC(dialog);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(dialog, WM_GETFONT, 0, 0)));
    SIZE size = {};
    ::GetTextExtentPoint32A(dc, "M", 1, &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(dialog, dc);
    return size;
}

void SDKHSliderC::LayOut(int width, int height) {
    m_LabelSize = MeasureM(::GetParent(m_hControl));
    RECT channel = {};
    ::SendMessageA(m_hWnd, TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&channel));
    RECT lowClient = {};
    ::GetClientRect(m_hLow, &lowClient);
    const int labelY = m_lLabelsOnTop ? 0 : height - lowClient.bottom;
    const int labelWidth = (channel.right - channel.left) / 2;
    ::SetWindowPos(m_hLow, nullptr, channel.left, labelY, labelWidth, m_LabelSize.cy, SWP_NOZORDER);
    ::SetWindowPos(m_hHigh, nullptr, channel.right - labelWidth, labelY, labelWidth, m_LabelSize.cy,
                   SWP_NOZORDER);
    ::SetWindowPos(m_hWnd, nullptr, 0, m_lLabelsOnTop ? m_LabelSize.cy : 0, width,
                   height - m_LabelSize.cy - 1, SWP_NOZORDER);
}

LRESULT CALLBACK PopupTrackbarProc(HWND trackbar, UINT message, WPARAM w, LPARAM l) {
    HWND host = ::GetWindow(trackbar, GW_OWNER);
    if (!host) host = ::GetParent(trackbar);
    auto* slider = static_cast<SDKHSliderC*>(SDKCustCtrlC::FromWindow(host));
    WNDPROC previous = slider ? slider->m_pfnPrevious : nullptr;
    auto close = [&] { ::DestroyWindow(host); };
    switch (message) {
    case WM_LBUTTONDOWN: {
        ::ReleaseCapture();
        POINT point = {static_cast<std::int16_t>(LOWORD(l)), static_cast<std::int16_t>(HIWORD(l))};
        ::ClientToScreen(trackbar, &point);
        RECT rect = {};
        ::GetWindowRect(trackbar, &rect);
        if (!::PtInRect(&rect, point)) {
            close();
            return 0;
        }
        break;
    }
    case WM_LBUTTONUP: {
        const LRESULT answer = ::CallWindowProcA(previous, trackbar, message, w, l);
        ::SetCapture(trackbar);
        return answer;
    }
    case WM_KEYUP:
        if (w == VK_TAB || w == VK_RETURN || w == VK_ESCAPE) {
            close();
            return 0;
        }
        if (w == VK_MENU) g_popupAltDown = false;
        break;
    case WM_SYSKEYDOWN:
        if (w == VK_MENU) g_popupAltDown = (l & kAltHeld) != 0;
        if ((w == VK_UP || w == VK_DOWN) && g_popupAltDown) {
            close();
            return 0;
        }
        break;
    default:
        break;
    }
    return previous ? ::CallWindowProcA(previous, trackbar, message, w, l)
                    : ::DefWindowProcA(trackbar, message, w, l);
}

LRESULT CreateSlider(HWND window, LPARAM l) {
    auto* slider = new (std::nothrow) SDKHSliderC;
    if (!slider) return -1;
    auto create = *reinterpret_cast<CREATESTRUCTA*>(l);
    DWORD style = static_cast<DWORD>(create.style) & ~static_cast<DWORD>(TBS_VERT);
    if (create.lpszName) slider->ApplyProperties(create.lpszName);
    if (slider->m_bLabels) {
        style |= TBS_AUTOTICKS;
        slider->m_LabelSize = MeasureM(::GetParent(window) ? ::GetParent(window) : window);
    }
    if (slider->m_lTicks != 0) style |= TBS_AUTOTICKS;
    const bool popup = (style & WS_POPUP) != 0;
    if (!popup) style |= WS_CHILD;
    slider->m_hControl = window;
    slider->m_hWnd = ::CreateWindowExA(
        create.dwExStyle, TRACKBAR_CLASSA, "",
        ((style | WS_VISIBLE | TBS_FIXEDLENGTH) & ~static_cast<DWORD>(WS_POPUP)) |
            (popup ? WS_CHILD : 0),
        0, 0, create.cx, create.cy - (slider->m_bLabels ? slider->m_LabelSize.cy : 0), window,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(popup ? 0 : ::GetDlgCtrlID(window))),
        create.hInstance, nullptr);
    ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(slider));
    if (SDKCustCtrlWndProc(window, WM_CREATE, 0, l) < 0) {
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete slider;
        return -1;
    }
    const std::int32_t n = slider->m_pTag ? ItemCount(*slider->m_pTag) : 0;
    SetTrackRange(slider->m_hWnd, n > 0 ? n - 1 : 0, false);
    ::SendMessageA(slider->m_hWnd, TBM_SETPAGESIZE, 0, 0);
    if (slider->m_lTicks > 0) ::SendMessageA(slider->m_hWnd, TBM_SETTICFREQ, slider->m_lTicks, 0);
    if (slider->m_lThumb > 0)
        ::SendMessageA(slider->m_hWnd, TBM_SETTHUMBLENGTH, slider->m_lThumb, 0);
    if (popup) {
        ::SetCapture(slider->m_hWnd);
        slider->m_pfnPrevious = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(
            slider->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupTrackbarProc)));
    } else if (slider->m_bLabels && slider->m_pDriver) {
        slider->CreateLabels(create);
    }
    if (slider->m_pTag) slider->Refresh();
    return 0;
}

LRESULT CALLBACK SDKHSliderWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* slider = static_cast<SDKHSliderC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE:
            return CreateSlider(window, l);
        case WM_SIZE:
            if (slider && slider->m_hLow) {
                slider->LayOut(LOWORD(l), HIWORD(l));
                return 0;
            }
            break;
        case WM_HSCROLL:
            if (!slider || !slider->m_pTag) return -1;
            slider->OnScroll(LOWORD(w), HIWORD(w));  // the track position is unsigned
            return 0;
        case WM_CTLCOLORSTATIC:
            if (slider) {
                const LRESULT brush = SDKCustCtrlWndProc(window, message, w, l);
                ::SetTextColor(reinterpret_cast<HDC>(w), slider->GetTextColor());
                ::SetBkColor(reinterpret_cast<HDC>(w), slider->GetBackColor());
                return brush;
            }
            break;
        default:
            break;
        }
    } catch (int code) {
        SDK_TRACE(kTraceDefault, "ggb::PixErr=%d", code);
        SDKShowError(slider ? slider->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

std::int32_t LeadingInteger(const std::string& text) {
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

std::optional<std::int32_t> ChoicePosition(SDKTagBaseC& tag, std::uint32_t mask) {
    const std::int32_t n = ItemCount(tag);
    const std::string value = tag.GetValueString(0, mask);
    if (n > kGuessFrom) {
        const std::int32_t a = LeadingInteger(value);
        const std::int32_t s0 = LeadingInteger(tag.GetChoiceString(0, mask));
        const std::int32_t s1 = LeadingInteger(tag.GetChoiceString(1, mask));
        if (s0 != s1) {
            const std::int32_t guess = (a - s0) / (s1 - s0);
            if (guess >= 0 && guess < n && tag.GetChoiceString(guess, mask) == value) return guess;
        }
    }
    for (std::int32_t i = 0; i < n; ++i) {
        if (tag.GetChoiceString(i, mask) == value) return i;
    }
    return std::nullopt;
}

void ShowPackedError(SDKCustCtrlC& control, std::int32_t code) {
    std::int32_t shown = code;
    if ((static_cast<std::uint32_t>(code) >> 16) == 0xFFFF && control.m_pDriver)
        shown = static_cast<std::int32_t>((static_cast<std::uint32_t>(code) << 16) |
                                          control.m_pDriver->m_wSetError);
    control.ShowError(shown);
}

const SDKControlClass kHScrollClass = {"SDKHScroll", SDKHScrollWndProc, 5};
const SDKControlClass kVScrollClass = {"SDKVScroll", SDKVScrollWndProc, 5};
const SDKControlClass kHSliderClass = {"SDKHSlider", SDKHSliderWndProc, 16};

}  // namespace sdk
