#include "VlmClassLib/GdiObjects.h"
#include "VlmClassLib/Overlay.h"

#include <gtest/gtest.h>

using namespace vlm;

TEST(OverlayGeometry, SunsAndDisksFromTheirSquare) {
    const struct {
        int side;
        bool bright;
        int d, o, c, q, f, w, r;
    } suns[] = {{11, true, 11, 0, 5, 1, 2, 1, 2},
                {11, false, 11, 0, 5, 1, 2, 1, 1},
                {41, true, 39, 1, 20, 6, 7, 2, 9}};
    for (const auto& s : suns) {
        const SunGeometry g = ComputeSun(s.side, s.bright);
        EXPECT_EQ(g.d, s.d) << s.side;
        EXPECT_EQ(g.o, s.o) << s.side;
        EXPECT_EQ(g.c, s.c) << s.side;
        EXPECT_EQ(g.q, s.q) << s.side;
        EXPECT_EQ(g.f, s.f) << s.side;
        EXPECT_EQ(g.penWidth, s.w) << s.side;
        EXPECT_EQ(g.radius, s.r) << s.side;
    }
    const DiskGeometry disk = ComputeDisk(12);
    EXPECT_EQ(disk.d, 9);
    EXPECT_EQ(disk.o, 1);
    EXPECT_EQ(disk.c, 6);
}

namespace {

// A top-level window with four static items, standing in for a settings tab.
class Dialog {
public:
    Dialog() {
        m_window =
            ::CreateWindowExA(0, "STATIC", "tab", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                              nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
        for (int id = 100; id < 105; ++id) {
            ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 20 * (id - 100), 10, 16, 16,
                              m_window, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              ::GetModuleHandleA(nullptr), nullptr);
        }
    }
    ~Dialog() { Close(); }
    void Close() {
        if (m_window) ::DestroyWindow(m_window);
        m_window = nullptr;
    }
    HWND Get() const { return m_window; }

private:
    HWND m_window = nullptr;
};

COLORREF PixelOf(HWND window, int x, int y) {
    HDC dc = ::GetDC(window);
    const COLORREF colour = ::GetPixel(dc, x, y);
    ::ReleaseDC(window, dc);
    return colour;
}

}  // namespace

TEST(Overlays, LiveFromAttachToTheirWindowsEnd) {
    const int before = Overlays().GetCount();
    Dialog dialog;
    ASSERT_NE(dialog.Get(), nullptr);
    COverlayStatic* overlays[4] = {};
    for (int kind = 0; kind < 4; ++kind) {
        overlays[kind] = CreateOverlay(kind);
        ASSERT_EQ(overlays[kind]->Attach(dialog.Get(), 100 + kind, 0), 1);
    }
    EXPECT_EQ(Overlays().GetCount(), before + 4);
    EXPECT_EQ(Overlays().Find(overlays[2]->GetWindow(), 0), overlays[2]);

    // A missing item: the overlay is gone at once and nothing was registered.
    EXPECT_EQ(CreateOverlay(0)->Attach(dialog.Get(), 999, 0), 0);
    EXPECT_EQ(Overlays().GetCount(), before + 4);

    COverlayIcon* icon =
        new COverlayIcon(::LoadIconA(nullptr, reinterpret_cast<const char*>(IDI_APPLICATION)));
    ASSERT_EQ(icon->Attach(dialog.Get(), 104, 0), 1);
    EXPECT_FALSE(::IsWindowVisible(icon->GetWindow()));

    // The bright sun's disk is white at its centre; the corner shows the button face.
    HWND sun = overlays[0]->GetWindow();
    ::InvalidateRect(sun, nullptr, TRUE);
    ::UpdateWindow(sun);
    const SunGeometry g = ComputeSun(17, true);
    EXPECT_EQ(PixelOf(sun, g.c, g.c), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(sun, 15, 0), ::GetSysColor(COLOR_BTNFACE));

    dialog.Close();
    EXPECT_EQ(Overlays().GetCount(), before);
}

TEST(GdiObjects, ReleasingASelectedObjectPutsTheInitialOneBack) {
    Dialog dialog;
    HWND window = ::GetDlgItem(dialog.Get(), 100);
    CDcSelect dc(window);
    const HGDIOBJ initial = ::GetCurrentObject(dc.GetDC(), OBJ_PEN);
    {
        CGdiPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CGdiPen blue(PS_SOLID, 2, RGB(0, 0, 255));
        dc.SelectPen(red);
        dc.SelectPen(blue);
        EXPECT_FALSE(red.IsSelected());
        EXPECT_TRUE(blue.IsSelected());
        EXPECT_EQ(::GetCurrentObject(dc.GetDC(), OBJ_PEN), blue.GetHandle());
        const HGDIOBJ handle = blue.GetHandle();
        EXPECT_EQ(blue.Release(), 1);
        EXPECT_EQ(::GetObjectType(handle), 0u);  // deleted, not only deselected
        EXPECT_EQ(::GetCurrentObject(dc.GetDC(), OBJ_PEN), initial);
        EXPECT_EQ(blue.GetHandle(), nullptr);
    }
    CGdiBrush brush(BS_SOLID, RGB(1, 2, 3), 0);
    dc.SelectBrush(brush);
    dc.FillSolidRect({0, 0, 4, 4}, RGB(9, 9, 9));
    EXPECT_NE(::GetCurrentObject(dc.GetDC(), OBJ_BRUSH),
              brush.GetHandle());  // initial brush is back
}
