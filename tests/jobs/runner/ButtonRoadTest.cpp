// One press of job button 3 on the simulated scanner, through every real process on its way: the
// event library in this 64-bit host, the watcher with the model plug-in and the job store and its
// default jobs, the runner, the TWAIN source manager and the scanner's source over the driver
// module, down to the page files.

#include <gtest/gtest.h>

#include <shlobj.h>
#include <sti.h>

#include <cstring>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "common/UniqueHandle.h"
#include "sim/Control.h"
#include "sim/Fronts.h"

namespace {

using GetNotificationFn = GUID(WINAPI*)(IStiDevice*);

constexpr GUID kJobRun = {
    0x183085B1, 0x6162, 0x4858, {0x8B, 0x40, 0xBF, 0x43, 0x88, 0x9F, 0xA6, 0xBA}};

// Every wait on another process has an end, and together they end well within the program's time
// limit (240 s): a step that stops answering fails the test with its name instead.
constexpr DWORD kWatcherAnswerLimit = 40000;  // each press may itself wait 10 s for the watcher
constexpr DWORD kRunnerLimit = 120000;
constexpr DWORD kBoxAnswerLimit = 5000;
constexpr DWORD kWatcherCloseLimit = 30000;

/// A point in time some milliseconds ahead.
class Deadline {
public:
    explicit Deadline(DWORD milliseconds) : m_end(::GetTickCount64() + milliseconds) {}
    bool Passed() const { return ::GetTickCount64() >= m_end; }

private:
    ULONGLONG m_end;
};

struct Process {
    qx::UniqueKernelHandle handle;
    bool Ended(DWORD milliseconds) const {
        return ::WaitForSingleObject(handle.Get(), milliseconds) == WAIT_OBJECT_0;
    }
    DWORD ExitCode() const {
        DWORD code = 0;
        ::GetExitCodeProcess(handle.Get(), &code);
        return code;
    }
};

/// Starts a program; its error output goes to `errors` when one is given.
Process Start(const std::wstring& commandLine, HANDLE errors = nullptr) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (errors) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdError = errors;
    }
    PROCESS_INFORMATION info{};
    std::wstring line = commandLine;
    EXPECT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, errors != nullptr, 0,
                                 nullptr, nullptr, &startup, &info))
        << testing::PrintToString(commandLine);
    if (info.hThread) ::CloseHandle(info.hThread);
    return Process{qx::UniqueKernelHandle(info.hProcess)};
}

/// The staged deliverables: this program lies in build/win64/tests, they in build/stage.
std::wstring StageFolder() {
    wchar_t path[MAX_PATH] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    for (int i = 0; i < 3; ++i) folder = folder.substr(0, folder.rfind(L'\\'));
    return folder + L"\\stage\\";
}

std::set<std::wstring> Bitmaps(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    HANDLE search = ::FindFirstFileW((folder + L"\\*.bmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.insert(folder + L"\\" + found.cFileName);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
}

struct BoxSearch {
    DWORD process;
    HWND box = nullptr;
};

BOOL CALLBACK FindBox(HWND window, LPARAM context) {
    auto& search = *reinterpret_cast<BoxSearch*>(context);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (process != search.process || !::IsWindowVisible(window) || std::wcscmp(name, L"#32770"))
        return TRUE;
    search.box = window;
    return FALSE;
}

/// Answers every box that the runner's process shows with OK, as a person would, and keeps its
/// caption and text. The texts are read as another process's windows are, without a message
/// that a hung runner would never answer.
void AnswerRunnerBoxes(const Process& runner, std::vector<std::wstring>& texts) {
    for (;;) {
        BoxSearch search{::GetProcessId(runner.handle.Get())};
        ::EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (!search.box) return;
        wchar_t caption[256] = {}, text[1024] = {};
        ::GetWindowTextW(search.box, caption, 256);
        ::GetWindowTextW(::GetDlgItem(search.box, 0xFFFF), text, 1024);
        texts.push_back(std::wstring(caption) + L": " + text);
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(search.box, WM_COMMAND, IDOK, 0, SMTO_NORMAL, kBoxAnswerLimit,
                              &result);
        for (int i = 0; i < 50 && ::IsWindow(search.box); ++i) ::Sleep(20);
        if (::IsWindow(search.box)) return;  // it stays: the runner's wait below ends the test
    }
}

std::string ReadText(const std::wstring& path) {
    std::string text;
    qx::UniqueKernelHandle file(::CreateFileW(path.c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, 0, nullptr));
    char chunk[512];
    DWORD read = 0;
    while (file && ::ReadFile(file.Get(), chunk, sizeof chunk, &read, nullptr) && read)
        text.append(chunk, read);
    return text;
}

std::string Joined(const std::vector<std::wstring>& texts) {
    std::string all;
    for (const std::wstring& text : texts) all += std::string(text.begin(), text.end()) + "\n";
    return all;
}

}  // namespace

TEST(ButtonRoad, JobButtonThreeScansTheFeederIntoPageFiles) {
    HMODULE library = ::LoadLibraryW(L"QX41SVC.dll");
    ASSERT_TRUE(library);
    // The installation registered the job store, laid the scanner's TWAIN source and the driver
    // in their folders and set the driver for the simulated scanner.
    sim::Control::ClearFeeder();
    sim::SheetSpec letter, blank;
    ASSERT_TRUE(sim::ParseSheet("sample letter", letter));
    ASSERT_TRUE(sim::ParseSheet("sample blank", blank));
    ASSERT_TRUE(sim::Control::LoadSheets({letter, blank}));

    IStillImageW* stillImage = nullptr;
    ASSERT_EQ(::StiCreateInstanceW(::GetModuleHandleW(nullptr), STI_VERSION, &stillImage, nullptr),
              S_OK);
    IStiDevice* device = nullptr;
    ASSERT_EQ(stillImage->CreateDevice(const_cast<LPWSTR>(sim::kInternalName),
                                       STI_DEVICE_CREATE_BOTH, &device, nullptr),
              S_OK);
    stillImage->Release();
    auto press = [&] {
        sim::Control::PressButton(sim::PanelKey::JobButton3);
        return reinterpret_cast<GetNotificationFn>(
            reinterpret_cast<void*>(::GetProcAddress(library, "GetNotification")))(device);
    };

    // The first event starts the pipe servers; the watcher then answers for the plug-in, which
    // writes the default jobs into the empty store: button 3 saves to the PC.
    press();
    Process watcher = Start(L"JobWatch.exe QX410.dll QX-410");
    GUID event = GUID_NULL;
    for (const Deadline answered(kWatcherAnswerLimit);
         !::IsEqualGUID(event, kJobRun) && !answered.Passed();) {
        ::Sleep(250);
        event = press();
    }
    ASSERT_EQ(event, kJobRun) << "the watcher did not name the job within "
                              << kWatcherAnswerLimit / 1000 << " s";

    wchar_t pictures[MAX_PATH] = {};
    ASSERT_TRUE(SUCCEEDED(
        ::SHGetFolderPathW(nullptr, CSIDL_MYPICTURES | CSIDL_FLAG_CREATE, nullptr, 0, pictures)));
    const std::set<std::wstring> before = Bitmaps(pictures);

    // The still-image service starts the runner for the job-run event. It is a 32-bit program:
    // its stand-ins come first on its search path.
    {
        const std::wstring stage = StageFolder();
        wchar_t path[8192] = {};
        ::GetEnvironmentVariableW(L"PATH", path, 8192);
        ::SetEnvironmentVariableW(
            L"PATH", (stage + L"platform;" + stage + L"sim;" + stage + L";" + path).c_str());
    }
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring errorFile = std::wstring(temp) + L"runner-errors.txt";
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    qx::UniqueKernelHandle errors(::CreateFileW(errorFile.c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                                CREATE_ALWAYS, 0, nullptr));
    Process runner = Start(
        L"QX410Job.exe /StiDevice:{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0001 "
        L"/StiEvent:{183085B1-6162-4858-8B40-BF43889FA6BA}",
        errors.Get());
    std::vector<std::wstring> boxes;
    for (const Deadline ends(kRunnerLimit); !runner.Ended(50) && !ends.Passed();)
        AnswerRunnerBoxes(runner, boxes);
    ASSERT_TRUE(runner.Ended(0)) << "the runner did not end within " << kRunnerLimit / 1000
                                 << " s; its boxes:\n"
                                 << Joined(boxes);
    errors.Reset();

    // The default job asks for PDF files: the user is told before the scan.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes.front().find(L"names PDF files"), std::wstring::npos) << Joined(boxes);
    const std::string stopped = ReadText(errorFile);
    EXPECT_EQ(runner.ExitCode(), 0u) << Joined(boxes) << stopped;
    EXPECT_EQ(boxes.size(), 1u) << Joined(boxes);

    // Each side is kept as a bitmap in the job's mode: its settings text asks for black and
    // white.
    std::vector<std::wstring> added;
    for (const std::wstring& name : Bitmaps(pictures))
        if (!before.count(name)) added.push_back(name);
    EXPECT_EQ(added.size(), 2u) << Joined(boxes);
    for (const std::wstring& name : added) {
        const std::string file = ReadText(name);
        ASSERT_GE(file.size(), 54u);
        BITMAPINFOHEADER header{};
        std::memcpy(&header, file.data() + 14, sizeof header);
        EXPECT_EQ(header.biBitCount, 1) << testing::PrintToString(name);
        EXPECT_GT(header.biWidth, 1000) << testing::PrintToString(name);
        EXPECT_GT(header.biHeight, 1000) << testing::PrintToString(name);
    }
    EXPECT_EQ(sim::Control::SheetsFed(), 2);

    EXPECT_TRUE(Start(L"JobWatch.exe CLOSE QX410.dll QX-410").Ended(kWatcherCloseLimit));
    EXPECT_TRUE(watcher.Ended(1000));
    device->Release();
}
