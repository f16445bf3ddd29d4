/*
 * Wraps the COM job store so that callers work with plain numbers and strings and see failures as
 * JobsFailure exceptions. The constructor creates and configures one Jobs object; later calls hand
 * out jobs from it or move named values in and out as VARIANTs. Callers follow their puts with a
 * write, on the job or on the session, to store them.
 */
#include "JobsSession.h"

#include <oleauto.h>

#include "common/Format.h"
#include "common/Interaction.h"

namespace plugin {
namespace {

// A BSTR for the length of one call.
class Name {
public:
    explicit Name(const wchar_t* text) : m_text(::SysAllocString(text)) {
        if (!m_text) throw JobsFailure{E_OUTOFMEMORY};
    }
    ~Name() { ::SysFreeString(m_text); }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;
    operator BSTR() const { return m_text; }

private:
    BSTR m_text;
};

// Converts into a second VARIANT, so the source stays the caller's to clear. A text "5" yields 5,
// and a value without a number form raises JobsFailure. VT_I4 owns no memory, so converted needs
// no clearing.
long AsNumber(VARIANT& value) {
    VARIANT converted;
    ::VariantInit(&converted);
    Check(::VariantChangeType(&converted, &value, 0, VT_I4));
    return converted.lVal;
}

}  // namespace

void Check(HRESULT result) {
    if (FAILED(result)) throw JobsFailure{result};
}

JobsSession::JobsSession() {
    ComPtr<IUnknown> unknown;
    Check(::CoCreateInstance(CLSID_Jobs, nullptr,
                             CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER,
                             IID_IUnknown, &unknown));
    Check(::OleRun(unknown.Get()));
    Check(unknown.As(&m_jobs));
    // Job count, scanner name and registry root are set here, before a caller can ask for a job or
    // a common value.
    Check(m_jobs->put_NumOfJob(kNumOfJob));
    Name scanner(kScannerName);
    Check(m_jobs->put_scanner_name(scanner));
    Check(m_jobs->put_reg_parent_key(CURRENT_USER));
}

ComPtr<IJob> JobsSession::Job(long number, HRESULT* result) const {
    ComPtr<IJob> job;
    const HRESULT hr = m_jobs->get_Job(number, &job);
    Check(hr);
    // A success code need not be S_OK: the absent-key code passes Check too, so a caller that must
    // know whether the job exists has to ask for the result.
    if (result) *result = hr;
    return job;
}

long JobsSession::CommonNumber(const wchar_t* name) const {
    VARIANT value;
    ::VariantInit(&value);
    Check(m_jobs->get_data(Name(name), &value));
    const long number = AsNumber(value);
    ::VariantClear(&value);
    return number;
}

void JobsSession::PutCommon(const wchar_t* name, long value) const {
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = value;
    Check(m_jobs->put_data(Name(name), number));
}

void JobsSession::PutCommon(const wchar_t* name, const wchar_t* text) const {
    Name value(text);
    VARIANT string;
    string.vt = VT_BSTR;
    // The variant borrows the BSTR and must not be cleared here: value frees it at the end of the
    // scope, and a VariantClear would free it a second time.
    string.bstrVal = value;
    Check(m_jobs->put_data(Name(name), string));
}

void JobsSession::Read() const { Check(m_jobs->read()); }
void JobsSession::Write() const { Check(m_jobs->write()); }

void PutNumber(IJob* job, const wchar_t* name, long value) {
    VARIANT number;
    number.vt = VT_I4;
    number.lVal = value;
    Check(job->put_data(Name(name), number));
}

void PutVariant(IJob* job, const wchar_t* name, VARIANT& value) {
    Check(job->put_data(Name(name), value));
}

long GetNumber(IJob* job, const wchar_t* name) {
    VARIANT value;
    ::VariantInit(&value);
    Check(job->get_data(Name(name), &value));
    const long number = AsNumber(value);
    ::VariantClear(&value);
    return number;
}

void ShowFailure(HRESULT result) {
    wchar_t* system = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&system), 0, nullptr);
    if (length && system) {
        qx::ShowMessageBox(nullptr, system, nullptr, MB_OK);
    } else {
        wchar_t text[64];
        ::swprintf(text, 64, L"Unknown error 0x%0lX", static_cast<unsigned long>(result));
        qx::ShowMessageBox(nullptr, text, nullptr, MB_OK);
    }
    // FORMAT_MESSAGE_ALLOCATE_BUFFER had the system allocate this text, and LocalFree is its
    // matching release.
    if (system) ::LocalFree(system);
}

}  // namespace plugin
