// The scan-area preview in a dialog of the test driver: sizing, drags, handles, snapping, the
// Delete key, the rulers and the host's paint callback.

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "DriverRig.h"
#include "PreviewRig.h"
#include "common/Interaction.h"
#include "dialogs/Displays.h"
#include "dialogs/Preview.h"
#include "dialogs/Ratio.h"
#include "sdk/Choices.h"
#include "sdk/StandardTags.h"
#include "testsupport/Picture.h"

using sdk::PixelRect;
using sdk::SDKRatC;

namespace {

/// The test driver with room for several areas: windows -2 to 3, sub-windows 0 to 3 in each, and
/// the window counts of both sides. Its selection tags stand before the plain driver's one-window
/// ones, so that every lookup by name, and every tag indexed by them, finds these.
class AreasDriver : public sdktest::SDKTestDriverC {
public:
    AreasDriver() {
        const auto plain = static_cast<std::ptrdiff_t>(m_Tags.size());
        m_areaTags.push_back(std::make_unique<WideWindow>(*this));
        m_areaTags.push_back(std::make_unique<WideSubWindow>(*this));
        m_areaTags.push_back(std::make_unique<Count>(*this, true));
        m_areaTags.push_back(std::make_unique<Count>(*this, false));
        std::rotate(m_Tags.begin(), m_Tags.begin() + plain, m_Tags.end());
    }

private:
    struct WideWindow : sdk::SDKTagWindowC {
        using SDKTagWindowC::SDKTagWindowC;
        const char* GetName() const override { return "Window"; }
        sdk::SDKChoicePtrC GetChoice() const override {
            return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(-2, 3, 1, 0));
        }
    };
    struct WideSubWindow : sdk::SDKTagSubWindowC {
        using SDKTagSubWindowC::SDKTagSubWindowC;
        const char* GetName() const override { return "SubWindow"; }
        sdk::SDKChoicePtrC GetChoice() const override {
            return sdk::SDKChoicePtrC(new sdk::SDKChoiceRangeC(0, 3, 1, 0));
        }
    };
    struct Count : sdk::SDKTagWindowCountC {
        Count(sdk::SDKTagModelC& driver, bool front)
            : SDKTagWindowCountC(driver, front), m_front(front) {}
        const char* GetName() const override {
            return m_front ? "WindowCountFront" : "WindowCountBack";
        }
        bool m_front;
    };
    std::vector<std::unique_ptr<sdk::SDKTagBaseC>> m_areaTags;
};

}  // namespace

sdk::SDKDriverBaseC* sdk::CreateDriver() { return new AreasDriver; }

namespace {

using previewtest::ChildOfClass;
using previewtest::InDialog;
using previewtest::kPreviewFlag;
using previewtest::PreviewWindow;

struct PaintCall {
    std::int32_t code, parameter;
};
std::vector<PaintCall> g_paintCalls;

std::int32_t __stdcall HostPaint(std::int32_t code, std::int32_t parameter, std::int32_t) {
    g_paintCalls.push_back({code, parameter});
    const std::int32_t tag = code >> 16;
    if ((code & 0xFFFF) == 3) {
        if (tag == 282 || tag == 283)
            *reinterpret_cast<sdk::RATIONAL*>(static_cast<INT_PTR>(parameter)) = {100, 1};
        if (tag == 256) *reinterpret_cast<std::int32_t*>(static_cast<INT_PTR>(parameter)) = 850;
        if (tag == 257) *reinterpret_cast<std::int32_t*>(static_cast<INT_PTR>(parameter)) = 1100;
    }
    return 0;
}

int PaintCallsOf(std::int32_t code) {
    int count = 0;
    for (const PaintCall& call : g_paintCalls) count += call.code == code;
    return count;
}

TEST_F(PreviewWindow, SizesTheDialogToThePageOrCutsItShortWithoutThePreviewFlag) {
    RECT withPreview{}, without{};
    {
        InDialog look("Preview", [&](HWND dialog) {
            ::GetWindowRect(dialog, &withPreview);
            sdk::SDKPreviewC& preview = Preview(dialog);
            ASSERT_NE(ChildOfClass(preview.m_hControl, "SDKPrevImg"), nullptr);
            ASSERT_NE(ChildOfClass(preview.m_hControl, "SDKRuler"), nullptr);
            // A Letter page at equal resolutions: the image is about 8.5 : 11.
            RECT image{};
            ::GetClientRect(preview.m_hImage, &image);
            EXPECT_NEAR(static_cast<double>(image.right) / image.bottom, 8.5 / 11, 0.02);
            EXPECT_EQ(preview.m_uPageWidth, 850u);
            EXPECT_EQ(preview.m_uPageLength, 1100u);
            testsupport::SavePicture(dialog, L"preview-letter");
        });
        Show(kPreviewFlag);
        EXPECT_TRUE(look.ran);
    }
    {
        InDialog look("Preview", [&](HWND dialog) {
            ::GetWindowRect(dialog, &without);
            EXPECT_EQ(Preview(dialog).m_hImage, nullptr);
        });
        Show(0);
        EXPECT_TRUE(look.ran);
    }
    EXPECT_LT(without.right - without.left, withPreview.right - withPreview.left);
    // The dialog ends at the preview's left edge.
    EXPECT_GT(without.right - without.left, 100);
}

TEST_F(PreviewWindow, DraggingMovesTheAreaAndKeepsItsPixelSize) {
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        HWND image = preview.m_hImage;
        const PixelRect before = Outline(preview);
        const std::int32_t width = Tag("ImageWidth").GetLong(0);
        const std::int32_t length = Tag("ImageLength").GetLong(0);
        const POINT middle{(before.left + before.right) / 2, (before.top + before.bottom) / 2};
        Drag(image, middle, {middle.x + 20, middle.y + 10});
        EXPECT_GT(Inch("XPositionInch"), SDKRatC(1));
        EXPECT_GT(Inch("YPositionInch"), SDKRatC(1));
        EXPECT_EQ(Tag("ImageWidth").GetLong(0), width);
        EXPECT_EQ(Tag("ImageLength").GetLong(0), length);
        EXPECT_EQ(preview.m_pImage->m_Mode, sdk::SDKPrevImgC::DragMode::Idle);
        // Far beyond the top-left corner it stops at the edges.
        const PixelRect moved = Outline(preview);
        const POINT grab{(moved.left + moved.right) / 2, (moved.top + moved.bottom) / 2};
        Drag(image, grab, {grab.x - 500, grab.y - 500});
        EXPECT_EQ(Inch("XPositionInch"), SDKRatC(0));
        EXPECT_EQ(Inch("YPositionInch"), SDKRatC(0));
        EXPECT_EQ(Tag("ImageWidth").GetLong(0), width);
        testsupport::SavePicture(dialog, L"preview-dragged");
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

TEST_F(PreviewWindow, HandlesResizeAndSnappingLandsOnTheUnitsGrid) {
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        HWND image = preview.m_hImage;
        PixelRect r = Outline(preview);
        Drag(image, {r.right - 1, r.bottom - 1}, {r.right + 15, r.bottom + 25});
        EXPECT_GT(Inch("ImageWidthInch"), SDKRatC(2));
        EXPECT_GT(Inch("ImageLengthInch"), SDKRatC(3));
        EXPECT_EQ(Inch("XPositionInch"), SDKRatC(1));

        struct Case {
            std::int32_t units, grid;  // the denominator every snapped value divides into
        } cases[] = {{1, 8}, {2, 254}};
        for (const Case& c : cases) {
            Tag("Units").SetLong(0, c.units);
            Tag("SnapCoords").SetLong(0, 1);
            r = Outline(preview);
            const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            Drag(image, middle, {middle.x + 7, middle.y + 3});
            for (const char* name : {"XPositionInch", "ImageWidthInch"}) {
                const SDKRatC value = Inch(name);
                EXPECT_EQ(c.grid % value.Denominator(), 0) << name << " " << value.ToDisplayText();
                if (c.units == 2) {  // whole millimetres: tenths of the 254ths
                    EXPECT_EQ((value * SDKRatC(254)).ToLong() % 10, 0) << value.ToDisplayText();
                }
            }
        }
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

TEST_F(PreviewWindow, DeleteOnTheOnlyWindowResetsItToTheWholePage) {
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        ::SendMessageA(preview.m_hControl, WM_KEYDOWN, VK_DELETE, 0);
        EXPECT_EQ(Inch("XPositionInch"), SDKRatC(0));
        EXPECT_EQ(Inch("YPositionInch"), SDKRatC(0));
        sdk::SDKChoicePtrC width = Tag("ImageWidthInch").GetChoice();
        EXPECT_EQ(Inch("ImageWidthInch"), width->GetRational(sdk::kItemLast));
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

TEST_F(PreviewWindow, SingleAreaModeTakesNoKeysButStillDrags) {
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Single area", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        EXPECT_TRUE(preview.m_bSingle);
        for (const WPARAM key : {VK_DELETE, VK_INSERT, VK_RIGHT, VK_DOWN})
            ::SendMessageA(preview.m_hControl, WM_KEYDOWN, key, 0);
        EXPECT_EQ(Inch("XPositionInch"), SDKRatC(1));
        EXPECT_EQ(Inch("ImageWidthInch"), SDKRatC(2));
        const PixelRect r = Outline(preview);
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Drag(preview.m_hImage, middle, {middle.x + 10, middle.y});
        EXPECT_GT(Inch("XPositionInch"), SDKRatC(1));
        EXPECT_EQ(Inch("ImageWidthInch"), SDKRatC(2));
    });
    m_rig.Driver().ShowDialog(nullptr, "PREVIEWSINGLE", kPreviewFlag | 0x20);
    EXPECT_TRUE(look.ran);
}

TEST_F(PreviewWindow, TheHostsPaintCallbackIsAttachedAskedToldPaintedAndDetached) {
    g_paintCalls.clear();
    m_rig.Driver().m_lpfnPaint = HostPaint;
    InDialog look("Preview", [&](HWND dialog) {
        ::UpdateWindow(Preview(dialog).m_hImage);
        ::RedrawWindow(Preview(dialog).m_hImage, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    });
    Show(kPreviewFlag);
    ASSERT_TRUE(look.ran);
    auto seen = [&](std::int32_t code) {
        for (const PaintCall& call : g_paintCalls)
            if (call.code == code) return true;
        return false;
    };
    ASSERT_FALSE(g_paintCalls.empty());
    EXPECT_EQ(g_paintCalls.front().code, 1);
    for (const std::int32_t asked : {282, 283, 256, 257})
        EXPECT_TRUE(seen((asked << 16) | 3)) << asked;
    EXPECT_TRUE(seen((4096 << 16) | 4));
    EXPECT_TRUE(seen(5));
    EXPECT_EQ(g_paintCalls.back().code, 2);
    EXPECT_EQ(PaintCallsOf(1), 1);
    EXPECT_EQ(PaintCallsOf(2), 1);
    m_rig.Driver().m_lpfnPaint = nullptr;
}

/// The block the host application is handed to paint, as it reads it.
struct SeenBlock {
    std::uint32_t size;
    HDC dc;
    RECT client, clip;
};

struct HostAnswers {
    std::int32_t attach, paint;
};
HostAnswers g_answers{};
std::vector<SeenBlock> g_blocks;

std::int32_t __stdcall AnsweringHost(std::int32_t code, std::int32_t parameter, std::int32_t data) {
    HostPaint(code, parameter, data);
    if (code == 1) return g_answers.attach;
    if (code == 5) {
        g_blocks.push_back(*reinterpret_cast<const SeenBlock*>(static_cast<INT_PTR>(parameter)));
        return g_answers.paint;
    }
    return 0;
}

// What the host application is told: the zoom of its picture, as the client width (its picture
// has the page's resolution) over the reference width, then the two closing words; and the block
// of the client area to paint. A paint it answers with other than 0 leaves the page grey; an
// attach it answers below 0 takes its callback away for good, and the page shows the
// application-workspace colour.
TEST_F(PreviewWindow, TheHostApplicationIsToldTheZoomAndHandedTheClientToPaint) {
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    const struct {
        HostAnswers answers;
        bool kept;
        COLORREF page;
    } cases[] = {{{0, 1}, true, RGB(128, 128, 128)},
                 {{-1, 0}, false, ::GetSysColor(COLOR_APPWORKSPACE)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.attach);
        g_paintCalls.clear();
        g_blocks.clear();
        g_answers = c.answers;
        m_rig.Driver().m_lpfnPaint = AnsweringHost;
        RECT client{};
        COLORREF page = CLR_INVALID;
        InDialog look("Preview", [&](HWND dialog) {
            HWND image = Preview(dialog).m_hImage;
            ::GetClientRect(image, &client);
            g_blocks.clear();
            ::RedrawWindow(image, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            HDC dc = ::GetDC(image);
            page = ::GetPixel(dc, client.right - 5, 5);  // right of the area, on the page
            ::ReleaseDC(image, dc);
        });
        Show(kPreviewFlag);
        ASSERT_TRUE(look.ran);
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(m_rig.Driver().m_lpfnPaint != nullptr, c.kept);
        EXPECT_EQ(PaintCallsOf(2), c.kept ? 1 : 0);
        if (!c.kept) {
            EXPECT_EQ(g_paintCalls.size(), 1u);  // the attach alone
            continue;
        }
        std::vector<std::int32_t> zoomWords;
        for (const PaintCall& call : g_paintCalls)
            if ((call.code & 0xFFFF) == 4) zoomWords.push_back(call.code >> 16);
        ASSERT_GE(zoomWords.size(), 3u);
        EXPECT_EQ((std::vector<std::int32_t>(zoomWords.end() - 3, zoomWords.end())),
                  (std::vector<std::int32_t>{4096, 4098, 4099}));
        std::vector<std::int32_t> values;
        for (const PaintCall& call : g_paintCalls)
            if ((call.code & 0xFFFF) == 4) values.push_back(call.parameter);
        EXPECT_EQ(values[values.size() - 3],
                  sdk::PackRational(static_cast<std::uint32_t>(client.right), 850));
        EXPECT_EQ(values[values.size() - 2], 4);
        EXPECT_EQ(values.back(), 1);
        ASSERT_FALSE(g_blocks.empty());
        EXPECT_EQ(g_blocks.back().size, 40u);
        EXPECT_TRUE(::EqualRect(&g_blocks.back().client, &client));
        EXPECT_FALSE(::IsRectEmpty(&g_blocks.back().clip));
    }
    m_rig.Driver().m_lpfnPaint = nullptr;
}

TEST_F(PreviewWindow, TheZoomableWindowPaintsThroughTheCallbackButNeverAttachesOrDetaches) {
    g_paintCalls.clear();
    m_rig.Driver().m_lpfnPaint = HostPaint;
    InDialog look("Zoom", [&](HWND dialog) {
        HWND image = Preview(dialog).m_hImage;
        ASSERT_TRUE(image);
        ::RedrawWindow(image, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    });
    m_rig.Driver().ShowDialog(nullptr, "ZOOMDLG", kPreviewFlag | 0x20);
    ASSERT_TRUE(look.ran);
    EXPECT_GE(PaintCallsOf(5), 1);
    EXPECT_EQ(PaintCallsOf(1), 0);
    EXPECT_EQ(PaintCallsOf(2), 0);
    m_rig.Driver().m_lpfnPaint = nullptr;
}

// A band drawn over the top left quarter doubles the zoom, and the picture scrolls one step
// towards the band: the values sent follow the formulas of the zoomable window, worked out here
// from the window's client size and the host's reference page.
TEST_F(PreviewWindow, ABandOverTheTopLeftQuarterDoublesTheZoomAndScrollsTowardsIt) {
    m_rig.Driver().m_lpfnPaint = HostPaint;
    std::vector<PaintCall> band;
    std::int64_t fit = 0, zoom = 0, referenceWidth = 0;
    InDialog look("Zoom", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        HWND image = preview.m_hImage;
        ASSERT_TRUE(image);
        RECT client{};
        ::GetClientRect(image, &client);
        ASSERT_GT(client.right, 1);
        // The picture answers 100 dpi; the reference page is in the host's resolution.
        const std::int64_t a = std::int64_t{preview.m_XRes.Denominator()} * 100;
        fit = (std::int64_t{client.right} * preview.m_XRes.Numerator() + a / 2) / a;
        zoom = fit * client.right / (client.right / 2);
        referenceWidth = preview.m_uPageWidth ? preview.m_uPageWidth : 1;
        ::SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        ::SendMessageA(image, WM_MOUSEMOVE, MK_LBUTTON,
                       MAKELPARAM(client.right / 2, client.bottom / 2));
        ::SendMessageA(image, WM_LBUTTONUP, 0, MAKELPARAM(client.right / 2, client.bottom / 2));
        g_paintCalls.clear();
        ::SendMessageA(image, WM_RBUTTONDOWN, MK_RBUTTON, 0);
        band = g_paintCalls;
    });
    m_rig.Driver().ShowDialog(nullptr, "ZOOMDLG", kPreviewFlag | 0x20);
    m_rig.Driver().m_lpfnPaint = nullptr;
    ASSERT_TRUE(look.ran);
    ASSERT_GT(fit, 0);
    auto firstSet = [&](std::int32_t tag) -> std::optional<std::int32_t> {
        for (const PaintCall& call : band)
            if (call.code == ((tag << 16) | 4)) return call.parameter;
        return std::nullopt;
    };
    // Both bars move from 1 to 2; the page is fit * 100 / zoom percent of the picture.
    const double page = static_cast<double>(fit * 100 / zoom);
    auto offset = [&](double size) {
        return static_cast<std::int32_t>((size - size * fit / zoom) * 1 / (100.0 - page) * zoom /
                                         referenceWidth);
    };
    EXPECT_EQ(firstSet(4096), sdk::PackRational(static_cast<std::uint32_t>(zoom),
                                                static_cast<std::uint32_t>(referenceWidth)));
    EXPECT_EQ(firstSet(286), offset(850));
    EXPECT_EQ(firstSet(287), offset(1100));
    EXPECT_EQ(firstSet(4098), 4);
    EXPECT_EQ(firstSet(4099), 1);
}

struct PreviewCall {
    void* instance;
    HWND window;
    std::int32_t mode;
};
std::vector<PreviewCall> g_previewCalls;
std::int32_t g_previewAnswer = 0;

std::int32_t __stdcall HostPreview(void* instance, HWND window, std::int32_t mode) {
    g_previewCalls.push_back({instance, window, mode});
    return g_previewAnswer;
}

// The preview button calls the host's preview function with the driver's instance, its window
// and its mode, and shows an error that the host answers over the dialog. It does nothing while
// the host has given no function, and is disabled without the preview flag.
TEST_F(PreviewWindow, ThePreviewButtonAsksTheHostAndShowsItsAnswer) {
    constexpr int kButton = 1417;
    constexpr std::int32_t kHostError = -4426;
    std::vector<HWND> boxOwners;
    qx::SetMessageBoxFn([&](HWND owner, const wchar_t*, const wchar_t*, UINT) {
        boxOwners.push_back(owner);
        return IDOK;
    });
    g_previewCalls.clear();
    struct {
        bool enabled = false, disabledWithoutFlag = false;
        HWND dialog = nullptr, control = nullptr;
        std::size_t callsWithoutFunction = 99;
        std::string caption;
    } seen;
    Tag("PreviewCallback")
        .SetLong(0, static_cast<std::int32_t>(reinterpret_cast<INT_PTR>(HostPreview)));
    {
        InDialog look("Preview button", [&](HWND dialog) {
            seen.dialog = dialog;
            seen.control = ::GetDlgItem(dialog, kButton);
            seen.enabled = ::IsWindowEnabled(seen.control);
            char text[32] = {};
            ::GetWindowTextA(::GetWindow(seen.control, GW_CHILD), text, sizeof text);
            seen.caption = text;
            g_previewAnswer = 0;
            ::SendMessageA(seen.control, BM_CLICK, 0, 0);
            g_previewAnswer = kHostError;
            ::SendMessageA(seen.control, BM_CLICK, 0, 0);
            Tag("PreviewCallback").SetLong(0, 0);
            ::SendMessageA(seen.control, BM_CLICK, 0, 0);
            seen.callsWithoutFunction = g_previewCalls.size();
        });
        m_rig.Driver().ShowDialog(nullptr, "PREVIEWBUTTONDLG", kPreviewFlag | 0x20);
        EXPECT_TRUE(look.ran);
    }
    {
        InDialog look("Preview button", [&](HWND dialog) {
            seen.disabledWithoutFlag = !::IsWindowEnabled(::GetDlgItem(dialog, kButton));
        });
        m_rig.Driver().ShowDialog(nullptr, "PREVIEWBUTTONDLG", 0x20);
        EXPECT_TRUE(look.ran);
    }
    qx::SetMessageBoxFn({});
    EXPECT_TRUE(seen.enabled);
    EXPECT_EQ(seen.caption, "Pre&view");
    ASSERT_EQ(g_previewCalls.size(), 2u);
    for (const PreviewCall& call : g_previewCalls) {
        EXPECT_EQ(call.instance, m_rig.Driver().Instance());
        EXPECT_EQ(call.window, seen.control);
        EXPECT_EQ(call.mode, 3);
    }
    EXPECT_EQ(seen.callsWithoutFunction, 2u) << "no function given: no call";
    ASSERT_EQ(boxOwners.size(), 1u) << "only the host's error is shown";
    EXPECT_EQ(boxOwners.front(), seen.dialog);
    EXPECT_TRUE(seen.disabledWithoutFlag);
}

TEST_F(PreviewWindow, RulerMarkersLeaveNoTrace) {
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        ASSERT_TRUE(preview.m_pTopRuler);
        HWND ruler = preview.m_hTopRuler;
        ::UpdateWindow(ruler);
        auto column = [&](int x) {
            HDC dc = ::GetDC(ruler);
            std::vector<COLORREF> pixels;
            for (int y = 0; y < 20; ++y) pixels.push_back(::GetPixel(dc, x, y));
            ::ReleaseDC(ruler, dc);
            return pixels;
        };
        const auto before = column(41);
        preview.m_pTopRuler->ShowPointer(42, 10);
        EXPECT_NE(column(41), before);
        preview.m_pTopRuler->ShowPointer(0, 0);  // the image lost the focus
        EXPECT_EQ(column(41), before);
        // A window that uncovers only a strip of the ruler leaves no marker standing elsewhere.
        preview.m_pTopRuler->ShowPointer(42, 10);
        RECT strip = {100, 0, 110, 20};
        ::InvalidateRect(ruler, &strip, TRUE);
        ::UpdateWindow(ruler);
        preview.m_pTopRuler->ShowPointer(0, 0);
        EXPECT_EQ(column(41), before);
        // Units changes redraw the scale.
        Tag("Units").SetLong(0, 2);
        m_rig.Driver().UpdateControls(1);
        ::UpdateWindow(ruler);
        EXPECT_EQ(preview.m_pTopRuler->m_nUnits, 2);
        testsupport::SavePicture(dialog, L"preview-centimetres");
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// A label that would run past the ruler's end is left out rather than cut: the last pixels of
// both rulers hold no digit in inches, centimetres or points.
TEST_F(PreviewWindow, NoRulerLabelIsCutAtTheEnd) {
    std::vector<std::string> cut;
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        ASSERT_TRUE(preview.m_pTopRuler && preview.m_pLeftRuler);
        for (const std::int32_t units : {1, 2, 3}) {
            Tag("Units").SetLong(0, units);
            m_rig.Driver().UpdateControls(1);
            for (HWND ruler : {preview.m_hTopRuler, preview.m_hLeftRuler}) {
                ::RedrawWindow(ruler, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
                RECT client{};
                ::GetClientRect(ruler, &client);
                const bool top = ruler == preview.m_hTopRuler;
                HDC dc = ::GetDC(ruler);
                // Above the longest tick along the top, left of it along the side: text only.
                for (int i = 1; i < 6; ++i) {
                    const COLORREF pixel = top ? ::GetPixel(dc, client.right - 1, i)
                                               : ::GetPixel(dc, 2 + i / 2, client.bottom - 1);
                    if (pixel == RGB(0, 0, 0))
                        cut.push_back((top ? "top, units " : "left, units ") +
                                      std::to_string(units));
                }
                ::ReleaseDC(ruler, dc);
            }
        }
        testsupport::SavePicture(dialog, L"preview-points");
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
    EXPECT_TRUE(cut.empty()) << cut.front();
}

// In single-area mode the preview edits the area that "Window" selects, also when that is not
// window 0, and never selects another one.
TEST_F(PreviewWindow, SingleAreaModeEditsTheSelectedWindowAndKeepsTheSelection) {
    Tag("Window").SetLong(0, 0);
    SetArea(SDKRatC(0), SDKRatC(0), SDKRatC(4), SDKRatC(4));
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Single area", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        const PixelRect r = Outline(preview);
        const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        Drag(preview.m_hImage, middle, {middle.x + 10, middle.y});
        EXPECT_EQ(Tag("Window").GetLong(0), 1);
        EXPECT_GT(Inch("XPositionInch"), SDKRatC(1));
        EXPECT_EQ(Inch("ImageWidthInch"), SDKRatC(2));
        Tag("Window").SetLong(0, 0);
        EXPECT_EQ(Inch("XPositionInch"), SDKRatC(0));
        EXPECT_EQ(Inch("ImageWidthInch"), SDKRatC(4));
        Tag("Window").SetLong(0, 1);
    });
    m_rig.Driver().ShowDialog(nullptr, "PREVIEWSINGLE", kPreviewFlag | 0x20);
    EXPECT_TRUE(look.ran);
}

/// Holds Shift down for the preview's key-state queries while it lives.
struct ShiftHeld {
    ShiftHeld() {
        qx::SetKeyStateFn([](int key) -> SHORT { return key == VK_SHIFT ? SHORT(-32768) : 0; });
    }
    ~ShiftHeld() { qx::SetKeyStateFn({}); }
};

// Shift and a drag draw a new window; the pointer may move on before the paint that makes it.
TEST_F(PreviewWindow, AWindowDrawnWithShiftIsMadeAlthoughThePointerMovesOnAtOnce) {
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        HWND image = preview.m_hImage;
        ASSERT_EQ(Tag("WindowCountFront").GetLong(0), 1);
        {
            const ShiftHeld shift;
            ::SendMessageA(image, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(100, 120));
            ::SendMessageA(image, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, MAKELPARAM(140, 180));
            ::SendMessageA(image, WM_LBUTTONUP, MK_SHIFT, MAKELPARAM(140, 180));
            ::SendMessageA(image, WM_MOUSEMOVE, MK_SHIFT, MAKELPARAM(141, 181));
        }
        ::UpdateWindow(image);
        ASSERT_EQ(Tag("WindowCountFront").GetLong(0), 2);
        sdk::SDKPrevImgC& drawn = *preview.m_pImage;
        EXPECT_EQ(drawn.m_Mode, sdk::SDKPrevImgC::DragMode::Idle);
        EXPECT_EQ(::GetCapture(), nullptr);
        const PixelRect r = drawn.ToClient(drawn.GetAreaRect(2, 0)).value_or(PixelRect{});
        EXPECT_NEAR(r.left, 100, 1);
        EXPECT_NEAR(r.top, 120, 1);
        EXPECT_NEAR(r.right, 140, 1);
        EXPECT_NEAR(r.bottom, 180, 1);
        testsupport::SavePicture(dialog, L"preview-drawn");
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// The rulers' scale is drawn anew when what it stands on changes, not at every move of the area:
// a drag would make them flicker.
TEST_F(PreviewWindow, RulersRedrawTheirScaleOnlyWhenItChanges) {
    Tag("Window").SetLong(0, 1);
    SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
    InDialog look("Preview", [&](HWND dialog) {
        sdk::SDKPreviewC& preview = Preview(dialog);
        ASSERT_TRUE(preview.m_hTopRuler && preview.m_hLeftRuler);
        m_rig.Driver().UpdateControls(1);  // the dialog has taken its place on the screen
        auto move = [&] {
            const PixelRect r = Outline(preview);
            const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
            Drag(preview.m_hImage, middle, {middle.x + 15, middle.y + 10});
        };
        auto resize = [&] {
            const PixelRect r = Outline(preview);
            Drag(preview.m_hImage, {r.right - 1, r.bottom - 1}, {r.right + 15, r.bottom + 25});
        };
        struct Case {
            const char* change;
            std::function<void()> make;
            bool redraws;
        } cases[] = {
            {"a move", move, false},
            {"a resize", resize, false},
            {"the units", [&] { Tag("Units").SetLong(0, 2); }, true},
            {"the resolution",
             [&] {
                 Tag("XResolution").SetRational(0, SDKRatC(200));
                 Tag("YResolution").SetRational(0, SDKRatC(200));
             },
             true},
        };
        for (const Case& c : cases) {
            for (HWND ruler : {preview.m_hTopRuler, preview.m_hLeftRuler}) ::UpdateWindow(ruler);
            c.make();
            m_rig.Driver().UpdateControls(1);
            for (HWND ruler : {preview.m_hTopRuler, preview.m_hLeftRuler}) {
                RECT update{};
                EXPECT_EQ(::GetUpdateRect(ruler, &update, FALSE) != FALSE, c.redraws)
                    << c.change << (ruler == preview.m_hTopRuler ? ", top" : ", left");
            }
        }
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

// Window 0 stands for both sides at once: Delete resets it only while each side has one window.
TEST_F(PreviewWindow, DeleteOnWindowZeroBeepsWhileASideHasSeveralWindows) {
    struct Case {
        std::int32_t front, back;
    } cases[] = {{2, 1}, {1, 2}};
    for (const Case& c : cases) {
        Tag("WindowCountFront").SetLong(0, c.front);
        Tag("WindowCountBack").SetLong(0, c.back);
        Tag("Window").SetLong(0, 0);
        SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(2), SDKRatC(3));
        InDialog look("Preview", [&](HWND dialog) {
            ::SendMessageA(Preview(dialog).m_hControl, WM_KEYDOWN, VK_DELETE, 0);
            EXPECT_EQ(Tag("Window").GetLong(0), 0);
            EXPECT_EQ(Inch("XPositionInch"), SDKRatC(1)) << c.front << " " << c.back;
            EXPECT_EQ(Inch("ImageWidthInch"), SDKRatC(2));
            EXPECT_EQ(Tag("WindowCountFront").GetLong(0), c.front);
            EXPECT_EQ(Tag("WindowCountBack").GetLong(0), c.back);
        });
        Show(kPreviewFlag);
        EXPECT_TRUE(look.ran);
    }
}

// A window written anew carries its sub-windows along: without snapping each is shifted back
// inside the new size in inches; with snapping each pixel rectangle is cut to the window, kept
// 20 pixels from its far edges, and snapped.
TEST_F(PreviewWindow, AWindowWrittenAnewKeepsItsSubWindowsInside) {
    const struct {
        std::int32_t units, snap;
        SDKRatC first[4], second[4];  // x, y, width, length of sub-windows 1 and 2 afterwards
    } cases[] = {
        {0,
         0,
         {SDKRatC(0), SDKRatC(0), SDKRatC(2), SDKRatC(2)},
         {SDKRatC(3, 2), SDKRatC(3, 2), SDKRatC(1, 2), SDKRatC(1, 2)}},
        {1,
         1,
         {SDKRatC(1, 2), SDKRatC(1, 2), SDKRatC(3, 2), SDKRatC(3, 2)},
         {SDKRatC(7, 4), SDKRatC(7, 4), SDKRatC(1, 4), SDKRatC(1, 4)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.units);
        Tag("Units").SetLong(0, c.units);
        Tag("SnapCoords").SetLong(0, c.snap);
        Tag("Window").SetLong(0, 1);
        SetArea(SDKRatC(1), SDKRatC(1), SDKRatC(5), SDKRatC(6));
        Tag("SubWindowCount").SetLong(0, 2);
        Tag("SubWindow").SetLong(0, 2);
        SetArea(SDKRatC(4), SDKRatC(4), SDKRatC(1, 2), SDKRatC(1, 2));
        Tag("SubWindow").SetLong(0, 1);
        SetArea(SDKRatC(1, 2), SDKRatC(1, 2), SDKRatC(2), SDKRatC(2));
        InDialog look("Preview", [&](HWND dialog) {
            // Two inches square at one inch from the corner, at 100 dpi.
            Preview(dialog).m_pImage->SetAreaRect({100, 100, 300, 300}, 1, 0, true);
            EXPECT_EQ(Tag("Window").GetLong(0), 1);
            EXPECT_EQ(Tag("SubWindow").GetLong(0), 1);
            for (const std::int32_t sub : {1, 2}) {
                Tag("SubWindow").SetLong(0, sub);
                const SDKRatC* want = sub == 1 ? c.first : c.second;
                EXPECT_EQ(Inch("XPositionInch"), want[0]) << sub;
                EXPECT_EQ(Inch("YPositionInch"), want[1]) << sub;
                EXPECT_EQ(Inch("ImageWidthInch"), want[2]) << sub;
                EXPECT_EQ(Inch("ImageLengthInch"), want[3]) << sub;
            }
        });
        Show(kPreviewFlag);
        EXPECT_TRUE(look.ran);
    }
}

// A sub-window is moved by dragging inside it: it keeps the grip where the drag began, even when
// the pointer moves twice before a paint, and is framed in black while it moves.
TEST_F(PreviewWindow, AMovedSubWindowKeepsItsGripAndIsFramed) {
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
        ASSERT_EQ(image.m_nWindow, 1);
        ASSERT_EQ(image.m_nSubWindow, 1);
        auto placed = [&] {
            const PixelRect outer = image.ToClient(image.GetAreaRect(1, 0)).value_or(PixelRect{});
            PixelRect inner = image.ToClient(image.GetAreaRect(1, 1)).value_or(PixelRect{});
            return PixelRect{inner.left + outer.left, inner.top + outer.top,
                             inner.right + outer.left, inner.bottom + outer.top};
        };
        const PixelRect before = placed();
        const int x = (before.left + before.right) / 2, y = (before.top + before.bottom) / 2;
        for (const POINT p : {POINT{x, y}, POINT{x + 10, y + 6}, POINT{x + 20, y + 12}})
            ::SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::UpdateWindow(window);
        ASSERT_EQ(image.m_Mode, sdk::SDKPrevImgC::DragMode::MoveSubWindow);
        const PixelRect moved = placed();
        EXPECT_NEAR(moved.left, before.left + 20, 1);
        EXPECT_NEAR(moved.top, before.top + 12, 1);
        HDC dc = ::GetDC(window);
        const COLORREF edge = ::GetPixel(dc, moved.left, moved.top + moved.Height() / 4);
        ::ReleaseDC(window, dc);
        EXPECT_EQ(edge, RGB(0, 0, 0));
        testsupport::SavePicture(dialog, L"preview-subwindow");
        // The move ends with the first pointer move without the button.
        ::SendMessageA(window, WM_MOUSEMOVE, 0, MAKELPARAM(x + 20, y + 12));
        EXPECT_EQ(image.m_Mode, sdk::SDKPrevImgC::DragMode::Idle);
        EXPECT_EQ(Tag("Window").GetLong(0), 1);
        Tag("SubWindow").SetLong(0, 0);
        EXPECT_EQ(Inch("XPositionInch"), SDKRatC(1));
    });
    Show(kPreviewFlag);
    EXPECT_TRUE(look.ran);
}

}  // namespace

namespace {

TEST(BadgeFrames, FourPicturesOfTheSealThatDiffer) {
    const BITMAPINFOHEADER* const* frames = sdk::SDKBadgeFrames();
    for (int i = 0; i < 4; ++i) {
        const BITMAPINFOHEADER& h = *frames[i];
        EXPECT_EQ(h.biWidth, 130);
        EXPECT_EQ(h.biHeight, 79);
        EXPECT_EQ(h.biBitCount, 8);
        EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
    }
    // The gleam moves: each frame's pixels differ from the next one's.
    const std::size_t bytes = 132 * 79;
    auto pixels = [](const BITMAPINFOHEADER* h) {
        return reinterpret_cast<const std::uint8_t*>(h) + sizeof(BITMAPINFOHEADER) + 256 * 4;
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(std::memcmp(pixels(frames[i]), pixels(frames[(i + 1) % 4]), bytes), 0) << i;
}

}  // namespace
