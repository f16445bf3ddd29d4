// The exports of QX410.dll, the model's job plug-in. Each call makes its own Jobs object on the
// caller's thread, which must have COM initialised.

#include <windows.h>

#include "DefaultJobs.h"

namespace {

HMODULE g_module = nullptr;

// Runs `work`; a failing COM call shows its message box and answers `onFailure`.
template <typename F>
int Guarded(int onFailure, F&& work) noexcept {
    try {
        return work();
    } catch (const plugin::JobsFailure& failure) {
        plugin::ShowFailure(failure.result);
    } catch (const std::bad_alloc&) {
        plugin::ShowFailure(E_OUTOFMEMORY);
    } catch (...) {
        plugin::ShowFailure(E_UNEXPECTED);
    }
    return onFailure;
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        ::DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

extern "C" int WINAPI GetFunctionID(int button) {
    return Guarded(NONE, [&] {
        plugin::JobsSession jobs;
        plugin::EnsureDefaultJobs(jobs, g_module);
        jobs.Read();
        return plugin::FunctionOfButton(jobs, button);
    });
}

extern "C" void WINAPI InitJob(int mode) {
    Guarded(0, [&] {
        plugin::JobsSession jobs;
        if (mode == 1) {
            plugin::WritePartialDefaults(jobs, g_module);
        } else {
            plugin::WriteFullDefaults(jobs, g_module);
        }
        return 0;
    });
}
