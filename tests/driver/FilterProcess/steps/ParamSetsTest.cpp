// The filter parameter sets of a page and the punch-hole removal that takes its references there.

#include "TestDriver.h"
#include "../Rig.h"

#include "CFilter/Detectors.h"
#include "FilterProcess/FilterParams.h"
#include "VlmClassLib/Platform.h"
#include "VlmClassLib/RegistryKey.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace vlm;
using namespace vlm::filter;

namespace {

/// Registers a system module, which has none of the library's entries, under a library's name
/// while it lives.
class UnusableLibrary {
public:
    explicit UnusableLibrary(const char* name) : m_name(name) {
        char folder[MAX_PATH] = {};
        ::GetSystemDirectoryA(folder, MAX_PATH);
        CRegistryKey key;
        key.CreateLocalMachine(kSharedFilesKey);
        key.SetString((std::string(folder) + "\\kernel32.dll").c_str(), m_name);
    }
    ~UnusableLibrary() {
        CRegistryKey key;
        key.CreateLocalMachine(kSharedFilesKey);
        key.DeleteValue(m_name);
    }

private:
    static constexpr const char* kSharedFilesKey = "SOFTWARE\\Velmo Electronics Inc.\\Shared Files";
    const char* m_name;
};

TEST(ParamSets, ShareByteEqualBlocksAndGoWithTheirLastKey) {
    CFilterParams list;
    DefaultParamBlock block{};
    block.At(8) = 1;
    DefaultParamBlock other = block;
    other.At(20) = 100;
    list.AddKey(&block, 1891);
    list.AddKey(&block, 5440);
    list.AddKey(&other, 1403);
    list.AddKey(nullptr, 7);
    list.AddKey(&block, 0);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.KeyCountAt(0), 2);

    list.SetPagesByKey(1891, new CImageInfo(8, 8, 1, 1, 1), new CImageInfo(4, 4, 1, 1, 1));
    CImageInfo* front = list.GetPageByKey(5440, false);
    list.SetPagesByKey(1891, nullptr, new CImageInfo(2, 2, 1, 1, 1));
    EXPECT_EQ(list.GetPageByKey(1891, false), front);  // a null front keeps the stored one
    EXPECT_EQ(list.GetPageByKey(1891, true)->Width(), 2);
    EXPECT_EQ(list.FindFilterImage(1891, 0), front);

    list.UnregisterKey(1891);
    EXPECT_EQ(list.GetCount(), 2);
    list.UnregisterKey(5440);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.HasKey(1891));
    EXPECT_TRUE(list.HasKeyAt(0, 1403));
}

TEST(ParamSets, HoleRemovalRegistersItsConditionsWhenAsked) {
    CFltParam page;
    page->XRes = page->YRes = {300, 1};
    CFilterParams list;
    PrepareDeleteHole(page, &list, nullptr);
    EXPECT_EQ(list.GetCount(), 0);
    rig::TestDriver driver;
    driver.tagValues["TagDeleteHole"] = 1;
    EXPECT_TRUE(PrepareDeleteHole(page, &list, &driver));
    ASSERT_TRUE(list.HasKey(kDeleteHoleKey));
    const DefaultParamBlock* block = list.GetByKey(kDeleteHoleKey);
    EXPECT_EQ(block->words[2], 1);    // bits
    EXPECT_EQ(block->words[3], 1);    // samples
    EXPECT_EQ(block->words[5], 100);  // x resolution
    EXPECT_EQ(block->words[6], 100);  // y resolution
}

TEST(DeleteHole, PassesPagesThatDoNotAskForItAndUsesTheSetsImagesOtherwise) {
    rig::TestDriver driver;
    FLTPARAM page{};
    page.XRes = page.YRes = {300, 1};
    CFilterParams list;
    DefaultParamBlock block{};
    list.AddKey(&block, kDeleteHoleKey);
    auto image = std::make_unique<CImageInfo>(64, 64, 1, 1, 1);
    image->SetResolution(300, 300);
    CImageInfo* same = image.get();
    EXPECT_EQ(driver.DeleteHole(same, &page, &list), same);  // not asked for

    // Asked for, but the set holds no re-read: the page passes as it is, and does not need the
    // hole-removal library for that, even when the one installed is unusable.
    page.ScannerState2 = kState2DeleteHole;
    EXPECT_EQ(driver.DeleteHole(same, &page, &list), same);
    {
        UnusableLibrary broken("BmpOps.dll");
        rig::Boxes boxes;
        CImageInfo* passed = new CImageInfo(64, 64, 1, 1, 1);
        CImageInfo* result = nullptr;  // a failing step frees the page
        EXPECT_EQ(rig::ThrownBy([&] { result = driver.DeleteHole(passed, &page, &list); }), 0);
        EXPECT_EQ(result, passed);
        delete result;
        EXPECT_TRUE(boxes.seen.empty());
        // The unusable library is in effect: a page with a reference fails on it.
        list.SetPagesByKey(kDeleteHoleKey, nullptr, new CImageInfo(64, 64, 1, 1, 1));
        EXPECT_EQ(rig::ThrownBy([&] { driver.DeleteHole(image.release(), &page, &list); }), -4703);
    }
}

}  // namespace

namespace {

TEST(DeleteHole, EachSideTakesItsOwnReferenceAndBlankSkipCleansThePageAlone) {
    rig::Recorder recorder;
    std::vector<std::string> asserted;
    SetDebugAssertFn([&](const char* text) { asserted.emplace_back(text); });
    rig::TestDriver driver;
    FLTPARAM page{};
    page.XRes = page.YRes = {300, 1};
    page.ScannerState2 = kState2DeleteHole;
    CFilterParams list;
    DefaultParamBlock block{};
    list.AddKey(&block, kDeleteHoleKey);
    auto* same = new CImageInfo(64, 8, 1, 1, 0);
    same->SetResolution(300, 300);
    auto* low = new CImageInfo(64, 8, 1, 1, 0);
    low->SetResolution(100, 100);
    list.SetPagesByKey(kDeleteHoleKey, same, low);
    CImageInfo image(64, 8, 8, 1, 0);
    image.SetResolution(300, 300);

    // On the back the set's back image is the 100-dpi reference, its front one the other.
    EXPECT_EQ(driver.DeleteHole(&image, &page, &list), &image);
    EXPECT_TRUE(asserted.empty());
    EXPECT_EQ(recorder.Names().back(), "ImgDeleteHole2");
    // The front takes them the other way round, which this pair does not fit.
    page.ScannerState = kStateFront;
    driver.DeleteHole(&image, &page, &list);
    EXPECT_FALSE(asserted.empty());

    // With blank skip the page is cleaned alone, in the text-enhancement form when asked.
    recorder.Clear();
    page.ScannerState2 |= kState2BlankSkipHole;
    driver.DeleteHole(&image, &page, &list);
    ASSERT_EQ(recorder.Names(), std::vector<std::string>{"ImgDeleteHole1"});
    EXPECT_EQ(recorder.Last().value, 0);
    page.ScannerState |= kStateTextEnhance;
    driver.DeleteHole(&image, &page, &list);
    EXPECT_EQ(recorder.Last().value, 1);
    SetDebugAssertFn(nullptr);
}

TEST(KeptPages, ARereadPageIsTheWholeImageAtTheSetsConditions) {
    FLTPARAM page{};
    page.Width = 850;
    page.Length = 1100;
    page.BitsPerSample = 8;
    page.SamplesPerPixel = 1;
    page.XPosition = 40;
    page.ScannerState = kStateDeskew | kStateAutoSize | kStateFront;
    page.ScannerState2 = kState2DeleteHole;
    page.CropDetect = 1;
    DefaultParamBlock reread{};
    reread.At(8) = 1;
    reread.At(12) = 1;
    reread.At(20) = reread.At(24) = 100;
    reread.At(32) = -1;
    reread.At(36) = -1;
    PrepareRereadPage(page, reread, true);
    EXPECT_EQ(page.AddScaleWidth, 850);
    EXPECT_EQ(page.TrueLength, 1100);
    EXPECT_EQ(page.XPosition, 0);
    EXPECT_EQ(page.TransferWidthSync, 850);
    EXPECT_EQ(page.XRes.numerator, 100);
    EXPECT_EQ(page.Brightness, 128);
    EXPECT_EQ(page.Contrast, 4);
    EXPECT_EQ(page.Photo, 0);
    EXPECT_EQ(page.ScannerState, kStateFront);
    EXPECT_EQ(page.ScannerState2, 0u);
    EXPECT_EQ(page.CropDetect, 0);
}

TEST(KeptPages, FixedDumpsAreWrittenOnlyWhileWriteImageIsOn) {
    rig::TestDriver driver;
    driver.tempFolder = "C:\\";
    CImageInfo image(8, 8, 8, 1, 1);
    ::DeleteFileA("C:\\SpreadSize.bmp");
    driver.DumpFixedImage("SpreadSize.bmp", &image);
    EXPECT_EQ(::GetFileAttributesA("C:\\SpreadSize.bmp"), INVALID_FILE_ATTRIBUTES);
    driver.writeImage = true;
    driver.DumpFixedImage("SpreadSize.bmp", &image);
    EXPECT_NE(::GetFileAttributesA("C:\\SpreadSize.bmp"), INVALID_FILE_ATTRIBUTES);
}

TEST(StretchImageGdi, ResizesThroughBitmaps) {
    CImageInfo source(2, 2, 8, 1, 1);
    source.Buffer()[0] = 10;
    source.Buffer()[1] = 200;
    source.Buffer()[source.LineBytes()] = 60;
    source.Buffer()[source.LineBytes() + 1] = 120;
    CImageInfo destination(4, 4, 8, 1, 1);
    ASSERT_TRUE(StretchImageGdi(destination, source, SRCCOPY, COLORONCOLOR));
    EXPECT_EQ(destination.Buffer()[0], 10);
    EXPECT_EQ(destination.Buffer()[3], 200);
    EXPECT_EQ(destination.Buffer()[3 * destination.LineBytes()], 60);
}

}  // namespace

#include "FilterProcess/FileHelpers.h"

namespace {

TEST(FileHelpers, ConvertARawImageOfTheRightSizeOnly) {
    const char* raw = "C:\\raw.bin";
    HANDLE file = ::CreateFileA(raw, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteFormatted(file, "%s", "01234567"), 0u);
    ::CloseHandle(file);
    EXPECT_EQ(RawToBitmap(raw, "C:\\raw.bmp", 4, 4, 2, 8, 1, 1), 0u);
    EXPECT_NE(::GetFileAttributesA("C:\\raw.bmp"), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(RawToBitmap(raw, "C:\\raw2.bmp", 4, 4, 3, 8, 1, 1),
              static_cast<DWORD>(ERROR_INVALID_DATA));
    EXPECT_NE(RawToBitmap("C:\\none.bin", "C:\\raw3.bmp", 4, 4, 2, 8, 1, 1), 0u);
    EXPECT_EQ(WriteFormatted(INVALID_HANDLE_VALUE, "%d", 1), 0u);
}

}  // namespace

namespace {

TEST(KeptPages, RawLinesStartAtTheirOffsetAndABadOffsetIsRefused) {
    rig::TestDriver driver;
    FLTPARAM page{};
    page.Width = 4;
    page.TransferWidthSync = 4;
    page.TrueSamplesPerPixel = 1;
    page.BitsPerSample = 8;
    page.Photo = 1;
    page.XRes = page.YRes = {300, 1};
    page.ImageWidthRatio = page.ImageLengthRatio = {1, 1};
    std::vector<std::uint8_t> data(64 + 8, 0);
    data[0] = data[1] = 0xFF;
    const std::uint32_t offset = 64;
    std::memcpy(&data[6], &offset, 4);
    for (int i = 0; i < 8; ++i)
        data[64 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i + 1);
    std::unique_ptr<CImageInfo> image(
        driver.ImageFromRawPage(data.data(), static_cast<std::uint32_t>(data.size()), &page));
    ASSERT_EQ(image->Height(), 2);
    EXPECT_EQ(image->Buffer()[0], 1);
    EXPECT_EQ(page.Comp, 1);

    const std::uint32_t beyond = 1000;
    std::memcpy(&data[6], &beyond, 4);
    EXPECT_THROW(
        driver.ImageFromRawPage(data.data(), static_cast<std::uint32_t>(data.size()), &page), int);
    EXPECT_THROW(driver.ImageFromRawPage(data.data(), 6, &page), int);
}

}  // namespace
