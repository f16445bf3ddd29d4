// The picture, link, certification badge, animation and owner-draw controls.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <shellapi.h>

#include "dialogs/Displays.h"
#include "dialogs/Text.h"
#include "sdk/Choices.h"

namespace sdk {
namespace {

constexpr UINT kSetFrames = 0x43C;
constexpr UINT_PTR kFrameTimer = 1;
constexpr UINT kFramePeriod = 500;
constexpr DWORD kTransparentBit = 0x2;
constexpr std::size_t kLinkTarget = 1023;
constexpr std::size_t kHandlerName = 259;
constexpr char kNotCertified[] =
    "This driver was written to be compatible with ISIS(R) but has not been certified by "
    "ZuvudUzidir.";

DWORD g_nextIconTransparent = 0;

LinkOpenFn& LinkOpener() {
    static LinkOpenFn opener;
    return opener;
}

void OpenLink(HWND owner, const std::string& target) {
    if (const LinkOpenFn& opener = LinkOpener()) {
        opener(owner, target);
        return;
    }
    ::ShellExecuteA(owner, "open", target.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// ---- the animation window ----

struct AnimationData {
    std::int32_t frame = 0;
    std::int32_t count = 0;
    UINT_PTR timer = 0;
    std::int32_t spare = 0;
    const BITMAPINFOHEADER* const* frames = nullptr;
};

int ColorTableEntries(const BITMAPINFOHEADER& header) {
    switch (header.biBitCount) {
    case 1:
        return 2;
    case 2:
        return 4;
    case 4:
        return 16;
    case 8:
        return 256;
    default:
        return 0;
    }
}

LRESULT CALLBACK PixAnimateWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* data = reinterpret_cast<AnimationData*>(::GetWindowLongPtrA(window, GWLP_USERDATA));
    switch (message) {
    case WM_CREATE:
        ::SetWindowLongPtrA(window, GWLP_USERDATA,
                            reinterpret_cast<LONG_PTR>(new (std::nothrow) AnimationData));
        break;
    case kSetFrames:
        if (!data) return 0;
        data->frame = 0;
        data->count = static_cast<std::int32_t>(w);
        data->frames = reinterpret_cast<const BITMAPINFOHEADER* const*>(l);
        if (data->count > 1) data->timer = ::SetTimer(window, kFrameTimer, kFramePeriod, nullptr);
        ::InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_TIMER:
        if (data && data->count > 0) {
            data->frame = (data->frame + 1) % data->count;
            ::InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        // Without frames there is nothing to show.
        if (data && data->frames && data->frame < data->count && data->frames[data->frame]) {
            const BITMAPINFOHEADER& header = *data->frames[data->frame];
            const auto* bits = reinterpret_cast<const std::uint8_t*>(&header) + header.biSize +
                               ColorTableEntries(header) * sizeof(RGBQUAD);
            RECT client = {};
            ::GetClientRect(window, &client);
            const LONG rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
            ::SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(client.right),
                                static_cast<DWORD>(client.bottom), 0, 0, 0, static_cast<UINT>(rows),
                                bits, reinterpret_cast<const BITMAPINFO*>(&header), DIB_RGB_COLORS);
        }
        ::EndPaint(window, &paint);
        return 0;
    }
    case WM_DESTROY:
        if (data && data->timer) ::KillTimer(window, kFrameTimer);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        delete data;
        break;
    default:
        break;
    }
    return ::DefWindowProcA(window, message, w, l);
}

// ---- the picture of a value ----

class SDKIconC : public SDKCustCtrlC {
public:
    // The picture on the child belongs to the control; the child is still there while the
    // control window is being destroyed, and does not free what it was given.
    ~SDKIconC() override {
        if (!m_hWnd || !::IsWindow(m_hWnd)) return;
        if (HANDLE old =
                reinterpret_cast<HANDLE>(::SendMessageA(m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, 0)))
            ::DeleteObject(old);
    }
    void Refresh() override {
        if (!m_pTag) return;
        try {
            m_pTag->NotifyDialog(Dialog());
            if (!m_pTag->IsVisible()) {
                EnableWindows(false);
                ShowWindows(false);
                return;
            }
            ShowWindows(true);
            std::string name;
            for (char c : m_pszText1.value_or("") + m_pTag->GetValueString(0, m_dwFlags)) {
                if (c == ' ') continue;
                name += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
            }
            // The whole name is kept: names that differ only past the 31st character are
            // other pictures.
            if (name != m_szCache) {
                UINT flags = LR_LOADMAP3DCOLORS | (m_bTransparent ? LR_LOADTRANSPARENT : 0);
                HANDLE image =
                    ::LoadImageA(SDKDialogModule(), name.c_str(), IMAGE_BITMAP, 0, 0, flags);
                HANDLE old = reinterpret_cast<HANDLE>(::SendMessageA(
                    m_hWnd, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image)));
                if (old) ::DeleteObject(old);
                m_szCache = name;
            }
            EnableWindows(MayEnable(true));
        } catch (int code) {
            ShowError(code);
        }
    }
    void OnCommand() override {
        if (!m_pTag) return;
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        const std::int32_t count = choice ? choice->GetCount() : 0;
        const std::string value = m_pTag->GetValueString(0, m_dwFlags).substr(0, 63);
        for (std::int32_t i = 0; i < count; ++i) {
            if (m_pTag->GetChoiceString(i, m_dwFlags) != value) continue;
            const std::int32_t next = (i + 1) % count;
            m_pTag->SetValueString(m_pTag->GetChoiceString(next, m_dwFlags).c_str(), m_dwFlags);
            m_pDriver->UpdateControls(0);
            return;
        }
    }

    std::string m_szCache;
    bool m_bTransparent = false;
};

LRESULT CALLBACK SDKIconWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* icon = static_cast<SDKIconC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_NCCREATE: {
            auto* create = reinterpret_cast<CREATESTRUCTA*>(l);
            g_nextIconTransparent = create->dwExStyle & kTransparentBit;
            create->dwExStyle &= ~kTransparentBit;
            break;
        }
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKIconC;
            if (!created) return -1;
            created->m_bTransparent = g_nextIconTransparent != 0;
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
            DWORD style =
                WS_CHILD | WS_VISIBLE | WS_TABSTOP | SS_BITMAP | SS_NOTIFY | SS_REALSIZEIMAGE;
            if (!(create->style & SS_CENTERIMAGE)) style |= SS_CENTERIMAGE;
            if (SDKCreateControl(window, l, created, "STATIC", style, false) < 0) return -1;
            created->Refresh();
            return 0;
        }
        default:
            if (const auto answer =
                    SDKPictureButtonMessage(icon, window, message, w, STN_CLICKED, STN_DBLCLK))
                return *answer;
            break;
        }
    } catch (int code) {
        SDKShowError(icon ? icon->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

// ---- the link ----

/// A 32 x 32 pointing hand, hot spot at column 13, row 7: black outline, white inside.
HCURSOR CreateHandCursor() {
    constexpr int kSize = 32;
    auto inside = [](int x, int y) {
        if (y >= 5 && y < 15) return x >= 12 && x <= 13 + 1 && (y > 5 || x <= 13);  // the finger
        if (y >= 15 && y <= 26) return x >= 7 && x <= 23;                           // the hand
        return false;
    };
    std::uint8_t andMask[kSize * kSize / 8];
    std::uint8_t xorMask[kSize * kSize / 8];
    std::memset(andMask, 0xFF, sizeof andMask);
    std::memset(xorMask, 0x00, sizeof xorMask);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!inside(x, y)) continue;
            const bool edge =
                !inside(x - 1, y) || !inside(x + 1, y) || !inside(x, y - 1) || !inside(x, y + 1);
            const int at = y * kSize + x;
            andMask[at / 8] &= static_cast<std::uint8_t>(~(0x80 >> (at % 8)));
            if (!edge) xorMask[at / 8] |= static_cast<std::uint8_t>(0x80 >> (at % 8));
        }
    }
    return ::CreateCursor(SDKDialogModule(), 13, 7, kSize, kSize, andMask, xorMask);
}

class SDKHotLinkC : public SDKCustCtrlC {
public:
    SDKHotLinkC() { m_crText = RGB(0, 0, 128); }
    ~SDKHotLinkC() override {
        if (m_hCursor) ::DestroyCursor(m_hCursor);
        if (m_hUnderlined) ::DeleteObject(m_hUnderlined);
    }
    void ParseText(const char* text) override {
        const std::string whole = text ? text : "";
        const std::size_t comma = whole.find(',');
        m_pszTag = whole.substr(0, comma);
        if (comma != std::string::npos) m_szTarget = whole.substr(comma + 1, kLinkTarget);
    }
    void Refresh() override {
        if (!m_pTag) return;
        try {
            RefreshColors();
            if (m_pTag->IsVisible()) {
                ShowWindows(true);
                const std::string value = m_pTag->GetValueString(0, 0);
                if (GetWindowTextString(m_hWnd, 1023) != value ||
                    (::IsWindowEnabled(m_hWnd) != 0) != m_pTag->IsEnabled()) {
                    ::SetWindowTextA(m_hWnd, value.c_str());
                    ::SetWindowTextA(m_hControl, value.c_str());
                }
                EnableWindows(MayEnable(true));
            } else if (::IsWindowVisible(m_hWnd)) {
                EnableWindows(false);
                ShowWindows(false);
            }
            ShowLinkedControls(m_pTag->IsVisible());
        } catch (int code) {
            ShowError(code);
        }
    }

    /// Gives the text an underlined copy of its font, once.
    void Underline() {
        LOGFONTA face = {};
        HFONT current = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
        if (!current || !::GetObjectA(current, sizeof face, &face)) return;
        face.lfUnderline = TRUE;
        m_hUnderlined = ::CreateFontIndirectA(&face);
        ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hUnderlined), FALSE);
    }

    std::string m_szTarget;
    HCURSOR m_hCursor = nullptr;
    HFONT m_hUnderlined = nullptr;
};

LRESULT CALLBACK SDKHotLinkWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* link = static_cast<SDKHotLinkC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
            auto* created = new (std::nothrow) SDKHotLinkC;
            if (SDKCreateControl(
                    window, l, created, "STATIC",
                    // Without SS_NOTIFY the inner static lets the clicks
                    // through to the link, which opens its target.
                    static_cast<DWORD>(create->style) | WS_CHILD | WS_VISIBLE | WS_TABSTOP,
                    true) < 0)
                return -1;
            if (created->m_pTag) created->ShowCreatedText(created->m_pTag->GetValueString(0, 0));
            return 0;
        }
        case WM_LBUTTONDOWN:
            if (link && !link->m_szTarget.empty()) OpenLink(window, link->m_szTarget);
            break;
        case WM_SETCURSOR: {
            const LRESULT answer = SDKCustCtrlWndProc(window, message, w, l);
            if (link) {
                if (!link->m_hCursor) link->m_hCursor = CreateHandCursor();
                ::SetCursor(link->m_hCursor);
                return TRUE;
            }
            return answer;
        }
        case WM_SETFONT: {
            const LRESULT answer = SDKCustCtrlWndProc(window, message, w, l);
            if (link && !link->m_hUnderlined && link->m_hWnd) link->Underline();
            return answer;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLOREDIT:
            if (link) return link->PaintColors(reinterpret_cast<HDC>(w));
            break;
        default:
            break;
        }
    } catch (int code) {
        SDKShowError(link ? link->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

// ---- the certification badge ----

class SDKCertifiedC : public SDKCustCtrlC {
public:
    void Refresh() override {}
    const BITMAPINFOHEADER* m_pFrames[4] = {};
};

CertificationCheckFn& CertificationCheck() {
    static CertificationCheckFn check;
    return check;
}

/// Certified: the check finds a valid trailer (state 2) whose text begins with "1".
bool IsCertifiedModule(const char* path) {
    constexpr std::int32_t kValidTrailer = 2;
    const CertificationCheckFn& check = CertificationCheck();
    const SDKCertification found = check ? check(path) : SDKCertification{};
    return found.state == kValidTrailer && !found.text.empty() && found.text[0] == '1';
}

LRESULT CALLBACK SDKCertifiedWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message != WM_CREATE) return SDKCustCtrlWndProc(window, message, w, l);
    auto* badge = new (std::nothrow) SDKCertifiedC;
    if (!badge) return -1;
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
    char module[260] = {};
    ::GetModuleFileNameA(SDKDialogModule(), module, sizeof module - 1);
    const DWORD bits = static_cast<DWORD>(create->style) & (WS_CHILD | WS_VISIBLE | WS_GROUP);
    if (IsCertifiedModule(module)) {
        if (SDKCreateControl(window, l, badge, "PixAnimateCtrlNew", bits, false) < 0) return -1;
        const BITMAPINFOHEADER* const* frames = SDKBadgeFrames();
        std::copy(frames, frames + 4, badge->m_pFrames);
        ::SendMessageA(badge->m_hWnd, kSetFrames, 4, reinterpret_cast<LPARAM>(badge->m_pFrames));
    } else {
        HDC dc = ::GetDC(window);
        TEXTMETRICA metrics = {};
        ::GetTextMetricsA(dc, &metrics);
        ::ReleaseDC(window, dc);
        const int h = metrics.tmHeight, wAvg = metrics.tmAveCharWidth;
        ::CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_GROUPBOX, 0,
                          -(4 * h / 8), create->cx, create->cy, window, nullptr, create->hInstance,
                          nullptr);
        badge->m_hControl = window;
        // The notice is the control's child and, like every child, carries the template's id.
        badge->m_hWnd =
            ::CreateWindowExA(0, "STATIC", kNotCertified, bits, 6 * wAvg / 4, h - 4 * h / 8,
                              create->cx - 12 * wAvg / 4, create->cy - h - 4 * h / 8, window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(::GetDlgCtrlID(window))),
                              create->hInstance, nullptr);
        ::SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(badge));
        if (SDKCustCtrlWndProc(window, WM_CREATE, 0, l) < 0) {
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete badge;
            return -1;
        }
    }
    badge->Refresh();
    return 0;
}

// ---- the animation control ----

class SDKAnimateC : public SDKCustCtrlC {
public:
    void ParseText(const char*) override {}
    void Refresh() override {
        if (m_pTag) ::ShowWindow(m_hWnd, m_pTag->IsVisible() ? SW_SHOW : SW_HIDE);
    }
    const BITMAPINFOHEADER* const* m_pFrameList = nullptr;
    std::int32_t m_nFrames = 0;
};

LRESULT CALLBACK SDKAnimateWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message != WM_CREATE) return SDKCustCtrlWndProc(window, message, w, l);
    auto* animation = new (std::nothrow) SDKAnimateC;
    const auto* create = reinterpret_cast<const CREATESTRUCTA*>(l);
    const DWORD bits = static_cast<DWORD>(create->style) & (WS_CHILD | WS_VISIBLE | WS_GROUP);
    if (SDKCreateControl(window, l, animation, "PixAnimateCtrlNew", bits | WS_CHILD, false) < 0)
        return -1;
    ::SendMessageA(animation->m_hWnd, kSetFrames, 0,
                   reinterpret_cast<LPARAM>(animation->m_pFrameList));
    animation->Refresh();
    return 0;
}

// ---- the owner-drawn surface ----

class SDKImageC : public SDKCustCtrlC {
public:
    void ParseText(const char* text) override {
        const std::string whole = text ? text : "";
        std::size_t digits = 0;
        while (digits < whole.size() && whole[digits] >= '0' && whole[digits] <= '9') ++digits;
        m_dwUser =
            static_cast<std::uint32_t>(std::strtoul(whole.substr(0, digits).c_str(), nullptr, 10));
        if (digits < whole.size() && whole[digits] == ',')
            m_szHandler = whole.substr(digits + 1, kHandlerName);
        m_pszTag = std::string();
    }
    void Refresh() override { ::InvalidateRect(m_hControl, nullptr, FALSE); }

    /// The handler receives the control as its object, the way a member function does.
    using HandlerFn = LRESULT(__thiscall*)(SDKImageC* self, SDKDriverBaseC* driver,
                                           std::uint32_t user, HWND window, UINT message, WPARAM w,
                                           LPARAM l);
    HandlerFn m_pfnHandler = nullptr;
    std::string m_szHandler;
    std::uint32_t m_dwUser = 0;
};

LRESULT CALLBACK SDKOwnerDrawWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* image = static_cast<SDKImageC*>(SDKCustCtrlC::FromWindow(window));
    try {
        auto call = [&](SDKImageC& self) {
            return self.m_pfnHandler(&self, self.m_pDriver, self.m_dwUser, window, message, w, l);
        };
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKImageC;
            if (SDKCreateControl(window, l, created, nullptr, 0, false) < 0) return -1;
            created->m_hWnd = window;
            if (FARPROC found =
                    created->m_szHandler.empty()
                        ? nullptr
                        : ::GetProcAddress(SDKDialogModule(), created->m_szHandler.c_str())) {
                created->m_pfnHandler =
                    reinterpret_cast<SDKImageC::HandlerFn>(reinterpret_cast<void*>(found));
                call(*created);
            }
            if (created->m_pDriver) created->m_pDriver->UpdateControls(1);
            return 0;
        }
        case WM_DESTROY:
            if (image && image->m_pfnHandler) call(*image);
            ::SetWindowLongPtrA(window, GWLP_USERDATA, 0);
            delete image;
            return 0;
        case WM_LBUTTONDOWN:
            ::SetFocus(window);
            if (image && image->m_pfnHandler) call(*image);
            return 0;
        default:
            if (image && image->m_pfnHandler) return call(*image);
            return ::DefWindowProcA(window, message, w, l);
        }
    } catch (int code) {
        SDKShowError(image ? image->m_pDriver : nullptr, code);
        return 0;
    }
}

}  // namespace

const SDKControlClass kIconClass = {"SDKIcon", SDKIconWndProc, 16};
const SDKControlClass kHotLinkClass = {"SDKHotLink", SDKHotLinkWndProc, 5};
const SDKControlClass kCertifiedClass = {"SDKCertified", SDKCertifiedWndProc, 16};
const SDKControlClass kAnimateClass = {"SDKAnimate", SDKAnimateWndProc, 16};
// A surface that its handler leaves unpainted shows light grey, not what lay behind it.
const SDKControlClass kOwnerDrawClass = {"SDKOwnerDraw", SDKOwnerDrawWndProc, 0, CS_DBLCLKS, 0,
                                         nullptr,        LTGRAY_BRUSH};
const SDKControlClass kPixAnimateClass = {"PixAnimateCtrlNew", PixAnimateWndProc, 16};

void SetLinkOpenFn(LinkOpenFn fn) { LinkOpener() = std::move(fn); }
void SetCertificationCheck(CertificationCheckFn fn) { CertificationCheck() = std::move(fn); }

}  // namespace sdk
