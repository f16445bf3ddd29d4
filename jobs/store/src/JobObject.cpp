#include "JobObject.h"

#include "common/Boundary.h"

namespace jobstore {
namespace {

// The help texts in code page 932.
constexpr const char* kFunctionHelp =
    "\x83\x57\x83\x87\x83\x75\x82\xCC\x8E\xED\x97\xDE\x82\xF0\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\x81"
    "\x42";
constexpr const char* kFileTypeHelp =
    "\x95\xDB\x91\xB6\x82\xB7\x82\xE9\x82\xC6\x82\xAB\x82\xCC\x83\x74\x83\x40\x83\x43\x83\x8B\x8C"
    "\x60\x8E\xAE"
    "\x82\xCC\x8E\xED\x97\xDE\x82\xF0\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\x81\x42";
constexpr const char* kOcrLanguageHelp =
    "\x4F\x43\x52\x82\xC9\x95\x74\x89\xC1\x82\xB7\x82\xE9\x8C\xBE\x8C\xEA\x82\xCC\x8E\xED\x97\xDE"
    "\x82\xF0\x8E\xA6"
    "\x82\xB5\x82\xDC\x82\xB7\x81\x42";
constexpr const char* kSmtpHelp =
    "\x53\x4D\x54\x50\x82\xCC\x8E\xED\x97\xDE\x82\xF0\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\x81\x42";
constexpr const char* kPrintSizeHelp =
    "\x88\xF3\x8D\xFC\x82\xB7\x82\xE9\x82\xC6\x82\xAB\x82\xCC\x91\xE5\x82\xAB\x82\xB3\x82\xCC\x8E"
    "\xED\x97\xDE"
    "\x82\xF0\x8E\xA6\x82\xB5\x82\xDC\x82\xB7\x81\x42";

HRESULT HelpText(const char* text, BSTR* out) {
    if (!out) return E_POINTER;
    *out = BstrFromAnsi(text);
    return *out ? S_OK : E_OUTOFMEMORY;
}

template <typename F>
HRESULT Guard(F&& work) {
    return qx::AtBoundary<HRESULT>(E_UNEXPECTED, work, E_OUTOFMEMORY);
}

}  // namespace

HRESULT CJob::CreateAttached(const std::shared_ptr<CJobsStore>& context, CJob** out) {
    *out = nullptr;
    CJob* job = nullptr;
    try {
        job = new CJob(nullptr);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    if (HRESULT hr = job->Attach(context); FAILED(hr)) {
        job->Release();
        return hr;
    }
    *out = job;
    return S_OK;
}

HRESULT CJob::Attach(const std::shared_ptr<CJobsStore>& context) {
    if (m_store) return S_OK;
    return Guard([&] {
        auto store = std::make_unique<CJobStore>(context);
        const HRESULT hr = store->BuildFunctionSets();
        if (SUCCEEDED(hr)) m_store = std::move(store);
        return hr;
    });
}

HRESULT CJob::get_data(BSTR value_name, VARIANT* pVal) {
    if (!m_store) return E_UNEXPECTED;
    return Guard([&] { return m_store->GetValue(AnsiFromBstr(value_name), pVal); });
}

HRESULT CJob::put_data(BSTR value_name, VARIANT newVal) {
    if (!m_store) return E_UNEXPECTED;
    return Guard([&] { return m_store->PutValue(AnsiFromBstr(value_name), newVal); });
}

HRESULT CJob::read() {
    if (!m_store) return E_UNEXPECTED;
    return Guard([&] { return m_store->Read(); });
}

HRESULT CJob::write() {
    if (!m_store) return E_UNEXPECTED;
    return Guard([&] { return m_store->Write(); });
}

HRESULT CJob::get_JobNo(LONG* pVal) {
    if (!m_store) return E_UNEXPECTED;
    if (!pVal) return E_INVALIDARG;
    *pVal = m_store->m_jobNumber;
    return S_OK;
}

HRESULT CJob::put_JobNo(LONG newVal) {
    if (!m_store) return E_UNEXPECTED;
    m_store->m_jobNumber = newVal;
    return S_OK;
}

HRESULT CJob::HelpOfFunctionIDEnum(FUNCTION_ID, BSTR* pVal) {
    return HelpText(kFunctionHelp, pVal);
}
HRESULT CJob::HelpOfFileTypeIDEnum(FILETYPE_ID, BSTR* pVal) {
    return HelpText(kFileTypeHelp, pVal);
}
HRESULT CJob::HelpOfOCRLanguageIDEnum(OCRLANGUAGE_ID, BSTR* pVal) {
    return HelpText(kOcrLanguageHelp, pVal);
}
HRESULT CJob::HelpOfSMTPIDEnum(SMTP_ID, BSTR* pVal) { return HelpText(kSmtpHelp, pVal); }
HRESULT CJob::HelpOfPrintSizeIDEnum(PRINTSIZE_ID, BSTR* pVal) {
    return HelpText(kPrintSizeHelp, pVal);
}

}  // namespace jobstore
