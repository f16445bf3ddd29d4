#pragma once
// A COM object with one dual interface, without ATL: DualObject implements IUnknown (with
// aggregation), IDispatch over the module's own type library and ISupportErrorInfo, so that a class
// writes only the methods of its interface.
//
//   class CThing final : public qx::com::DualObject<CThing, IThing> { ... HRESULT Create(); };
//   HRESULT hr = qx::com::CreateObject<CThing>(outer, riid, out);
//
// The vtable calls need neither COM initialisation nor registration: the type library is loaded
// from the module's TYPELIB resource 1 at the first IDispatch call only.

#include <oaidl.h>
#include <objbase.h>

#include <new>

#include "common/com/Module.h"

namespace qx::com {

/// The type information of `iid` from the module's type library; loaded once and kept until
/// ReleaseTypeLibrary. Answers an HRESULT; `out` holds a new reference on success.
HRESULT GetTypeInfoOf(REFIID iid, ITypeInfo** out) noexcept;
/// Gives back the loaded type library, when the module is about to be unloaded.
void ReleaseTypeLibrary() noexcept;

/// The body of DllMain of a server with a type library: gives the library back when the module is
/// freed. At process exit (`reserved` set) other libraries may be gone already, so nothing is done.
BOOL OnDllMain(HINSTANCE instance, DWORD reason, void* reserved) noexcept;
/// DllCanUnloadNow of such a server: S_OK, with the type library given back, once nothing lives.
HRESULT CanUnloadServer() noexcept;

template <typename Derived, typename Interface>
class DualObject : public Interface, public ISupportErrorInfo {
public:
    DualObject(const DualObject&) = delete;
    DualObject& operator=(const DualObject&) = delete;

    // IUnknown: delegates to the outer object when aggregated, else to the inner one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return m_outer->QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_outer->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_outer->Release(); }

    // IDispatch
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return GetTypeInfoOf(__uuidof(Interface), info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTypeInfoOf(__uuidof(Interface), &info);
        if (FAILED(hr)) return hr;
        hr = ::DispGetIDsOfNames(info, names, count, ids);
        info->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override {
        ITypeInfo* info = nullptr;
        HRESULT hr = GetTypeInfoOf(__uuidof(Interface), &info);
        if (FAILED(hr)) return hr;
        hr = ::DispInvoke(static_cast<Interface*>(this), info, id, flags, params, result, exception,
                          argError);
        info->Release();
        return hr;
    }

    // ISupportErrorInfo
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID iid) override {
        return ::IsEqualGUID(iid, __uuidof(Interface)) ? S_OK : S_FALSE;
    }

    /// The non-delegating IUnknown, which an aggregating object holds.
    IUnknown* Inner() noexcept { return &m_inner; }

protected:
    explicit DualObject(IUnknown* outer) noexcept
        : m_inner(*this), m_outer(outer ? outer : &m_inner) {}
    virtual ~DualObject() = default;

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(DualObject& owner) noexcept : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
            if (!out) return E_POINTER;
            if (::IsEqualGUID(iid, IID_IUnknown)) {
                *out = static_cast<IUnknown*>(this);
            } else if (::IsEqualGUID(iid, IID_IDispatch) ||
                       ::IsEqualGUID(iid, __uuidof(Interface))) {
                *out = static_cast<Interface*>(&m_owner);
            } else if (::IsEqualGUID(iid, IID_ISupportErrorInfo)) {
                *out = static_cast<ISupportErrorInfo*>(&m_owner);
            } else {
                *out = nullptr;
                return E_NOINTERFACE;
            }
            static_cast<IUnknown*>(*out)->AddRef();
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override {
            return static_cast<ULONG>(::InterlockedIncrement(&m_references));
        }
        ULONG STDMETHODCALLTYPE Release() override {
            const LONG left = ::InterlockedDecrement(&m_references);
            if (left == 0) delete static_cast<Derived*>(&m_owner);
            return static_cast<ULONG>(left);
        }

    private:
        DualObject& m_owner;
        LONG m_references = 1;
    };

    ObjectCount m_count;
    InnerUnknown m_inner;
    IUnknown* m_outer;
};

/// Makes a Derived (constructed from the outer unknown, then its `HRESULT Initialize()` run) and
/// answers the interface `iid` of it. With an outer object only IUnknown may be asked for.
template <typename Derived>
HRESULT CreateObject(IUnknown* outer, REFIID iid, void** out) noexcept {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer && !::IsEqualGUID(iid, IID_IUnknown)) return CLASS_E_NOAGGREGATION;
    Derived* object = nullptr;
    HRESULT hr = S_OK;
    try {
        object = new Derived(outer);
        hr = object->Initialize();
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_UNEXPECTED;
    }
    if (!object) return hr;
    if (SUCCEEDED(hr)) hr = object->Inner()->QueryInterface(iid, out);
    object->Inner()->Release();  // the reference the object was born with
    return hr;
}

}  // namespace qx::com
