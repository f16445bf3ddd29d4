#include "common/com/Module.h"

namespace qx::com {
namespace {

LONG g_locks = 0;

}  // namespace

HMODULE ThisModule() noexcept {
    HMODULE module = nullptr;
    ::GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

void LockModule() noexcept { ::InterlockedIncrement(&g_locks); }
void UnlockModule() noexcept { ::InterlockedDecrement(&g_locks); }
bool ModuleIsIdle() noexcept { return ::InterlockedCompareExchange(&g_locks, 0, 0) == 0; }

}  // namespace qx::com
