// The stand-in panel's window, as the driver uses it from its threads: the host's thread makes it,
// the scan thread writes into it while the host's thread waits inside the driver and pumps nothing.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "InstalledPanel.h"

namespace {

constexpr int kStatusLine = 1026;
constexpr DWORD kAnswerLimitMs = 10000;

using CreateFn = int(WINAPI*)(const char*, DWORD);
using DestroyFn = int(WINAPI*)(int);
using ShowFn = int(WINAPI*)(BOOL, HWND);
using WindowFn = HWND(WINAPI*)(int, int);
using PressFn = void(WINAPI*)(int);
using StateFn = int(WINAPI*)(HWND, int);

class PanelWindow : public ::testing::Test {
public:
    HWND MakePanel() {
        EXPECT_EQ(create("QX410.DLG", 0), kPanel);
        return windowOf(kPanel, 1);
    }

protected:
    void SetUp() override {
        ASSERT_TRUE(library.module) << testsupport::InstalledPanelLibraryPath();
        ASSERT_TRUE(create && destroy && show && windowOf);
    }
    void TearDown() override {
        if (windowOf && windowOf(kPanel, 1)) destroy(kPanel);
    }

    static constexpr int kPanel = 1;
    vlmpaneltest::InstalledPanel library;
    CreateFn create = library.Entry<CreateFn>("CreatePanelExA");
    DestroyFn destroy = library.Entry<DestroyFn>("DestroyPanel");
    ShowFn show = library.Entry<ShowFn>("ShowPanel");
    WindowFn windowOf = library.Entry<WindowFn>("GetWindowHandle");
};

struct Writer {
    HWND window;
    ShowFn show;
    std::string statusAfter;
};

DWORD WINAPI WriteStatusAndShow(void* argument) {
    auto* w = static_cast<Writer*>(argument);
    ::SetWindowTextA(::GetDlgItem(w->window, kStatusLine), "Scanning...");
    w->show(TRUE, w->window);
    char text[64] = {};
    ::GetDlgItemTextA(w->window, kStatusLine, text, sizeof text);
    w->statusAfter = text;
    return 0;
}

/// Runs `work` on a thread of its own; true when it ended within the limit while this thread
/// pumped no messages. A thread caught waiting for this one is let go before returning.
bool EndsWithoutThisThreadPumping(LPTHREAD_START_ROUTINE work, void* argument) {
    HANDLE thread = ::CreateThread(nullptr, 0, work, argument, 0, nullptr);
    if (!thread) return false;
    const bool ended = ::WaitForSingleObject(thread, kAnswerLimitMs) == WAIT_OBJECT_0;
    while (::MsgWaitForMultipleObjects(1, &thread, FALSE, kAnswerLimitMs, QS_ALLINPUT) ==
           WAIT_OBJECT_0 + 1) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&message);
    }
    ::CloseHandle(thread);
    return ended;
}

TEST_F(PanelWindow, AnswersOtherThreadsWhileTheThreadThatMadeItWaits) {
    HWND window = MakePanel();
    ASSERT_NE(window, nullptr);
    Writer writer{window, show, {}};
    EXPECT_TRUE(EndsWithoutThisThreadPumping(WriteStatusAndShow, &writer));
    EXPECT_EQ(writer.statusAfter, "Scanning...");
    EXPECT_TRUE(::IsWindowVisible(window));
    EXPECT_EQ(destroy(kPanel), 1);
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(windowOf(kPanel, 1), nullptr);
}

struct Maker {
    PanelWindow* test;
    HWND window;
};

DWORD WINAPI MakeAndEnd(void* argument) {
    auto* m = static_cast<Maker*>(argument);
    m->window = m->test->MakePanel();
    return 0;
}

// The driver makes the panel again at a batch start, on its scan thread, which ends with the batch.
TEST_F(PanelWindow, OutlivesTheThreadThatMadeIt) {
    Maker maker{this, nullptr};
    HANDLE thread = ::CreateThread(nullptr, 0, MakeAndEnd, &maker, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(::WaitForSingleObject(thread, kAnswerLimitMs), WAIT_OBJECT_0);
    ::CloseHandle(thread);
    ASSERT_NE(maker.window, nullptr);
    EXPECT_TRUE(::IsWindow(maker.window));
    EXPECT_EQ(show(TRUE, maker.window), 1);
    EXPECT_TRUE(::IsWindowVisible(maker.window));
}

// The library stays loaded from one driver to the next, but a key pressed on a panel that went
// does not press on the next one.
TEST_F(PanelWindow, ANewPanelHasNoKeyWaiting) {
    constexpr int kStop = 2, kKeyQuery = 1;
    const auto press = library.Entry<PressFn>("QxPanelPress");
    const auto state = library.Entry<StateFn>("GetPanelState");
    ASSERT_TRUE(press && state);
    ASSERT_NE(MakePanel(), nullptr);
    press(kStop);
    ASSERT_EQ(destroy(kPanel), 1);
    HWND window = MakePanel();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(state(window, kKeyQuery), 0);
}

}  // namespace
