// The image-list control: one picture per choice of its tag, drawn in an owner-drawn button and
// stepped to the next choice by a click or the space key; and the bitmap reduction that shrinks
// its pictures to the button.

#include "dialogs/ImageList.h"

#include <commctrl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "dialogs/CommCtrlLib.h"
#include "sdk/Choices.h"

namespace sdk {
namespace {

constexpr std::uint32_t kMask = 0x01;
constexpr std::uint32_t kShrink = 0x02;
constexpr std::uint32_t kCenterX = 0x04;
constexpr std::uint32_t kCenterY = 0x08;
constexpr std::uint32_t kClear = 0x10;
constexpr int kGrowth = 4;

int RowBytes(int width) { return (width * 3 + 3) & ~3; }

bool BeginsWith(const char* text, const char* start) {
    for (; *start; ++text, ++start) {
        if (std::tolower(static_cast<unsigned char>(*text)) != *start) return false;
    }
    return true;
}

std::int32_t LeadingNumber(const std::string& text) {
    return static_cast<std::int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

BITMAPINFO TopDown24(int width, int height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biXPelsPerMeter = 1;
    info.bmiHeader.biYPelsPerMeter = 1;
    return info;
}

class SDKImageListC : public SDKCustCtrlC {
public:
    ~SDKImageListC() override {
        if (m_hList) m_Library.Destroy(m_hList);
        if (m_hSnapshot) ::DeleteObject(m_hSnapshot);
    }

    void Refresh() override {
        if (!m_pTag) return;
        try {
            if (!m_hList) {
                RECT client = {};
                if (m_hWnd && (m_dwOptions & kShrink)) ::GetClientRect(m_hWnd, &client);
                BuildList(m_pszText1.value_or(""), client.right, client.bottom);
                return;
            }
            m_pTag->NotifyDialog(Dialog());
            if (!m_pTag->IsVisible()) {
                EnableWindows(false);
                ShowWindows(false);
                return;
            }
            ShowWindows(true);
            const int found = FindPicture(LeadingNumber(m_pTag->GetValueString(0, m_dwFlags)));
            if (found >= 0 && found < m_nCount) m_nCurrent = found;
            if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
            EnableWindows(MayEnable(true));
        } catch (int code) {
            ShowError(code);
        }
    }

    void OnCommand() override {
        if (!m_pTag) return;
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        const std::int32_t count = choice ? choice->GetCount() : 0;
        const std::string value = m_pTag->GetValueString(0, m_dwFlags);
        for (std::int32_t i = 0; i < count; ++i) {
            if (m_pTag->GetChoiceString(i, m_dwFlags) != value) continue;
            m_pTag->SetValueString(m_pTag->GetChoiceString((i + 1) % count, m_dwFlags).c_str(),
                                   m_dwFlags);
            m_pDriver->UpdateControls(0);
            return;
        }
    }

    bool ApplyProperties(const char* text) override {
        const bool any = SDKCustCtrlC::ApplyProperties(text);
        if (!any) return false;
        const auto on = [&](const char* name) {
            const char* value = GetProperty(name);
            return value && value[0] != '0';
        };
        if (on("mask")) m_dwOptions |= kMask;
        if (on("shrink")) m_dwOptions |= kShrink;
        if (const char* center = GetProperty("center")) {
            if (BeginsWith(center, "horizontal") || BeginsWith(center, "both"))
                m_dwOptions |= kCenterX;
            if (BeginsWith(center, "vertical") || BeginsWith(center, "both"))
                m_dwOptions |= kCenterY;
        }
        if (on("clear") && (m_dwOptions & kMask)) m_dwOptions |= kClear;
        return any;
    }

    void Draw(const DRAWITEMSTRUCT& item) {
        if (item.itemAction != ODA_DRAWENTIRE || !m_hList) return;
        RECT at = item.rcItem;
        if ((m_dwOptions & kCenterX) && m_Picture.bmWidth < at.right)
            at.left = (at.right - m_Picture.bmWidth) / 2;
        if ((m_dwOptions & kCenterY) && m_Picture.bmHeight < at.bottom)
            at.top = (at.bottom - m_Picture.bmHeight) / 2;
        if (m_dwOptions & kClear) RestoreBackground(item);
        m_Library.Draw(m_hList, m_nCurrent, item.hDC, at.left, at.top,
                       (m_dwOptions & kMask) ? ILD_TRANSPARENT : ILD_NORMAL);
        m_nDrawn = m_nCurrent;
    }

    std::uint32_t m_dwOptions = 0;

private:
    /// The background under the picture, kept at the first draw, put back when it changes.
    void RestoreBackground(const DRAWITEMSTRUCT& item) {
        const RECT& r = item.rcItem;
        HDC copy = ::CreateCompatibleDC(item.hDC);
        if (!copy) return;
        if (m_hSnapshot) {
            HGDIOBJ old = ::SelectObject(copy, m_hSnapshot);
            if (m_nCurrent != m_nDrawn)
                ::BitBlt(item.hDC, 0, 0, r.right, r.bottom, copy, 0, 0, SRCCOPY);
            ::SelectObject(copy, old);
        } else {
            m_hSnapshot = ::CreateCompatibleBitmap(item.hDC, r.right - r.left, r.bottom - r.top);
            HGDIOBJ old = ::SelectObject(copy, m_hSnapshot);
            ::BitBlt(copy, 0, 0, r.right - r.left, r.bottom - r.top, item.hDC, 0, 0, SRCCOPY);
            ::SelectObject(copy, old);
        }
        ::DeleteDC(copy);
    }

    int FindPicture(std::int32_t value) const {
        if (m_nCount <= 0) return -1;
        const int from = std::clamp(m_nCurrent, 0, m_nCount - 1);
        for (int i = from; i < m_nCount; ++i)
            if (m_Values[static_cast<std::size_t>(i)] == value) return i;
        for (int i = from; i >= 0; --i)
            if (m_Values[static_cast<std::size_t>(i)] == value) return i;
        return -1;
    }

    bool BuildList(const std::string& prefix, int targetWidth, int targetHeight) {
        SDKTagModelC::AllTagsScope everyChoice(*m_pDriver);  // a disabled tag still lists all
        const SDKChoicePtrC choice = m_pTag->GetChoice();
        const std::int32_t n = choice ? choice->GetCount() : 0;
        m_Values.assign(static_cast<std::size_t>(std::max(n, 0)), -1);
        m_nCount = 0;
        for (std::int32_t i = 0; i < n; ++i) {
            const std::int32_t value = m_pTag->GetType() == kTypeLong
                                           ? static_cast<std::int32_t>(choice->GetLong(i))
                                           : LeadingNumber(m_pTag->GetChoiceString(i, m_dwFlags));
            const std::string name = prefix + std::to_string(value);
            HBITMAP bitmap = static_cast<HBITMAP>(::LoadImageA(
                SDKDialogModule(), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
            if (!bitmap) continue;
            BITMAP info = {};
            ::GetObjectA(bitmap, sizeof info, &info);
            if (targetWidth > 0 && targetHeight > 0) {
                HBITMAP reduced = ReduceBitmap(bitmap, std::min<int>(info.bmWidth, targetWidth),
                                               std::min<int>(info.bmHeight, targetHeight));
                if (reduced) {
                    ::DeleteObject(bitmap);
                    bitmap = reduced;
                    ::GetObjectA(bitmap, sizeof info, &info);
                }
            }
            AddPicture(bitmap, info, n);
            m_Values[static_cast<std::size_t>(m_nCount++)] = value;
            ::DeleteObject(bitmap);
        }
        return m_nCount > 0;
    }

    void AddPicture(HBITMAP bitmap, const BITMAP& info, std::int32_t n) {
        UINT colour = 0;
        if (info.bmBitsPixel == 16) colour = ILC_COLOR16;
        if (info.bmBitsPixel == 24) colour = ILC_COLOR24;
        if (info.bmBitsPixel == 32) colour = ILC_COLOR32;
        if (!m_hList) {
            m_hList = m_Library.Create(info.bmWidth, info.bmHeight,
                                       ((m_dwOptions & kMask) ? ILC_MASK : 0) | colour, n, kGrowth);
            m_Picture = info;
        }
        if (m_dwOptions & kMask)
            m_Library.AddMasked(m_hList, bitmap, TopLeftColour(bitmap));
        else
            m_Library.Add(m_hList, bitmap, nullptr);
    }

    /// The top-left pixel, as the transparent colour.
    static COLORREF TopLeftColour(HBITMAP bitmap) {
        HDC dc = ::CreateCompatibleDC(nullptr);
        if (!dc) return 0;
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        const COLORREF colour = ::GetPixel(dc, 0, 0);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        return colour == CLR_INVALID ? 0 : colour;
    }

    CommCtrlLib m_Library;
    HIMAGELIST m_hList = nullptr;
    BITMAP m_Picture = {};
    int m_nCurrent = 0;
    int m_nDrawn = -1;
    int m_nCount = 0;
    std::vector<std::int32_t> m_Values;
    HBITMAP m_hSnapshot = nullptr;
};

LRESULT CALLBACK SDKImageListWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    auto* control = static_cast<SDKImageListC*>(SDKCustCtrlC::FromWindow(window));
    try {
        switch (message) {
        case WM_CREATE: {
            auto* created = new (std::nothrow) SDKImageListC;
            if (!created) return -1;
            return SDKCreateControl(window, l, created, "BUTTON",
                                    WS_CHILD | WS_VISIBLE | BS_NOTIFY | BS_OWNERDRAW, true);
        }
        case WM_DRAWITEM:
            if (control) control->Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(l));
            return 0;
        default:
            if (const auto answer =
                    SDKPictureButtonMessage(control, window, message, w, BN_CLICKED, BN_PAINT))
                return *answer;
            break;
        }
    } catch (int code) {
        SDKShowError(control ? control->m_pDriver : nullptr, code);
        return 0;
    }
    return SDKCustCtrlWndProc(window, message, w, l);
}

}  // namespace

const SDKControlClass kImageListClass = {"SDKImageList", SDKImageListWndProc, 16};

std::vector<std::uint8_t> ReducePixels(std::span<const std::uint8_t> source, int W, int H, int w,
                                       int h) {
    if (W <= 0 || H <= 0 || w <= 0 || h <= 0 || w > W || h > H) return {};
    const int sourceRow = RowBytes(W), targetRow = RowBytes(w);
    if (source.size() < static_cast<std::size_t>(sourceRow) * static_cast<std::size_t>(H))
        return {};
    std::vector<float> sums(static_cast<std::size_t>(w) * h * 3, 0.0f);
    const auto add = [&](int tx, int ty, const std::uint8_t* pixel, float weight) {
        if (tx >= w || ty >= h || weight <= 0) return;
        float* sum = &sums[(static_cast<std::size_t>(ty) * w + tx) * 3];
        for (int c = 0; c < 3; ++c) sum[c] += pixel[c] * weight;
    };
    // A source pixel spans w units across and h units down; a target pixel W and H units.
    for (int y = 0; y < H; ++y) {
        const long top = static_cast<long>(y) * h;
        const int ty = static_cast<int>(top / H);
        const long rowOverflow = top + h - static_cast<long>(ty + 1) * H;
        const float down = rowOverflow > 0 ? static_cast<float>(rowOverflow) / h : 0.0f;
        const std::uint8_t* row = source.data() + static_cast<std::size_t>(y) * sourceRow;
        for (int x = 0; x < W; ++x) {
            const long left = static_cast<long>(x) * w;
            const int tx = static_cast<int>(left / W);
            const long columnOverflow = left + w - static_cast<long>(tx + 1) * W;
            const float across = columnOverflow > 0 ? static_cast<float>(columnOverflow) / w : 0.0f;
            const std::uint8_t* pixel = row + 3 * x;
            add(tx, ty, pixel, (1 - across) * (1 - down));
            add(tx + 1, ty, pixel, across * (1 - down));
            add(tx, ty + 1, pixel, (1 - across) * down);
            add(tx + 1, ty + 1, pixel, across * down);
        }
    }
    std::vector<std::uint8_t> result(static_cast<std::size_t>(targetRow) * h, 0);
    const float scale = static_cast<float>(w) * h / (static_cast<float>(W) * H);
    for (int ty = 0; ty < h; ++ty) {
        for (int tx = 0; tx < w; ++tx) {
            for (int c = 0; c < 3; ++c) {
                const float v =
                    sums[(static_cast<std::size_t>(ty) * w + tx) * 3 + c] * scale + 0.5f;
                result[static_cast<std::size_t>(ty) * targetRow + 3 * tx + c] =
                    static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
            }
        }
    }
    return result;
}

HBITMAP ReduceBitmap(HBITMAP source, int targetWidth, int targetHeight) {
    BITMAP info = {};
    if (!source || !::GetObjectA(source, sizeof info, &info)) return nullptr;
    const int W = static_cast<std::uint16_t>(info.bmWidth),
              H = static_cast<std::uint16_t>(info.bmHeight);
    const int w = static_cast<std::uint16_t>(targetWidth),
              h = static_cast<std::uint16_t>(targetHeight);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(RowBytes(W)) * H);
    BITMAPINFO header = TopDown24(W, H);
    HDC screen = ::GetDC(nullptr);
    const int read = ::GetDIBits(screen, source, 0, static_cast<UINT>(H), pixels.data(), &header,
                                 DIB_RGB_COLORS);
    HBITMAP reduced = nullptr;
    if (read > 0) {
        const std::vector<std::uint8_t> small = ReducePixels(pixels, W, H, w, h);
        if (!small.empty()) {
            reduced = ::CreateCompatibleBitmap(screen, w, h);
            BITMAPINFO out = TopDown24(w, h);
            if (reduced)
                ::SetDIBits(screen, reduced, 0, static_cast<UINT>(h), small.data(), &out,
                            DIB_RGB_COLORS);
        }
    }
    ::ReleaseDC(nullptr, screen);
    return reduced;
}

}  // namespace sdk
