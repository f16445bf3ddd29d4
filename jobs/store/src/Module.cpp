// The exports of JobCommon.dll. Loading the library does nothing: the driver loads and frees it for
// every button query.

#include <windows.h>

#include "JobObject.h"
#include "JobsObject.h"
#include "common/com/ClassFactory.h"
#include "common/com/Registrar.h"

namespace {

enum Script : UINT { kJobsScript = 101, kJobScript = 102 };

qx::com::ClassFactory<jobstore::CJobs> g_jobsFactory;
qx::com::ClassFactory<jobstore::CJob> g_jobFactory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(instance);
    // At process exit (reserved set) other libraries may be gone; only a FreeLibrary gives it back.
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
    if (::IsEqualCLSID(clsid, CLSID_Jobs)) return g_jobsFactory.QueryInterface(iid, out);
    if (::IsEqualCLSID(clsid, CLSID_Job)) return g_jobFactory.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    HMODULE module = qx::com::ThisModule();
    if (HRESULT hr = qx::com::RegisterModuleTypeLibrary(module, true); FAILED(hr)) return hr;
    for (UINT script : {kJobsScript, kJobScript}) {
        if (HRESULT hr = qx::com::RunRegistryScript(module, script, true); FAILED(hr)) return hr;
    }
    return S_OK;
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    HMODULE module = qx::com::ThisModule();
    HRESULT result = S_OK;
    for (UINT script : {kJobsScript, kJobScript}) {
        if (HRESULT hr = qx::com::RunRegistryScript(module, script, false); FAILED(hr)) result = hr;
    }
    if (HRESULT hr = qx::com::RegisterModuleTypeLibrary(module, false);
        FAILED(hr) && SUCCEEDED(result))
        result = hr;
    return result;
}
