#include "Values.h"

#include <wincrypt.h>

#include <cstdio>
#include <cstring>

#include "WinRegistry.h"
#include "jobstore/StoredValue.h"

namespace jobstore {
namespace {

KeyLocation At(Root root, const std::string& path) {
    return KeyLocation{StoreRegistry(), root, path};
}

HRESULT ProfileWriteResult(BOOL written) {
    if (written) return S_OK;
    const DWORD error = ::GetLastError();
    return error ? HResultOf(error) : E_FAIL;
}

HRESULT WriteProfileText(const std::string& section, const std::string& key,
                         const std::string& text, const std::string& file) {
    return ProfileWriteResult(
        ::WritePrivateProfileStringA(section.c_str(), key.c_str(), text.c_str(), file.c_str()));
}

std::string ReadProfileText(const std::string& section, const std::string& key,
                            const std::string& file, DWORD capacity) {
    std::string text(capacity, '\0');
    const DWORD length = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), "", text.data(),
                                                    capacity, file.c_str());
    text.resize(length);
    return text;
}

// Bytes in the INI form: the count under name_SIZE, and two upper-case hex digits and a blank each.
HRESULT WriteProfileBytes(const std::string& section, const std::string& name,
                          const std::vector<std::uint8_t>& bytes, const std::string& file) {
    if (HRESULT hr = WriteProfileText(section, name + "_SIZE", std::to_string(bytes.size()), file);
        FAILED(hr))
        return hr;
    std::string text;
    text.reserve(bytes.size() * 3);
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (auto byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
        text += ' ';
    }
    return WriteProfileText(section, name, text, file);
}

HRESULT ReadProfileBytes(const std::string& section, const std::string& name,
                         const std::string& file, std::vector<std::uint8_t>& bytes) {
    const UINT size =
        ::GetPrivateProfileIntA(section.c_str(), (name + "_SIZE").c_str(), 0, file.c_str());
    const std::string text = ReadProfileText(section, name, file, size * 3 + 16);
    std::vector<std::uint8_t> parsed;
    parsed.reserve(size);
    for (std::size_t at = 0; at < text.size();) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at >= text.size()) break;
        unsigned value = 0;
        int used = 0;
        if (std::sscanf(text.c_str() + at, "%2x%n", &value, &used) != 1) return kBadIniValue;
        parsed.push_back(static_cast<std::uint8_t>(value));
        at += static_cast<std::size_t>(used);
    }
    if (parsed.size() != size) return kBadIniValue;
    bytes = std::move(parsed);
    return S_OK;
}

}  // namespace

std::string AnsiFromBstr(BSTR text) {
    if (!text) return {};
    const int wideLength = static_cast<int>(::SysStringLen(text));
    if (wideLength == 0) return {};
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, wideLength, ansi.data(), length, nullptr, nullptr);
    return ansi;
}

BSTR BstrFromAnsi(const std::string& text) {
    const int length =
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    BSTR result = ::SysAllocStringLen(nullptr, static_cast<UINT>(length));
    if (result && length > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), result,
                              length);
    return result;
}

// Numbers.

HRESULT CRegNumberValue::ReadFromRegistry(Root root, const std::string& path) {
    return HResultOf(ReadNumber(At(root, path), Name(), m_value));
}

HRESULT CRegNumberValue::WriteToRegistry(Root root, const std::string& path) {
    return HResultOf(WriteNumber(At(root, path), Name(), m_value));
}

HRESULT CRegNumberValue::ReadFromIni(const std::string& section, const std::string& file) {
    m_value = static_cast<std::int32_t>(
        ::GetPrivateProfileIntA(section.c_str(), Name().c_str(), m_value, file.c_str()));
    return S_OK;
}

HRESULT CRegNumberValue::WriteToIni(const std::string& section, const std::string& file) {
    return WriteProfileText(section, Name(), std::to_string(m_value), file);
}

HRESULT CRegNumberValue::GetVariant(VARIANT* target) {
    if (!target) return E_INVALIDARG;
    target->vt = m_declared;
    if (m_declared == VT_I2) {
        target->iVal = static_cast<SHORT>(m_value & 0xFFFF);
    } else {
        target->lVal = m_value;
    }
    return S_OK;
}

HRESULT CRegNumberValue::PutVariant(const VARIANT& source) {
    switch (source.vt) {
    case VT_I2:
        m_value = source.iVal;
        return S_OK;
    case VT_BOOL:
        m_value = source.boolVal;
        return S_OK;
    case VT_I4:
        m_value = source.lVal;
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

// Strings.

HRESULT CRegStringValue::ReadFromRegistry(Root root, const std::string& path) {
    return HResultOf(ReadString(At(root, path), Name(), m_text));
}

HRESULT CRegStringValue::WriteToRegistry(Root root, const std::string& path) {
    return HResultOf(WriteString(At(root, path), Name(), m_text));
}

HRESULT CRegStringValue::ReadFromIni(const std::string& section, const std::string& file) {
    m_text = ReadProfileText(section, Name(), file, 2048);
    return S_OK;
}

HRESULT CRegStringValue::WriteToIni(const std::string& section, const std::string& file) {
    return WriteProfileText(section, Name(), m_text, file);
}

HRESULT CRegStringValue::GetVariant(VARIANT* target) {
    if (!target) return E_OUTOFMEMORY;
    BSTR text = BstrFromAnsi(m_text);
    if (!text) return E_OUTOFMEMORY;
    target->vt = VT_BSTR;
    target->bstrVal = text;
    return S_OK;
}

HRESULT CRegStringValue::PutVariant(const VARIANT& source) {
    if (source.vt != VT_BSTR) return E_OUTOFMEMORY;
    m_text = AnsiFromBstr(source.bstrVal);
    return S_OK;
}

// Texts and passwords in pieces.

HRESULT CRegTextValue::ReadFromRegistry(Root root, const std::string& path) {
    std::vector<std::uint8_t> stored;
    if (Status status = ReadChunkedBinary(At(root, path), Name(), stored)) return HResultOf(status);
    m_text = DecodeText(stored, false);
    return S_OK;
}

HRESULT CRegTextValue::WriteToRegistry(Root root, const std::string& path) {
    return HResultOf(WriteChunkedBinary(At(root, path), Name(), EncodeText(m_text, false)));
}

HRESULT CRegInvertedStringValue::ReadFromRegistry(Root root, const std::string& path) {
    std::vector<std::uint8_t> stored;
    if (Status status = ReadChunkedBinary(At(root, path), Name(), stored)) return HResultOf(status);
    m_text = DecodeText(stored, true);
    return S_OK;
}

HRESULT CRegInvertedStringValue::WriteToRegistry(Root root, const std::string& path) {
    return HResultOf(WriteChunkedBinary(At(root, path), Name(), EncodeText(m_text, true)));
}

HRESULT CRegInvertedStringValue::WriteToIni(const std::string& section, const std::string& file) {
    DATA_BLOB plain{static_cast<DWORD>(m_text.size()), reinterpret_cast<BYTE*>(m_text.data())};
    DATA_BLOB sealed{};
    if (!::CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN,
                            &sealed))
        return ProfileWriteResult(FALSE);
    std::vector<std::uint8_t> bytes(sealed.pbData, sealed.pbData + sealed.cbData);
    ::LocalFree(sealed.pbData);
    return WriteProfileBytes(section, Name(), bytes, file);
}

HRESULT CRegInvertedStringValue::ReadFromIni(const std::string& section, const std::string& file) {
    std::vector<std::uint8_t> bytes;
    if (HRESULT hr = ReadProfileBytes(section, Name(), file, bytes); FAILED(hr)) return hr;
    if (bytes.empty()) {
        m_text.clear();
        return S_OK;
    }
    DATA_BLOB sealed{static_cast<DWORD>(bytes.size()), bytes.data()};
    DATA_BLOB plain{};
    if (!::CryptUnprotectData(&sealed, nullptr, nullptr, nullptr, nullptr,
                              CRYPTPROTECT_UI_FORBIDDEN, &plain))
        return kBadIniValue;
    m_text.assign(reinterpret_cast<const char*>(plain.pbData), plain.cbData);
    ::SecureZeroMemory(plain.pbData, plain.cbData);
    ::LocalFree(plain.pbData);
    return S_OK;
}

// Byte arrays.

HRESULT CRegBinaryValue::ReadFromRegistry(Root root, const std::string& path) {
    return HResultOf(ReadChunkedBinary(At(root, path), Name(), m_bytes));
}

HRESULT CRegBinaryValue::WriteToRegistry(Root root, const std::string& path) {
    return HResultOf(WriteChunkedBinary(At(root, path), Name(), m_bytes));
}

HRESULT CRegBinaryValue::ReadFromIni(const std::string& section, const std::string& file) {
    return ReadProfileBytes(section, Name(), file, m_bytes);
}

HRESULT CRegBinaryValue::WriteToIni(const std::string& section, const std::string& file) {
    return WriteProfileBytes(section, Name(), m_bytes, file);
}

HRESULT CRegBinaryValue::GetVariant(VARIANT* target) {
    if (!target || target->vt != VT_EMPTY) return E_INVALIDARG;
    if (m_bytes.empty()) return S_OK;
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(m_bytes.size()));
    if (!array) return E_OUTOFMEMORY;
    void* data = nullptr;
    if (FAILED(::SafeArrayAccessData(array, &data))) {
        ::SafeArrayDestroy(array);
        return E_OUTOFMEMORY;
    }
    std::memcpy(data, m_bytes.data(), m_bytes.size());
    ::SafeArrayUnaccessData(array);
    target->vt = VT_ARRAY | VT_I1;
    target->parray = array;
    return S_OK;
}

HRESULT CRegBinaryValue::PutVariant(const VARIANT& source) {
    // A by-reference array would hand over the address of its pointer as the array.
    if ((source.vt & VT_ARRAY) == 0 || (source.vt & 0x10) == 0 || (source.vt & VT_BYREF) != 0 ||
        !source.parray)
        return E_INVALIDARG;
    SAFEARRAY* array = source.parray;
    if (array->cDims == 0) return E_INVALIDARG;
    // The first dimension's count, but never more bytes than the array holds.
    std::size_t held = array->cbElements;
    for (USHORT i = 0; i < array->cDims; ++i) held *= array->rgsabound[i].cElements;
    const std::size_t count = std::min<std::size_t>(array->rgsabound[0].cElements, held);
    if (count == 0) {
        m_bytes.clear();
        return S_OK;
    }
    if (FAILED(::SafeArrayLock(array))) return E_INVALIDARG;
    const auto* data = static_cast<const std::uint8_t*>(array->pvData);
    m_bytes.assign(data, data + count);
    ::SafeArrayUnlock(array);
    return S_OK;
}

}  // namespace jobstore
