// The system as the installation leaves it in every fresh prefix: each module in its folder,
// registered where Windows looks, and the driver set for the simulated scanner, so that a host
// that opens the scanner's TWAIN source gets a running driver without any dialog.

#include <gtest/gtest.h>

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <wrl/client.h>

#include <string>

#include "twain/Twain.h"

namespace {

std::string Known(int csidl) {
    char folder[MAX_PATH] = {};
    return SUCCEEDED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder))
               ? folder
               : "";
}

const std::string& WindowsFolder() {
    static const std::string folder = Known(CSIDL_WINDOWS);
    return folder;
}

const std::string& JobKit() {
    static const std::string folder =
        Known(CSIDL_PROGRAM_FILES) + "\\Velmo Electronics\\QX410 Job Kit\\";
    return folder;
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string RegistryText(HKEY root, const std::string& key, const char* value) {
    char text[1024] = {};
    DWORD size = sizeof text;
    return ::RegGetValueA(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text, &size) ==
                   ERROR_SUCCESS
               ? text
               : "";
}

}  // namespace

TEST(InstalledSystem, EveryModuleLiesInItsFolder) {
    const std::string programs = Known(CSIDL_PROGRAM_FILES) + "\\Velmo Electronics\\";
    const std::string files[] = {
        WindowsFolder() + "\\ridirad\\QX410.pxn",
        WindowsFolder() + "\\twain_32\\Velmo\\VelmoQX410.ds",
        programs + "QX410\\VlmVSMirva.dll",
        programs + "Shared Files\\JobCommon.dll",
        JobKit() + "JobEnroll.exe",
        JobKit() + "JobEnrollUI.dll",
        JobKit() + "QX410Job.exe",
        JobKit() + "JobWatch.exe",
        JobKit() + "QX410.dll",
        JobKit() + "JobUninst.dll",
        JobKit() + "JobUninst.log",
        WindowsFolder() +
            "\\Sysnative\\QX41SVC.dll",  // 64-bit: the system folder of 64-bit processes
        WindowsFolder() + "\\Sysnative\\QX41CPL.dll",
    };
    for (const std::string& file : files) EXPECT_TRUE(Exists(file)) << file;
}

TEST(InstalledSystem, TheComLibrariesAreRegisteredFromTheirFolders) {
    ASSERT_TRUE(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    // COM stays for the process: each object goes at the end of its row.
    const struct {
        const wchar_t* progId;
        std::string server;
    } cases[] = {
        {L"JobCommon.Jobs",
         Known(CSIDL_PROGRAM_FILES) + "\\Velmo Electronics\\Shared Files\\JobCommon.dll"},
        {L"JobEnrollUI.JobEnrollGUI", JobKit() + "JobEnrollUI.dll"},
    };
    for (const auto& c : cases) {
        CLSID clsid{};
        ASSERT_EQ(::CLSIDFromProgID(c.progId, &clsid), S_OK) << c.server;
        wchar_t wide[64] = {};
        ::StringFromGUID2(clsid, wide, 64);
        const std::string key =
            "CLSID\\" + std::string(wide, wide + ::lstrlenW(wide)) + "\\InprocServer32";
        EXPECT_EQ(
            ::lstrcmpiA(RegistryText(HKEY_CLASSES_ROOT, key, nullptr).c_str(), c.server.c_str()), 0)
            << RegistryText(HKEY_CLASSES_ROOT, key, nullptr);
        Microsoft::WRL::ComPtr<IUnknown> object;
        EXPECT_EQ(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&object)),
                  S_OK)
            << c.server;
    }
}

TEST(InstalledSystem, TheWatcherStartsWithWindowsWithTheModelsPlugIn) {
    EXPECT_EQ(RegistryText(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                           "VELMO QX410 JobWatch"),
              "\"" + JobKit() + "JobWatch.exe\" QX410.dll QX-410");
    // What the uninstaller reads to undo it.
    char option[256] = {};
    ::GetPrivateProfileStringA("JobUninst", "OptionDllOfStationedApp", "", option, sizeof option,
                               (JobKit() + "JobUninst.log").c_str());
    EXPECT_STREQ(option, "QX410.dll QX-410");
}

TEST(InstalledSystem, TheScannersTwainSourceOpensTheDriverWithoutAsking) {
    HMODULE manager = ::LoadLibraryA((WindowsFolder() + "\\twain_32.dll").c_str());
    ASSERT_TRUE(manager);
    auto entry = reinterpret_cast<DSMENTRYPROC>(
        reinterpret_cast<void*>(::GetProcAddress(manager, "DSM_Entry")));
    ASSERT_TRUE(entry);
    HWND window =
        ::CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    TW_IDENTITY app{};
    app.ProtocolMajor = 1;
    app.ProtocolMinor = 9;
    app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    lstrcpyA(app.ProductName, "Installed system test");
    ASSERT_EQ(entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &window), TWRC_SUCCESS);
    TW_IDENTITY source{};
    lstrcpyA(source.ProductName, "Velmo QX-410 TWAIN");
    // The source starts the driver here: unconfigured, it would open its configuration dialog.
    ASSERT_EQ(entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source), TWRC_SUCCESS);
    EXPECT_TRUE(::GetModuleHandleA((WindowsFolder() + "\\ridirad\\QX410.pxn").c_str()))
        << "the source loads the driver from the ISIS run time's driver folder";
    // The client classes address the close to the source, as this manager expects.
    EXPECT_EQ(entry(&app, &source, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source), TWRC_SUCCESS);
    EXPECT_EQ(entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &window), TWRC_SUCCESS);
    ::DestroyWindow(window);
}
