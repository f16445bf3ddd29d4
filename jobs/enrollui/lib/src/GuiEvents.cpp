// The connection point of the GUI object's events. Sinks are held as IDispatch and called by
// DISPID, whether they implement the event interface or only IDispatch.

#include <olectl.h>

#include <new>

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

namespace {

/// Lists the object's one connection point; holds a reference to the object while it lives.
class CPointsEnum final : public IEnumConnectionPoints {
public:
    CPointsEnum(IConnectionPoint& point, ULONG position) : m_point(point), m_position(position) {
        m_point.AddRef();
    }
    ~CPointsEnum() { m_point.Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IEnumConnectionPoints)) {
            *out = static_cast<IEnumConnectionPoints*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override {
        return static_cast<ULONG>(::InterlockedIncrement(&m_references));
    }
    ULONG STDMETHODCALLTYPE Release() override {
        const LONG left = ::InterlockedDecrement(&m_references);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG count, IConnectionPoint** points,
                                   ULONG* fetched) override {
        if (!points || (count > 1 && !fetched)) return E_POINTER;
        ULONG given = 0;
        if (count > 0 && m_position == 0) {
            points[given++] = &m_point;
            m_point.AddRef();
            ++m_position;
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const ULONG left = 1 - m_position;
        m_position += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints** out) override {
        if (!out) return E_POINTER;
        *out = new (std::nothrow) CPointsEnum(m_point, m_position);
        return *out ? S_OK : E_OUTOFMEMORY;
    }

private:
    LONG m_references = 1;
    IConnectionPoint& m_point;
    ULONG m_position;  // 0 before the one point, 1 after it
};

}  // namespace

HRESULT CJobEnrollGUI::EnumConnectionPoints(IEnumConnectionPoints** out) {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) CPointsEnum(m_events, 0);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CJobEnrollGUI::HelpDialog(wireHWND hwnd) {
    try {
        OpenHelp(reinterpret_cast<HWND>(hwnd));  // in process the value is the handle
    } catch (...) {
    }
    return S_OK;
}

}  // namespace enrollui
