// The watcher against a test's own server of the watcher pipe, asking the real plug-in and store.

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <cstdint>
#include <string>

#include "common/UniqueHandle.h"
#include "testsupport/Planted.h"

namespace {

// The test plays the server of this pipe, so the name has to match the one JobWatch.exe connects
// to, character for character.
constexpr const wchar_t* kPipe = L"\\\\.\\pipe\\QX-410 Service Pipe for JobWatch";
constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

// Owns the process handle and so can still ask for the exit code after the process has ended.
// `Wait` answers STILL_ACTIVE (259) when the time runs out and the exit code otherwise; `Wait(0)`
// only looks and does not block.
struct Process {
    qx::UniqueKernelHandle handle;
    DWORD Wait(DWORD milliseconds) const {
        if (::WaitForSingleObject(handle.Get(), milliseconds) != WAIT_OBJECT_0) return STILL_ACTIVE;
        DWORD code = 0;
        ::GetExitCodeProcess(handle.Get(), &code);
        return code;
    }
};

Process Start(const std::wstring& commandLine) {
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // CreateProcessW may write into its command line, so it gets a copy of its own that can be
    // changed, not the caller's constant string.
    std::wstring line = commandLine;
    EXPECT_TRUE(::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 &startup, &info));
    ::CloseHandle(info.hThread);
    return Process{qx::UniqueKernelHandle(info.hProcess)};
}

// The command stored for start-up, or an empty string when it cannot be read: no such value,
// another type than REG_SZ, or a text that does not fit in 512 characters with its end. The tests
// take the empty string to mean that the entry is gone.
std::wstring RunValue() {
    wchar_t text[512] = {};
    DWORD size = sizeof(text);
    if (::RegGetValueW(HKEY_LOCAL_MACHINE, kRunKey, L"VELMO QX410 JobWatch", RRF_RT_REG_SZ, nullptr,
                       text, &size))
        return L"";
    return text;
}

// Blocks until the other side has written. The value stays -1 when the read fails, which is none
// of the numbers the tests expect, so a loop that goes on while 6 comes in ends on a broken pipe
// too.
std::int32_t Read(HANDLE pipe) {
    std::int32_t value = -1;
    DWORD moved = 0;
    EXPECT_TRUE(::ReadFile(pipe, &value, 4, &moved, nullptr));
    return value;
}

void Write(HANDLE pipe, std::int32_t value) {
    DWORD moved = 0;
    EXPECT_TRUE(::WriteFile(pipe, &value, 4, &moved, nullptr));
}

}  // namespace

// The conversation as the test drives it: the watcher sends 6 and waits for a number. After 0 it
// sends 6 again later; after 1 and a further 1 it sends 5, then goes back to 6. Each `Read` here
// must therefore be matched by the right number of `Write` calls, or both sides wait for each
// other.
TEST(Watcher, AnswersAPendingButtonWithThePluginsFunctionAndClosesOnRequest) {
    HMODULE store = ::LoadLibraryW(L"JobCommon.dll");
    auto registerServer = reinterpret_cast<HRESULT(WINAPI*)()>(
        reinterpret_cast<void*>(::GetProcAddress(store, "DllRegisterServer")));
    ASSERT_EQ(registerServer(), S_OK);

    // The pipe exists before the watcher is started, so there is something to connect to from its
    // first attempt. It allows one instance, hence one client at a time.
    qx::UniqueKernelHandle pipe(::CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX,
                                                   PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT,
                                                   1, 0, 0, 3000, nullptr));
    ASSERT_TRUE(pipe);
    Process watcher = Start(L"JobWatch.exe QX410.dll QX-410");
    // A watcher quick enough to connect between the two calls makes ConnectNamedPipe return FALSE
    // with ERROR_PIPE_CONNECTED; that is a connection as well.
    ASSERT_TRUE(::ConnectNamedPipe(pipe.Get(), nullptr) ||
                ::GetLastError() == ERROR_PIPE_CONNECTED);

    EXPECT_EQ(Read(pipe.Get()), 6);
    Write(pipe.Get(), 0);  // nothing pending: the next poll follows
    const DWORD before = ::GetTickCount();
    EXPECT_EQ(Read(pipe.Get()), 6);
    // The difference of two unsigned tick counts stays right even when the counter wraps to 0 in
    // between.
    EXPECT_GE(::GetTickCount() - before, 250u);
    Write(pipe.Get(), 1);
    Write(pipe.Get(), 1);
    EXPECT_EQ(Read(pipe.Get()), 5);  // an empty store gets its defaults: button 1 starts a scan
    EXPECT_EQ(Read(pipe.Get()), 6);

    // One watcher per plug-in.
    EXPECT_EQ(Start(L"JobWatch.exe QX410.dll QX-410").Wait(10000), 0u);
    // The second process has ended with 0 by now, and the first one must not have gone with it.
    EXPECT_EQ(watcher.Wait(0), static_cast<DWORD>(STILL_ACTIVE));

    EXPECT_EQ(Start(L"JobWatch.exe REGIST QX410.dll QX-410").Wait(10000), 0u);
    EXPECT_NE(RunValue().find(L"JobWatch.exe\" QX410.dll QX-410"), std::wstring::npos)
        << RunValue();

    // The last 6 read above has been left unanswered while the other processes ran; this is its
    // answer, and it lets the watcher go on.
    Write(pipe.Get(), 0);
    Process closer = Start(L"JobWatch.exe CLOSE QX410.dll QX-410");
    // The watcher ends its connection properly before it goes.
    std::int32_t last = 0;
    // How many polls still come before the close request arrives depends on timing, so each 6 is
    // answered with 0 until another number comes.
    do {
        last = Read(pipe.Get());
        if (last == 6) Write(pipe.Get(), 0);
    } while (last == 6);
    EXPECT_EQ(last, 5);
    EXPECT_EQ(closer.Wait(20000), 0u);
    // No time is allowed here: the closing process may end only once the watcher is gone.
    EXPECT_EQ(watcher.Wait(0), 0u);
    EXPECT_EQ(RunValue(), L"");
}

TEST(Watcher, StartsAgainWithTheSameArgumentsWhenAPathHasBlanks) {
    EXPECT_EQ(
        Start(L"JobWatch.exe REGIST \"C:\\Program Files\\Velmo\\QX410.dll\" QX-410").Wait(10000),
        0u);
    const std::wstring command = RunValue();
    int count = 0;
    wchar_t** arguments = ::CommandLineToArgvW(command.c_str(), &count);
    // Program, plug-in and name. Stored without quotes, the path would break at the blank in
    // "Program Files" and give four arguments.
    ASSERT_EQ(count, 3) << command;
    EXPECT_STREQ(arguments[1], L"C:\\Program Files\\Velmo\\QX410.dll");
    EXPECT_STREQ(arguments[2], L"QX-410");
    ::LocalFree(arguments);
    // DELETE takes no plug-in name, and it leaves no start-up entry behind for later tests.
    EXPECT_EQ(Start(L"JobWatch.exe DELETE").Wait(10000), 0u);
    EXPECT_EQ(RunValue(), L"");
}

// A plug-in named without a folder is looked for as the maker's libraries are, never in the
// current folder that the watcher was started in.
TEST(Watcher, TakesNoPluginFromItsCurrentFolder) {
    testsupport::PlantedLibraries planted({"QXPLANTED.dll"});
    ASSERT_TRUE(planted.AllPlanted());
    Process watcher = Start(L"JobWatch.exe QXPLANTED.dll QX-410");  // started in that folder
    EXPECT_EQ(watcher.Wait(30000), 3u);                             // no plug-in
    // The exit code alone would not tell whether the planted library had been loaded before it was
    // turned down.
    EXPECT_TRUE(planted.Loaded().empty());
}
