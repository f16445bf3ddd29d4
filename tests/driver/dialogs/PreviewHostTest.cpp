// The preview host in its dialog: its window classes, docking, the keys it hands to the image, a
// window drawn with the mouse, and the redraw only when what the preview shows changed.

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "PreviewRig.h"
#include "common/Interaction.h"
#include "dialogs/Preview.h"

namespace {

// An allocation of this many bytes fails once, the next time it is asked for; 0 for none.
std::atomic<std::size_t> g_failingSize{0};

}  // namespace

// This program's own operator new and delete, over the C heap, so that a test can make one block
// fail.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    std::size_t failing = size;
    if (size != 0 && g_failingSize.compare_exchange_strong(failing, 0)) throw std::bad_alloc();
    void* block = std::malloc(size ? size : 1);
    if (!block) throw std::bad_alloc();
    return block;
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using previewtest::InDialog;
using previewtest::kPreviewFlag;
using previewtest::PreviewWindow;
using sdk::SDKRatC;

// The hosts and the rulers show light grey where no child covers them (the corner between the
// rulers, a preview left without its image); the image windows erase with brush value 12.
TEST_F(PreviewWindow, WindowClassesHaveTheirBackgroundsAndNoCursor) {
    const auto grey = static_cast<HBRUSH>(::GetStockObject(LTGRAY_BRUSH));
    const auto image = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(12));
    const struct {
        const char* name;
        HBRUSH background;
    } cases[] = {{"SDKPreview", grey},
                 {"SDKRuler", grey},
                 {"SDKPrevImg", image},
                 {"SDKUpdate", grey},
                 {"SDKUpdateImg", image}};
    InDialog look("Preview", [&](HWND) {
        for (const auto& c : cases) {
            WNDCLASSA info{};
            ASSERT_TRUE(::GetClassInfoA(sdk::SDKDialogModule(), c.name, &info)) << c.name;
            EXPECT_EQ(info.hbrBackground, c.background) << c.name;
            EXPECT_EQ(info.style, static_cast<UINT>(CS_DBLCLKS)) << c.name;
            EXPECT_EQ(info.hCursor, nullptr) << c.name;
        }
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// Without the preview flag a docked preview is cut off the dialog, which ends at its left edge; a
// preview far from the right edge stays where it is, an empty grey area, unless its text forces it
// to dock.
TEST_F(PreviewWindow, WithoutThePreviewFlagOnlyADockedPreviewCutsTheDialog) {
    const struct {
        const char* name;
        const char* caption;
        bool cut;
    } cases[] = {{"PREVIEWDLG", "Preview", true},
                 {"PREVIEWFAR", "Far preview", false},
                 {"PREVIEWFORCED", "Forced preview", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RECT dialogRect{}, previewRect{};
        bool visible = false;
        COLORREF middle = CLR_INVALID;
        InDialog look(c.caption, [&](HWND dialog) {
            sdk::SDKPreviewC& preview = Preview(dialog);
            EXPECT_EQ(preview.m_hImage, nullptr);
            ::GetWindowRect(dialog, &dialogRect);
            ::GetWindowRect(preview.m_hControl, &previewRect);
            visible = ::IsWindowVisible(preview.m_hControl);
            HDC dc = ::GetDC(preview.m_hControl);
            middle = ::GetPixel(dc, (previewRect.right - previewRect.left) / 2,
                                (previewRect.bottom - previewRect.top) / 2);
            ::ReleaseDC(preview.m_hControl, dc);
        });
        Show(0, c.name);
        ASSERT_TRUE(look.ran);
        if (c.cut) {
            EXPECT_EQ(dialogRect.right, previewRect.left);
        } else {
            EXPECT_GT(dialogRect.right, previewRect.right);
            EXPECT_TRUE(visible);
            EXPECT_EQ(middle, RGB(192, 192, 192));
        }
    }
}

/// Sends a key to the preview host as the dialog would, Shift held down around it when asked.
void PressKey(HWND preview, WPARAM key, bool shift = false) {
    if (shift) ::SendMessageA(preview, WM_KEYDOWN, VK_SHIFT, 0);
    if (key == VK_TAB)
        ::SendMessageA(preview, WM_CHAR, VK_TAB, 0);
    else
        ::SendMessageA(preview, WM_KEYDOWN, key, 0);
    if (shift) ::SendMessageA(preview, WM_KEYUP, VK_SHIFT, 0);
}

// The arrows run through the windows of both sides and through the sub-windows of the current
// one, Insert adds a window on the current side and Shift+Insert a sub-window, Delete takes the
// last one away; the image follows the selection.
TEST_F(PreviewWindow, KeysSelectAddAndDeleteAreas) {
    Tag("WindowCountFront").SetLong(0, 2);
    Tag("WindowCountBack").SetLong(0, 1);
    for (const std::int32_t window : {1, 2, -1}) {
        Tag("Window").SetLong(0, window);
        Tag("SubWindowCount").SetLong(0, 0);
        SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(4), SDKRatC(5));
    }
    Tag("Window").SetLong(0, 1);
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        const struct {
            const char* step;
            WPARAM key;
            bool shift;
            std::int32_t window, sub, front, back, subCount;
        } steps[] = {
            {"Down to the second front window", VK_DOWN, false, 2, 0, 2, 1, 0},
            {"Down to the back side", VK_DOWN, false, -1, 0, 2, 1, 0},
            {"Down round to the first", VK_DOWN, false, 1, 0, 2, 1, 0},
            {"Up from the first to the last back window", VK_UP, false, -1, 0, 2, 1, 0},
            {"Up from the back side to the last front window", VK_UP, false, 2, 0, 2, 1, 0},
            {"Insert on the front side", VK_INSERT, false, 3, 0, 3, 1, 0},
            {"Delete the last front window", VK_DELETE, false, 2, 0, 2, 1, 0},
            {"Shift+Insert a sub-window", VK_INSERT, true, 2, 1, 2, 1, 2},
            {"Right to the next sub-window", VK_RIGHT, false, 2, 2, 2, 1, 2},
            {"Right round to the first", VK_RIGHT, false, 2, 1, 2, 1, 2},
            // Deleting selects the window anew, which leaves its sub-windows unselected.
            {"Delete a sub-window other than the last beeps", VK_DELETE, false, 2, 0, 2, 1, 2},
            {"Tab forward in tab order", VK_TAB, false, 2, 1, 2, 1, 2},
            {"Right to the last sub-window", VK_RIGHT, false, 2, 2, 2, 1, 2},
            {"Delete the last sub-window", VK_DELETE, false, 2, 0, 2, 1, 1},
            // With no sub-window chosen since, Delete takes nothing away.
            {"Delete again beeps and keeps the window", VK_DELETE, false, 2, 0, 2, 1, 1},
            {"Tab forward chooses the window itself", VK_TAB, false, 2, 0, 2, 1, 1},
            {"Delete now takes the window", VK_DELETE, false, 1, 0, 1, 1, 0},
        };
        for (const auto& s : steps) {
            PressKey(preview.m_hControl, s.key, s.shift);
            EXPECT_EQ(Tag("Window").GetLong(0), s.window) << s.step;
            EXPECT_EQ(preview.m_pImage->m_nWindow, s.window) << s.step;
            EXPECT_EQ(Tag("SubWindow").GetLong(0), s.sub) << s.step;
            EXPECT_EQ(Tag("WindowCountFront").GetLong(0), s.front) << s.step;
            EXPECT_EQ(Tag("WindowCountBack").GetLong(0), s.back) << s.step;
            EXPECT_EQ(Tag("SubWindowCount").GetLong(0), s.subCount) << s.step;
        }
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

/// Holds a key down for the image's key-state queries while it lives.
struct KeyHeld {
    explicit KeyHeld(int held) {
        qx::SetKeyStateFn([held](int key) -> SHORT { return key == held ? SHORT(-32768) : 0; });
    }
    ~KeyHeld() { qx::SetKeyStateFn({}); }
    KeyHeld(const KeyHeld&) = delete;
    KeyHeld& operator=(const KeyHeld&) = delete;
};

// A window drawn with Shift and a drag is selected once it is made, so that the edit fields show
// it and the next drag moves it.
TEST_F(PreviewWindow, AWindowDrawnWithTheMouseBecomesTheCurrentOne) {
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        HWND image = preview.m_hImage;
        {
            const KeyHeld shift(VK_SHIFT);
            ::SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(100, 120));
            ::SendMessageA(image, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(140, 180));
            ::SendMessageA(image, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(140, 180));
        }
        ::UpdateWindow(image);
        ASSERT_EQ(Tag("WindowCountFront").GetLong(0), 2);
        EXPECT_EQ(Tag("Window").GetLong(0), 2);
        EXPECT_EQ(Tag("SubWindow").GetLong(0), 0);
        EXPECT_EQ(preview.m_pImage->m_nWindow, 2);
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// Which side a new window goes to: one drawn with Shift goes to the back while the front has more
// windows, and Insert to the side of the current window; a side already at the most windows its
// count allows takes none.
TEST_F(PreviewWindow, ANewWindowGoesToItsSideWhileTheSideHasRoom) {
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        HWND image = preview.m_hImage;
        const struct {
            const char* step;
            bool drawn;
            std::int32_t front, back, current;
            std::int32_t window, frontAfter, backAfter;  // window: the current one afterwards
        } cases[] = {
            {"drawn, as many on each side", true, 1, 1, 1, 2, 2, 1},
            {"drawn, more at the front", true, 2, 1, 1, -2, 2, 2},
            {"drawn, the back side full", true, 3, 2, 1, 1, 3, 2},
            {"Insert on a front window", false, 2, 2, 2, 3, 3, 2},
            {"Insert on a back window", false, 1, 1, -1, -2, 1, 2},
            {"Insert, the front side full", false, 3, 1, 3, 3, 3, 1},
        };
        for (const auto& c : cases) {
            Tag("WindowCountFront").SetLong(0, c.front);
            Tag("WindowCountBack").SetLong(0, c.back);
            for (std::int32_t w = -c.back; w <= c.front; ++w) {
                if (w == 0) continue;
                Tag("Window").SetLong(0, w);
                SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(4), SDKRatC(5));
            }
            Tag("Window").SetLong(0, c.current);
            m_rig.Driver().UpdateControls(1);
            if (c.drawn) {
                const KeyHeld shift(VK_SHIFT);
                ::SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(100, 120));
                ::SendMessageA(image, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(140, 180));
                ::SendMessageA(image, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(140, 180));
            } else {
                PressKey(preview.m_hControl, VK_INSERT);
            }
            ::UpdateWindow(image);
            EXPECT_EQ(Tag("WindowCountFront").GetLong(0), c.frontAfter) << c.step;
            EXPECT_EQ(Tag("WindowCountBack").GetLong(0), c.backAfter) << c.step;
            EXPECT_EQ(preview.m_pImage->m_nWindow, c.window) << c.step;
        }
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// Ctrl and a click on the other side's first window select window 0, both sides at once; with
// window 0 current the keys neither select, add nor move on.
TEST_F(PreviewWindow, CtrlAndAClickOnTheOtherFirstWindowSelectWindowZero) {
    Tag("WindowCountFront").SetLong(0, 1);
    Tag("WindowCountBack").SetLong(0, 1);
    Tag("Window").SetLong(0, -1);
    SetArea(SDKRatC(5), SDKRatC(6), SDKRatC(2), SDKRatC(2));
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(2));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        sdk::SDKPrevImgC& image = *preview.m_pImage;
        const sdk::PixelRect back = image.ToClient(image.GetAreaRect(-1, 0)).value();
        const LPARAM inside =
            MAKELPARAM((back.left + back.right) / 2, (back.top + back.bottom) / 2);
        {
            const KeyHeld ctrl(VK_CONTROL);
            ::SendMessageA(image.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, inside);
            ::SendMessageA(image.m_hWnd, WM_LBUTTONUP, MK_CONTROL, inside);
        }
        EXPECT_EQ(Tag("Window").GetLong(0), 0);
        EXPECT_EQ(image.m_nWindow, 0);
        for (const WPARAM key : {VK_DOWN, VK_RIGHT, VK_INSERT, VK_TAB}) {
            PressKey(preview.m_hControl, key);
            EXPECT_EQ(Tag("Window").GetLong(0), 0) << key;
            EXPECT_EQ(Tag("WindowCountFront").GetLong(0), 1) << key;
            EXPECT_EQ(Tag("WindowCountBack").GetLong(0), 1) << key;
        }
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// A sub-window moved by a drag is framed in black while it moves; the move ends with the first
// pointer move without the button, and the frame goes with it.
TEST_F(PreviewWindow, TheFrameOfAMovedSubWindowGoesWhenTheMoveEnds) {
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(5), SDKRatC(6));
    Tag("SubWindowCount").SetLong(0, 2);
    Tag("SubWindow").SetLong(0, 2);
    SetArea(SDKRatC(4), SDKRatC(4), SDKRatC(1, 2), SDKRatC(1, 2));
    Tag("SubWindow").SetLong(0, 1);
    SetArea(SDKRatC(1, 2), SDKRatC(1, 2), SDKRatC(2), SDKRatC(2));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPrevImgC& image = *Preview(dialog).m_pImage;
        HWND window = image.m_hWnd;
        auto placed = [&] {
            const sdk::PixelRect outer = image.ToClient(image.GetAreaRect(1, 0)).value();
            const sdk::PixelRect inner = image.ToClient(image.GetAreaRect(1, 1)).value();
            return sdk::PixelRect{inner.left + outer.left, inner.top + outer.top,
                                  inner.right + outer.left, inner.bottom + outer.top};
        };
        auto edge = [&] {
            const sdk::PixelRect r = placed();
            HDC dc = ::GetDC(window);
            const COLORREF pixel = ::GetPixel(dc, r.left, r.top + r.Height() / 4);
            ::ReleaseDC(window, dc);
            return pixel;
        };
        const sdk::PixelRect before = placed();
        const int x = (before.left + before.right) / 2, y = (before.top + before.bottom) / 2;
        for (const POINT p : {POINT{x, y}, POINT{x + 10, y + 6}})
            ::SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::UpdateWindow(window);
        ASSERT_EQ(image.m_Mode, sdk::SDKPrevImgC::DragMode::MoveSubWindow);
        EXPECT_EQ(edge(), RGB(0, 0, 0));
        ::SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x + 10, y + 6));
        ::UpdateWindow(window);
        EXPECT_EQ(image.m_Mode, sdk::SDKPrevImgC::DragMode::Idle);
        EXPECT_EQ(edge(), RGB(0, 128, 255));
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// Drawing the image and looking under the pointer go through the sub-windows of the current
// window; the sub-window the dialog has chosen stays chosen, so that its edit fields go on
// writing it.
TEST_F(PreviewWindow, PaintingAndHoveringKeepTheChosenSubWindow) {
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(5), SDKRatC(6));
    Tag("SubWindowCount").SetLong(0, 2);
    Tag("SubWindow").SetLong(0, 2);
    SetArea(SDKRatC(4), SDKRatC(4), SDKRatC(1, 2), SDKRatC(1, 2));
    Tag("SubWindow").SetLong(0, 1);
    SetArea(SDKRatC(1, 2), SDKRatC(1, 2), SDKRatC(2), SDKRatC(2));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPrevImgC& image = *Preview(dialog).m_pImage;
        const sdk::PixelRect outer = image.ToClient(image.GetAreaRect(1, 0)).value();
        const struct {
            const char* step;
            std::function<void()> make;
        } steps[] = {
            {"a paint",
             [&] {
                 ::RedrawWindow(image.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
             }},
            {"the pointer inside the window",
             [&] {
                 ::SendMessageA(image.m_hWnd, WM_MOUSEMOVE, 0,
                                MAKELPARAM(outer.right - 10, outer.bottom - 10));
             }},
        };
        for (const auto& s : steps) {
            Tag("SubWindow").SetLong(0, 1);
            s.make();
            EXPECT_EQ(Tag("Window").GetLong(0), 1) << s.step;
            EXPECT_EQ(Tag("SubWindow").GetLong(0), 1) << s.step;
        }
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// A refresh of the dialog's controls redraws the image only when something that it shows changed.
TEST_F(PreviewWindow, TheImageRedrawsOnlyWhenWhatItShowsChanged) {
    Tag("WindowCountFront").SetLong(0, 2);
    Tag("Window").SetLong(0, 2);
    SetArea(SDKRatC(2), SDKRatC(2), SDKRatC(2), SDKRatC(2));
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        sdk::SDKDriverBaseC& driver = m_rig.Driver();
        driver.UpdateControls(1);  // the dialog has taken its place on the screen
        const struct {
            const char* change;
            std::function<void()> make;
            bool redraws;
        } cases[] = {
            {"nothing", [] {}, false},
            {"the units", [&] { Tag("Units").SetLong(0, 2); }, true},
            {"snapping", [&] { Tag("SnapCoords").SetLong(0, 1 - Tag("SnapCoords").GetLong(0)); },
             true},
            {"another window's area",
             [&] {
                 Tag("Window").SetLong(0, 2);
                 Tag("XPositionInch").SetRational(0, SDKRatC(3));
                 Tag("Window").SetLong(0, 1);
             },
             true},
            {"the selection", [&] { Tag("Window").SetLong(0, 2); }, true},
            {"a new preview picture", [&] { driver.m_Dialog.m_bPreviewRefresh = true; }, true},
            {"nothing again", [] {}, false},
        };
        for (const auto& c : cases) {
            ::UpdateWindow(preview.m_hImage);
            c.make();
            driver.UpdateControls(1);
            RECT update{};
            EXPECT_EQ(::GetUpdateRect(preview.m_hImage, &update, FALSE) != FALSE, c.redraws)
                << c.change;
        }
        EXPECT_FALSE(driver.m_Dialog.m_bPreviewRefresh);
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// A part of the preview that cannot be made fails the control's creation, and so the dialog's:
// the driver shows the failure, and the host's process goes on.
TEST_F(PreviewWindow, APartThatCannotBeMadeFailsTheDialogAndNotTheProcess) {
    std::vector<std::wstring> boxes;
    qx::SetMessageBoxFn([&](HWND, const wchar_t* text, const wchar_t*, UINT) {
        boxes.emplace_back(text);
        return IDOK;
    });
    const std::size_t parts[] = {sizeof(sdk::SDKPrevImgC), sizeof(sdk::SDKRulerC)};
    for (const std::size_t size : parts) {
        boxes.clear();
        g_failingSize = size;
        EXPECT_EQ(Show(kPreviewFlag), -1) << size;
        EXPECT_EQ(g_failingSize, 0u) << size;
        EXPECT_FALSE(boxes.empty()) << size;
    }
    g_failingSize = 0;
    qx::SetMessageBoxFn({});
    Tag("Window").SetLong(0, 1);  // the driver still answers
}

}  // namespace
