// The exports of JobCommon.dll. Loading the library does nothing: the driver loads and frees it for
// every button query.

#include <windows.h>

#include "JobObject.h"
#include "JobsObject.h"
#include "common/com/ClassFactory.h"
#include "common/com/Dispatch.h"
#include "common/com/Registrar.h"

namespace {

enum Script : UINT { kJobsScript = 101, kJobScript = 102 };

qx::com::ClassFactory<jobstore::CJobs> g_jobsFactory;
qx::com::ClassFactory<jobstore::CJob> g_jobFactory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    return qx::com::OnDllMain(instance, reason, reserved);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return qx::com::CanUnloadServer(); }

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (::IsEqualCLSID(clsid, CLSID_Jobs)) return g_jobsFactory.QueryInterface(iid, out);
    if (::IsEqualCLSID(clsid, CLSID_Job)) return g_jobFactory.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    return qx::com::RegisterServer(qx::com::ThisModule(), {kJobsScript, kJobScript});
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return qx::com::UnregisterServer(qx::com::ThisModule(), {kJobsScript, kJobScript});
}
