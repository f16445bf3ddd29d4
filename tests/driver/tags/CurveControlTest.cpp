#include <gtest/gtest.h>

#include <windows.h>

#include <vector>

#include "TagRig.h"
#include "common/Interaction.h"
#include "tags/GammaTags.h"
#include "testsupport/Picture.h"

using namespace tagtest;

namespace {

constexpr int kCurveControl = 1234;

/// A dialog of the test's own with a curve control of 130 x 100 pixels.
class CurveDialog {
public:
    explicit CurveDialog(TagTestDriverC& driver) {
        std::vector<WORD> t(64, 0);
        auto* dlg = reinterpret_cast<DLGTEMPLATE*>(t.data());
        dlg->style = WS_POPUP | WS_CAPTION | WS_VISIBLE | DS_SETFONT;
        dlg->cdit = 1;
        dlg->cx = 160;
        dlg->cy = 120;
        WORD* p = reinterpret_cast<WORD*>(dlg + 1);
        *p++ = 0;  // menu
        *p++ = 0;  // class
        *p++ = 0;  // title
        *p++ = 8;  // font size
        for (const char* f = "MS Shell Dlg"; *f; ++f) *p++ = static_cast<WORD>(*f);
        *p++ = 0;
        p = reinterpret_cast<WORD*>((reinterpret_cast<ULONG_PTR>(p) + 3) & ~ULONG_PTR{3});
        auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(p);
        item->style = WS_CHILD | WS_VISIBLE | SS_BLACKFRAME;
        item->x = 10, item->y = 10, item->cx = 100, item->cy = 80;
        item->id = kCurveControl;
        p = reinterpret_cast<WORD*>(item + 1);
        *p++ = 0xFFFF;
        *p++ = 0x0082;  // static
        *p++ = 0;       // text
        *p++ = 0;       // creation data
        m_window = ::CreateDialogIndirectParamA(nullptr, dlg, nullptr, &Proc, 0);
        ::MoveWindow(::GetDlgItem(m_window, kCurveControl), 40, 20, 130, 100, FALSE);
        ::SetPropA(m_window, "VlmPrevWndProc",
                   reinterpret_cast<HANDLE>(::SetWindowLongPtrA(
                       m_window, GWLP_WNDPROC,
                       reinterpret_cast<LONG_PTR>(&tags::DriverDialogSubclassProc))));
        tags::SetDialogProcDriver(&driver);
        driver.m_openDialogWindows = {m_window};
        driver.m_Dialog.m_bDialogOpen = true;
    }
    ~CurveDialog() {
        tags::SetDialogProcDriver(nullptr);
        ::DestroyWindow(m_window);
    }
    HWND Window() const { return m_window; }
    /// A press at (x, y) of the control's client area.
    void Press(int x, int y, UINT message = WM_LBUTTONDOWN) const {
        POINT p{x, y};
        ::MapWindowPoints(::GetDlgItem(m_window, kCurveControl), m_window, &p, 1);
        ::SendMessageA(m_window, message, MK_LBUTTON, MAKELPARAM(p.x, p.y));
    }

private:
public:
    /// The Cancel commands that reached the dialog's own procedure.
    static inline int s_cancels = 0;

private:
    static INT_PTR CALLBACK Proc(HWND, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            ++s_cancels;
            return TRUE;
        }
        return message == WM_INITDIALOG ? TRUE : FALSE;
    }
    HWND m_window = nullptr;
};

}  // namespace

TEST(CurveControl, APressSetsTheLevelsUnderThePointer) {
    Rig rig;
    ASSERT_EQ(rig.started, 0);
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 1);
    t.m_GammaColor.SetLong(0, 1);
    t.m_GammaMode.SetLong(0, 0);
    CurveDialog dialog(rig.Driver());
    // A client width of 130: x = 0 is level 0 alone, x = 1 levels 1 and 2.
    dialog.Press(0, 0);
    ::SendMessageA(dialog.Window(), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(0), 255);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(1), 1);
    dialog.Press(1, 50);
    const std::int32_t level = 255 - 50 * 256 / 101;
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(1), level);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(2), level);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(3), 3);
    ::SendMessageA(dialog.Window(), WM_LBUTTONUP, 0, 0);

    // A drag from right to left draws a straight line between the two points.
    qx::SetKeyStateFn([](int key) -> SHORT { return key == VK_LBUTTON ? SHORT(0x8000) : 0; });
    dialog.Press(100, 100);
    dialog.Press(50, 0, WM_MOUSEMOVE);
    ::SendMessageA(dialog.Window(), WM_LBUTTONUP, 0, 0);
    qx::SetKeyStateFn({});
    const std::int32_t from = 50 * 256 / 131, to = 101 * 256 / 131 - 1;
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(from), 255);
    EXPECT_LT(t.m_GammaGrayFront.GetLong(to), 10);
    EXPECT_GT(t.m_GammaGrayFront.GetLong((from + to) / 2), 100);
    EXPECT_LT(t.m_GammaGrayFront.GetLong((from + to) / 2), 160);

    // A drag that stays outside draws nothing; coming inside it draws from the outside point.
    qx::SetKeyStateFn([](int key) -> SHORT { return key == VK_LBUTTON ? SHORT(0x8000) : 0; });
    dialog.Press(-5, 50);
    dialog.Press(60, 110, WM_MOUSEMOVE);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(40), 40);
    dialog.Press(30, 50, WM_MOUSEMOVE);
    ::SendMessageA(dialog.Window(), WM_LBUTTONUP, 0, 0);
    qx::SetKeyStateFn({});
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(30 * 256 / 131), 255 - 50 * 256 / 101);
    EXPECT_EQ(t.m_GammaGrayFront.GetLong(40), 40);
    ::UpdateWindow(dialog.Window());
    testsupport::SavePicture(dialog.Window(), L"curve-control");
}

TEST(CurveControl, InFactorModeTheCentreIsTheIdentity) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    t.m_Gamma.SetLong(0, 1);
    t.m_GammaColor.SetLong(0, 2);
    t.m_GammaMode.SetLong(0, 1);
    t.m_GammaFactor.SetRational(0, sdk::SDKRatC(3));
    CurveDialog dialog(rig.Driver());
    dialog.Press(65, 50);
    EXPECT_EQ(t.m_GammaFactor.GetRational(0), sdk::SDKRatC(1));
    ::SendMessageA(dialog.Window(), WM_LBUTTONUP, 0, 0);

    // The Close box is a Cancel; while a scan runs the mouse changes nothing.
    rig.Driver().SetScanCopyActive(true);
    dialog.Press(10, 10);
    EXPECT_EQ(t.m_GammaFactor.GetRational(0), sdk::SDKRatC(1));
    rig.Driver().SetScanCopyActive(false);
    // Nor while the adjustment program runs.
    rig.Driver().m_members.m_MaintenanceProcess.hProcess = ::GetCurrentProcess();
    dialog.Press(10, 10);
    EXPECT_EQ(t.m_GammaFactor.GetRational(0), sdk::SDKRatC(1));
    rig.Driver().m_members.m_MaintenanceProcess.hProcess = nullptr;
}

TEST(CurveControl, TheCloseBoxCancelsUnlessTheHostAsksForDialogsWithoutClose) {
    Rig rig;
    CurveDialog dialog(rig.Driver());
    model::DriverMembersC& m = rig.Driver().m_members;
    CurveDialog::s_cancels = 0;
    ::SendMessageA(dialog.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(CurveDialog::s_cancels, 1);
    m.m_AppInfo.record.lGammaWindowSwitch = 1;
    ::SendMessageA(dialog.Window(), WM_CLOSE, 0, 0);
    EXPECT_EQ(CurveDialog::s_cancels, 1);
    EXPECT_TRUE(::IsWindow(dialog.Window()));
    m.m_AppInfo.record.lGammaWindowSwitch = 0;
}

TEST(CurveControl, ARepaintReachesEveryOpenDialogAlsoWithoutTheModalSettings) {
    Rig rig;
    tags::DriverTags& t = rig.Tags();
    CurveDialog dialog(rig.Driver());
    ::UpdateWindow(dialog.Window());
    HWND control = ::GetDlgItem(dialog.Window(), kCurveControl);
    RECT r;
    ::GetWindowRect(control, &r);
    ::MapWindowPoints(nullptr, dialog.Window(), reinterpret_cast<POINT*>(&r), 2);
    const POINT inside{r.left + 5, r.top + 5};  // inside the frame, off the grid and the line
    constexpr COLORREF kMark = RGB(255, 0, 255);
    // A modeless dialog is in the open-dialog table, but the modal settings' flag is not set.
    for (const bool modal : {true, false}) {
        rig.Driver().m_Dialog.m_bDialogOpen = modal;
        HDC dc = ::GetDC(dialog.Window());
        HBRUSH mark = ::CreateSolidBrush(kMark);
        ::FillRect(dc, &r, mark);
        ::DeleteObject(mark);
        ASSERT_EQ(::GetPixel(dc, inside.x, inside.y), kMark);
        t.m_Gamma.SetLong(0, 0);  // the gamma switch repaints the curves
        EXPECT_EQ(::GetPixel(dc, inside.x, inside.y), ::GetSysColor(COLOR_WINDOW)) << modal;
        ::ReleaseDC(dialog.Window(), dc);
    }
    rig.Driver().m_Dialog.m_bDialogOpen = false;
}
