// JobWatch.exe, the least resident watcher: it answers the device-event library which function the
// job of a pressed button has, asking the model plug-in named on its command line.
//
//   JobWatch.exe PLUGIN [SCANNER]          watch (one instance per plug-in)
//   JobWatch.exe REGIST PLUGIN [SCANNER]   start with Windows: write the Run value
//   JobWatch.exe DELETE                    remove the Run value
//   JobWatch.exe CLOSE PLUGIN [SCANNER]    close the running watcher and remove the Run value

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <cstdint>
#include <string>
#include <vector>

#include "WatchPipe.h"
#include "common/CodePage.h"
#include "common/SharedFiles.h"
#include "common/UniqueHandle.h"

namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRunValue = L"VELMO QX410 JobWatch";
constexpr const wchar_t* kWindowClass = L"QX410 JobWatch";
constexpr UINT kScannerNameString = 1;
constexpr UINT kMutexString = 2;
constexpr UINT kPipeString = 3;
constexpr std::int32_t kNone = 8;
constexpr DWORD kWatcherEndWaitMs = 15000;
constexpr DWORD kAfterWatcherEndMs = 300;
constexpr DWORD kWorkerEndWaitMs = 3000;

enum ExitCode : int { kDone = 0, kBadCommandLine = 2, kNoPlugin = 3 };

using GetFunctionIdFn = int(WINAPI*)(int);

std::wstring WindowTitle(const std::wstring& plugin) {
    return L"Window Name" + plugin + L"da788136-b6d8-483b-b156-4a7a082c41bf";
}

std::wstring LoadText(HMODULE module, UINT id) {
    const wchar_t* text = nullptr;
    const int length = ::LoadStringW(module, id, reinterpret_cast<wchar_t*>(&text), 0);
    return length > 0 ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

std::wstring ExePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) return path.substr(0, length);
        path.resize(path.size() * 2);
    }
}

int WriteRunValue(const std::vector<std::wstring>& options) {
    std::wstring command = L"\"" + ExePath() + L"\"";
    // An option with a blank, such as a plug-in path, stays one argument at the next start.
    for (const auto& option : options) {
        const bool quote = option.empty() || option.find(L' ') != std::wstring::npos;
        command += quote ? L" \"" + option + L"\"" : L" " + option;
    }
    qx::UniqueKey key;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                          key.Put(), nullptr))
        return 1;
    return ::RegSetValueExW(
               key.Get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
               static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t))) == ERROR_SUCCESS
               ? kDone
               : 1;
}

int DeleteRunValue() {
    qx::UniqueKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, key.Put()) == ERROR_SUCCESS)
        ::RegDeleteValueW(key.Get(), kRunValue);  // an absent value is no failure
    return kDone;
}

// Asks the running watcher to close, waits for its process, then removes the start-up entry.
int CloseRunningWatcher(const std::wstring& plugin) {
    if (HWND window = ::FindWindowW(nullptr, WindowTitle(plugin).c_str())) {
        DWORD processId = 0;
        ::GetWindowThreadProcessId(window, &processId);
        qx::UniqueKernelHandle process(::OpenProcess(SYNCHRONIZE, FALSE, processId));
        ::PostMessageW(window, WM_CLOSE, 0, 0);
        if (process) ::WaitForSingleObject(process.Get(), kWatcherEndWaitMs);
        ::Sleep(kAfterWatcherEndMs);
    }
    return DeleteRunValue();
}

struct WorkerContext {
    std::wstring pipe;
    GetFunctionIdFn getFunctionId;
    HANDLE stop;
};

DWORD WINAPI PipeWorker(void* parameter) {
    auto& context = *static_cast<WorkerContext*>(parameter);
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    watch::WatchPipeClient client(
        context.pipe,
        [&](std::int32_t button) {
            return button >= 1 && button <= 3 ? context.getFunctionId(button) : kNone;
        },
        context.stop);
    client.Run();
    if (SUCCEEDED(com)) ::CoUninitialize();
    return 0;
}

LRESULT CALLBACK WatcherWindow(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_DESTROY) {
        ::PostQuitMessage(0);
        return 0;
    }
    return ::DefWindowProcW(window, message, w, l);
}

int Watch(HINSTANCE instance, const std::wstring& plugin) {
    // A bare name is looked for as the maker's libraries are, never in the current folder.
    qx::UniqueModule library(vlm::LoadSharedLibrary(qx::Narrow(plugin).c_str(), nullptr, 0));
    if (!library) return kNoPlugin;
    auto getFunctionId = reinterpret_cast<GetFunctionIdFn>(
        reinterpret_cast<void*>(::GetProcAddress(library.Get(), "GetFunctionID")));
    if (!getFunctionId) return kNoPlugin;
    const std::wstring scanner = LoadText(library.Get(), kScannerNameString);
    ::OutputDebugStringW((L"JobWatch: watching for " + scanner + L"\n").c_str());

    qx::UniqueKernelHandle mutex(
        ::CreateMutexW(nullptr, FALSE, LoadText(library.Get(), kMutexString).c_str()));
    if (!mutex || ::GetLastError() == ERROR_ALREADY_EXISTS) return kDone;  // another watcher runs

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = WatcherWindow;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassW(&windowClass);
    HWND window = ::CreateWindowW(kWindowClass, WindowTitle(plugin).c_str(), WS_OVERLAPPED, 0, 0, 0,
                                  0, nullptr, nullptr, instance, nullptr);
    if (!window) return 1;

    qx::UniqueKernelHandle stop(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
    WorkerContext context{LoadText(library.Get(), kPipeString), getFunctionId, stop.Get()};
    qx::UniqueKernelHandle worker(::CreateThread(nullptr, 0, PipeWorker, &context, 0, nullptr));

    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    ::SetEvent(stop.Get());
    if (worker) {
        ::CancelSynchronousIo(worker.Get());  // a read that waits for the service
        if (::WaitForSingleObject(worker.Get(), kWorkerEndWaitMs) != WAIT_OBJECT_0)
            ::TerminateThread(worker.Get(), 1);
    }
    return kDone;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, wchar_t*, int) {
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    std::vector<std::wstring> args(arguments + 1, arguments + count);
    ::LocalFree(arguments);
    if (args.empty()) return kBadCommandLine;
    const std::wstring verb = args.front();
    if (verb == L"DELETE") return DeleteRunValue();
    if (verb == L"REGIST" || verb == L"CLOSE") {
        if (args.size() < 2) return kBadCommandLine;
        std::vector<std::wstring> options(args.begin() + 1, args.end());
        return verb == L"REGIST" ? WriteRunValue(options) : CloseRunningWatcher(options.front());
    }
    return Watch(instance, verb);
}
