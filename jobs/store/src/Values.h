#pragma once
// The value objects of the job store: each knows its name, kind and current value, reads and writes
// itself in a registry key or an INI section, and converts itself to and from a VARIANT.

#include <oaidl.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "jobstore/Registry.h"
#include "jobstore/StoredValue.h"

namespace jobstore {

/// An unknown value name in a job or in the common values.
inline constexpr HRESULT kUnknownValueName = static_cast<HRESULT>(0x80040001);
/// A binary INI value whose text does not match its byte count.
inline constexpr HRESULT kBadIniValue = static_cast<HRESULT>(0x80040002);

class CRegValue {
public:
    explicit CRegValue(std::string name) : m_name(std::move(name)) {}
    virtual ~CRegValue() = default;
    CRegValue(const CRegValue&) = delete;
    CRegValue& operator=(const CRegValue&) = delete;

    virtual HRESULT ReadFromRegistry(Root root, const std::string& path) = 0;
    virtual HRESULT WriteToRegistry(Root root, const std::string& path) = 0;
    virtual HRESULT ReadFromIni(const std::string& section, const std::string& file) = 0;
    virtual HRESULT WriteToIni(const std::string& section, const std::string& file) = 0;
    virtual HRESULT GetVariant(VARIANT* target) = 0;
    virtual HRESULT PutVariant(const VARIANT& source) = 0;
    /// The registry value `stored` is this value's, or one of its pieces.
    virtual bool StoresAs(std::string_view stored) const { return SameValueName(stored, m_name); }

    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
};

class CRegNumberValue final : public CRegValue {
public:
    /// `declared` is VT_I2 or VT_I4.
    CRegNumberValue(std::string name, VARTYPE declared, std::int32_t initial)
        : CRegValue(std::move(name)), m_declared(declared), m_value(initial) {}

    HRESULT ReadFromRegistry(Root root, const std::string& path) override;
    HRESULT WriteToRegistry(Root root, const std::string& path) override;
    HRESULT ReadFromIni(const std::string& section, const std::string& file) override;
    HRESULT WriteToIni(const std::string& section, const std::string& file) override;
    HRESULT GetVariant(VARIANT* target) override;
    HRESULT PutVariant(const VARIANT& source) override;

    std::int32_t Value() const { return m_value; }

private:
    VARTYPE m_declared;
    std::int32_t m_value;
};

class CRegStringValue : public CRegValue {
public:
    explicit CRegStringValue(std::string name, std::string initial = {})
        : CRegValue(std::move(name)), m_text(std::move(initial)) {}

    HRESULT ReadFromRegistry(Root root, const std::string& path) override;
    HRESULT WriteToRegistry(Root root, const std::string& path) override;
    HRESULT ReadFromIni(const std::string& section, const std::string& file) override;
    HRESULT WriteToIni(const std::string& section, const std::string& file) override;
    HRESULT GetVariant(VARIANT* target) override;
    HRESULT PutVariant(const VARIANT& source) override;

    const std::string& Text() const { return m_text; }

protected:
    std::string m_text;
};

/// A text kept in numbered binary pieces, for texts of any length.
class CRegTextValue final : public CRegStringValue {
public:
    using CRegStringValue::CRegStringValue;
    HRESULT ReadFromRegistry(Root root, const std::string& path) override;
    HRESULT WriteToRegistry(Root root, const std::string& path) override;
    bool StoresAs(std::string_view stored) const override { return IsPieceOf(stored, Name()); }
};

/// A password: pieces of the text with every byte but the final NUL inverted. In an INI file it is
/// protected for the current user instead.
class CRegInvertedStringValue final : public CRegStringValue {
public:
    using CRegStringValue::CRegStringValue;
    HRESULT ReadFromRegistry(Root root, const std::string& path) override;
    HRESULT WriteToRegistry(Root root, const std::string& path) override;
    HRESULT ReadFromIni(const std::string& section, const std::string& file) override;
    HRESULT WriteToIni(const std::string& section, const std::string& file) override;
    bool StoresAs(std::string_view stored) const override { return IsPieceOf(stored, Name()); }
};

class CRegBinaryValue final : public CRegValue {
public:
    explicit CRegBinaryValue(std::string name) : CRegValue(std::move(name)) {}

    HRESULT ReadFromRegistry(Root root, const std::string& path) override;
    HRESULT WriteToRegistry(Root root, const std::string& path) override;
    HRESULT ReadFromIni(const std::string& section, const std::string& file) override;
    HRESULT WriteToIni(const std::string& section, const std::string& file) override;
    HRESULT GetVariant(VARIANT* target) override;
    HRESULT PutVariant(const VARIANT& source) override;
    bool StoresAs(std::string_view stored) const override { return IsPieceOf(stored, Name()); }

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

/// Text of the system ANSI code page to and from a BSTR; a null BSTR is the empty text.
std::string AnsiFromBstr(BSTR text);
BSTR BstrFromAnsi(const std::string& text);

}  // namespace jobstore
