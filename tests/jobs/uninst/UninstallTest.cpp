// The uninstall library in an installation folder with blanks in its name: it calls the still-image
// utility library, then closes the running watcher.

#include <gtest/gtest.h>

#include <string>

#include "common/UniqueHandle.h"

namespace {

std::wstring StagedFile(const wchar_t* name, const wchar_t* subfolder = L"") {
    HMODULE self = ::LoadLibraryW(L"JobUninst.dll");
    wchar_t path[MAX_PATH];
    ::GetModuleFileNameW(self, path, MAX_PATH);
    std::wstring folder(path);
    folder.resize(folder.rfind(L'\\') + 1);
    return folder + subfolder + name;
}

std::string Recorded() {
    char text[256] = {};
    DWORD size = sizeof(text);
    if (::RegGetValueA(HKEY_CURRENT_USER, "Software\\QX410 Stand-ins\\KoStiUtl", "Unregistered",
                       RRF_RT_REG_SZ, nullptr, text, &size))
        return "(none)";
    return text;
}

}  // namespace

TEST(Uninstall, UnregistersTheLaunchAndClosesTheWatcher) {
    const std::wstring folder = L"C:\\Program Files\\Velmo Job Kit\\";
    ::CreateDirectoryW(L"C:\\Program Files", nullptr);
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr) ||
                ::GetLastError() == ERROR_ALREADY_EXISTS);
    ASSERT_TRUE(::CopyFileW(StagedFile(L"KoStiUtl.dll", L"platform\\").c_str(),
                            (folder + L"KoStiUtl.dll").c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW(StagedFile(L"JobWatch.exe").c_str(), (folder + L"JobWatch.exe").c_str(),
                            FALSE));
    const std::wstring ini = folder + L"JobUninst.log";
    ::WritePrivateProfileStringW(L"JobUninst", L"StiUnregName", L"QX-410 Job Runner", ini.c_str());
    ::WritePrivateProfileStringW(L"JobUninst", L"StationedAppName", L"JobWatch.exe", ini.c_str());
    ::WritePrivateProfileStringW(L"JobUninst", L"OptionDllOfStationedApp", L"QX410.dll QX-410",
                                 ini.c_str());

    // A watcher waiting for a service that is not there; on a loaded machine its window may take
    // seconds to come.
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring line = L"\"" + folder + L"JobWatch.exe\" QX410.dll QX-410";
    ASSERT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info));
    ::CloseHandle(info.hThread);
    qx::UniqueKernelHandle watcher(info.hProcess);
    for (int i = 0;
         i < 400 &&
         !::FindWindowW(nullptr, L"Window NameQX410.dllda788136-b6d8-483b-b156-4a7a082c41bf");
         ++i)
        ::Sleep(50);

    HMODULE library = ::LoadLibraryW(L"JobUninst.dll");
    auto uninstall = reinterpret_cast<int(WINAPI*)(const char*)>(
        reinterpret_cast<void*>(::GetProcAddress(library, "JobUninstX")));
    auto initialize = reinterpret_cast<int(WINAPI*)(int, int, int)>(
        reinterpret_cast<void*>(::GetProcAddress(library, "UninstInitialize")));
    ASSERT_TRUE(uninstall && initialize);
    EXPECT_EQ(initialize(0, 0, 0), 0);  // this process has no -c switch: nothing happens
    EXPECT_EQ(Recorded(), "(none)");

    EXPECT_EQ(uninstall("\"C:\\Program Files\\Velmo Job Kit\\JobUninst.dll\""), 0);
    EXPECT_EQ(Recorded(), "QX-410 Job Runner");
    EXPECT_EQ(::WaitForSingleObject(watcher.Get(), 0), WAIT_OBJECT_0);

    // Without a watcher name the command does not start; the call still answers 0.
    ::WritePrivateProfileStringW(L"JobUninst", L"StationedAppName", nullptr, ini.c_str());
    EXPECT_EQ(uninstall("C:\\Program Files\\Velmo Job Kit\\JobUninst.dll"), 0);
    EXPECT_EQ(uninstall("Q:\\nowhere\\JobUninst.dll"), 0);
}
