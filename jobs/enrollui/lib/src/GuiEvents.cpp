// The connection point of the GUI object's events. Sinks are held as IDispatch and called by
// DISPID, whether they implement the event interface or only IDispatch.

#include <olectl.h>

#include "Help.h"
#include "JobEnrollGUI.h"

namespace enrollui {

CGuiEventsPoint::~CGuiEventsPoint() {
    for (const Sink& sink : m_sinks) sink.dispatch->Release();
}

HRESULT CGuiEventsPoint::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IConnectionPoint)) {
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// The point lives inside the object and keeps it alive.
ULONG CGuiEventsPoint::AddRef() { return m_owner.AddRef(); }
ULONG CGuiEventsPoint::Release() { return m_owner.Release(); }

HRESULT CGuiEventsPoint::GetConnectionInterface(IID* iid) {
    if (!iid) return E_POINTER;
    *iid = DIID__IJobEnrollGUIEvents;
    return S_OK;
}

HRESULT CGuiEventsPoint::GetConnectionPointContainer(IConnectionPointContainer** out) {
    if (!out) return E_POINTER;
    return m_owner.QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(out));
}

HRESULT CGuiEventsPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    IDispatch* dispatch = nullptr;
    if (FAILED(
            sink->QueryInterface(DIID__IJobEnrollGUIEvents, reinterpret_cast<void**>(&dispatch))) &&
        FAILED(sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return CONNECT_E_CANNOTCONNECT;
    m_sinks.push_back({m_nextCookie, dispatch});
    *cookie = m_nextCookie++;
    return S_OK;
}

HRESULT CGuiEventsPoint::Unadvise(DWORD cookie) {
    for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it) {
        if (it->cookie != cookie) continue;
        IDispatch* dispatch = it->dispatch;
        m_sinks.erase(it);
        dispatch->Release();
        return S_OK;
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT CGuiEventsPoint::EnumConnections(IEnumConnections** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

void CGuiEventsPoint::FireScannerConnected(long& connected) {
    const std::vector<Sink> sinks = m_sinks;  // a sink may unadvise while it is called
    for (const Sink& sink : sinks) {
        VARIANT argument;
        argument.vt = VT_BYREF | VT_I4;
        argument.plVal = &connected;
        DISPPARAMS params{&argument, nullptr, 1, 0};
        sink.dispatch->AddRef();
        sink.dispatch->Invoke(1, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, nullptr,
                              nullptr, nullptr);
        sink.dispatch->Release();
    }
}

HRESULT CJobEnrollGUI::HelpDialog(wireHWND hwnd) {
    try {
        OpenHelp(reinterpret_cast<HWND>(hwnd));  // in process the value is the handle
    } catch (...) {
    }
    return S_OK;
}

}  // namespace enrollui
