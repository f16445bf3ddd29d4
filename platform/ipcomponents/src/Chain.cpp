// The filter chain: an ordered list of filters, each either one of this module's components or a
// line of a loaded profile. Its profile text is one filter a line, as each filter describes
// itself, so that a chain saved and loaded again holds the same filters. Its sub-stack is the run
// time's "FROMPIXM" over the source's page; the filters leave the page as it is and log that they
// ran.

#include <wrl/client.h>

#include <memory>

#include "Components.h"

namespace ipcomponents {
namespace {

using namespace ipfilters;

using Microsoft::WRL::ComPtr;

/// The page of a source made by this module, or null.
isis::PageHandle PageOf(IUnknown* source) {
    if (!source) return nullptr;
    ComPtr<IPageHolder> holder;
    if (FAILED(source->QueryInterface(IID_IPageHolder, &holder))) return nullptr;
    return holder->Page();
}

class FilterChain final : public Object<IQxFilterChain> {
public:
    ~FilterChain() override { CloseStack(); }

    HRESULT STDMETHODCALLTYPE LoadProfile(BSTR text) override {
        const std::wstring profile = Text(text);
        std::vector<Entry> entries;
        for (std::size_t at = 0; at < profile.size();) {
            std::size_t end = profile.find(L'\n', at);
            if (end == std::wstring::npos) end = profile.size();
            if (end > at) entries.push_back({profile.substr(at, end - at), {}});
            at = end + 1;
        }
        m_entries = std::move(entries);
        Log(L"chain: profile of " + std::to_wstring(m_entries.size()) + L" filters");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SaveProfile(BSTR* text) override {
        if (!text) return E_POINTER;
        std::wstring profile;
        for (const Entry& entry : m_entries) profile += Describe(entry) + L"\n";
        *text = ::SysAllocStringLen(profile.data(), static_cast<UINT>(profile.size()));
        return *text ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        if (!count) return E_POINTER;
        *count = static_cast<LONG>(m_entries.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Insert(LONG position, IUnknown* filter) override {
        if (!filter || position < 1 || position > static_cast<LONG>(m_entries.size()) + 1)
            return E_INVALIDARG;
        ComPtr<IComponent> component;
        if (FAILED(filter->QueryInterface(IID_IComponent, &component))) return E_NOINTERFACE;
        Log(L"chain: insert " + std::to_wstring(position) + L" " + component->Describe());
        m_entries.insert(m_entries.begin() + (position - 1), Entry{{}, std::move(component)});
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenStack(IUnknown* source, isis::StackRecord* stack) override {
        if (!stack) return E_POINTER;
        const isis::PageHandle page = PageOf(source);
        if (!page) return E_INVALIDARG;
        CloseStack();
        if (QdFilterOpen("FROMPIXM", &m_stack) < 0) return E_FAIL;
        m_open = true;
        if (QdStackStart(&m_stack, page) < 0) {
            CloseStack();
            return E_FAIL;
        }
        *stack = m_stack;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RunStack(BYTE* buffer, LONG size) override {
        if (!m_open) return E_UNEXPECTED;
        for (const Entry& entry : m_entries) Log(L"run: " + Describe(entry));
        return QdFilterRun(&m_stack, buffer, size) < 0 ? E_FAIL : S_OK;
    }
    HRESULT STDMETHODCALLTYPE CloseStack() override {
        if (m_open) QdFilterClose(&m_stack);
        m_open = false;
        m_stack = {};
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Detect(IUnknown* source, IQxResults** results) override {
        if (!results) return E_POINTER;
        *results = nullptr;
        const isis::PageHandle page = PageOf(source);
        if (!page) return E_INVALIDARG;
        std::vector<Found> found;
        for (const Entry& entry : m_entries) {
            if (!entry.component) continue;
            Log(L"detect: " + entry.component->Describe());
            entry.component->Detect(page, found);
        }
        return MakeResults(std::move(found), results);
    }

private:
    struct Entry {
        std::wstring line;  // a profile's filter
        ComPtr<IComponent> component;
    };
    static std::wstring Describe(const Entry& entry) {
        return entry.component ? entry.component->Describe() : entry.line;
    }

    std::vector<Entry> m_entries;
    isis::StackRecord m_stack{};
    bool m_open = false;
};

}  // namespace

HRESULT MakeFilterChain(REFIID iid, void** out) { return Make<FilterChain>(iid, out); }

}  // namespace ipcomponents
