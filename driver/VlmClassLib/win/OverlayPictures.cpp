// The four pictures: suns beside a brightness slider, disks beside a contrast slider.

#include "VlmClassLib/GdiObjects.h"
#include "VlmClassLib/Overlay.h"

#include <algorithm>

namespace vlm {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kDarkGray = RGB(128, 128, 128);
constexpr COLORREF kLightGray = RGB(192, 192, 192);

int PenWidth(int d) { return (d + 31) / 32; }

void PaintSun(COverlayStatic& overlay, HWND window, bool bright) {
    CDcSelect dc(window);
    RECT area{};
    overlay.GetPaintRect(&area, 0);
    dc.FillSolidRect(area, ::GetSysColor(COLOR_BTNFACE));

    const SunGeometry g =
        ComputeSun(std::min(area.right - area.left, area.bottom - area.top), bright);
    CGdiPen pen(PS_SOLID, g.penWidth, kBlack);
    CGdiBrush disk(BS_SOLID, bright ? kWhite : kDarkGray, 0);
    dc.SelectPenBrush(pen, disk);
    const int c = g.c;
    const int e = g.e;
    const int q = g.q;
    const int f = g.f;
    const POINT rays[8][2] = {
        {{c, 0}, {c, f}},
        {{c, e - 1}, {c, e - 1 - f}},
        {{0, c}, {f, c}},
        {{e - 1, c}, {e - 1 - f, c}},
        {{e - 1 - q, q}, {e - 1 - 2 * q, 2 * q}},
        {{e - 1 - q, e - 1 - q}, {e - 1 - 2 * q, e - 1 - 2 * q}},
        {{q, e - 1 - q}, {2 * q, e - 1 - 2 * q}},
        {{q, q}, {2 * q, 2 * q}},
    };
    for (const auto& ray : rays) {
        ::MoveToEx(dc.GetDC(), ray[0].x, ray[0].y, nullptr);
        ::LineTo(dc.GetDC(), ray[1].x, ray[1].y);
    }
    const int r = g.radius;
    ::Ellipse(dc.GetDC(), c - r, c - r, c + r + 1, c + r + 1);
}

void PaintDisk(COverlayStatic& overlay, HWND window, bool high) {
    CDcSelect dc(window);
    RECT area{};
    overlay.GetPaintRect(&area, 0);
    dc.FillSolidRect(area, ::GetSysColor(COLOR_BTNFACE));

    RECT client{};
    ::GetClientRect(window, &client);
    const DiskGeometry g =
        ComputeDisk(std::min(client.right - client.left, client.bottom - client.top));
    const int left = g.o;
    const int right = g.o + g.d;
    {
        CGdiPen pen(PS_SOLID, 1, high ? kBlack : kLightGray);
        CGdiBrush brush(BS_SOLID, high ? kWhite : kLightGray, 0);
        dc.SelectPenBrush(pen, brush);
        ::Ellipse(dc.GetDC(), left, left, right, right);
    }
    {
        // From the bottom to the top in the context's default direction: the right half.
        CGdiPen pen(PS_SOLID, 1, high ? kBlack : kDarkGray);
        CGdiBrush brush(BS_SOLID, high ? kBlack : kDarkGray, 0);
        dc.SelectPenBrush(pen, brush);
        ::Chord(dc.GetDC(), left, left, right, right, g.c, right, g.c, left);
    }
    CGdiPen outline(PS_SOLID, 1, kBlack);
    CGdiBrush hollow(BS_HOLLOW, 0, 0);
    dc.SelectPenBrush(outline, hollow);
    ::Ellipse(dc.GetDC(), left, left, right, right);
}

}  // namespace

SunGeometry ComputeSun(int side, bool bright) {
    SunGeometry g{};
    g.d = ((side + 1) * (bright ? 15 : 14) / 16) | 1;
    g.o = (side - g.d) / 2;
    g.e = g.o + g.d;
    g.c = g.o + g.d / 2;
    g.q = g.d / 6;
    g.f = g.d / 5;
    g.penWidth = PenWidth(g.d);
    g.radius = bright ? g.d / 4 : g.d / 6;
    return g;
}

DiskGeometry ComputeDisk(int side) {
    DiskGeometry g{};
    g.d = side * 12 / 16;
    g.o = (side - g.d) / 2;
    g.c = g.o + (g.d + 1) / 2;
    return g;
}

void COverlaySunBright::Paint(HWND window, WPARAM, LPARAM) { PaintSun(*this, window, true); }
void COverlaySunDim::Paint(HWND window, WPARAM, LPARAM) { PaintSun(*this, window, false); }
void COverlayContrastHigh::Paint(HWND window, WPARAM, LPARAM) { PaintDisk(*this, window, true); }
void COverlayContrastLow::Paint(HWND window, WPARAM, LPARAM) { PaintDisk(*this, window, false); }

COverlayStatic* CreateOverlay(int kind) {
    switch (kind) {
    case 0:
        return new COverlaySunBright;
    case 1:
        return new COverlaySunDim;
    case 2:
        return new COverlayContrastHigh;
    case 3:
        return new COverlayContrastLow;
    default:
        return nullptr;
    }
}

}  // namespace vlm
