// The registration program as a user starts it: its job list, the reload on the plug-in's message
// and the library's version dialog opened from it.

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "testsupport/Picture.h"

namespace {

constexpr wchar_t kWindowClass[] = L"QX-410 JobEnroll Window Class";
constexpr UINT kJobsChanged = 0x800A;
constexpr WORD kAbout = 104, kDefaultJobs = 103;

/// The first start of the program in a fresh prefix can take many seconds on a loaded machine.
HWND WaitForWindow(const wchar_t* className, const wchar_t* caption) {
    for (int i = 0; i < 1200; ++i) {
        if (HWND window = ::FindWindowW(className, caption)) return window;
        ::Sleep(50);
    }
    return nullptr;
}

/// The program's window exists before its children: wait for the job list with its rows too.
HWND WaitForJobList(HWND window) {
    for (int i = 0; i < 200; ++i) {
        HWND list = ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
        if (list && ::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) > 0) return list;
        ::Sleep(50);
    }
    return ::FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
}

std::wstring CellText(HWND list, int row, int column) {
    // The list lives in another process: read the text through its own memory.
    DWORD process = 0;
    ::GetWindowThreadProcessId(list, &process);
    HANDLE handle =
        ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process);
    auto* remote =
        static_cast<char*>(::VirtualAllocEx(handle, nullptr, 4096, MEM_COMMIT, PAGE_READWRITE));
    LVITEMW item{};
    item.iSubItem = column;
    item.cchTextMax = 256;
    item.pszText = reinterpret_cast<wchar_t*>(remote + 1024);
    ::WriteProcessMemory(handle, remote, &item, sizeof(item), nullptr);
    ::SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row),
                   reinterpret_cast<LPARAM>(remote));
    wchar_t text[256] = {};
    ::ReadProcessMemory(handle, remote + 1024, text, sizeof(text) - 2, nullptr);
    ::VirtualFreeEx(handle, remote, 0, MEM_RELEASE);
    ::CloseHandle(handle);
    return text;
}

}  // namespace

TEST(RegistrationProgram, ListsTheJobsAndOpensTheLibrarysDialogs) {
    wchar_t command[] = L"JobEnroll.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process{};
    const ULONGLONG started = ::GetTickCount64();
    ASSERT_TRUE(::CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &process));
    HWND window = WaitForWindow(kWindowClass, nullptr);
    // How long the first start took, for a run that comes close to the limit.
    std::printf("first window after %llu ms\n", ::GetTickCount64() - started);
    ASSERT_TRUE(window);
    HWND list = WaitForJobList(window);
    ASSERT_TRUE(list);
    EXPECT_EQ(::SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 10);

    ::SendMessageW(window, WM_COMMAND, kDefaultJobs, 0);
    EXPECT_EQ(CellText(list, 0, 2), L"Start");
    EXPECT_EQ(CellText(list, 2, 2), L"Save as file");
    DWORD_PTR answer = 1;
    EXPECT_TRUE(::SendMessageTimeoutW(window, kJobsChanged, 0, 0, SMTO_BLOCK, 5000, &answer));
    EXPECT_EQ(answer, 0u);
    testsupport::SavePicture(window, L"registration-program");

    ::PostMessageW(window, WM_COMMAND, kAbout, 0);
    HWND about = WaitForWindow(nullptr, L"Version Information");
    ASSERT_TRUE(about);
    wchar_t first[256] = {};
    ::GetDlgItemTextW(about, 1100, first, 256);
    EXPECT_EQ(std::wstring(first), L"QX-410 Job Kit Version : 1.0.0.0");
    testsupport::SavePicture(about, L"registration-about");
    ::PostMessageW(about, WM_COMMAND, IDOK, 0);

    ::PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}
