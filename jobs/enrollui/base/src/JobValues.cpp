#include "enrollui/base/JobValues.h"

#include "common/CodePage.h"
#include "enrollui/base/Errors.h"

namespace enrollui {

std::string Narrow(const wchar_t* text) { return text ? qx::Narrow(text) : std::string(); }

std::wstring Widen(const std::string& text) { return qx::Widen(text); }

void CVariant::Clear() { Check(::VariantClear(&m_value)); }

CBstr::CBstr(const std::string& text) {
    m_text = ::SysAllocString(Widen(text).c_str());
    if (!m_text) throw ComError{E_OUTOFMEMORY};
}

std::string CBstr::Narrow() const { return enrollui::Narrow(m_text); }

namespace {

std::string AsString(CVariant& value) {
    if (value.IsEmpty()) return {};
    if (value.Get().vt != VT_BSTR) Check(::VariantChangeType(&value, &value, 0, VT_BSTR));
    return Narrow(value.Get().bstrVal);
}

std::int32_t AsLong(CVariant& value, std::int32_t fallback) {
    if (value.IsEmpty()) return fallback;
    if (value.Get().vt != VT_I4) Check(::VariantChangeType(&value, &value, 0, VT_I4));
    return value.Get().lVal;
}

// A job and the job store hold their values alike, through get_data and put_data.
template <typename Store>
void GetValueFrom(Store& store, const char* name, CVariant& out) {
    CBstr key(name);
    out.Clear();
    Check(store.get_data(key.Get(), &out));
}

template <typename Store>
void PutValueTo(Store& store, const char* name, const VARIANT& value) {
    CBstr key(name);
    Check(store.put_data(key.Get(), value));
}

template <typename Store>
std::string GetStringFrom(Store& store, const char* name) {
    CVariant value;
    GetValueFrom(store, name, value);
    return AsString(value);
}

template <typename Store>
std::int32_t GetLongFrom(Store& store, const char* name, std::int32_t fallback) {
    CVariant value;
    GetValueFrom(store, name, value);
    return AsLong(value, fallback);
}

template <typename Store>
void PutStringTo(Store& store, const char* name, const std::string& text) {
    CVariant value;
    value.Get().vt = VT_BSTR;
    value.Get().bstrVal = ::SysAllocString(Widen(text).c_str());
    if (!value.Get().bstrVal) throw ComError{E_OUTOFMEMORY};
    PutValueTo(store, name, value.Get());
}

template <typename Store>
void PutLongTo(Store& store, const char* name, std::int32_t number) {
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = number;
    PutValueTo(store, name, value);
}

}  // namespace

void GetValue(IJob& job, const char* name, CVariant& out) { GetValueFrom(job, name, out); }
std::string GetString(IJob& job, const char* name) { return GetStringFrom(job, name); }
std::int32_t GetLong(IJob& job, const char* name, std::int32_t fallback) {
    return GetLongFrom(job, name, fallback);
}
void PutValue(IJob& job, const char* name, const VARIANT& value) { PutValueTo(job, name, value); }
void PutString(IJob& job, const char* name, const std::string& value) {
    PutStringTo(job, name, value);
}
void PutLong(IJob& job, const char* name, std::int32_t value) { PutLongTo(job, name, value); }

void GetValue(IJobs& jobs, const char* name, CVariant& out) { GetValueFrom(jobs, name, out); }
std::string GetString(IJobs& jobs, const char* name) { return GetStringFrom(jobs, name); }
std::int32_t GetLong(IJobs& jobs, const char* name, std::int32_t fallback) {
    return GetLongFrom(jobs, name, fallback);
}
void PutValue(IJobs& jobs, const char* name, const VARIANT& value) {
    PutValueTo(jobs, name, value);
}
void PutString(IJobs& jobs, const char* name, const std::string& value) {
    PutStringTo(jobs, name, value);
}
void PutLong(IJobs& jobs, const char* name, std::int32_t value) { PutLongTo(jobs, name, value); }

std::string ScannerName(IJobs& jobs) {
    CBstr name;
    Check(jobs.get_scanner_name(&name));
    return name.Narrow();
}

}  // namespace enrollui
