// The exports of JobEnrollUI.dll. Loading the library does nothing; the localisation library and
// the type library are bound on first use.

#include <windows.h>

#include "JobEnrollGUI.h"
#include "common/com/ClassFactory.h"
#include "common/com/Registrar.h"

namespace {

constexpr UINT kRegistryScript = 102;

qx::com::ClassFactory<enrollui::CJobEnrollGUI> g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(instance);
    if (reason == DLL_PROCESS_DETACH && !reserved) qx::com::ReleaseTypeLibrary();
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    if (!qx::com::ModuleIsIdle()) return S_FALSE;
    qx::com::ReleaseTypeLibrary();
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (::IsEqualCLSID(clsid, CLSID_JobEnrollGUI)) return g_factory.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    HMODULE module = qx::com::ThisModule();
    if (HRESULT hr = qx::com::RegisterModuleTypeLibrary(module, true); FAILED(hr)) return hr;
    return qx::com::RunRegistryScript(module, kRegistryScript, true);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    HMODULE module = qx::com::ThisModule();
    HRESULT result = qx::com::RunRegistryScript(module, kRegistryScript, false);
    if (HRESULT hr = qx::com::RegisterModuleTypeLibrary(module, false);
        FAILED(hr) && SUCCEEDED(result))
        result = hr;
    return result;
}
