// The stand-in image libraries as their callers meet them: loaded by name, bound by name, called
// through cdecl pointers.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "advbin/advbin32.h"
#include "pageturn/PageTurn.h"
#include "tonemap/ToneMap_Ex.h"
#include "vlmip/vlmip.h"

namespace {

// A failed load is recorded without stopping the test, since gtest's ASSERT macros need a function
// returning void. Null can therefore come back, and callers assert on the handle before they bind
// anything.
HMODULE Load(const wchar_t* name) {
    HMODULE module = ::LoadLibraryW(name);
    EXPECT_NE(module, nullptr) << "cannot load";
    return module;
}

// F is the pointer type taken with decltype from the library's header, so signature and calling
// convention follow the declaration. The operand of decltype is never evaluated, so naming the
// function there needs no import library. A missing name yields a null pointer, which is not
// checked here.
template <typename F>
F Bind(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

}  // namespace

// GetProcAddress matches names exactly, case included, so a renamed or decorated export fails
// here.
TEST(ImageModules, ExportEveryEntryByName) {
    const struct {
        const wchar_t* file;
        std::vector<const char*> entries;
    } modules[] = {
        {L"vlmip.dll",
         {"IpGetLastError",
          "GammaFuncEx",
          "EdgeFuncStartEx",
          "EdgeFuncContEx",
          "EdgeFuncFinishEx",
          "EdgeFuncEx",
          "CreateEdgeFuncHandle",
          "ReleaseEdgeFuncHandle",
          "BinalizeRectEx",
          "CreateBinalizeHandle",
          "ReleaseBinalizeHandle",
          "DetectSlantAndSize",
          "IsColorImage",
          "EraseBackPage",
          "ReduceMoire",
          "MaskFilterH",
          "MaskFilterV",
          "ResolutionConvertH",
          "ResolutionConvertV",
          "BrightnessToSlicelevel",
          "MedianFuncStart",
          "MedianFuncCont",
          "MedianFuncFinish",
          "MedianFunc",
          "CreateMedianFuncHandle",
          "ReleaseMedianFuncHandle",
          "Hist2Brightness",
          "DetectWidth",
          "ClipView",
          "IsBlankPageEx2",
          "DetectOutline",
          "ImageMask",
          "ReleaseOutline",
          "GetGammaData",
          "GammaFunc16Ex",
          "AvgFilterStart",
          "AvgFilterCont",
          "AvgFilterEnd",
          "AvgFilter",
          "ReleaseAvgFilterHandle",
          "BinFilterStart",
          "BinFilterCont",
          "BinFilterEnd",
          "BinFilter",
          "ReleaseBinFilterHandle",
          "EraseDotStart",
          "EraseDotCont",
          "EraseDotEnd",
          "EraseDot",
          "ReleaseEraseDotHandle",
          "ToGrayRect",
          "NegaPosiJudge",
          "DetectWaku",
          "FullColorDropFilterImage",
          "SetFullColorDropInfo",
          "CreateFullColorDropHandle",
          "ReleaseFullColorDropHandle"}},
        {L"PageTurn.dll", {"fnGetPaperSize", "fnPageTurn2", "fnPageTurn3"}},
        {L"ToneMap_Ex.dll", {"Table_Bina_Ex"}},
        {L"advbin32.dll",
         {"StartADVBJOB32", "SetADVBParameter32", "ADVBBinarize32", "EndADVBJOB32",
          "ADVBVersion32"}},
        {L"BmpOps.dll", {"ImgDeleteHole1", "ImgDeleteHole2"}},
        {L"txo20.dll", {"OcrRecognizeDirection"}},
        {L"unskew.dll",
         {"usk_modeset", "usk_remove", "usk_getinfo", "usk_getwidth", "usk_getheight",
          "get_slant"}},
        {L"pgturn.dll", {"free_rotate1s", "free_rotate8s", "free_rotate24s"}},
        {L"VlmJpgDC.dll", {"CreateJpgDCClassObject"}},
        {L"VlmAddon.dll", {"CreateAddonInstance", "ComposeTextAndBitmap"}},
    };
    // A library that does not load ends the test at once, while missing entries are each reported
    // by name and the loop goes on.
    for (const auto& m : modules) {
        HMODULE module = Load(m.file);
        ASSERT_NE(module, nullptr);
        for (const char* entry : m.entries)
            EXPECT_NE(::GetProcAddress(module, entry), nullptr) << entry;
        ::FreeLibrary(module);
    }
}

TEST(ImageModules, CdeclCallsAnswerAndBadRecordsFail) {
    HMODULE vlmip = Load(L"vlmip.dll");
    ASSERT_NE(vlmip, nullptr);
    auto slice = Bind<decltype(&BrightnessToSlicelevel)>(vlmip, "BrightnessToSlicelevel");
    // Only the order of the two levels is pinned, not their values.
    EXPECT_LT(slice(100), slice(155));
    auto blank = Bind<decltype(&IsBlankPageEx2)>(vlmip, "IsBlankPageEx2");
    auto lastError = Bind<decltype(&IpGetLastError)>(vlmip, "IpGetLastError");
    // A light page of 32 by 32 pixels, one byte each, with a 4 by 4 block of zeros: rows and
    // columns 10 to 13, 16 pixels in all.
    std::vector<std::uint8_t> pixels(32 * 32, 230);
    for (int y = 10; y < 14; ++y) {
        for (int x = 10; x < 14; ++x) pixels[y * 32 + x] = 0;
    }
    // The initialiser is positional, so it depends on the field order of IMGINFO. The record
    // points into pixels, which must outlive it and keep its size.
    IMGINFO info{sizeof(IMGINFO), pixels.data(), 0, 0, 32, 32, 32, 32 * 32, 8, 1, 0, 100, 100};
    BlankPageParam p{};
    p.size = sizeof(p);
    // 128 lies between the block's 0 and the ground's 230, so exactly the 16 block pixels count as
    // dark.
    p.darkLevel = 128;
    p.polarity = 1;
    EXPECT_EQ(blank(&info, &p), 0);
    EXPECT_EQ(p.darkPixels, 16);
    EXPECT_EQ(lastError(), 0u);
    // Just this field changes, so the failure below can be put down to it.
    info.lBps = 7;
    EXPECT_EQ(blank(&info, &p), -1);
    // The qualifier still finds the namespace, because lookup before :: ignores the local variable
    // of the same name.
    EXPECT_EQ(lastError(), vlmip::kErrorBadImage);
    ::FreeLibrary(vlmip);

    HMODULE tonemap = Load(L"ToneMap_Ex.dll");
    ASSERT_NE(tonemap, nullptr);
    auto bina = Bind<decltype(&Table_Bina_Ex)>(tonemap, "Table_Bina_Ex");
    // One bit per pixel: 32 pixels take 4 bytes a row, and 32 rows take the 128 bytes passed
    // below.
    std::vector<std::uint8_t> bits(4 * 32);
    // Success is 1 and failure 0 here, unlike the 0 and -1 of the blank page call above.
    EXPECT_EQ(bina({pixels.data(), 32, 32, 0, 0, 32, 32}, {bits.data(), 128, 4}, 0), 1);
    EXPECT_EQ(bina({nullptr, 32, 32, 0, 0, 32, 32}, {bits.data(), 128, 4}, 0), 0);
    ::FreeLibrary(tonemap);

    HMODULE pageturn = Load(L"PageTurn.dll");
    ASSERT_NE(pageturn, nullptr);
    auto paper = Bind<decltype(&fnGetPaperSize)>(pageturn, "fnGetPaperSize");
    PageTurnPaperSize size{};
    EXPECT_EQ(paper(nullptr, &size), -1);
    ::FreeLibrary(pageturn);
}

TEST(ImageModules, TheBinarisationEngineOwnsAHiddenWindowWhileLoaded) {
    HMODULE advbin = Load(L"advbin32.dll");
    ASSERT_NE(advbin, nullptr);
    // FindWindowW looks through top-level windows of other processes too, so another program
    // holding a window of this class and title would upset the last check.
    HWND window = ::FindWindowW(advbin::kWindowClass, advbin::kWindowTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(::IsWindowVisible(window));
    auto start = Bind<decltype(&StartADVBJOB32)>(advbin, "StartADVBJOB32");
    auto end = Bind<decltype(&EndADVBJOB32)>(advbin, "EndADVBJOB32");
    const std::int32_t job = start();
    EXPECT_NE(job, 0);
    EXPECT_EQ(end(job), 0);
    ::FreeLibrary(advbin);
    // This must follow FreeLibrary: the window is expected to go when the module's last reference
    // does.
    EXPECT_EQ(::FindWindowW(advbin::kWindowClass, advbin::kWindowTitle), nullptr);
}
