// The exports of IpComponents.dll: the class objects, registration, and the log of what the
// components did, which tests take.

#include <cstring>

#include "Components.h"
#include "common/com/Registrar.h"

namespace {

using namespace ipcomponents;
using namespace ipfilters;

constexpr UINT kRegistryScript = 101;

using Maker = HRESULT (*)(REFIID, void**);

HRESULT MakeBarcode1(REFIID iid, void** out) { return MakeBarcode(1, iid, out); }
HRESULT MakeBarcode2(REFIID iid, void** out) { return MakeBarcode(2, iid, out); }

/// The class object of one class.
class Factory final : public IClassFactory {
public:
    explicit constexpr Factory(Maker make) : m_make(make) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        qx::com::LockModule();
        return 2;
    }
    ULONG STDMETHODCALLTYPE Release() override {
        qx::com::UnlockModule();
        return 1;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return m_make(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
        if (lock) {
            qx::com::LockModule();
        } else {
            qx::com::UnlockModule();
        }
        return S_OK;
    }

private:
    Maker m_make;
};

Factory g_chain(MakeFilterChain), g_source(MakePageSource), g_barcode1(MakeBarcode1),
    g_barcode2(MakeBarcode2), g_patchcode(MakePatchcode), g_deskew(MakeDeskew),
    g_overscan(MakeOverscan);

const struct {
    const CLSID* clsid;
    Factory* factory;
} kClasses[] = {
    {&CLSID_FilterChain, &g_chain},
    {&CLSID_PageSource, &g_source},
    {&CLSID_BarcodeDetection, &g_barcode1},
    {&CLSID_BarcodeDetectionV2, &g_barcode2},
    {&CLSID_PatchcodeDetection, &g_patchcode},
    {&CLSID_Deskew, &g_deskew},
    {&CLSID_BlackOverscanRemoval, &g_overscan},
};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
    if (reason == DLL_PROCESS_ATTACH) ::DisableThreadLibraryCalls(instance);
    return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
    return qx::com::ModuleIsIdle() ? S_OK : S_FALSE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    for (const auto& entry : kClasses)
        if (::IsEqualCLSID(clsid, *entry.clsid)) return entry.factory->QueryInterface(iid, out);
    return CLASS_E_CLASSNOTAVAILABLE;
}

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
    return qx::com::RunRegistryScript(qx::com::ThisModule(), kRegistryScript, true);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
    return qx::com::RunRegistryScript(qx::com::ThisModule(), kRegistryScript, false);
}

/// Copies the log into `buffer` (cut to `size` with its terminator) and empties it; answers the
/// log's length.
extern "C" int __stdcall IpComponentsTakeLog(char* buffer, int size) {
    const std::string log = TakeLog();
    if (buffer && size > 0) {
        const std::size_t n = std::min(log.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(buffer, log.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(log.size());
}
