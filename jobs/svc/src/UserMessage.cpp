#include "UserMessage.h"

#include <commctrl.h>

#include <atomic>
#include <string>
#include <vector>

#include "SharedMemory.h"
#include "common/Format.h"
#include "common/UniqueHandle.h"

namespace svc {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kRunValue = L"VELMO QX410 SVC";
constexpr const wchar_t* kRunCommand = L"rundll32.exe QX41SVC.dll,EntryPointUserMessage";
constexpr const wchar_t* kMutexName = L"QX41SVC_EntryPointUserMessage";
constexpr const wchar_t* kUserKey = L"Software\\Velmo Electronics Inc.\\QX41SVC";
constexpr const wchar_t* kNotDisplayValue = L"Not display any more";
constexpr const wchar_t* kResetTimeValue = L"Roller Reset Time";
constexpr const wchar_t* kWindowClass = L"QX410Service";
constexpr const wchar_t* kDialogName = L"UserMessageDlg";

enum Control : int { kIconFrame = 1000, kMessageText = 1001, kDoNotShow = 1002 };
enum Text : UINT { kCaptionString = 101, kMessageString = 102 };
constexpr UINT_PTR kTimer = 1;
constexpr UINT kWindowTick = 300;
constexpr UINT kDialogTick = 100;
constexpr DWORD kDisplayLifetime = 2000;
constexpr std::size_t kLongestString = 1024;

HMODULE g_module = nullptr;

// The reminder process's own state.
struct Reminder {
    qx::UniqueKey userKey;            // open only in the resident reminder
    std::uint32_t notDisplay = 0;     // the user asked not to see the message again
    std::int64_t savedResetTime = 0;  // the reset stamp at that moment
    std::atomic<LONG> showing{0};
    bool display = false;  // the display entry, which ends on its own flag
    std::atomic<bool> displayEnds{false};
};
Reminder g_reminder;

bool ShutDownRequested() { return shared::ShutDownRequest() != 0 || g_reminder.displayEnds; }

// A resource in the user's language, else its primary language, else English, else any.
HRSRC FindInLanguage(LPCWSTR type, LPCWSTR name) {
    const LANGID user = ::GetUserDefaultUILanguage();
    for (LANGID language :
         {user, static_cast<LANGID>(MAKELANGID(PRIMARYLANGID(user), SUBLANG_DEFAULT)),
          static_cast<LANGID>(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US))}) {
        if (HRSRC found = ::FindResourceExW(g_module, type, name, language)) return found;
    }
    return ::FindResourceW(g_module, name, type);
}

// The ANSI text of a string in the user's language, at most 1023 bytes.
std::string LoadStringInLanguage(UINT id) {
    HRSRC block = FindInLanguage(RT_STRING, MAKEINTRESOURCEW(id / 16 + 1));
    HGLOBAL loaded = block ? ::LoadResource(g_module, block) : nullptr;
    const auto* entry = loaded ? static_cast<const WCHAR*>(::LockResource(loaded)) : nullptr;
    if (!entry) return {};
    for (UINT index = 0; index < id % 16; ++index) entry += 1 + *entry;
    const int length = *entry;
    if (length == 0) return {};
    std::string text(static_cast<std::size_t>(length) * 4, '\0');
    const int bytes = ::WideCharToMultiByte(CP_ACP, 0, entry + 1, length, text.data(),
                                            static_cast<int>(text.size()), nullptr, nullptr);
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(bytes), kLongestString - 1));
    return text;
}

// The product name goes into a pattern of our own; it is cut to the 16 characters it may have.
std::string WithProductName(const std::string& pattern) {
    std::vector<char> text(pattern.size() + 64);
    const std::string name = shared::ProductName();
    qx::FormatInto(text, pattern.c_str(), name.c_str());  // NOLINT: the pattern is our resource
    return text.data();
}

LRESULT CALLBACK WarningIconProc(HWND window, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                 DWORD_PTR) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = ::BeginPaint(window, &paint);
        ::DrawIcon(dc, 0, 0, ::LoadIconW(nullptr, IDI_WARNING));
        ::EndPaint(window, &paint);
        return 0;
    }
    return ::DefSubclassProc(window, message, w, l);
}

void InitUserMessageDialog(HWND dialog) {
    HWND frame = ::GetDlgItem(dialog, kIconFrame);
    HWND icon = ::CreateWindowW(L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 32, 32,
                                frame ? frame : dialog, nullptr, g_module, nullptr);
    if (icon) ::SetWindowSubclass(icon, WarningIconProc, 1, 0);
    if (std::string caption = LoadStringInLanguage(kCaptionString); !caption.empty())
        ::SetWindowTextA(dialog, WithProductName(caption).c_str());
    if (std::string text = LoadStringInLanguage(kMessageString); !text.empty())
        ::SetDlgItemTextA(dialog, kMessageText, WithProductName(text).c_str());
    ::CheckDlgButton(dialog, kDoNotShow, BST_UNCHECKED);
    ::SetTimer(dialog, kTimer, kDialogTick, nullptr);
}

INT_PTR CALLBACK UserMessageDlgProc(HWND dialog, UINT message, WPARAM w, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        InitUserMessageDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(w)) {
        case kDoNotShow:
            if (HIWORD(w) == BN_CLICKED)
                g_reminder.notDisplay =
                    ::IsDlgButtonChecked(dialog, kDoNotShow) == BST_CHECKED ? 1 : 0;
            return TRUE;
        case IDOK:
            if (g_reminder.notDisplay) g_reminder.savedResetTime = shared::RollerResetStamp();
            ::EndDialog(dialog, IDOK);
            return TRUE;
        case IDCANCEL:
            ::EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_TIMER:
        if (ShutDownRequested()) ::EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}

bool LoadDialogInLanguage(HWND owner) {
    HRSRC found = FindInLanguage(RT_DIALOG, kDialogName);
    HGLOBAL loaded = found ? ::LoadResource(g_module, found) : nullptr;
    const auto* dialog = loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
    if (!dialog) return false;
    ::DialogBoxIndirectParamW(g_module, dialog, owner, UserMessageDlgProc, 0);
    return true;
}

void StoreChoice() {
    if (!g_reminder.userKey) return;
    ::RegSetValueExW(g_reminder.userKey.Get(), kNotDisplayValue, 0, REG_DWORD,
                     reinterpret_cast<const BYTE*>(&g_reminder.notDisplay),
                     sizeof(g_reminder.notDisplay));
    ::RegSetValueExW(g_reminder.userKey.Get(), kResetTimeValue, 0, REG_QWORD,
                     reinterpret_cast<const BYTE*>(&g_reminder.savedResetTime),
                     sizeof(g_reminder.savedResetTime));
}

int ShowUserMessageIfDue(HWND owner) {
    if (g_reminder.showing != 0 || shared::DevicePresent() == 0 || shared::MessagePending() == 0)
        return 0;
    if (shared::RollerCount() < shared::WarnCount()) return 0;
    if (g_reminder.notDisplay && g_reminder.savedResetTime == shared::RollerResetStamp()) return 0;
    if (++g_reminder.showing != 1) {
        --g_reminder.showing;  // another thread won
        return 0;
    }
    LoadDialogInLanguage(owner);
    --g_reminder.showing;
    shared::SetMessagePending(0);
    StoreChoice();
    return 1;
}

// The resident reminder clears the shared request when it closes. The display process ends on its
// own flag and clears the request only when no resident reminder is there to do it.
void CloseReminderWindow(HWND window) {
    ::DestroyWindow(window);
    if (!g_reminder.display) {
        shared::SetShutDownRequest(0);
        return;
    }
    qx::UniqueKernelHandle resident(::OpenMutexW(SYNCHRONIZE, FALSE, kMutexName));
    if (!resident) shared::SetShutDownRequest(0);
}

LRESULT CALLBACK UserMessageWndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_CREATE:
        ::SetTimer(window, kTimer, kWindowTick, nullptr);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    case WM_ENDSESSION:
        return 1;
    case WM_TIMER: {
        const bool closing =
            g_reminder.display ? g_reminder.displayEnds.load() : shared::ShutDownRequest() != 0;
        if (closing) {
            CloseReminderWindow(window);
            return 0;
        }
        ShowUserMessageIfDue(window);
        return 0;
    }
    default:
        return ::DefWindowProcW(window, message, w, l);
    }
}

int RunHiddenWindow(HWND owner) {
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = UserMessageWndProc;
    windowClass.hInstance = g_module;
    windowClass.lpszClassName = kWindowClass;
    ::RegisterClassW(&windowClass);
    const DWORD style = owner ? WS_CHILD : WS_POPUP;
    if (!::CreateWindowW(kWindowClass, L"", style, 0, 0, 0, 0, owner, nullptr, g_module, nullptr))
        return 0;
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

DWORD WINAPI EndDisplayLater(void*) {
    ::Sleep(kDisplayLifetime);
    g_reminder.displayEnds = true;
    shared::SetShutDownRequest(1);
    return 0;
}

}  // namespace

void SetResourceModule(HMODULE module) { g_module = module; }

void WriteRunValue() {
    qx::UniqueKey key;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, key.Put()) != ERROR_SUCCESS)
        return;
    ::RegSetValueExW(key.Get(), kRunValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(kRunCommand),
                     static_cast<DWORD>((wcslen(kRunCommand) + 1) * sizeof(wchar_t)));
}

int StartReminderProcess() {
    WriteRunValue();
    // The runner comes from the system folder by its full path: a bare name would also be looked
    // for in the caller's current folder, and whatever lay there would run.
    wchar_t system[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    const std::wstring runner = std::wstring(system) + L"\\rundll32.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    std::wstring command = kRunCommand;
    if (!::CreateProcessW(runner.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                          nullptr, &startup, &process))
        return 0;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return 1;
}

int RunResidentReminder(HWND owner) {
    qx::UniqueKernelHandle mutex(::CreateMutexW(nullptr, TRUE, kMutexName));
    if (!mutex) return 0;
    if (::GetLastError() == ERROR_ALREADY_EXISTS) return 0;  // another reminder runs
    if (LSTATUS status =
            ::RegCreateKeyExW(HKEY_CURRENT_USER, kUserKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, g_reminder.userKey.Put(), nullptr))
        return static_cast<int>(status);
    DWORD size = sizeof(g_reminder.savedResetTime);
    if (::RegQueryValueExW(g_reminder.userKey.Get(), kResetTimeValue, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(&g_reminder.savedResetTime),
                           &size) != ERROR_SUCCESS)
        g_reminder.savedResetTime = 0;
    size = sizeof(g_reminder.notDisplay);
    if (::RegQueryValueExW(g_reminder.userKey.Get(), kNotDisplayValue, nullptr, nullptr,
                           reinterpret_cast<BYTE*>(&g_reminder.notDisplay), &size) != ERROR_SUCCESS)
        g_reminder.notDisplay = 0;
    const int result = RunHiddenWindow(owner);
    ::ReleaseMutex(mutex.Get());
    return result;
}

int RunDisplayOnce(HWND owner) {
    g_reminder.display = true;
    shared::SetDevicePresent(1);
    shared::SetMessagePending(1);
    qx::UniqueKernelHandle timer(::CreateThread(nullptr, 0, EndDisplayLater, nullptr, 0, nullptr));
    ShowUserMessageIfDue(owner);
    return RunHiddenWindow(owner);
}

void RequestShutDown() { shared::SetShutDownRequest(1); }

}  // namespace svc
