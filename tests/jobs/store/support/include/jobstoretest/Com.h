/*
 * Wraps VARIANT and BSTR in owning types, so a test that leaves early on a failed assertion still
 * releases them. Both overload the address operator, which lets them be passed straight to COM
 * out-parameters. Neither can be copied, as two owners would free one string twice.
 */
#pragma once
// Small helpers for tests that call the job store's COM interfaces.

#include <oaidl.h>
#include <oleauto.h>
#include <wrl/client.h>

#include <string>

namespace jobstoretest {

using Microsoft::WRL::ComPtr;

/// A VARIANT that clears itself.
class Variant {
public:
    Variant() { ::VariantInit(&m_value); }
    ~Variant() { ::VariantClear(&m_value); }
    Variant(const Variant&) = delete;
    Variant& operator=(const Variant&) = delete;

    static Variant I2(short value) {
        Variant v;
        v.m_value.vt = VT_I2;
        v.m_value.iVal = value;
        return v;
    }
    static Variant I4(long value) {
        Variant v;
        v.m_value.vt = VT_I4;
        v.m_value.lVal = value;
        return v;
    }
    static Variant Text(const wchar_t* text) {
        Variant v;
        v.m_value.vt = VT_BSTR;
        v.m_value.bstrVal = ::SysAllocString(text);
        return v;
    }
    // Takes the value over and marks the source VT_EMPTY, so the source's VariantClear does not
    // free the BSTR that now belongs to this object.
    Variant(Variant&& other) noexcept : m_value(other.m_value) { other.m_value.vt = VT_EMPTY; }

    VARIANT* operator&() { return &m_value; }
    const VARIANT& operator*() const { return m_value; }
    VARIANT& Raw() { return m_value; }

private:
    VARIANT m_value;
};

/// A BSTR that frees itself.
class Bstr {
public:
    explicit Bstr(const wchar_t* text = nullptr)
        : m_text(text ? ::SysAllocString(text) : nullptr) {}
    ~Bstr() { ::SysFreeString(m_text); }
    Bstr(const Bstr&) = delete;
    Bstr& operator=(const Bstr&) = delete;
    operator BSTR() const { return m_text; }
    // Frees the held string first, since a callee overwrites an out-parameter without freeing it.
    BSTR* operator&() {
        ::SysFreeString(m_text);
        m_text = nullptr;
        return &m_text;
    }
    std::wstring Text() const {
        return m_text ? std::wstring(m_text, ::SysStringLen(m_text)) : std::wstring();
    }

private:
    BSTR m_text;
};

}  // namespace jobstoretest
