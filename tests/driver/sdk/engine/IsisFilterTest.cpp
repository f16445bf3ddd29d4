// The ISIS filter thread through the host, and the image-processing manager against components of
// the test's own, registered for this process only.

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>
#include <vector>

#include "EngineRig.h"
#include "sdk/RationalPacking.h"
#include "sdk/engine/IPManager.h"

using namespace sdk;
using namespace sdktest;
using namespace enginetest;
using host::IsisHost;
using host::Page;
using host::PageEnd;

TEST(IsisFilter, PagesPassTheSubStackWithTheirSizeAndTags) {
    Rig rig(2);
    auto& d = static_cast<ScriptedDriver&>(rig.Driver());
    d.pipe = "PIXIP";  // the filter thread runs, with no image filter on
    rig.host.SetLong(258, 8);
    for (int sheet = 0; sheet < 2; ++sheet) {
        Page page;
        std::int32_t result = 0;
        ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
        ASSERT_EQ(page.bytes.size(), 64u * 48);
        EXPECT_EQ(page.bytes[100], PageByte(0, 100));
        EXPECT_EQ(page.Long(256), 64);
        EXPECT_EQ(page.Long(257), 48);
        EXPECT_EQ(page.Long(258), 8);
        ASSERT_EQ(page.rationals.count(282), 1u);
        EXPECT_EQ(page.rationals[282].first, 300);
    }
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage);
    EXPECT_EQ(d.m_Scan.m_hScanThread, nullptr);
}

TEST(IsisFilter, AnUnexpectedMessageEndsTheBatchWithOneError) {
    Rig rig(3);
    auto& d = static_cast<ScriptedDriver&>(rig.Driver());
    d.pipe = "PIXIP";
    d.scripted = true;
    d.hook = [&](const char* event, int) {
        if (std::string(event) == "BatchStart") d.m_DriverQueue.PutBuffer(new SDKMsgWindowDoneC);
    };
    Page page;
    std::int32_t result = 0;
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kError);
    EXPECT_EQ(IsisHost::Code(result), PIX_ERR_SOFTWARE);
    EXPECT_EQ(d.m_Scan.m_hScanThread, nullptr);
}

TEST(IsisFilter, ASeparatorAfterPageDataShowsAnEmptyWindowWithTheHeldTags) {
    Rig rig(2);
    auto& d = static_cast<ScriptedDriver&>(rig.Driver());
    d.pipe = "PIXIP";
    d.scripted = true;
    d.GetTagByID(1447).SetLong(0, 6);  // the separator is found while the page is read
    d.hook = [&](const char* event, int page) {
        if (page == 1 && std::string(event) == "Read") d.HandleBatchSep();
    };
    Page page;
    std::int32_t result = 0;
    ASSERT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kBatchSeparator) << result;
    EXPECT_TRUE(page.bytes.empty());
    EXPECT_EQ(page.longs.count(0x7841), 1u);
    EXPECT_EQ(page.Long(0x7841, -1), 0);
    EXPECT_EQ(page.Long(1448), 1);
    // The batch ends after the separator sheet, as a simulated no-page.
    EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kNoPage) << result;
}

namespace {

/// A manager that cannot be had: its start (3) or its release (2) fails as an allocation does.
class ManagerWithoutMemory : public CIPManager {
public:
    ManagerWithoutMemory(SDKDriverBaseC* driver, std::int32_t failing)
        : CIPManager(driver), m_failing(failing) {}
    void Notify(std::int32_t reason) override {
        if (reason == m_failing) throw std::bad_alloc();
        CIPManager::Notify(reason);
    }

private:
    std::int32_t m_failing;
};

}  // namespace

TEST(IsisFilter, AnAllocationFailureAnywhereEndsTheBatchWithAnErrorAndTheNextBatchScans) {
    const struct {
        const char* what;
        std::int32_t managerFails;  // the manager's notice that fails, or 0
        const char* event;          // the scan event that fails, or none
        std::int32_t code;
    } cases[] = {
        {"the manager's start", 3, nullptr, -4614},
        {"the manager's release", 2, nullptr, PIX_ERR_NOMEM},
        {"the batch start", 0, "BatchStart", PIX_ERR_NOMEM},
        {"the page read", 0, "Read", PIX_ERR_NOMEM},
        {"the page finish", 0, "PageFinish", PIX_ERR_NOMEM},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig(2);
        auto& d = static_cast<ScriptedDriver&>(rig.Driver());
        d.pipe = "PIXIP";
        d.m_Caps.m_lScanAheadPages = 1;  // the scan thread waits for each window to be taken
        rig.host.SetLong(258, 8);
        CIPManager* const kept = d.m_pIPManager;
        ManagerWithoutMemory failing(&d, c.managerFails);
        if (c.managerFails != 0) d.m_pIPManager = &failing;
        if (c.event) {
            d.scripted = true;
            d.hook = [&](const char* event, int) {
                if (std::string(event) == c.event) throw std::bad_alloc();
            };
        }
        Page page;
        std::int32_t result = 0;
        PageEnd end;
        while ((end = rig.host.ReadPage(page, 4096, result)) == PageEnd::kPage) {
        }
        EXPECT_EQ(end, PageEnd::kError);
        EXPECT_EQ(IsisHost::Code(result), c.code);
        EXPECT_EQ(d.m_Scan.m_hScanThread, nullptr);

        d.m_pIPManager = kept;
        d.scripted = false;
        d.hook = nullptr;
        rig.host.SetLong(kTagTestSheets, 1);
        EXPECT_EQ(rig.host.ReadPage(page, 4096, result), PageEnd::kPage) << result;
        EXPECT_EQ(page.bytes.size(), 64u * 48);
    }
}

TEST(PackRational, KeepsSmallPartsAndScalesLargeOnes) {
    const struct {
        std::uint32_t n, d;
        std::int32_t packed;
    } cases[] = {
        {300, 1, 300 | 1 << 16},
        {65536, 65536, 1 | 1 << 16},    // reduced
        {100000, 3, 0x7FFF | 1 << 16},  // 3 x 32767 / 100000 rounds to 1
        {0, 70000, 0 | 0x7FFF << 16},   // a zero part stays
    };
    for (const auto& c : cases) EXPECT_EQ(PackRational(c.n, c.d), c.packed) << c.n << "/" << c.d;
}

// ---------------------------------------------------------------- components of the test

namespace {

using namespace ipfilters;

std::vector<std::string> g_calls;

/// One filter component: configurable, deskew and overscan in one, named after its class.
class FakeFilter final : public IQxConfigurable, public IQxDeskew, public IQxOverscan {
public:
    explicit FakeFilter(std::string name) : m_name(std::move(name)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IUnknown || iid == IID_IQxConfigurable) {
            *out = static_cast<IQxConfigurable*>(this);
        } else if (iid == IID_IQxDeskew) {
            *out = static_cast<IQxDeskew*>(this);
        } else if (iid == IID_IQxOverscan) {
            *out = static_cast<IQxOverscan*>(this);
        } else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE LoadSettings(BSTR text) override {
        return Log("settings " + Narrow(text));
    }
    HRESULT STDMETHODCALLTYPE get_DefaultSettings(BSTR* text) override {
        *text = ::SysAllocString(L"default patch settings");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Enable(LONG v) override { return Log("enable", v); }
    HRESULT STDMETHODCALLTYPE put_FillColor(LONG v) override { return Log("fill", v); }
    HRESULT STDMETHODCALLTYPE put_DirectionMode(LONG v) override { return Log("direction", v); }
    HRESULT STDMETHODCALLTYPE put_ColorThreshold(LONG v) override { return Log("ct", v); }
    HRESULT STDMETHODCALLTYPE put_GreyThreshold(LONG v) override { return Log("gt", v); }
    HRESULT STDMETHODCALLTYPE put_ColorContrast(LONG v) override { return Log("cc", v); }
    HRESULT STDMETHODCALLTYPE put_GreyContrast(LONG v) override { return Log("gc", v); }
    HRESULT STDMETHODCALLTYPE put_Reserved(LONG v) override { return Log("reserved", v); }
    const std::string& Name() const { return m_name; }

    static std::string Narrow(BSTR text) {
        std::string out;
        for (const wchar_t* p = text; p && *p; ++p) out += static_cast<char>(*p);
        return out;
    }

private:
    HRESULT Log(const std::string& what, LONG v) { return Log(what + " " + std::to_string(v)); }
    HRESULT Log(const std::string& what) {
        g_calls.push_back(m_name + ": " + what);
        return S_OK;
    }
    std::string m_name;
    ULONG m_refs = 1;
};

class FakeChain final : public IQxFilterChain {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IQxFilterChain) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE LoadProfile(BSTR text) override {
        g_calls.push_back("chain: profile " + FakeFilter::Narrow(text));
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SaveProfile(BSTR* text) override {
        *text = ::SysAllocString(L"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        *count = m_count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Insert(LONG position, IUnknown* filter) override {
        IQxConfigurable* named = nullptr;
        filter->QueryInterface(IID_IQxConfigurable, reinterpret_cast<void**>(&named));
        g_calls.push_back("chain: insert " + std::to_string(position) + " " +
                          static_cast<FakeFilter*>(named)->Name());
        named->Release();
        ++m_count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OpenStack(IUnknown*, isis::StackRecord*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE RunStack(BYTE*, LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloseStack() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Detect(IUnknown*, IQxResults**) override { return E_NOTIMPL; }

private:
    ULONG m_refs = 1;
    LONG m_count = 0;
};

/// A class factory that makes one kind of component.
class Factory : public IClassFactory {
public:
    explicit Factory(std::function<IUnknown*()> make) : m_make(std::move(make)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid != IID_IUnknown && iid != IID_IClassFactory) {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID iid, void** out) override {
        IUnknown* made = m_make();
        const HRESULT result = made->QueryInterface(iid, out);
        made->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    std::function<IUnknown*()> m_make;
};

/// The test's components, registered for this process while it lives.
struct Components {
    std::vector<std::unique_ptr<Factory>> factories;
    std::vector<DWORD> cookies;
    Components() {
        ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        g_calls.clear();
        Add(CLSID_FilterChain, [] { return static_cast<IUnknown*>(new FakeChain); });
        const std::pair<const CLSID*, const char*> filters[] = {
            {&CLSID_Deskew, "Deskew"},
            {&CLSID_BlackOverscanRemoval, "Overscan"},
            {&CLSID_BarcodeDetection, "Barcode1"},
            {&CLSID_BarcodeDetectionV2, "Barcode2"},
            {&CLSID_PatchcodeDetection, "Patchcode"}};
        for (const auto& [clsid, name] : filters) {
            const std::string n = name;
            Add(*clsid, [n] {
                return static_cast<IUnknown*>(static_cast<IQxConfigurable*>(new FakeFilter(n)));
            });
        }
    }
    ~Components() {
        for (DWORD cookie : cookies) ::CoRevokeClassObject(cookie);
        ::CoUninitialize();
    }
    void Add(const CLSID& clsid, std::function<IUnknown*()> make) {
        factories.push_back(std::make_unique<Factory>(std::move(make)));
        DWORD cookie = 0;
        ::CoRegisterClassObject(clsid, factories.back().get(), CLSCTX_INPROC_SERVER,
                                REGCLS_MULTIPLEUSE, &cookie);
        cookies.push_back(cookie);
    }
};

}  // namespace

TEST(IPManager, ChainsTakeTheirFiltersInOrder) {
    Components components;
    CIPManager manager(nullptr);
    // Deskew off, overscan on: overscan removal comes first.
    manager.SetFilterParameters(0, 0, 0, 1, 97, 100, 70, 100);
    if (IQxFilterChain* chain = manager.BuildFilterChain(false)) chain->Release();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"Overscan: ct 97", "Overscan: gt 70", "Overscan: cc 100",
                                        "Overscan: gc 100", "Overscan: reserved 0",
                                        "chain: insert 1 Overscan"}));
    g_calls.clear();
    manager.SetFilterParameters(1, 0, 2, 0, 97, 100, 70, 100);
    manager.SetProfileText("profile");
    if (IQxFilterChain* chain = manager.BuildFilterChain(false)) chain->Release();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"chain: profile profile", "Deskew: enable 1",
                                                 "Deskew: fill 16777215", "Deskew: direction 3",
                                                 "chain: insert 1 Deskew"}));
    g_calls.clear();
    manager.SetBarcodeText("codes");
    manager.SetPatchcodeText(true, "");  // the component's default
    EXPECT_EQ(manager.PatchcodeText(), "default patch settings");
    if (IQxFilterChain* chain = manager.BuildDetectionChain()) chain->Release();
    EXPECT_EQ(g_calls,
              (std::vector<std::string>{"Barcode1: settings codes", "chain: insert 1 Barcode1",
                                        "Patchcode: settings default patch settings",
                                        "chain: insert 2 Patchcode"}));
}

namespace {

/// Results of a detection: a patch-code text or a barcode.
class FakeResults : public IQxResults {
public:
    struct Item {
        std::wstring type;
        std::wstring text;  // a patch code's value
        LONG mask = 0;      // a barcode's type mask
    };
    explicit FakeResults(std::vector<Item> items) : m_items(std::move(items)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE get_Count(LONG* count) override {
        *count = static_cast<LONG>(m_items.size());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Item(LONG index, IQxResult** result) override;

private:
    std::vector<Item> m_items;
};

class FakeResult final : public IQxResult, public IQxBarcode {
public:
    explicit FakeResult(FakeResults::Item item) : m_item(std::move(item)) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (iid == IID_IQxBarcode) {
            *out = static_cast<IQxBarcode*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE get_TypeName(BSTR* name) override {
        *name = ::SysAllocString(m_item.type.c_str());
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Value(VARIANT* value) override {
        if (m_item.type == L"Barcode") {
            value->vt = VT_UNKNOWN;
            value->punkVal = static_cast<IQxBarcode*>(this);
            AddRef();
        } else {
            value->vt = VT_BSTR;
            value->bstrVal = ::SysAllocString(m_item.text.c_str());
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_TypeMask(LONG* mask) override {
        *mask = m_item.mask;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* text) override {
        *text = ::SysAllocString(L"4711");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Position(LONG which, LONG* value) override {
        *value = 10 * (which + 1);
        return S_OK;
    }

private:
    FakeResults::Item m_item;
    ULONG m_refs = 1;
};

HRESULT FakeResults::get_Item(LONG index, IQxResult** result) {
    if (index < 1 || index > static_cast<LONG>(m_items.size())) return E_INVALIDARG;
    *result = static_cast<IQxResult*>(new FakeResult(m_items[static_cast<std::size_t>(index - 1)]));
    return S_OK;
}

}  // namespace

TEST(IPManager, ResultsBecomeBarcodeTags) {
    const struct {
        const char* what;
        FakeResults::Item item;
        std::vector<std::string> reported;
    } cases[] = {
        {"a patch 2",
         {L"Patchcode", L"2B"},
         {"801 1731=0", "801 1732=0", "801 1734=0", "801 1733=0", "801 1730=9", "800 1735=PATCH2",
          "1585"}},
        {"an unknown patch: only the positions",
         {L"Patchcode", L"X1"},
         {"801 1731=0", "801 1732=0", "801 1734=0", "801 1733=0"}},
        {"a barcode of two types: the first in table order",
         {L"Barcode", L"", 0x3},
         {"801 1730=4", "800 1735=4711", "801 1731=10", "801 1732=20", "801 1733=30", "801 1734=40",
          "1585"}},
        {"another type", {L"Other", L"2"}, {}},
    };
    for (const auto& c : cases) {
        FakeResults results({c.item});
        std::vector<std::string> reported;
        CIPManager(nullptr).ReportResults(
            &results, [&](std::uint32_t message, std::int32_t tag, std::intptr_t value) {
                std::string line = std::to_string(message);
                if (message == 801) line += " " + std::to_string(tag) + "=" + std::to_string(value);
                if (message == 800)
                    line += " " + std::to_string(tag) + "=" + reinterpret_cast<const char*>(value);
                reported.push_back(line);
            });
        EXPECT_EQ(reported, c.reported) << c.what;
    }
}

TEST(IPManager, ThePagePassKeepsTagsAndPassesRunTimeFailuresOn) {
    CIPManager manager(nullptr);
    ASSERT_GE(manager.BeginPage(), 0);
    manager.SetPageTag(277, 3);
    const std::uint8_t bytes[4] = {1, 2, 3, 4};
    EXPECT_EQ(manager.AddPageData(bytes, 4), 0);
    EXPECT_EQ(manager.EndPage(), 0);
    EXPECT_EQ(manager.GetPageTag(277), 3);
    manager.PageDone();
    QdReleaseHandle(manager.GetHandle());
    // The page is gone: the run time's failure reaches the caller.
    EXPECT_LT(manager.AddPageData(bytes, 4), 0);
}
