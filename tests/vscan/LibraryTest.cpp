// The built VlmVSMirva.dll, loaded by its bare name and bound by its export names, as the driver
// does; its switches come from the registry.
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Driver.h"

namespace {

struct Library {
    HMODULE module = LoadLibraryW(L"VlmVSMirva.dll");
    ~Library() {
        if (module != nullptr) FreeLibrary(module);
    }
    template <typename T>
    T Bind(const char* name) {
        return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    }
    rig::Api Exports() {
        return {Bind<decltype(rig::Api::ExecWrite)>("ExecWrite"),
                Bind<decltype(rig::Api::ExecRead)>("ExecRead"),
                Bind<decltype(rig::Api::ExecNone)>("ExecNone"),
                Bind<decltype(rig::Api::CreateVirtualScan)>("CreateVirtualScan"),
                Bind<decltype(rig::Api::DestroyVirtualScan)>("DestroyVirtualScan"),
                Bind<decltype(rig::Api::SetSenseData)>("SetSenseData"),
                Bind<decltype(rig::Api::GetSenseData)>("GetSenseData"),
                Bind<decltype(rig::Api::SetDriverInformation)>("SetDriverInformation")};
    }
};

/// A switch under the library's key, or under its subkey when one is named.
void SetSwitch(const wchar_t* subkey, const wchar_t* name, DWORD value) {
    std::wstring key = L"Software\\Velmo Electronics Inc.\\VlmVScan\\VlmVSMirva";
    if (*subkey != 0) key = key + L"\\" + subkey;
    ASSERT_EQ(
        RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), name, REG_DWORD, &value, sizeof value),
        ERROR_SUCCESS);
}

TEST(Library, ExportsTheElevenEntriesByName) {
    Library library;
    ASSERT_NE(library.module, nullptr);
    for (const char* name :
         {"ExecWrite", "ExecRead", "ExecNone", "CreateVirtualScan", "DestroyVirtualScan",
          "SetSenseData", "GetSenseData", "SetDriverInformation", "SetNotifyErrorInfo",
          "SetSimulationMode", "IsSimulationMode"}) {
        EXPECT_NE(GetProcAddress(library.module, name), nullptr) << name;
    }
}

TEST(Library, CalibratesAndDeliversAFlatGreyPage) {
    Library library;
    ASSERT_NE(library.module, nullptr);
    SetSwitch(L"Filter", L"CancelSRGB", 1);
    rig::Driver driver(true, library.Exports());
    driver.device.sheet = [](int, int, int) { return std::uint8_t{255}; };
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.device.calibrationScans, 8);
    const rig::Bytes page = driver.ReadPage();
    ASSERT_EQ(page.size(), 2550u * 300);
    EXPECT_GE(*std::min_element(page.begin(), page.end()), 241);
    EXPECT_LE(*std::max_element(page.begin(), page.end()), 245);
}

TEST(Library, ASwitchChangedBetweenBatchesCountsInTheNextOne) {
    Library library;
    ASSERT_NE(library.module, nullptr);
    SetSwitch(L"Filter", L"CancelSRGB", 1);
    SetSwitch(L"Filter", L"CancelEdge", 0);
    rig::Driver driver(true, library.Exports());
    driver.device.sheet = [](int, int x, int) {
        return static_cast<std::uint8_t>(x / 40 % 2 != 0 ? 220 : 40);
    };
    driver.device.pages = 3;
    driver.Setup(0, false, 3);  // edge emphasis on
    ASSERT_EQ(driver.SetWindow({}), 0);
    auto scan = [&] {
        EXPECT_EQ(driver.Scan(), 0);
        int failure = 0;
        rig::Bytes page = driver.ReadPage(&failure);
        EXPECT_EQ(failure, 0);
        return page;
    };
    const rig::Bytes sharpened = scan();
    SetSwitch(L"Filter", L"CancelEdge", 1);
    const rig::Bytes plain = scan();
    SetSwitch(L"Filter", L"CancelEdge", 0);
    const rig::Bytes sharpenedAgain = scan();
    ASSERT_EQ(sharpened.size(), 2550u * 300);
    EXPECT_NE(plain, sharpened);
    EXPECT_EQ(sharpenedAgain, sharpened);
}

TEST(Library, AJamReachesTheCallerAndTheNextBatchIsClean) {
    Library library;
    ASSERT_NE(library.module, nullptr);
    SetSwitch(L"General", L"CancelAdjustImageSensor", 1);
    rig::Driver driver(false, library.Exports());
    driver.device.failAfterLines = 50;
    driver.device.pages = 2;
    driver.Setup(0);
    ASSERT_EQ(driver.SetWindow({}), 0);
    ASSERT_EQ(driver.Scan(), 0);
    int failure = 0;
    EXPECT_TRUE(driver.ReadPage(&failure).empty());
    EXPECT_EQ(failure, 0x038001);
    driver.device.failAfterLines = -1;
    ASSERT_EQ(driver.Scan(), 0);
    EXPECT_EQ(driver.ReadPage().size(), 2550u * 300);
}

TEST(Library, ItsLogNamesTheThreadByItsSystemId) {
    char folder[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    const std::string log = std::string(folder) + "VlmVSMirva.log";
    std::remove(log.c_str());
    SetSwitch(L"", L"WriteLog", 1);
    {
        Library library;
        ASSERT_NE(library.module, nullptr);
        ASSERT_EQ(library.Exports().CreateVirtualScan(), 1);  // the first call opens the log
        library.Exports().DestroyVirtualScan();
    }
    SetSwitch(L"", L"WriteLog", 0);
    std::ifstream in(log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    char name[32];
    std::snprintf(name, sizeof name, "[APPLI   :%08lx]", GetCurrentThreadId());
    EXPECT_NE(text.str().find(name), std::string::npos) << name << " in\n" << text.str();
}

TEST(Library, UnderAnotherFileNameKeepsItsSwitchesAndItsLogUnderThatName) {
    wchar_t built[MAX_PATH + 1] = {};
    {
        Library library;
        ASSERT_NE(library.module, nullptr);
        ASSERT_NE(GetModuleFileNameW(library.module, built, MAX_PATH), 0u);
    }
    char folder[MAX_PATH + 1] = {};
    ASSERT_NE(GetTempPathA(MAX_PATH, folder), 0u);
    const std::string copy = std::string(folder) + "VlmVSCopy.dll";
    const std::string log = std::string(folder) + "VlmVSCopy.log";
    ASSERT_TRUE(CopyFileW(built, std::wstring(copy.begin(), copy.end()).c_str(), FALSE));
    std::remove(log.c_str());
    const wchar_t* key = L"Software\\Velmo Electronics Inc.\\VlmVScan\\VlmVSCopy";
    DWORD on = 1;
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, L"WriteLog", REG_DWORD, &on, sizeof on),
              ERROR_SUCCESS);
    HMODULE module = LoadLibraryA(copy.c_str());
    ASSERT_NE(module, nullptr);
    auto create = reinterpret_cast<decltype(&::CreateVirtualScan)>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateVirtualScan")));
    auto destroy = reinterpret_cast<decltype(&::DestroyVirtualScan)>(
        reinterpret_cast<void*>(GetProcAddress(module, "DestroyVirtualScan")));
    ASSERT_TRUE(create != nullptr && destroy != nullptr);
    EXPECT_EQ(create(), 1);  // the first call opens the log
    destroy();
    FreeLibrary(module);
    RegDeleteTreeW(HKEY_CURRENT_USER, key);
    DeleteFileA(copy.c_str());
    std::ifstream in(log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Name = VlmVSCopy.log"), std::string::npos) << text.str();
}

}  // namespace
