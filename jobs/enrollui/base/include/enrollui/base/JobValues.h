#pragma once
// Reading and writing job and common values by name. Every failed call raises a ComError.

#include <windows.h>
#include <oaidl.h>

#include <jobstore/JobCommon.h>

#include <cstdint>
#include <string>
#include <vector>

namespace enrollui {

/// A VARIANT that clears itself.
class CVariant {
public:
    CVariant() { ::VariantInit(&m_value); }
    ~CVariant() { ::VariantClear(&m_value); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
    VARIANT* operator&() { return &m_value; }
    VARIANT& Get() { return m_value; }
    const VARIANT& Get() const { return m_value; }
    bool IsEmpty() const { return m_value.vt == VT_EMPTY; }
    /// Empties the value; a failure raises ComError.
    void Clear();

private:
    VARIANT m_value;
};

/// A BSTR that frees itself.
class CBstr {
public:
    CBstr() = default;
    explicit CBstr(const std::string& text);  // from the system's code page
    ~CBstr() { ::SysFreeString(m_text); }
    CBstr(const CBstr&) = delete;
    CBstr& operator=(const CBstr&) = delete;
    BSTR* operator&() { return &m_text; }
    BSTR Get() const { return m_text; }
    std::string Narrow() const;

private:
    BSTR m_text = nullptr;
};

std::string Narrow(const wchar_t* text);      // to the system's code page
std::wstring Widen(const std::string& text);  // from the system's code page

/// The value of a job (`IJob::get_data`).
void GetValue(IJob& job, const char* name, CVariant& out);
/// The value as a string (converted when of another type); empty when absent.
std::string GetString(IJob& job, const char* name);
/// The value as a 32-bit integer (converted); `fallback` when empty.
std::int32_t GetLong(IJob& job, const char* name, std::int32_t fallback = 0);
void PutValue(IJob& job, const char* name, const VARIANT& value);
void PutString(IJob& job, const char* name, const std::string& value);
void PutLong(IJob& job, const char* name, std::int32_t value);

/// The same for the common values of the job store (`IJobs::get_data`).
void GetValue(IJobs& jobs, const char* name, CVariant& out);
std::string GetString(IJobs& jobs, const char* name);
std::int32_t GetLong(IJobs& jobs, const char* name, std::int32_t fallback = 0);
void PutValue(IJobs& jobs, const char* name, const VARIANT& value);
void PutString(IJobs& jobs, const char* name, const std::string& value);
void PutLong(IJobs& jobs, const char* name, std::int32_t value);

/// The job store's scanner name.
std::string ScannerName(IJobs& jobs);

/// Owns one COM reference.
template <typename T>
class CComRef {
public:
    CComRef() = default;
    ~CComRef() { Reset(); }
    CComRef(const CComRef&) = delete;
    CComRef& operator=(const CComRef&) = delete;
    T** operator&() {
        Reset();
        return &m_p;
    }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    void Reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

}  // namespace enrollui
