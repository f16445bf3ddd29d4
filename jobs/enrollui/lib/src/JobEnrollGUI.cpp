#include "JobEnrollGUI.h"

#include <olectl.h>

#include <algorithm>
#include <cstring>

#include "Dialogs.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/JobValues.h"
#include "enrollui/base/Localizer.h"
#include "enrollui/base/Services.h"
#include "enrollui/twain/Texts.h"
#include "enrollui/twain/Trace.h"
#include "enrollui/twain/TraceLog.h"

namespace enrollui {

namespace {

constexpr VARTYPE kByteArray = VT_ARRAY | VT_I1;
constexpr char kSingleByteTitleModels[][8] = {"QX-V20", "QX-709"};

HRESULT CopyOut(const std::string& text, bool isSet, BSTR* out) {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!isSet) return S_OK;
    *out = ::SysAllocString(Widen(text).c_str());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CopyIn(BSTR text, std::string& stored, bool& isSet) {
    try {
        stored = Narrow(text);
        isSet = true;
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

}  // namespace

CJobEnrollGUI::CJobEnrollGUI(IUnknown* outer)
    : CDualPart(*static_cast<IJobEnrollGUI*>(this)),
      m_aggregated(outer != nullptr),
      m_gui2(*this),
      m_gui3(*this),
      m_gui4(*this),
      m_events(*this) {}

CJobEnrollGUI::~CJobEnrollGUI() {
    if (m_constructed) FinalRelease();
}

HRESULT CJobEnrollGUI::Initialize() {
    if (m_aggregated) return CLASS_E_NOAGGREGATION;
    const HRESULT hr = FinalConstruct();
    m_constructed = SUCCEEDED(hr);
    return hr;
}

HRESULT CJobEnrollGUI::FinalConstruct() {
    m_settings.reset(new (std::nothrow) CGuiSettings);
    if (!m_settings) return E_OUTOFMEMORY;
    m_settings->owner = this;
    BindLocalizer();
    SetLocalizerLocale(::GetUserDefaultLangID());
    AddLocalizationFile(HostFolder() + "\\JobKit.loc");
    // The scan client's own boxes speak the library's language too.
    lmr::SetTextLookup(static_cast<std::string (*)(const char*)>(&LookupText));
    return S_OK;
}

void CJobEnrollGUI::FinalRelease() {
    m_settings.reset();
    lmr::Trace("CJobEnrollGUI::FinalRelease()");
    lmr::DeleteTraceLog();
}

HRESULT CJobEnrollGUI::QueryInterface(REFIID iid, void** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (::IsEqualIID(iid, IID_IUnknown) || ::IsEqualIID(iid, IID_IDispatch) ||
        ::IsEqualIID(iid, IID_IJobEnrollGUI)) {
        *out = static_cast<IJobEnrollGUI*>(this);
    } else if (::IsEqualIID(iid, IID_IJobEnrollGUI2)) {
        *out = static_cast<IJobEnrollGUI2*>(&m_gui2);
    } else if (::IsEqualIID(iid, IID_IJobEnrollGUI3)) {
        *out = static_cast<IJobEnrollGUI3*>(&m_gui3);
    } else if (::IsEqualIID(iid, IID_IJobEnrollGUI4)) {
        *out = static_cast<IJobEnrollGUI4*>(&m_gui4);
    } else if (::IsEqualIID(iid, IID_ISupportErrorInfo)) {
        *out = static_cast<ISupportErrorInfo*>(this);
    } else if (::IsEqualIID(iid, IID_IConnectionPointContainer)) {
        *out = static_cast<IConnectionPointContainer*>(this);
    } else {
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG CJobEnrollGUI::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_references)); }

ULONG CJobEnrollGUI::Release() {
    const LONG left = ::InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT CJobEnrollGUI::InterfaceSupportsErrorInfo(REFIID iid) {
    return ::IsEqualIID(iid, IID_IJobEnrollGUI) ? S_OK : S_FALSE;
}

HRESULT CJobEnrollGUI::FindConnectionPoint(REFIID iid, IConnectionPoint** out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!::IsEqualIID(iid, DIID__IJobEnrollGUIEvents)) return CONNECT_E_NOCONNECTION;
    *out = &m_events;
    m_events.AddRef();
    return S_OK;
}

// Every dialog method shows what its dialog raises and answers S_OK.
template <typename Dialog>
HRESULT CJobEnrollGUI::RunDialog(Dialog&& run) {
    std::string caption;
    try {
        caption = LookupText("Error");
        if (!m_settings) throw ComError{E_OUTOFMEMORY};
        run(*m_settings);
    } catch (...) {
        ShowCaughtFailure(nullptr, caption);
    }
    return S_OK;
}

HRESULT CJobEnrollGUI::DoModal(long JobNo) {
    return RunDialog([&](CGuiSettings& s) { RunJobEditor(s, JobNo, EditorForm::Full); });
}

HRESULT CJobEnrollGUI::DoModal2(long JobNo) {
    return RunDialog([&](CGuiSettings& s) { RunJobEditor(s, JobNo, EditorForm::Short); });
}

HRESULT CJobEnrollGUI::AboutDialog() {
    return RunDialog([&](CGuiSettings& s) { RunVersionDialog(s); });
}

HRESULT CJobEnrollGUI::CopyDialog(long SrcJobNo) {
    return RunDialog([&](CGuiSettings& s) { RunCopyDialog(s, SrcJobNo, 0, -1); });
}

HRESULT CJobEnrollGUI::CopyDialog2(long SrcJobNo, long min, long max) {
    return RunDialog([&](CGuiSettings& s) {
        if (min >= max) throw TextError{"max<=min"};
        if (min < 0) throw TextError{"min<0"};
        RunCopyDialog(s, SrcJobNo, min, max);
    });
}

HRESULT CJobEnrollGUI::ControlDialog1() {
    return RunDialog([&](CGuiSettings& s) { RunControlDialog(s, 1); });
}
HRESULT CJobEnrollGUI::ControlDialog2() {
    return RunDialog([&](CGuiSettings& s) { RunControlDialog(s, 2); });
}
HRESULT CJobEnrollGUI::ControlDialog3() {
    return RunDialog([&](CGuiSettings& s) { RunControlDialog(s, 3); });
}
HRESULT CJobEnrollGUI::ControlDialog4(long flag) {
    if (flag != 0) return S_OK;
    return RunDialog([&](CGuiSettings& s) { RunControlDialog(s, 4); });
}

HRESULT CJobEnrollGUI::Initialize(IUnknown* pUnk) {
    if (!m_settings) return E_OUTOFMEMORY;
    if (!pUnk) return E_INVALIDARG;
    IJobs* jobs = nullptr;
    if (HRESULT hr = pUnk->QueryInterface(IID_IJobs, reinterpret_cast<void**>(&jobs)); FAILED(hr))
        return hr;
    m_settings->SetJobs(jobs);
    jobs->Release();
    try {
        const std::string scanner = ScannerName(*jobs);
        SetApplicationName(LookupFormat("%s Job Enrollment Tool", scanner.c_str()));
        if (ProfileInt("General", "WriteLog", 0) != 0) {
            const std::string file =
                ProfileString("General", "LogFileName", "JobEnrl" + scanner + ".log");
            lmr::OpenTraceLog(file.c_str());
            const std::string dashes(78, '-');
            lmr::Trace("%s", dashes.c_str());
            lmr::Trace(
                "---------------JobEnrollTool Application Start\t\t"
                "------------------------------");
            lmr::Trace("%s", dashes.c_str());
        }
        const std::string name = ScannerName(*jobs);
        const bool singleByte =
            std::any_of(std::begin(kSingleByteTitleModels), std::end(kSingleByteTitleModels),
                        [&](const char* model) { return name == model; });
        m_settings->modelFlags.SetSingleByteTitle(singleByte ? 1 : 0);
        m_settings->modelFlags.SetTitleWarning(0);
        m_settings->modelFlags.SetPdfDialog(1);
    } catch (const ComError& error) {
        return error.hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CJobEnrollGUI::get_JobRunnerFileName(BSTR* pVal) {
    return CopyOut(m_settings->runnerFileName, m_settings->hasRunnerFileName, pVal);
}
HRESULT CJobEnrollGUI::put_JobRunnerFileName(BSTR newVal) {
    return CopyIn(newVal, m_settings->runnerFileName, m_settings->hasRunnerFileName);
}
HRESULT CJobEnrollGUI::get_TwainDriverName(BSTR* pVal) {
    return CopyOut(m_settings->twainSourceName, m_settings->hasTwainSourceName, pVal);
}
HRESULT CJobEnrollGUI::put_TwainDriverName(BSTR newVal) {
    return CopyIn(newVal, m_settings->twainSourceName, m_settings->hasTwainSourceName);
}
HRESULT CJobEnrollGUI::get_JobRunnerMutexName(BSTR* pVal) {
    return CopyOut(m_settings->runnerMutexName, m_settings->hasRunnerMutexName, pVal);
}
HRESULT CJobEnrollGUI::put_JobRunnerMutexName(BSTR newVal) {
    return CopyIn(newVal, m_settings->runnerMutexName, m_settings->hasRunnerMutexName);
}

HRESULT CJobEnrollGUI::get_DefaultDriverSetting(VARIANT* pVal) {
    if (!pVal || pVal->vt != VT_EMPTY) return E_INVALIDARG;
    if (m_settings->defaultDriverSetting.empty()) return S_OK;
    return BytesToVariant(m_settings->defaultDriverSetting, *pVal);
}

HRESULT CJobEnrollGUI::put_DefaultDriverSetting(VARIANT newVal) {
    // A reference to an array would hand its pointer's address for the array.
    if (!(newVal.vt & VT_ARRAY) || !(newVal.vt & 0x10) || (newVal.vt & VT_BYREF) || !newVal.parray)
        return E_INVALIDARG;
    m_settings->defaultDriverSetting.clear();
    SAFEARRAY* array = newVal.parray;
    void* data = nullptr;
    if (HRESULT hr = ::SafeArrayAccessData(array, &data); FAILED(hr)) return hr;
    const ULONG count = array->cDims >= 1 ? array->rgsabound[0].cElements : 0;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_settings->defaultDriverSetting.assign(bytes, bytes + count);
    const HRESULT released = ::SafeArrayUnaccessData(array);
    if (FAILED(released)) return released;
    return count == 0 ? E_OUTOFMEMORY : S_OK;
}

HRESULT CJobEnrollGUI::get_DisableFunctionID(long FunctionID, long* pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = m_settings->DisabledFlag(FunctionID);
    return S_OK;
}
HRESULT CJobEnrollGUI::put_DisableFunctionID(long FunctionID, long newVal) {
    m_settings->SetDisabledFlag(FunctionID, newVal);
    return S_OK;
}

HRESULT CJobEnrollGUI::get_FixedFunction(long* pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = m_settings->fixedFunction;
    return S_OK;
}
HRESULT CJobEnrollGUI::put_FixedFunction(long newVal) {
    m_settings->fixedFunction = newVal;
    return S_OK;
}

HRESULT CJobEnrollGUI::get_CopyRight(long index, DATE* pVal) {
    if (static_cast<unsigned long>(index) >= 2 || !pVal) return E_INVALIDARG;
    SYSTEMTIME time = m_settings->noticeDates[index];
    return ::SystemTimeToVariantTime(&time, pVal) ? S_OK : E_INVALIDARG;
}

HRESULT CJobEnrollGUI::put_CopyRight(long index, DATE newVal) {
    if (static_cast<unsigned long>(index) >= 2) return E_INVALIDARG;
    SYSTEMTIME time{};
    // A date that cannot be converted leaves the stored one.
    if (!::VariantTimeToSystemTime(newVal, &time)) return E_INVALIDARG;
    m_settings->noticeDates[index] = time;
    return S_OK;
}

HRESULT CJobEnrollGUI::get_AttachedMailSize(long* pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = m_settings->attachedMailSize;
    return S_OK;
}
HRESULT CJobEnrollGUI::put_AttachedMailSize(long) { return S_OK; }

HRESULT CJobEnrollGUI::get_WarningSize(long* pVal) {
    if (!pVal) return E_INVALIDARG;
    *pVal = m_settings->warningSize;
    return S_OK;
}
HRESULT CJobEnrollGUI::put_WarningSize(long newVal) {
    m_settings->warningSize = newVal;
    return S_OK;
}

HRESULT CJobEnrollGUI::get_DisableMonitor(long*) { return S_OK; }
HRESULT CJobEnrollGUI::put_DisableMonitor(long) { return S_OK; }
HRESULT CJobEnrollGUI::get_data(BSTR, VARIANT*) { return S_OK; }
HRESULT CJobEnrollGUI::put_data(BSTR, VARIANT) { return S_OK; }

}  // namespace enrollui
