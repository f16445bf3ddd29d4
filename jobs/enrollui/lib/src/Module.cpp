// The exports of JobEnrollUI.dll. Loading the library does nothing; the localisation library and
// the type library are bound on first use.

#include <windows.h>

#include "JobEnrollGUI.h"
#include "common/com/ClassFactory.h"
#include "common/com/Dispatch.h"
#include "common/com/Registrar.h"

namespace {

constexpr UINT kRegistryScript = 102;

qx::com::ClassFactory<enrollui::CJobEnrollGUI> g_factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void* reserved) {
    return qx::com::OnDllMain(instance, reason, reserved);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return qx::com::CanUnloadServer(); }

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (::IsEqualCLSID(clsid, CLSID_JobEnrollGUI)) return g_factory.QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    return qx::com::RegisterServer(qx::com::ThisModule(), {kRegistryScript});
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return qx::com::UnregisterServer(qx::com::ThisModule(), {kRegistryScript});
}
