// The export of QX41CPL.dll: the still-image control panel asks it for its pages.

#include <windows.h>
#include <prsht.h>
#include <sti.h>

#include "MaintenancePage.h"
#include "common/Boundary.h"

namespace {

constexpr WORD kPageTemplate = 109;

HMODULE g_module = nullptr;
HMODULE g_richEdit = nullptr;
cpl::CMaintenancePage g_page;  // one page per process

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        ::DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && !reserved && g_richEdit) {
        ::FreeLibrary(g_richEdit);
    }
    return TRUE;
}

// The notes are a rich-edit control: without its library the page is not offered. The library is
// bound here, at first use, rather than while this one loads.
extern "C" int WINAPI EnumStiPropPages(STI_DEVICE_INFORMATIONW* information,
                                       LPFNADDPROPSHEETPAGE addPage, LPARAM data) {
    return qx::AtBoundary(0, [&] {
        if (!g_richEdit) g_richEdit = ::LoadLibraryW(L"RICHED32.DLL");
        if (!g_richEdit || !addPage) return 0;
        g_page.SetDeviceInformation(information);
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof(page);
        page.dwFlags = PSP_DEFAULT;
        page.hInstance = g_module;
        page.pszTemplate = MAKEINTRESOURCEW(kPageTemplate);
        g_page.ServePage(page);
        HPROPSHEETPAGE created = ::CreatePropertySheetPageW(&page);
        if (!created) return 0;
        if (addPage(created, data)) return 1;
        ::DestroyPropertySheetPage(created);
        return 0;
    });
}
