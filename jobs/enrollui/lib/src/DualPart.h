#pragma once
// One dual interface of an object that has several: IUnknown goes to the object, IDispatch works
// over the type information of this interface alone, so that each interface keeps its own DISPIDs.

#include <oaidl.h>

#include "common/com/Dispatch.h"

namespace enrollui {

template <typename Interface>
class CDualPart : public Interface {
public:
    explicit CDualPart(IUnknown& owner) : m_owner(owner) {}
    CDualPart(const CDualPart&) = delete;
    CDualPart& operator=(const CDualPart&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        return m_owner.QueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return m_owner.AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_owner.Release(); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        if (!count) return E_POINTER;
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
        if (!info) return E_POINTER;
        *info = nullptr;
        if (index != 0) return DISP_E_BADINDEX;
        return qx::com::GetTypeInfoOf(__uuidof(Interface), info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        ITypeInfo* info = nullptr;
        HRESULT hr = qx::com::GetTypeInfoOf(__uuidof(Interface), &info);
        if (FAILED(hr)) return hr;
        hr = ::DispGetIDsOfNames(info, names, count, ids);
        info->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* exception,
                                     UINT* argError) override {
        ITypeInfo* info = nullptr;
        HRESULT hr = qx::com::GetTypeInfoOf(__uuidof(Interface), &info);
        if (FAILED(hr)) return hr;
        hr = ::DispInvoke(static_cast<Interface*>(this), info, id, flags, params, result, exception,
                          argError);
        info->Release();
        return hr;
    }

private:
    IUnknown& m_owner;
};

}  // namespace enrollui
