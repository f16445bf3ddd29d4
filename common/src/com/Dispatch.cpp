#include "common/com/Dispatch.h"

#include <mutex>

namespace qx::com {
namespace {

std::mutex g_lock;
ITypeLib* g_library = nullptr;

HRESULT LoadLibraryOfModule(ITypeLib** out) {
    wchar_t path[MAX_PATH * 4];
    const DWORD length =
        ::GetModuleFileNameW(ThisModule(), path, static_cast<DWORD>(std::size(path)));
    if (length == 0 || length >= std::size(path)) return HRESULT_FROM_WIN32(::GetLastError());
    return ::LoadTypeLibEx(path, REGKIND_NONE, out);
}

}  // namespace

HRESULT GetTypeInfoOf(REFIID iid, ITypeInfo** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_library) {
        if (HRESULT hr = LoadLibraryOfModule(&g_library); FAILED(hr)) return hr;
    }
    return g_library->GetTypeInfoOfGuid(iid, out);
}

void ReleaseTypeLibrary() noexcept {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_library) {
        g_library->Release();
        g_library = nullptr;
    }
}

BOOL OnDllMain(HINSTANCE instance, DWORD reason, void* reserved) noexcept {
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(instance);
    if (reason == DLL_PROCESS_DETACH && !reserved) ReleaseTypeLibrary();
    return TRUE;
}

HRESULT CanUnloadServer() noexcept {
    if (!ModuleIsIdle()) return S_FALSE;
    ReleaseTypeLibrary();
    return S_OK;
}

}  // namespace qx::com
