// Programs for the rig's own tests; each test is run alone through --gtest_filter.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/ScopeGuard.h"
#include "common/UniqueHandle.h"
#include "testsupport/Watcher.h"

TEST(Probe, Fails) { FAIL() << "Failure on purpose"; }

TEST(Probe, Crashes) {
    // Volatile, so that the write through null is really carried out.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

// Never returns, so the process has to be ended from outside.
TEST(Probe, Hangs) { ::Sleep(INFINITE); }

TEST(Probe, ShowsABox) { ::MessageBoxW(nullptr, L"Nobody expects this box", L"Probe", MB_OK); }

// Getting the box answered is not enough here: the process still does not end.
TEST(Probe, ShowsABoxThenHangs) {
    ::MessageBoxW(nullptr, L"Nobody expects this box", L"Probe", MB_OK);
    ::Sleep(INFINITE);
}

TEST(Probe, ExpectedBox) {
    // Registered first, because MessageBoxW holds this thread until the box is answered.
    testsupport::ExpectBox(L"Delete it?", IDNO);
    EXPECT_EQ(::MessageBoxW(nullptr, L"Delete it?", L"Probe", MB_YESNO), IDNO);
    ASSERT_EQ(testsupport::BoxesSeen().size(), 1u);
    EXPECT_EQ(testsupport::BoxesSeen()[0].caption, L"Probe");
}

namespace {

std::string Env(const char* name) {
    // An unset variable gives null, from which a std::string must not be built.
    const char* value = std::getenv(name);
    return value ? value : "";
}

bool Exists(const std::string& path) {
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace

// Both copies hold the same mutex name and registry value while they wait for each other.
TEST(Probe, Isolation) {
    const std::string id = Env("QX_RIG_ID");
    const std::string dir = "Z:" + Env("QX_RIG_DIR");
    ASSERT_FALSE(id.empty());
    // The two copies must be given `a` and `b`; each waits for a file named after the other.
    const std::string other = dir + "/" + (id == "a" ? "b" : "a");

    qx::UniqueKernelHandle mutex(::CreateMutexA(nullptr, TRUE, "QX410-RIG"));
    ASSERT_TRUE(mutex);
    // Were the name shared between the copies, the later one would find the mutex already there.
    ASSERT_NE(::GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HKEY raw = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\QX410Rig", 0, nullptr, 0,
                                KEY_ALL_ACCESS, nullptr, &raw, nullptr),
              ERROR_SUCCESS);
    qx::UniqueKey key(raw);
    ASSERT_EQ(
        ::RegSetValueExA(key.Get(), "Owner", 0, REG_SZ, reinterpret_cast<const BYTE*>(id.c_str()),
                         static_cast<DWORD>(id.size() + 1)),
        ERROR_SUCCESS);

    // Opened before the first look for the other's file, so an arrival between the look and the
    // wait still wakes it.
    HANDLE change =
        ::FindFirstChangeNotificationA(dir.c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(change, INVALID_HANDLE_VALUE);
    auto closeChange = qx::ScopeExit([&] { ::FindCloseChangeNotification(change); });
    ::CloseHandle(::CreateFileA((dir + "/" + id).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                0, nullptr));
    const DWORD start = ::GetTickCount();
    while (!Exists(other)) {
        // Unsigned subtraction stays right when the tick count wraps around.
        ASSERT_LT(::GetTickCount() - start, 30000u) << "the other copy never arrived";
        ::WaitForSingleObject(change, 1000);
        ::FindNextChangeNotification(change);
    }

    char owner[8] = {};
    DWORD size = sizeof owner;
    ASSERT_EQ(::RegQueryValueExA(key.Get(), "Owner", nullptr, nullptr,
                                 reinterpret_cast<BYTE*>(owner), &size),
              ERROR_SUCCESS);
    // Each copy writes its id before it lays its file, so both writes are done by now. In a shared
    // registry the later id would have replaced the earlier, and one copy would fail here.
    EXPECT_EQ(id, owner);
    ::ReleaseMutex(mutex.Get());
}
