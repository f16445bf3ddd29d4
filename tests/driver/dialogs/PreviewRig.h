#pragma once
// What the preview tests share: a dialog of the test driver run with a step inside its modal loop,
// and the fixture that sets up a Letter page at 100 dpi and reaches the preview's objects.

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <string>

#include "DriverRig.h"
#include "dialogs/Preview.h"
#include "sdk/Values.h"

namespace previewtest {

constexpr std::uint32_t kPreviewFlag = 0x8;

/// Runs `action` once the dialog captioned `caption` is up, then closes it with Cancel.
class InDialog {
public:
    InDialog(const char* caption, std::function<void(HWND)> action)
        : m_caption(caption), m_action(std::move(action)) {
        s_current = this;
        m_timer = ::SetTimer(nullptr, 0, 50, Tick);
    }
    ~InDialog() {
        ::KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    InDialog(const InDialog&) = delete;
    InDialog& operator=(const InDialog&) = delete;
    bool ran = false;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
        InDialog* self = s_current;
        if (!self || self->ran) return;
        HWND dialog = ::FindWindowA(nullptr, self->m_caption);
        if (!dialog) return;
        self->ran = true;
        // The dialog shows itself once its loop is idle; the test looks at it at once.
        ::ShowWindow(dialog, SW_SHOWNORMAL);
        ::RedrawWindow(dialog, nullptr, nullptr,
                       RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        self->m_action(dialog);
        ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    }
    static inline InDialog* s_current = nullptr;
    const char* m_caption;
    std::function<void(HWND)> m_action;
    UINT_PTR m_timer = 0;
};

inline HWND ChildOfClass(HWND parent, const char* name) {
    for (HWND child = ::GetWindow(parent, GW_CHILD); child;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        char text[64] = {};
        ::GetClassNameA(child, text, sizeof text);
        if (std::string(text) == name) return child;
    }
    return nullptr;
}

class PreviewWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GE(m_rig.started, 0);
        Tag("PageSize").SetAscii("Letter - 8.5 x 11 in");
        Tag("XResolution").SetRational(0, sdk::SDKRatC(100));
        Tag("YResolution").SetRational(0, sdk::SDKRatC(100));
    }
    sdk::SDKTagBaseC& Tag(const char* name) { return m_rig.Driver().GetTagByName(name); }
    sdk::SDKRatC Inch(const char* name) { return Tag(name).GetRational(0); }
    void SetArea(sdk::SDKRatC x, sdk::SDKRatC y, sdk::SDKRatC w, sdk::SDKRatC l) {
        Tag("XPositionInch").SetRational(0, x);
        Tag("YPositionInch").SetRational(0, y);
        Tag("ImageWidthInch").SetRational(0, w);
        Tag("ImageLengthInch").SetRational(0, l);
        m_rig.Driver().UpdateControls(1);
    }
    std::int32_t Show(std::uint32_t flags, const char* name = "PREVIEWDLG") {
        return m_rig.Driver().ShowDialog(nullptr, name, flags | 0x20);
    }
    static sdk::SDKPreviewC& Preview(HWND dialog) {
        return *static_cast<sdk::SDKPreviewC*>(
            sdk::SDKCustCtrlC::FromWindow(::GetDlgItem(dialog, 1000)));
    }
    /// The current area's outline in the image window's client pixels.
    static sdk::PixelRect Outline(sdk::SDKPreviewC& preview) {
        sdk::SDKPrevImgC& image = *preview.m_pImage;
        return image.ToClient(image.GetAreaRect(image.m_nWindow, 0)).value_or(sdk::PixelRect{});
    }
    static void Drag(HWND image, POINT from, POINT to) {
        ::SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from.x, from.y));
        ::SendMessageA(image, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        ::SendMessageA(image, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
        ::UpdateWindow(image);
    }

    sdktest::Rig m_rig;
};

}  // namespace previewtest
