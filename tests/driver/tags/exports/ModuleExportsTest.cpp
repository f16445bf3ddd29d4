// The dialog engine finds the page-size, preference and batch-separation callbacks and push
// buttons by name on the driver module: each must be exported under the name that its dialog
// template or control text gives.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "dialogs/Template.h"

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

// The area dialogs carry the add and delete buttons of custom page sizes, and the functions their
// control texts name are exported.
TEST(ModuleExports, TheAreaDialogsCarryTheCustomPageSizeButtons) {
    HMODULE module = ::LoadLibraryW(L"QX410.pxn");
    ASSERT_NE(module, nullptr) << "error " << ::GetLastError();
    for (const wchar_t* dialog : {L"AREADIALOG", L"EXTENDEDAREADIALOG", L"TAB_SCANAREA_SETTING"}) {
        HRSRC found = ::FindResourceW(module, dialog, MAKEINTRESOURCEW(5));
        ASSERT_NE(found, nullptr) << "no template";
        const auto* bytes =
            static_cast<const std::uint8_t*>(::LockResource(::LoadResource(module, found)));
        const auto tmpl = sdk::ReadTemplate({bytes, ::SizeofResource(module, found)});
        ASSERT_TRUE(tmpl.has_value());
        std::string add, remove;
        for (const sdk::SDKDlgItemC& item : tmpl->items) {
            // Window class names compare without case; the resource compiler writes capitals.
            std::string className(item.className.begin(), item.className.end());
            if (::lstrcmpiA(className.c_str(), "SDKPushFunc") != 0) continue;
            const std::string title(item.title.begin(), item.title.end());
            if (title.starts_with("SDKAddPageSize,")) add = title;
            if (title.starts_with("SDKDeletePageSize,")) remove = title;
        }
        EXPECT_EQ(add, "SDKAddPageSize,Custom...,AddPageSizeEnabled");
        EXPECT_EQ(remove, "SDKDeletePageSize,Delete,DeletePageSizeEnabled");
    }
    ::FreeLibrary(module);
}

}  // namespace
