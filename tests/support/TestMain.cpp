// Main of the Windows test programs. A crash prints its code and address (addr2line names the
// place) and ends the program with a failure; message boxes are watched, see Watcher.h.

#include <gtest/gtest.h>

#include <cstdio>

namespace testsupport {
void StartWatcher();
bool StopWatcher();
}  // namespace testsupport

namespace {

LONG WINAPI ReportCrash(EXCEPTION_POINTERS* info) {
    const auto* record = info->ExceptionRecord;
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        static_cast<LPCWSTR>(record->ExceptionAddress), &module);
    char name[MAX_PATH] = "?";
    if (module) ::GetModuleFileNameA(module, name, MAX_PATH);
    const auto offset = reinterpret_cast<const char*>(record->ExceptionAddress) -
                        reinterpret_cast<const char*>(module);
    std::fprintf(stderr, "crash: exception 0x%08lx at %p (%s+0x%lx)\n",
                 static_cast<unsigned long>(record->ExceptionCode), record->ExceptionAddress, name,
                 static_cast<unsigned long>(offset));
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 3);
    return EXCEPTION_EXECUTE_HANDLER;
}

}  // namespace

int main(int argc, char** argv) {
    ::SetUnhandledExceptionFilter(ReportCrash);
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    ::testing::InitGoogleTest(&argc, argv);
    // Wine starts the session's desktop process at a process's first window call when none runs
    // yet. That call is made here, by one thread: otherwise the box watcher's first look and the
    // first library a test loads that makes window calls as it starts (one that links the common
    // controls) would each start one at once, the second under the loader lock.
    ::GetDesktopWindow();
    testsupport::StartWatcher();
    const int result = RUN_ALL_TESTS();
    const bool noStrayBoxes = testsupport::StopWatcher();
    return noStrayBoxes ? result : 1;
}
