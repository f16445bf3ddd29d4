// The image-processing manager: the run time's page pass and the outside component chains.

#include "sdk/engine/IPManager.h"

#include <wrl/client.h>

#include <array>
#include <iterator>
#include <string>
#include <utility>

#include "common/CodePage.h"
#include "sdk/Driver.h"

#include "sdk/Trace.h"

namespace sdk {
namespace {

using namespace ipfilters;

using Microsoft::WRL::ComPtr;

/// A COM call that failed: the filter it belonged to is left out.
struct ComFailure {
    HRESULT result;
};

void Check(HRESULT result) {
    if (FAILED(result)) throw ComFailure{result};
}

template <typename T>
void Create(const CLSID& clsid, const IID& iid, ComPtr<T>& out) {
    Check(::CoCreateInstance(clsid, nullptr, CLSCTX_ALL, iid, &out));
}

/// A BSTR of a text, freed at the end of its scope.
class WideText {
public:
    explicit WideText(const std::string& text) {
        const int n = ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
        m_text = ::SysAllocStringLen(nullptr, n > 0 ? static_cast<UINT>(n - 1) : 0);
        if (m_text && n > 0) ::MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, m_text, n);
    }
    ~WideText() { ::SysFreeString(m_text); }
    WideText(const WideText&) = delete;
    WideText& operator=(const WideText&) = delete;
    BSTR Get() const { return m_text; }

private:
    BSTR m_text = nullptr;
};

/// Barcode type codes by the bit of the component's type mask, in table order.
constexpr struct {
    std::uint32_t bit;
    std::int32_t code;
} kBarcodeTypes[] = {
    {0x1, 4},        {0x2, 3},        {0x4, 15},      {0x8, 12},        {0x10, 18},
    {0x20, 1},       {0x40, 14},      {0x80, 13},     {0x100, 2},       {0x200, 21},
    {0x400, 22},     {0x800, 31},     {0x400000, 33}, {0x800000, 17},   {0x1000000, 6},
    {0x2000000, 34}, {0x4000000, 35}, {0x8000000, 5}, {0x10000000, 36}, {0x20000000, 32},
};

constexpr std::int32_t kTagBarcodeType = 1730;
constexpr std::int32_t kTagBarcodePosition[] = {1731, 1732, 1733, 1734};
constexpr std::int32_t kTagBarcodeText = 1735;
constexpr std::uint32_t kSetLong = 801;
constexpr std::uint32_t kSetAscii = 800;
constexpr std::uint32_t kBarDataReady = 1585;

/// The codes of the table in its order, ending with 0; the reduced set stops before code 31.
constexpr std::size_t kTypeCount = std::size(kBarcodeTypes);
constexpr auto SupportedCodes(bool reduced) {
    std::array<std::int32_t, kTypeCount + 1> codes{};
    std::size_t n = 0;
    for (const auto& type : kBarcodeTypes) {
        if (reduced && type.code == 31) break;
        codes[n++] = type.code;
    }
    return codes;
}
constexpr auto kSupportedTypes = SupportedCodes(false);
constexpr auto kReducedTypes = SupportedCodes(true);

std::string Copy(const char* text) { return text ? std::string(text) : std::string(); }

}  // namespace

CIPManager::CIPManager(SDKDriverBaseC* driver) : m_pDriver(driver) { Notify(0); }

CIPManager::~CIPManager() = default;

void CIPManager::Reset() { m_hPage = nullptr; }

void CIPManager::Notify(std::int32_t reason) {
    switch (reason) {
    case 0:
        Reset();
        return;
    case 1:
    case 3:
        if (!m_bPassCallsOff) QdPassBegin();
        return;
    case 2:
        if (!m_bPassCallsOff) QdPassEnd();
        return;
    default:
        return;
    }
}

void CIPManager::SetProfileText(const char* text) { m_szProfile = Copy(text); }

void CIPManager::SetBarcodeText(const char* text) { m_szBarcode = Copy(text); }

void CIPManager::SetPatchcodeText(bool askDefault, const char* text) {
    m_szPatchcode = Copy(text);
    if (!m_szPatchcode.empty() || !askDefault) return;
    ComPtr<IQxConfigurable> patch;
    if (FAILED(::CoCreateInstance(CLSID_PatchcodeDetection, nullptr, CLSCTX_ALL,
                                  IID_IQxConfigurable, &patch)))
        return;  // no component: no text
    BSTR settings = nullptr;
    if (SUCCEEDED(patch->get_DefaultSettings(&settings)))
        m_szPatchcode = qx::Narrow(settings ? settings : L"");
    ::SysFreeString(settings);
}

void CIPManager::SetFilterParameters(std::int32_t deskew, std::int32_t fillColour,
                                     std::int32_t direction, std::int32_t overscan,
                                     std::int32_t colourThreshold, std::int32_t colourContrast,
                                     std::int32_t greyThreshold, std::int32_t greyContrast) {
    m_lDeskew = deskew;
    m_lFillColour = fillColour;
    m_lDirection = direction;
    m_lOverscan = overscan;
    m_lColourThreshold = colourThreshold;
    m_lColourContrast = colourContrast;
    m_lGreyThreshold = greyThreshold;
    m_lGreyContrast = greyContrast;
}

IQxFilterChain* CIPManager::BuildFilterChain(bool withoutProfile) {
    ComPtr<IQxFilterChain> chain;
    if (FAILED(
            ::CoCreateInstance(CLSID_FilterChain, nullptr, CLSCTX_ALL, IID_IQxFilterChain, &chain)))
        return nullptr;
    if (!withoutProfile && !m_szProfile.empty()) {
        const WideText profile(m_szProfile);
        chain->LoadProfile(profile.Get());  // a failed load leaves the profile's filters out
    }
    LONG position = 1;
    if (m_lDeskew) {
        try {
            ComPtr<IQxDeskew> deskew;
            Create(CLSID_Deskew, IID_IQxDeskew, deskew);
            Check(deskew->put_Enable(1));
            Check(deskew->put_FillColor(m_lFillColour == 0 ? 0xFFFFFF : 0));
            static constexpr LONG kModes[] = {2, 1, 3};
            const LONG mode = m_lDirection >= 0 && m_lDirection <= 2 ? kModes[m_lDirection] : 2;
            Check(deskew->put_DirectionMode(mode));
            Check(chain->Insert(position, deskew.Get()));
            ++position;
        } catch (const ComFailure& failure) {
            SDK_TRACE(kTraceFilterThread, "CIPManager: Deskew left out (0x%lx)",
                      static_cast<unsigned long>(failure.result));
        }
    }
    if (m_lOverscan) {
        try {
            ComPtr<IQxOverscan> overscan;
            Create(CLSID_BlackOverscanRemoval, IID_IQxOverscan, overscan);
            // Errors of the settings are ignored; the filter is still inserted.
            overscan->put_ColorThreshold(m_lColourThreshold);
            overscan->put_GreyThreshold(m_lGreyThreshold);
            overscan->put_ColorContrast(m_lColourContrast);
            overscan->put_GreyContrast(m_lGreyContrast);
            overscan->put_Reserved(0);
            Check(chain->Insert(position, overscan.Get()));
        } catch (const ComFailure& failure) {
            SDK_TRACE(kTraceFilterThread, "CIPManager: BlackOverscanRemoval left out (0x%lx)",
                      static_cast<unsigned long>(failure.result));
        }
    }
    return chain.Detach();
}

IQxFilterChain* CIPManager::BuildDetectionChain() {
    ComPtr<IQxFilterChain> chain;
    if (FAILED(
            ::CoCreateInstance(CLSID_FilterChain, nullptr, CLSCTX_ALL, IID_IQxFilterChain, &chain)))
        return nullptr;
    const auto append = [&chain](const CLSID& clsid, const char* name, const std::string& text) {
        try {
            ComPtr<IQxConfigurable> filter;
            Create(clsid, IID_IQxConfigurable, filter);
            const WideText settings(text);
            Check(filter->LoadSettings(settings.Get()));
            LONG count = 0;
            Check(chain->get_Count(&count));
            Check(chain->Insert(count + 1, filter.Get()));
        } catch (const ComFailure& failure) {
            SDK_TRACE(kTraceFilterThread, "CIPManager: %s left out (0x%lx)", name,
                      static_cast<unsigned long>(failure.result));
        }
    };
    if (!m_szBarcode.empty()) {
        if (m_lBarcodeVersion == 2)
            append(CLSID_BarcodeDetectionV2, "BinaryBarcodeDetectionV2", m_szBarcode);
        else
            append(CLSID_BarcodeDetection, "BinaryBarcodeDetection", m_szBarcode);
    }
    if (!m_szPatchcode.empty())
        append(CLSID_PatchcodeDetection, "BinaryPatchcodeDetection", m_szPatchcode);
    return chain.Detach();
}

std::int32_t CIPManager::BeginPage() { return QdPageOpen(&m_hPage); }

std::int32_t CIPManager::SetPageTag(std::int32_t tag, std::int32_t value) {
    QdPageSetTag(m_hPage, tag, value);
    return 0;
}

// A failure of the run time here is passed on: the filter thread ends the batch on it.
std::int32_t CIPManager::AddPageData(const void* data, std::int32_t count) {
    const std::int32_t result = QdPageAddData(m_hPage, data, count);
    return result < 0 ? result : 0;
}

std::int32_t CIPManager::EndPage() {
    const std::int32_t result = QdPageEndInput(m_hPage);
    return result < 0 ? result : 0;
}

std::int32_t CIPManager::GetPageTag(std::int32_t tag) {
    std::int32_t value = 0;
    QdPageGetTag(m_hPage, tag, &value);
    return value;
}

std::int32_t CIPManager::PageDone() { return QdPageEndPass(m_hPage); }

std::int32_t CIPManager::BarcodeCode(std::uint32_t mask) {
    for (const auto& type : kBarcodeTypes)
        if (mask & type.bit) return type.code;
    return 0;
}

bool CIPManager::ShowSetup(std::int32_t mode, SetupValues&) {
    SDK_TRACE(kTraceDefault, "CIPManager: no set-up of kind %d", static_cast<int>(mode));
    return false;
}

bool CIPManager::IsBarcodeTypeSelected(std::int32_t code) const {
    for (std::int32_t selected : m_selectedTypes)
        if (selected == code) return true;
    return false;
}

const std::int32_t* CIPManager::SupportedBarcodeTypes() const {
    return m_bReducedTypes ? kReducedTypes.data() : kSupportedTypes.data();
}

namespace {

using ResultSink = CIPManager::ResultSink;

void SetLong(const ResultSink& sink, std::int32_t tag, std::int32_t value) {
    sink(kSetLong, tag, value);
}

/// Reports a patch code whose text names one of the three patches; a text clears the barcode's
/// position first. A value without a text reports nothing.
void ReportPatch(VARIANT& value, const ResultSink& sink) {
    VARIANT text;
    ::VariantInit(&text);
    if (FAILED(::VariantChangeType(&text, &value, 0, VT_BSTR)) || !text.bstrVal) return;
    // The barcode's position is cleared, in the order the host has always seen it.
    for (const int which : {0, 1, 3, 2}) SetLong(sink, kTagBarcodePosition[which], 0);
    static constexpr struct {
        wchar_t first;
        std::int32_t code;
        const char* text;
    } kPatches[] = {{L'2', 9, "PATCH2"}, {L'3', 10, "PATCH3"}, {L'T', 11, "PATCHT"}};
    for (const auto& patch : kPatches) {
        if (text.bstrVal[0] != patch.first) continue;
        SetLong(sink, kTagBarcodeType, patch.code);
        sink(kSetAscii, kTagBarcodeText, reinterpret_cast<std::intptr_t>(patch.text));
        sink(kBarDataReady, 0, 0);
        break;
    }
    ::VariantClear(&text);
}

/// Reports a barcode result: its type, text and the four positions.
void ReportBarcode(IUnknown& object, const ResultSink& sink) {
    ComPtr<IQxBarcode> code;
    if (FAILED(object.QueryInterface(IID_IQxBarcode, &code))) return;
    LONG mask = 0;
    code->get_TypeMask(&mask);
    if (const std::int32_t type = CIPManager::BarcodeCode(static_cast<std::uint32_t>(mask)))
        SetLong(sink, kTagBarcodeType, type);
    BSTR text = nullptr;
    code->get_Text(&text);
    const std::string narrow = qx::Narrow(text ? text : L"");
    ::SysFreeString(text);
    sink(kSetAscii, kTagBarcodeText, text ? reinterpret_cast<std::intptr_t>(narrow.c_str()) : 0);
    for (LONG which = 0; which < 4; ++which) {
        LONG position = 0;
        code->get_Position(which, &position);
        SetLong(sink, kTagBarcodePosition[which], position);
    }
    sink(kBarDataReady, 0, 0);
}

}  // namespace

void CIPManager::ReportResults(IQxResults* results, const ResultSink& sink) {
    if (!results) return;
    LONG count = 0;
    if (FAILED(results->get_Count(&count))) return;
    for (LONG i = 1; i <= count; ++i) {
        ComPtr<IQxResult> result;
        if (FAILED(results->get_Item(i, &result)) || !result) continue;
        BSTR name = nullptr;
        if (FAILED(result->get_TypeName(&name))) continue;
        const std::string type = qx::Narrow(name ? name : L"");
        ::SysFreeString(name);
        VARIANT value;
        ::VariantInit(&value);
        if (FAILED(result->get_Value(&value))) continue;
        if (type == "Patchcode")
            ReportPatch(value, sink);
        else if (type == "Barcode" && (value.vt == VT_UNKNOWN || value.vt == VT_DISPATCH) &&
                 value.punkVal)
            ReportBarcode(*value.punkVal, sink);
        ::VariantClear(&value);
    }
}

void SDKDriverBaseC::CreateImageProcessing() {
    DeleteImageProcessing();
    m_pIPManager = new CIPManager(this);
}

void SDKDriverBaseC::DeleteImageProcessing() {
    delete m_pIPManager;
    m_pIPManager = nullptr;
}

}  // namespace sdk
