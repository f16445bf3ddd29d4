// The dialog engine finds the page-size, preference and batch-separation callbacks and push
// buttons by name on the driver module: each must be exported under the name that its dialog
// template or control text gives.

#include <gtest/gtest.h>
#include <windows.h>

namespace {

TEST(ModuleExports, TheTagDialogsAndTheirButtonsAreFoundByName) {
    HMODULE module = ::LoadLibraryW(L"QX410.pxn");
    ASSERT_NE(module, nullptr) << "error " << ::GetLastError();
    for (const char* name :
         {"_PAGESIZEDIALOG_start@8", "_PAGESIZEDIALOG_exit@8", "_PAGESIZEDIALOG_exitcancel@8",
          "_PREFERENCEDIALOG_start@8", "_PREFERENCEDIALOG_exit@8", "_PREFERENCEDIALOG_exitcancel@8",
          "_EXTENDEDBATCHSEPDIALOG_start@8", "SDKAddPageSize", "SDKDeletePageSize",
          "SDKCustomAutoSize", "SDKAddPreference", "SDKDeletePreference", "SDKGammaDlgFunc",
          "SDKOpenGammaFunc"})
        EXPECT_NE(::GetProcAddress(module, name), nullptr) << name;
    ::FreeLibrary(module);
}

}  // namespace
