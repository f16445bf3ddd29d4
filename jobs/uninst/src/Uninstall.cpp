// The exports of JobUninst.dll: what the installer calls when the job feature is removed. No step
// reports failure; the installer always receives 0.

#include <windows.h>

#include <string>

#include "common/UniqueHandle.h"
#include "uninst/UninstallSteps.h"

namespace {

constexpr const char* kIniName = "JobUninst.log";
constexpr const char* kSection = "JobUninst";
constexpr DWORD kIniBuffer = 1024;
constexpr DWORD kWatcherWait = 10000;

std::string ReadSetting(const std::string& ini, const char* key) {
    std::string text(kIniBuffer, '\0');
    const DWORD length =
        ::GetPrivateProfileStringA(kSection, key, "", text.data(), kIniBuffer, ini.c_str());
    text.resize(length);
    return text;
}

void UnregisterLaunchApplication(const std::string& folder, const std::string& name) {
    using UnregisterFn = int(WINAPI*)(const char*);
    qx::UniqueModule utility(::LoadLibraryA((folder + "KoStiUtl.dll").c_str()));
    if (!utility) return;
    auto unregister = reinterpret_cast<UnregisterFn>(
        reinterpret_cast<void*>(::GetProcAddress(utility.Get(), "StiUnregisterLaunchApplication")));
    if (unregister) unregister(name.c_str());
}

void CloseWatcher(std::string commandLine) {
    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                          NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process))
        return;
    ::CloseHandle(process.hThread);
    ::WaitForSingleObject(process.hProcess, kWatcherWait);
    ::CloseHandle(process.hProcess);
}

void RunUninstallSteps(const std::string& given) {
    const std::string folder = uninst::FolderOf(uninst::WithoutQuotes(given));
    const std::string ini = folder + kIniName;
    UnregisterLaunchApplication(folder, ReadSetting(ini, "StiUnregName"));
    const std::string watcher = ReadSetting(ini, "StationedAppName");
    const std::string option = ReadSetting(ini, "OptionDllOfStationedApp");
    CloseWatcher(uninst::WatcherCloseCommand(folder, watcher, option));
}

}  // namespace

extern "C" int WINAPI UninstInitialize(int, int, int) {
    try {
        if (auto path = uninst::FindSwitchValue(::GetCommandLineA())) RunUninstallSteps(*path);
    } catch (...) {
    }
    return 0;
}

extern "C" int WINAPI JobUninstX(const char* path) {
    try {
        RunUninstallSteps(path ? path : "");
    } catch (...) {
    }
    return 0;
}

extern "C" int WINAPI UninstUnInitialize(int, int, int) { return 0; }
