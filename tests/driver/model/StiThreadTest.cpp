// The still-image thread: what it does with requests that are not its own, and how it ends.

#include <gtest/gtest.h>

#include <windows.h>

#include "Mirva/MirvaDriverC.h"

namespace {

constexpr UINT kLockRequest = 0x8002;
constexpr UINT kQuit = 0x8003;

/// A page that the thread may read but not write, given back at the end of the test.
class ReadOnlyPage {
public:
    ReadOnlyPage() {
        m_page = ::VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READONLY);
    }
    ~ReadOnlyPage() { ::VirtualFree(m_page, 0, MEM_RELEASE); }
    ReadOnlyPage(const ReadOnlyPage&) = delete;
    ReadOnlyPage& operator=(const ReadOnlyPage&) = delete;
    LPARAM Address() const { return reinterpret_cast<LPARAM>(m_page); }

private:
    void* m_page;
};

}  // namespace

TEST(StiThread, ARequestItCannotAnswerIsSkippedAndTheThreadGoesOnServing) {
    mirva::MirvaDriverC driver;
    driver.StartStiThread();
    ASSERT_NE(driver.m_dwStiThreadId, 0u);
    ReadOnlyPage page;
    // Without a record, with a record it may not write, and a message of no meaning to it.
    for (LPARAM address : {LPARAM{0}, page.Address()})
        ASSERT_TRUE(::PostThreadMessageA(driver.m_dwStiThreadId, kLockRequest, 0, address));
    ASSERT_TRUE(::PostThreadMessageA(driver.m_dwStiThreadId, WM_USER + 77, 1, 2));
    // The next request is still answered (no device: the lock is a no-op and succeeds).
    driver.PostStiRequest(true);
    driver.PostStiRequest(false);
    HANDLE thread = nullptr;
    ASSERT_TRUE(::DuplicateHandle(::GetCurrentProcess(), driver.m_hStiThread, ::GetCurrentProcess(),
                                  &thread, SYNCHRONIZE | THREAD_QUERY_INFORMATION, FALSE, 0));
    ASSERT_TRUE(::PostThreadMessageA(driver.m_dwStiThreadId, kQuit, 7, 0));
    ASSERT_EQ(::WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    ::GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);  // the quit request's own code
    ::CloseHandle(thread);
    driver.StopStiThread();
}
