// The image-list control's pictures by value, its stepping, and the bitmap reduction.

#include <gtest/gtest.h>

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

}  // namespace
