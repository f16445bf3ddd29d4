#include "enrollui/base/JobValues.h"

#include "enrollui/base/Errors.h"

namespace enrollui {

std::string Narrow(const wchar_t* text) {
    if (!text || !*text) return {};
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string out(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), size, nullptr, nullptr);
    out.resize(static_cast<std::size_t>(size - 1));
    return out;
}

std::wstring Widen(const std::string& text) {
    if (text.empty()) return {};
    const int size =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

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

template <typename Store>
void PutStringTo(Store& store, const char* name, const std::string& text) {
    CVariant value;
    value.Get().vt = VT_BSTR;
    value.Get().bstrVal = ::SysAllocString(Widen(text).c_str());
    if (!value.Get().bstrVal) throw ComError{E_OUTOFMEMORY};
    PutValue(store, name, value.Get());
}

template <typename Store>
void PutLongTo(Store& store, const char* name, std::int32_t number) {
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = number;
    PutValue(store, name, value);
}

}  // namespace

void GetValue(IJob& job, const char* name, CVariant& out) {
    CBstr key(name);
    out.Clear();
    Check(job.get_data(key.Get(), &out));
}
std::string GetString(IJob& job, const char* name) {
    CVariant value;
    GetValue(job, name, value);
    return AsString(value);
}
std::int32_t GetLong(IJob& job, const char* name, std::int32_t fallback) {
    CVariant value;
    GetValue(job, name, value);
    return AsLong(value, fallback);
}
void PutValue(IJob& job, const char* name, const VARIANT& value) {
    CBstr key(name);
    Check(job.put_data(key.Get(), value));
}
void PutString(IJob& job, const char* name, const std::string& value) {
    PutStringTo(job, name, value);
}
void PutLong(IJob& job, const char* name, std::int32_t value) { PutLongTo(job, name, value); }

void GetValue(IJobs& jobs, const char* name, CVariant& out) {
    CBstr key(name);
    out.Clear();
    Check(jobs.get_data(key.Get(), &out));
}
std::string GetString(IJobs& jobs, const char* name) {
    CVariant value;
    GetValue(jobs, name, value);
    return AsString(value);
}
std::int32_t GetLong(IJobs& jobs, const char* name, std::int32_t fallback) {
    CVariant value;
    GetValue(jobs, name, value);
    return AsLong(value, fallback);
}
void PutValue(IJobs& jobs, const char* name, const VARIANT& value) {
    CBstr key(name);
    Check(jobs.put_data(key.Get(), value));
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
