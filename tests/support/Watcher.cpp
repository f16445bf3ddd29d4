#include "testsupport/Watcher.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "common/UniqueHandle.h"

namespace testsupport {
namespace {

// Message boxes carry their text in a static control of this id.
constexpr int kBoxTextId = 0xFFFF;
constexpr DWORD kScanIntervalMs = 50;
constexpr DWORD kStopWaitMs = 5000;

struct Expectation {
    std::wstring fragment;
    int button;
};

struct State {
    std::mutex lock;
    std::vector<Expectation> expected;
    std::vector<SeenBox> seen;
    std::vector<std::string> unexpected;
    std::vector<HWND> handled;
    qx::UniqueKernelHandle changed{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    qx::UniqueKernelHandle stop{::CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    qx::UniqueKernelHandle thread;
};

State& Shared() {
    static State state;
    return state;
}

std::wstring WindowText(HWND window) {
    wchar_t buffer[2048] = {};
    ::GetWindowTextW(window, buffer, 2048);
    return buffer;
}

void Handle(HWND box) {
    State& s = Shared();
    HWND textControl = ::GetDlgItem(box, kBoxTextId);
    SeenBox seen{WindowText(box), textControl ? WindowText(textControl) : L""};
    int button = IDCANCEL;
    {
        std::lock_guard guard(s.lock);
        for (HWND h : s.handled)
            if (h == box) return;
        s.handled.push_back(box);
        bool wanted = false;
        for (const auto& e : s.expected) {
            if (seen.text.find(e.fragment) != std::wstring::npos) {
                button = e.button;
                wanted = true;
                break;
            }
        }
        if (!wanted) {
            s.unexpected.push_back("unexpected message box \"" + Narrow(seen.caption) +
                                   "\": " + Narrow(seen.text));
            // Said at once as well: closing the box may leave the test hanging, and then its end
            // never comes to report it.
            std::fprintf(stderr, "%s\n", s.unexpected.back().c_str());
            std::fflush(stderr);
        }
        s.seen.push_back(seen);
    }
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
    ::SetEvent(s.changed.Get());
}

BOOL CALLBACK InspectWindow(HWND window, LPARAM) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
    wchar_t cls[32] = {};
    ::GetClassNameW(window, cls, 32);
    if (std::wstring(cls) == L"#32770" && ::GetDlgItem(window, kBoxTextId)) Handle(window);
    return TRUE;
}

DWORD WINAPI WatchBoxes(void*) {
    do {
        ::EnumWindows(InspectWindow, 0);
    } while (::WaitForSingleObject(Shared().stop.Get(), kScanIntervalMs) == WAIT_TIMEOUT);
    return 0;
}

/// Fails a test that left unexpected boxes behind, and clears the announcements between tests.
class BoxListener : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Reset(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        std::vector<std::string> unexpected;
        {
            std::lock_guard guard(Shared().lock);
            unexpected.swap(Shared().unexpected);
        }
        for (const auto& text : unexpected) ADD_FAILURE() << text;
        Reset();
    }
    void Reset() {
        std::lock_guard guard(Shared().lock);
        Shared().expected.clear();
        Shared().seen.clear();
    }
};

}  // namespace

std::string Narrow(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                          nullptr, nullptr);
    return out;
}

void ExpectBox(const std::wstring& fragment, int button) {
    std::lock_guard guard(Shared().lock);
    Shared().expected.push_back({fragment, button});
}

std::vector<SeenBox> BoxesSeen() {
    std::lock_guard guard(Shared().lock);
    return Shared().seen;
}

bool WaitForBoxes(size_t count, DWORD milliseconds) {
    const DWORD start = ::GetTickCount();
    for (;;) {
        {
            std::lock_guard guard(Shared().lock);
            if (Shared().seen.size() >= count) return true;
        }
        const DWORD spent = ::GetTickCount() - start;
        if (spent >= milliseconds) return false;
        ::WaitForSingleObject(Shared().changed.Get(), milliseconds - spent);
    }
}

void StartWatcher() {
    ::testing::UnitTest::GetInstance()->listeners().Append(new BoxListener);
    Shared().thread.Reset(::CreateThread(nullptr, 0, WatchBoxes, nullptr, 0, nullptr));
}

bool StopWatcher() {
    State& s = Shared();
    if (s.thread) {
        // The watcher must not be inside a window call while the process ends: that can leave the
        // process unable to exit. It may be stuck on a window that no longer answers; then go on.
        ::SetEvent(s.stop.Get());
        if (::WaitForSingleObject(s.thread.Get(), kStopWaitMs) == WAIT_OBJECT_0) s.thread.Reset();
    }
    std::lock_guard guard(s.lock);
    // Boxes that came after the last test have no test to fail.
    return s.unexpected.empty();
}

}  // namespace testsupport
