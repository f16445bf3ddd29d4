// The parts of the image classes' system services that are the same everywhere: the retry rule and
// the replaceable hooks.

#include "VlmClassLib/Platform.h"

#include "VlmClassLib/DriverLog.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace vlm {

// Provided per system (PlatformWindows.cpp, PlatformNative.cpp).
std::uint64_t SystemPhysicalMemoryBytes();
void SystemPause(std::uint32_t ms);
void SystemImageBox(const char* text);

namespace {

struct Hooks {
    std::mutex lock;
    std::function<std::uint64_t()> memory;
    std::function<void(std::uint32_t)> pause;
    std::function<void(const char*)> box;
    std::function<void(const char*)> assertion;
};

Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

template <typename F>
F Get(F Hooks::*member) {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    return hooks.*member;
}

template <typename F>
void Put(F Hooks::*member, F fn) {
    Hooks& hooks = TheHooks();
    std::lock_guard<std::mutex> guard(hooks.lock);
    hooks.*member = std::move(fn);
}

}  // namespace

int RetryAttemptsFor(std::uint64_t megabytes) noexcept {
    if (megabytes < 128) return 12;
    const std::uint64_t fewer = (megabytes - 128) * 6 / 1920;
    return fewer >= 9 ? 3 : static_cast<int>(12 - fewer);
}

std::uint64_t PhysicalMemoryBytes() {
    if (auto fn = Get(&Hooks::memory)) return fn();
    return SystemPhysicalMemoryBytes();
}

int GetMemoryRetryCount(int* pause) {
    if (pause) *pause = static_cast<int>(kRetryPauseMs);
    return RetryAttemptsFor(PhysicalMemoryBytes() / 1024 / 1024);
}

void RetryPause(std::uint32_t pauseMs, const char* text) {
    if (auto fn = Get(&Hooks::pause)) {
        fn(pauseMs);
    } else {
        SystemPause(pauseMs);
    }
    DebugOutput(text);
}

void SetPhysicalMemoryFn(std::function<std::uint64_t()> fn) { Put(&Hooks::memory, std::move(fn)); }
void SetRetryPauseFn(std::function<void(std::uint32_t)> fn) { Put(&Hooks::pause, std::move(fn)); }

void NoCodeHere(const char* file, int line) {
    char text[300];
    std::snprintf(text, sizeof text, "No Code Here %s : %d", file, line);
    ShowImageBox(text);
}

void ShowImageBox(const char* text) {
    if (auto fn = Get(&Hooks::box)) {
        fn(text);
    } else {
        SystemImageBox(text);
    }
}

void SetImageBoxFn(std::function<void(const char*)> fn) { Put(&Hooks::box, std::move(fn)); }

void DebugAssert(bool condition, const char* text) {
    if (condition) return;
    if (auto fn = Get(&Hooks::assertion)) {
        fn(text);
        return;
    }
    DriverLogF("assertion failed: %s", text);
}

void SetDebugAssertFn(std::function<void(const char*)> fn) {
    Put(&Hooks::assertion, std::move(fn));
}

}  // namespace vlm
