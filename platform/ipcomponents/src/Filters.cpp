// The filters: deskew and black-overscan removal, which only keep their settings, and the
// detections, whose settings text says what they find on every page. A barcode's settings are
// "<type bits>:<text>" (the bits in C notation, "0x3:4711"); a patch code's are the code itself
// ("2", "3", "T"), "T" by default. Both report the page's whole area as the code's place.

#include <cwchar>
#include <mutex>

#include "Components.h"
#include "common/CodePage.h"

namespace ipcomponents {
namespace {

using namespace ipfilters;

constexpr std::int32_t kTagImageWidth = 256;
constexpr std::int32_t kTagImageLength = 257;

std::wstring Number(LONG value) { return std::to_wstring(value); }

class Deskew final : public Object<IQxDeskew, IComponent> {
public:
    HRESULT STDMETHODCALLTYPE put_Enable(LONG on) override { return Set(m_enable, on); }
    HRESULT STDMETHODCALLTYPE put_FillColor(LONG rgb) override { return Set(m_fill, rgb); }
    HRESULT STDMETHODCALLTYPE put_DirectionMode(LONG mode) override {
        if (mode < 1 || mode > 3) return E_INVALIDARG;
        return Set(m_mode, mode);
    }
    std::wstring Describe() const override {
        return L"Deskew enable=" + Number(m_enable) + L" fill=" + Number(m_fill) + L" mode=" +
               Number(m_mode);
    }
    void Detect(isis::PageHandle, std::vector<Found>&) override {}

private:
    static HRESULT Set(LONG& field, LONG value) {
        field = value;
        return S_OK;
    }
    LONG m_enable = 0;
    LONG m_fill = 0xFFFFFF;
    LONG m_mode = 2;
};

class Overscan final : public Object<IQxOverscan, IComponent> {
public:
    HRESULT STDMETHODCALLTYPE put_ColorThreshold(LONG v) override { return Set(0, v); }
    HRESULT STDMETHODCALLTYPE put_GreyThreshold(LONG v) override { return Set(1, v); }
    HRESULT STDMETHODCALLTYPE put_ColorContrast(LONG v) override { return Set(2, v); }
    HRESULT STDMETHODCALLTYPE put_GreyContrast(LONG v) override { return Set(3, v); }
    HRESULT STDMETHODCALLTYPE put_Reserved(LONG v) override { return Set(4, v); }
    std::wstring Describe() const override {
        return L"BlackOverscanRemoval ct=" + Number(m_values[0]) + L" gt=" + Number(m_values[1]) +
               L" cc=" + Number(m_values[2]) + L" gc=" + Number(m_values[3]) + L" reserved=" +
               Number(m_values[4]);
    }
    void Detect(isis::PageHandle, std::vector<Found>&) override {}

private:
    HRESULT Set(int which, LONG value) {
        m_values[which] = value;
        return S_OK;
    }
    LONG m_values[5] = {97, 70, 100, 100, 0};
};

/// The page's whole area as a place.
void PlaceOfPage(isis::PageHandle page, Found& found) {
    std::int32_t width = 0, length = 0;
    QdPageGetTag(page, kTagImageWidth, &width);
    QdPageGetTag(page, kTagImageLength, &length);
    found.position[2] = width;
    found.position[3] = length;
}

class Barcode final : public Object<IQxConfigurable, IComponent> {
public:
    explicit Barcode(int generation) : m_generation(generation) {}
    HRESULT STDMETHODCALLTYPE LoadSettings(BSTR text) override {
        const std::wstring settings = Text(text);
        const std::size_t colon = settings.find(L':');
        if (colon == 0 || colon == std::wstring::npos || colon + 1 == settings.size())
            return E_INVALIDARG;
        wchar_t* end = nullptr;
        const unsigned long mask = std::wcstoul(settings.c_str(), &end, 0);
        if (end != settings.c_str() + colon) return E_INVALIDARG;
        m_mask = static_cast<LONG>(mask);
        m_text = settings.substr(colon + 1);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultSettings(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = nullptr;
        return E_NOTIMPL;
    }
    std::wstring Describe() const override {
        return (m_generation == 2 ? L"BinaryBarcodeDetectionV2 " : L"BinaryBarcodeDetection ") +
               Number(m_mask) + L":" + m_text;
    }
    void Detect(isis::PageHandle page, std::vector<Found>& found) override {
        if (m_text.empty()) return;
        Found code;
        code.barcode = true;
        code.text = m_text;
        code.mask = m_mask;
        PlaceOfPage(page, code);
        found.push_back(code);
    }

private:
    int m_generation;
    LONG m_mask = 0;
    std::wstring m_text;
};

class Patchcode final : public Object<IQxConfigurable, IComponent> {
public:
    HRESULT STDMETHODCALLTYPE LoadSettings(BSTR text) override {
        const std::wstring settings = Text(text);
        if (settings.empty()) return E_INVALIDARG;
        m_code = settings;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_DefaultSettings(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = ::SysAllocString(kDefault);
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    std::wstring Describe() const override { return L"BinaryPatchcodeDetection " + m_code; }
    void Detect(isis::PageHandle, std::vector<Found>& found) override {
        Found code;
        code.text = m_code;
        found.push_back(code);
    }

private:
    static constexpr const wchar_t* kDefault = L"T";
    std::wstring m_code = kDefault;
};

class PageSource final : public Object<IQxPageSource, IPageHolder> {
public:
    HRESULT STDMETHODCALLTYPE SetPage(isis::PageHandle page) override {
        m_page = page;
        return S_OK;
    }
    isis::PageHandle Page() const override { return m_page; }

private:
    isis::PageHandle m_page = nullptr;
};

// ---- results ----

class Result final : public Object<IQxResult, IQxBarcode> {
public:
    explicit Result(Found found) : m_found(std::move(found)) {}
    HRESULT STDMETHODCALLTYPE get_TypeName(BSTR* name) override {
        if (!name) return E_POINTER;
        *name = ::SysAllocString(m_found.barcode ? L"Barcode" : L"Patchcode");
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) override {
        if (!value) return E_POINTER;
        ::VariantInit(value);
        if (m_found.barcode) {
            value->vt = VT_UNKNOWN;
            value->punkVal = static_cast<IQxResult*>(this);
            AddRef();
            return S_OK;
        }
        value->vt = VT_BSTR;
        value->bstrVal = ::SysAllocString(m_found.text.c_str());
        return value->bstrVal ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_TypeMask(LONG* mask) override {
        if (!mask) return E_POINTER;
        *mask = m_found.mask;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* text) override {
        if (!text) return E_POINTER;
        *text = ::SysAllocString(m_found.text.c_str());
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_Position(LONG which, LONG* value) override {
        if (!value) return E_POINTER;
        if (which < 0 || which > 3) return E_INVALIDARG;
        *value = m_found.position[which];
        return S_OK;
    }

private:
    Found m_found;
};

class Results final : public Object<IQxResults> {
public:
    explicit Results(std::vector<Found> found) : m_found(std::move(found)) {}
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(m_found.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IQxResult** result) override {
        if (!result) return E_POINTER;
        *result = nullptr;
        if (index < 1 || index > static_cast<LONG>(m_found.size())) return E_INVALIDARG;
        return Make<Result>(IID_IQxResult, reinterpret_cast<void**>(result),
                            m_found[static_cast<std::size_t>(index - 1)]);
    }

private:
    std::vector<Found> m_found;
};

std::mutex g_logLock;
std::string g_log;

}  // namespace

HRESULT MakePageSource(REFIID iid, void** out) { return Make<PageSource>(iid, out); }
HRESULT MakeBarcode(int generation, REFIID iid, void** out) {
    return Make<Barcode>(iid, out, generation);
}
HRESULT MakePatchcode(REFIID iid, void** out) { return Make<Patchcode>(iid, out); }
HRESULT MakeDeskew(REFIID iid, void** out) { return Make<Deskew>(iid, out); }
HRESULT MakeOverscan(REFIID iid, void** out) { return Make<Overscan>(iid, out); }

HRESULT MakeResults(std::vector<Found> found, IQxResults** out) {
    return Make<Results>(IID_IQxResults, reinterpret_cast<void**>(out), std::move(found));
}

std::wstring Text(BSTR text) { return text ? std::wstring(text, ::SysStringLen(text)) : L""; }

void Log(const std::wstring& line) {
    const std::lock_guard<std::mutex> hold(g_logLock);
    g_log += qx::Narrow(line) + "\n";
}

std::string TakeLog() {
    const std::lock_guard<std::mutex> hold(g_logLock);
    return std::exchange(g_log, {});
}

}  // namespace ipcomponents
