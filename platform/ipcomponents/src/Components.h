#pragma once
// What the components of this module share: a reference-counted object base over several
// interfaces, the private interfaces by which they find each other's state, and the log of what
// they did, which tests read through IpComponentsTakeLog.

#include <windows.h>

#include <atomic>
#include <new>
#include <utility>
#include <string>
#include <vector>

#include "common/com/Module.h"
#include "ipfilters/IpFilters.h"

namespace ipcomponents {

/// Something a detection filter found on a page.
struct Found {
    bool barcode = false;
    std::wstring text;      // a barcode's text, or the patch code
    LONG mask = 0;          // a barcode's type bits
    LONG position[4] = {};  // a barcode's place: left, top, right, bottom in pixels
};

// Interface ids of this module's own interfaces; no client outside it asks for them.
inline constexpr IID IID_IPageHolder = {
    0x5E1A0101, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x81}};
inline constexpr IID IID_IComponent = {
    0x5E1A0102, 0x51A7, 0x4C8E, {0x9D, 0x10, 0x00, 0x00, 0x51, 0x41, 0x58, 0x82}};

/// The page of a page source.
struct IPageHolder : IUnknown {
    virtual isis::PageHandle Page() const = 0;
};

/// A filter that a chain can hold.
struct IComponent : IUnknown {
    /// The filter as one line of a profile text: its name and its settings.
    virtual std::wstring Describe() const = 0;
    /// Adds what the filter detects on `page`; most filters detect nothing.
    virtual void Detect(isis::PageHandle page, std::vector<Found>& found) = 0;
};

template <typename I>
struct Iid;
#define IPCOMPONENTS_IID(I, id)                \
    template <>                                \
    struct Iid<I> {                            \
        static const IID& Get() { return id; } \
    }
IPCOMPONENTS_IID(ipfilters::IQxFilterChain, ipfilters::IID_IQxFilterChain);
IPCOMPONENTS_IID(ipfilters::IQxPageSource, ipfilters::IID_IQxPageSource);
IPCOMPONENTS_IID(ipfilters::IQxConfigurable, ipfilters::IID_IQxConfigurable);
IPCOMPONENTS_IID(ipfilters::IQxDeskew, ipfilters::IID_IQxDeskew);
IPCOMPONENTS_IID(ipfilters::IQxOverscan, ipfilters::IID_IQxOverscan);
IPCOMPONENTS_IID(ipfilters::IQxResults, ipfilters::IID_IQxResults);
IPCOMPONENTS_IID(ipfilters::IQxResult, ipfilters::IID_IQxResult);
IPCOMPONENTS_IID(ipfilters::IQxBarcode, ipfilters::IID_IQxBarcode);
IPCOMPONENTS_IID(IPageHolder, IID_IPageHolder);
IPCOMPONENTS_IID(IComponent, IID_IComponent);
#undef IPCOMPONENTS_IID

/// A COM object that answers the interfaces it derives from; the first one stands for IUnknown.
/// It starts with one reference, which its maker hands on or releases.
template <typename First, typename... Rest>
class Object : public First, public Rest... {
public:
    virtual ~Object() = default;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = nullptr;
        if (::IsEqualIID(iid, IID_IUnknown)) {
            *out = static_cast<First*>(this);
        } else {
            (Offer<First>(iid, out) || ... || Offer<Rest>(iid, out));
        }
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }

private:
    template <typename I>
    bool Offer(REFIID iid, void** out) {
        if (!::IsEqualIID(iid, Iid<I>::Get())) return false;
        *out = static_cast<I*>(this);
        return true;
    }

    std::atomic<ULONG> m_refs{1};
    qx::com::ObjectCount m_count;
};

/// Makes a new object and answers interface `iid` of it.
template <typename T, typename... Args>
HRESULT Make(REFIID iid, void** out, Args&&... args) {
    T* made = new (std::nothrow) T(std::forward<Args>(args)...);
    if (!made) return E_OUTOFMEMORY;
    const HRESULT result = made->QueryInterface(iid, out);
    made->Release();
    return result;
}

/// The makers of the classes, by class.
HRESULT MakeFilterChain(REFIID iid, void** out);
HRESULT MakePageSource(REFIID iid, void** out);
HRESULT MakeBarcode(int generation, REFIID iid, void** out);
HRESULT MakePatchcode(REFIID iid, void** out);
HRESULT MakeDeskew(REFIID iid, void** out);
HRESULT MakeOverscan(REFIID iid, void** out);

/// The results of a detection.
HRESULT MakeResults(std::vector<Found> found, ipfilters::IQxResults** out);

/// One line of the log.
void Log(const std::wstring& line);
/// The log's lines, each ending with a newline, and an empty log.
std::string TakeLog();

std::wstring Text(BSTR text);

}  // namespace ipcomponents
