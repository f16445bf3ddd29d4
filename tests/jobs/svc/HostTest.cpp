// A 64-bit event host of the test's own: the real QX41SVC.dll over the simulated scanner, with the
// real 32-bit watcher, plug-in and job store, and the reminder in a process of the library runner.

#include <gtest/gtest.h>

#include <sti.h>
#include <tlhelp32.h>

#include <cstring>
#include <string>

#include "common/UniqueHandle.h"
#include "sim/Control.h"
#include "sim/Fronts.h"
#include "svc/ScannerData.h"
#include "testsupport/Picture.h"

namespace {

using GetNotificationFn = GUID(WINAPI*)(IStiDevice*);
using InitializeFn = int(WINAPI*)(void*, HKEY);
using DeviceArrivalFn = int(WINAPI*)(IStiDevice*);
using ShutDownFn = int(WINAPI*)(HWND, HINSTANCE, LPSTR, int);

constexpr GUID kJobRun = {
    0x183085B1, 0x6162, 0x4858, {0x8B, 0x40, 0xBF, 0x43, 0x88, 0x9F, 0xA6, 0xBA}};
constexpr GUID kLauncher3 = {
    0x8EE5DA64, 0xAF0A, 0x4CC2, {0xBD, 0xE5, 0x69, 0x0A, 0x90, 0x89, 0x03, 0xCD}};

template <typename T>
T Export(HMODULE module, const char* name) {
    return reinterpret_cast<T>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

struct Process {
    qx::UniqueKernelHandle handle;
    bool Ended(DWORD milliseconds) const {
        return ::WaitForSingleObject(handle.Get(), milliseconds) == WAIT_OBJECT_0;
    }
};

Process Start(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    EXPECT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info))
        << testing::PrintToString(commandLine);
    if (info.hThread) ::CloseHandle(info.hThread);
    return Process{qx::UniqueKernelHandle(info.hProcess)};
}

class Host : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_library = ::LoadLibraryW(L"QX41SVC.dll");
        ASSERT_TRUE(s_library);
        IStillImageW* stillImage = nullptr;
        ASSERT_EQ(
            ::StiCreateInstanceW(::GetModuleHandleW(nullptr), STI_VERSION, &stillImage, nullptr),
            S_OK);
        ASSERT_EQ(stillImage->CreateDevice(const_cast<LPWSTR>(sim::kInternalName),
                                           STI_DEVICE_CREATE_BOTH, &s_device, nullptr),
                  S_OK);
        stillImage->Release();
    }

    // The device's warning count, handed to the library as the host does at Initialize.
    void SetWarnCount(DWORD count) {
        HKEY data = nullptr;
        ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QX410 test device\\DeviceData",
                                    0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &data, nullptr),
                  ERROR_SUCCESS);
        ::RegSetValueExW(data, L"RollerWarnCount", 0, REG_DWORD,
                         reinterpret_cast<const BYTE*>(&count), 4);
        ::RegCloseKey(data);
        HKEY device = nullptr;
        ::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\QX410 test device", 0, KEY_READ, &device);
        EXPECT_EQ(Export<InitializeFn>(s_library, "Initialize")(nullptr, device), 1);
        ::RegCloseKey(device);
    }

    GUID Press(sim::PanelKey key) {
        sim::Control::PressButton(key);
        return Export<GetNotificationFn>(s_library, "GetNotification")(s_device);
    }

    static HMODULE s_library;
    static IStiDevice* s_device;
};

HMODULE Host::s_library = nullptr;
IStiDevice* Host::s_device = nullptr;

// Every wait of the test on another process has an end, so that a server that stops answering
// fails its test instead of the whole program's time limit.
constexpr DWORD kAnswerLimit = 15000;

// One 4-byte transfer on an overlapped pipe handle; false when it failed or took too long.
bool Transfer(HANDLE pipe, std::int32_t& value, bool write) {
    qx::UniqueKernelHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (!done) return false;
    OVERLAPPED transfer{};
    transfer.hEvent = done.Get();
    DWORD moved = 0;
    const BOOL finished = write ? ::WriteFile(pipe, &value, 4, &moved, &transfer)
                                : ::ReadFile(pipe, &value, 4, &moved, &transfer);
    if (!finished) {
        if (::GetLastError() != ERROR_IO_PENDING) return false;
        if (::WaitForSingleObject(done.Get(), kAnswerLimit) != WAIT_OBJECT_0) {
            ::CancelIoEx(pipe, &transfer);
            ::GetOverlappedResult(pipe, &transfer, &moved, TRUE);  // the record must outlive it
            return false;
        }
        if (!::GetOverlappedResult(pipe, &transfer, &moved, FALSE)) return false;
    }
    return moved == 4;
}

std::int32_t AskRunnerForButton() {
    qx::UniqueKernelHandle pipe(::CreateFileW(L"\\\\.\\pipe\\QX-410 Service Pipe for JobRunner",
                                              GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                              OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr));
    if (!pipe) return -1;
    std::int32_t request = 2;
    std::int32_t value = -1;
    if (!Transfer(pipe.Get(), request, true) || !Transfer(pipe.Get(), value, false)) return -1;
    std::int32_t end = 5;
    Transfer(pipe.Get(), end, true);
    return value;
}

// Presses a dialog's button as a click would, waiting no longer than a hung dialog deserves.
void Click(HWND dialog, int control) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(::GetDlgItem(dialog, control), BM_CLICK, 0, 0, SMTO_NORMAL, kAnswerLimit,
                          &result);
}

// What the reminder process shares with the event host.
struct SharedView {
    qx::UniqueKernelHandle mapping{::OpenFileMappingW(
        FILE_MAP_ALL_ACCESS, FALSE, L"Global\\QX410 Shared Memory for UserMessage")};
    std::uint32_t Field(std::size_t offset) {
        std::uint32_t value = 0;
        if (auto* view = static_cast<std::uint8_t*>(
                ::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 72))) {
            std::memcpy(&value, view + offset, 4);
            ::UnmapViewOfFile(view);
        }
        return value;
    }
    std::string ProductName() {
        std::string name;
        if (auto* view =
                static_cast<char*>(::MapViewOfFile(mapping.Get(), FILE_MAP_READ, 0, 0, 72))) {
            name.assign(view + 36, strnlen(view + 36, 16));
            ::UnmapViewOfFile(view);
        }
        return name;
    }
};

/// Whether a resident reminder holds its mutex within 10 s: it runs, and a second one would end.
bool ReminderRuns() {
    for (int i = 0; i < 100; ++i) {
        if (qx::UniqueKernelHandle mutex{
                ::OpenMutexW(SYNCHRONIZE, FALSE, L"QX41SVC_EntryPointUserMessage")})
            return true;
        ::Sleep(100);
    }
    return false;
}

HWND WaitForWindow(const std::wstring& title, DWORD milliseconds) {
    for (DWORD waited = 0; waited < milliseconds; waited += 100) {
        if (HWND window = ::FindWindowW(nullptr, title.c_str())) return window;
        ::Sleep(100);
    }
    return nullptr;
}

}  // namespace

TEST_F(Host, AScanJobsButtonStartsTheRunnerOnlyWithALiveWatcher) {
    // The first event starts the servers; no watcher has polled yet.
    EXPECT_EQ(Press(sim::PanelKey::JobButton3), kLauncher3);

    Process watcher = Start(L"JobWatch.exe QX410.dll QX-410");
    // Each press may wait up to 10 s for the watcher's answer: the attempts end on a deadline.
    GUID result = kLauncher3;
    const ULONGLONG deadline = ::GetTickCount64() + 20000;
    while (::IsEqualGUID(result, kLauncher3) && ::GetTickCount64() < deadline) {
        ::Sleep(250);
        result = Press(sim::PanelKey::JobButton3);
    }
    // The empty store got its default jobs: button 3 saves to the PC.
    EXPECT_EQ(result, kJobRun);
    EXPECT_EQ(AskRunnerForButton(), 3);

    EXPECT_TRUE(Start(L"JobWatch.exe CLOSE QX410.dll QX-410").Ended(30000));
    EXPECT_TRUE(watcher.Ended(10000));
}

TEST_F(Host, TheReminderShowsOnceTheCountReachesTheLimitUntilTheRollersAreReset) {
    // The warning count is the device's roller count, so that the message is due.
    const DWORD rollerCount =
        svc::CountersFromServicePage0(sim::Control::ServicePage(0)).rollerPages;
    SetWarnCount(rollerCount);
    EXPECT_EQ(Export<DeviceArrivalFn>(s_library, "DeviceArrival")(s_device), 1);

    SharedView shared;
    ASSERT_TRUE(shared.mapping);
    EXPECT_EQ(shared.Field(16), rollerCount);
    EXPECT_EQ(shared.Field(20), rollerCount);
    const std::wstring title = [&] {
        const std::string name = shared.ProductName();
        return std::wstring(name.begin(), name.end()) + L" Attention!";
    }();

    Process reminder = Start(L"rundll32.exe QX41SVC.dll,EntryPointUserMessage");
    HWND dialog = WaitForWindow(title, 10000);
    ASSERT_TRUE(dialog) << testing::PrintToString(title);
    EXPECT_TRUE(testsupport::SavePicture(dialog, L"roller-reminder"));
    EXPECT_TRUE(
        Start(L"rundll32.exe QX41SVC.dll,EntryPointUserMessage").Ended(10000));  // only one runs
    Click(dialog, 1002);
    Click(dialog, IDOK);
    for (int i = 0; i < 50 && shared.Field(12) != 0; ++i) ::Sleep(100);
    EXPECT_EQ(shared.Field(12), 0u);

    DWORD notDisplay = 0;
    DWORD size = sizeof(notDisplay);
    for (int i = 0; i < 50 && notDisplay == 0; ++i) {
        ::Sleep(100);
        ::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Velmo Electronics Inc.\\QX41SVC",
                       L"Not display any more", RRF_RT_REG_DWORD, nullptr, &notDisplay, &size);
    }
    EXPECT_EQ(notDisplay, 1u);

    // "Do not show" holds across arrivals while the reset stamp stays.
    EXPECT_EQ(Export<DeviceArrivalFn>(s_library, "DeviceArrival")(s_device), 1);
    EXPECT_FALSE(WaitForWindow(title, 1500));

    // A roller reset on the device changes the stamp: the message comes back once it is due.
    auto reset = sim::Control::ServicePage(0);
    svc::ResetRollerCounters(reset, 0x5F000000);
    const auto request =
        svc::BuildEscapeRequest(svc::kSendServicePage0, svc::Direction::Out, reset, 128);
    std::uint8_t reply[72] = {};
    DWORD returned = 0;
    ASSERT_EQ(s_device->Escape(1, const_cast<std::uint8_t*>(request.data()),
                               static_cast<DWORD>(request.size()), reply, sizeof(reply), &returned),
              S_OK);
    SetWarnCount(0);
    EXPECT_EQ(Export<DeviceArrivalFn>(s_library, "DeviceArrival")(s_device), 1);
    dialog = WaitForWindow(title, 10000);
    ASSERT_TRUE(dialog);
    Click(dialog, IDCANCEL);
    DWORD_PTR ended = 0;
    ::SendMessageTimeoutW(dialog, WM_COMMAND, IDCANCEL, 0, SMTO_NORMAL, kAnswerLimit, &ended);

    Export<ShutDownFn>(s_library, "EntryPointUserMessageShutDown")(nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(reminder.Ended(15000));
    EXPECT_EQ(shared.Field(32), 0u);

    // The display entry shows nothing below the limit, and ends after about 2 s with a resident
    // reminder.
    SetWarnCount(1000000000);
    Process resident = Start(L"rundll32.exe QX41SVC.dll,EntryPointUserMessage");
    ASSERT_TRUE(ReminderRuns());
    Process display = Start(L"rundll32.exe QX41SVC.dll,EntryPointUserMessageDisplay");
    EXPECT_FALSE(WaitForWindow(title, 1500));
    EXPECT_TRUE(display.Ended(15000));
    EXPECT_TRUE(resident.Ended(15000));
    EXPECT_EQ(shared.Field(32), 0u);
}

TEST_F(Host, InstallingWritesTheRunValueAndStartsTheReminder) {
    using InstFn = int(WINAPI*)(HWND, HINSTANCE, LPSTR, int);
    EXPECT_EQ(Export<InstFn>(s_library, "EntryPointInst")(nullptr, nullptr, nullptr, 0), 1);
    wchar_t command[128] = {};
    DWORD size = sizeof(command);
    EXPECT_EQ(
        ::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                       L"VELMO QX410 SVC", RRF_RT_REG_SZ, nullptr, command, &size),
        ERROR_SUCCESS);
    EXPECT_STREQ(command, L"rundll32.exe QX41SVC.dll,EntryPointUserMessage");
    EXPECT_TRUE(ReminderRuns());
    Export<ShutDownFn>(s_library, "EntryPointUserMessageShutDown")(nullptr, nullptr, nullptr, 0);
    SharedView shared;
    for (int i = 0; i < 50 && shared.Field(32) != 0; ++i) ::Sleep(100);
    EXPECT_EQ(shared.Field(32), 0u);  // the reminder took the request and closed
}

// Whoever installs may run from a folder that others can write to: the reminder it starts is the
// system's library runner, not a rundll32.exe that lies in its current folder.
TEST_F(Host, InstallingStartsTheSystemsLibraryRunnerNotOneInTheCurrentFolder) {
    const auto reminderHere = [] {
        return static_cast<bool>(qx::UniqueKernelHandle{
            ::OpenMutexW(SYNCHRONIZE, FALSE, L"QX41SVC_EntryPointUserMessage")});
    };
    for (int i = 0; i < 100 && reminderHere(); ++i) ::Sleep(100);  // the last test's reminder ends
    ASSERT_FALSE(reminderHere());
    wchar_t system[MAX_PATH] = {};
    ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"qx-planted-runner";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring planted = folder + L"\\rundll32.exe";
    ASSERT_TRUE(
        ::CopyFileW((std::wstring(system) + L"\\rundll32.exe").c_str(), planted.c_str(), FALSE));
    wchar_t before[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(::SetCurrentDirectoryW(folder.c_str()));
    using InstFn = int(WINAPI*)(HWND, HINSTANCE, LPSTR, int);
    const int started = Export<InstFn>(s_library, "EntryPointInst")(nullptr, nullptr, nullptr, 0);
    ::SetCurrentDirectoryW(before);
    EXPECT_EQ(started, 1);
    EXPECT_TRUE(ReminderRuns());

    int fromPlanted = 0;
    qx::UniqueKernelHandle snapshot(::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = ::Process32FirstW(snapshot.Get(), &entry); more;
         more = ::Process32NextW(snapshot.Get(), &entry)) {
        qx::UniqueKernelHandle process(
            ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID));
        wchar_t image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (process && ::QueryFullProcessImageNameW(process.Get(), 0, image, &size) &&
            _wcsicmp(image, planted.c_str()) == 0)
            ++fromPlanted;
    }
    EXPECT_EQ(fromPlanted, 0);

    Export<ShutDownFn>(s_library, "EntryPointUserMessageShutDown")(nullptr, nullptr, nullptr, 0);
    for (int i = 0; i < 100 && reminderHere(); ++i) ::Sleep(100);
    ::DeleteFileW(planted.c_str());
    ::RemoveDirectoryW(folder.c_str());
}
