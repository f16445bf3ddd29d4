// The image-list control's pictures by value, its stepping, and the bitmap reduction.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "DialogRig.h"
#include "dialogs/CustCtrl.h"
#include "dialogs/Engine.h"
#include "dialogs/ImageList.h"
#include "testsupport/Picture.h"

using namespace dialogtest;

namespace {

/// Rows of `width` pixels of one colour each, padded to 4 bytes.
std::vector<std::uint8_t> Pixels(int width, int height, std::vector<std::uint8_t> values) {
    const int row = (width * 3 + 3) & ~3;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(row) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[static_cast<std::size_t>(y) * row + 3 * x + c] =
                    values[static_cast<std::size_t>(y) * width + x];
    return pixels;
}

TEST(Reduction, EveryTargetPixelIsTheMeanOfTheAreaItCovers) {
    const std::vector<std::uint8_t> source = Pixels(3, 1, {30, 60, 90});
    // Same size: the source again.
    EXPECT_EQ(sdk::ReducePixels(source, 3, 1, 3, 1), source);
    // Three to one: the mean of all.
    EXPECT_EQ(sdk::ReducePixels(source, 3, 1, 1, 1)[0], 60);
    // Three to two: 30 and half of 60, then half of 60 and 90, each over one and a half pixels.
    const std::vector<std::uint8_t> two = sdk::ReducePixels(source, 3, 1, 2, 1);
    EXPECT_EQ(two[0], 40);
    EXPECT_EQ(two[3], 80);
    // Both ways: a 2 x 2 block to one pixel.
    EXPECT_EQ(sdk::ReducePixels(Pixels(2, 2, {0, 100, 200, 100}), 2, 2, 1, 1)[0], 100);
    EXPECT_TRUE(sdk::ReducePixels(source, 3, 1, 4, 1).empty());  // no enlarging
    EXPECT_TRUE(sdk::ReducePixels(source, 3, 1, 0, 1).empty());
}

TEST(ImageList, ShowsThePictureOfTheValueAndStepsThroughTheChoices) {
    DialogDriver driver;
    driver.mode.SetLong(0, 2);
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "IMAGELISTDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    std::int32_t afterClick = 0, afterWrap = 0;
    {
        Script script("Pictures", {[&] {
                          HWND dialog = FindDialog("Pictures");
                          testsupport::SavePicture(dialog, L"imagelist");
                          HWND control = ::GetDlgItem(dialog, 701);
                          ::SendMessageA(control, WM_KEYDOWN, VK_SPACE, 0);
                          afterClick = driver.mode.GetLong(0);
                          ::SendMessageA(control, WM_KEYDOWN, VK_SPACE, 0);
                          afterWrap = driver.mode.GetLong(0);
                          Click(dialog, IDOK);
                      }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "IMAGELISTDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);
    EXPECT_EQ(afterClick, 3);
    EXPECT_EQ(afterWrap, 1);  // the last choice steps back to the first
}

/// What a window shows of its client area, pixel by pixel.
struct Shown {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;

    bool Has(COLORREF colour) const {
        return std::find(pixels.begin(), pixels.end(), colour) != pixels.end();
    }
    /// The top left corner of the pixels of `colour`; -1, -1 without any.
    POINT FirstOf(COLORREF colour) const {
        POINT first = {-1, -1};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (pixels[static_cast<std::size_t>(y * width + x)] != colour) continue;
                if (first.x < 0 || x < first.x) first.x = x;
                if (first.y < 0) first.y = y;
            }
        }
        return first;
    }
};

Shown Capture(HWND window) {
    ::UpdateWindow(window);
    RECT client = {};
    ::GetClientRect(window, &client);
    Shown shown;
    shown.width = client.right;
    shown.height = client.bottom;
    HDC dc = ::GetDC(window);
    HDC copy = ::CreateCompatibleDC(dc);
    BITMAPINFO info = {};
    info.bmiHeader = {
        sizeof info.bmiHeader, shown.width, -shown.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP picture = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = ::SelectObject(copy, picture);
    ::BitBlt(copy, 0, 0, shown.width, shown.height, dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* pixel = static_cast<const std::uint8_t*>(bits);
    for (int i = 0; i < shown.width * shown.height; ++i, pixel += 4)
        shown.pixels.push_back(RGB(pixel[2], pixel[1], pixel[0]));
    ::SelectObject(copy, old);
    ::DeleteObject(picture);
    ::DeleteDC(copy);
    ::ReleaseDC(window, dc);
    return shown;
}

}  // namespace

// Each control of the options dialog shows one case: the picture of the tag's value (a value
// without a picture keeps the one shown), a picture cropped or shrunk to its button, centred
// sideways, down or both ways, drawn with and without its top-left colour as transparent, and a
// picture of 8 bits per pixel in its own colours.
TEST(ImageList, EachControlShowsItsPictureAsItsOptionsSay) {
    DialogDriver driver;
    driver.resolution.SetLong(0, 200);
    std::map<int, Shown> shown;
    Shown afterStep;
    std::int32_t resolutionAfterStep = 0;
    sdk::SDKDlgParamsC record;
    record.m_pDriver = &driver;
    record.m_szTemplate = "PICTUREOPTIONSDLG";
    sdk::SDKSetCurrentDialogDriver(&driver);
    driver.AcquireDialogClasses();
    {
        Script script("Picture options", {[&] {
                          HWND dialog = FindDialog("Picture options");
                          ::ShowWindow(dialog, SW_SHOWNORMAL);
                          ::SetForegroundWindow(dialog);
                          ::UpdateWindow(dialog);
                          testsupport::SavePicture(dialog, L"pictureoptions");
                          for (int id = 711; id <= 719; ++id)
                              shown[id] = Capture(::GetWindow(::GetDlgItem(dialog, id), GW_CHILD));
                          HWND byValue = ::GetDlgItem(dialog, 711);
                          ::SendMessageA(byValue, WM_KEYDOWN, VK_SPACE, 0);
                          resolutionAfterStep = driver.resolution.GetLong(0);
                          afterStep = Capture(::GetWindow(byValue, GW_CHILD));
                          Click(dialog, IDOK);
                      }});
        ::DialogBoxParamA(sdk::SDKDialogModule(), "PICTUREOPTIONSDLG", nullptr, sdk::SDKDialogFunc,
                          reinterpret_cast<LPARAM>(&record));
    }
    driver.ReleaseDialogClasses();
    sdk::SDKSetCurrentDialogDriver(nullptr);

    const COLORREF red = RGB(200, 0, 0), green = RGB(0, 160, 0), blue = RGB(0, 0, 200);
    // The value 200 shows its picture, the second of three; 201 has none and keeps it.
    EXPECT_TRUE(shown[711].Has(green));
    EXPECT_FALSE(shown[711].Has(red) || shown[711].Has(blue));
    EXPECT_EQ(resolutionAfterStep, 201);
    EXPECT_TRUE(afterStep.Has(green));

    // A picture wider than its button: cropped to its left half, or shrunk to show both halves.
    const COLORREF left = RGB(220, 40, 40), right = RGB(40, 40, 220);
    ASSERT_LT(shown[712].width, 20);
    EXPECT_TRUE(shown[712].Has(left));
    EXPECT_FALSE(shown[712].Has(right));
    EXPECT_TRUE(shown[713].Has(left));
    EXPECT_TRUE(shown[713].Has(right));

    // An 8 x 8 dot centred sideways, down, and both ways.
    const COLORREF dot = RGB(40, 200, 40);
    const struct {
        int id;
        bool across, down;
    } centred[] = {{714, true, false}, {715, false, true}, {716, true, true}};
    for (const auto& c : centred) {
        SCOPED_TRACE(c.id);
        const Shown& s = shown[c.id];
        const POINT at = s.FirstOf(dot);
        EXPECT_EQ(at.x, c.across ? (s.width - 8) / 2 : 0);
        EXPECT_EQ(at.y, c.down ? (s.height - 8) / 2 : 0);
    }

    // A frame whose top-left colour turns transparent only with the mask option.
    const COLORREF frame = RGB(250, 0, 250), inside = RGB(0, 200, 200);
    EXPECT_TRUE(shown[717].Has(frame));
    EXPECT_TRUE(shown[717].Has(inside));
    EXPECT_FALSE(shown[718].Has(frame));
    EXPECT_TRUE(shown[718].Has(inside));

    // A picture of 8 bits per pixel keeps its colour.
    EXPECT_TRUE(shown[719].Has(RGB(200, 120, 40)));
}
