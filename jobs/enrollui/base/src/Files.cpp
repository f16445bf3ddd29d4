// Moving bytes between files, byte vectors and byte-array VARIANTs (one dimension, VT_I1).

#include <cstring>

#include "common/UniqueHandle.h"
#include "enrollui/base/Errors.h"
#include "enrollui/base/Services.h"

namespace enrollui {

namespace {

std::string FileErrorText(DWORD code) {
    std::string text = GetSystemMessageText(code);
    if (text.size() > 255) text.resize(255);
    return text;
}

/// Access to a SAFEARRAY's data for as long as the object lives.
class ArrayAccess {
public:
    explicit ArrayAccess(SAFEARRAY* array) : m_array(array) {
        m_result = ::SafeArrayAccessData(array, &m_data);
    }
    ~ArrayAccess() {
        if (m_array && SUCCEEDED(m_result)) ::SafeArrayUnaccessData(m_array);
    }
    ArrayAccess(const ArrayAccess&) = delete;
    ArrayAccess& operator=(const ArrayAccess&) = delete;
    HRESULT Result() const { return m_result; }
    void* Data() const { return m_data; }
    /// Gives up the access now; answers its HRESULT.
    HRESULT Release() {
        HRESULT hr = ::SafeArrayUnaccessData(m_array);
        m_array = nullptr;
        return hr;
    }

private:
    SAFEARRAY* m_array;
    void* m_data = nullptr;
    HRESULT m_result;
};

ULONG ElementCount(SAFEARRAY* array) {
    return array && array->cDims >= 1 ? array->rgsabound[0].cElements : 0;
}

SAFEARRAY* ArrayOf(const VARIANT& value) {
    if (!(value.vt & VT_ARRAY)) return nullptr;
    return (value.vt & VT_BYREF) ? (value.pparray ? *value.pparray : nullptr) : value.parray;
}

HRESULT FillNewArray(const void* bytes, std::size_t size, VARIANT& value) {
    SAFEARRAY* array = ::SafeArrayCreateVector(VT_I1, 0, static_cast<ULONG>(size));
    if (!array) return E_OUTOFMEMORY;
    if (size) {
        ArrayAccess access(array);
        if (FAILED(access.Result())) {
            ::SafeArrayDestroy(array);
            return access.Result();
        }
        std::memcpy(access.Data(), bytes, size);
        if (HRESULT hr = access.Release(); FAILED(hr)) {
            ::SafeArrayDestroy(array);
            return hr;
        }
    }
    value.vt = VT_ARRAY | VT_I1;
    value.parray = array;
    return S_OK;
}

}  // namespace

HRESULT SaveVariantToFile(const VARIANT& value, const std::string& path) {
    qx::UniqueKernelHandle file(::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw TextError{FileErrorText(::GetLastError())};
    SAFEARRAY* array = ArrayOf(value);
    if (!array) return E_INVALIDARG;
    ArrayAccess access(array);
    if (FAILED(access.Result())) return access.Result();
    const DWORD size = ElementCount(array);
    DWORD written = 0;
    if (size &&
        (!::WriteFile(file.Get(), access.Data(), size, &written, nullptr) || written != size))
        throw TextError{FileErrorText(::GetLastError())};
    return access.Release();
}

HRESULT LoadFileToVariant(const std::string& path, VARIANT& value) {
    qx::UniqueKernelHandle file(::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) throw TextError{FileErrorText(::GetLastError())};
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.Get(), &size)) {
        const DWORD code = ::GetLastError();
        // A failure that names no code still is one: the VARIANT stays untouched.
        return code ? HRESULT_FROM_WIN32(code) : E_FAIL;
    }
    if (size.QuadPart > 0x7FFFFFFF) return E_OUTOFMEMORY;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
    DWORD read = 0;
    if (!bytes.empty() &&
        (!::ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
         read != bytes.size()))
        throw TextError{FileErrorText(::GetLastError())};
    return FillNewArray(bytes.data(), bytes.size(), value);
}

HRESULT BytesToVariant(const std::vector<std::uint8_t>& bytes, VARIANT& value) {
    return FillNewArray(bytes.data(), bytes.size(), value);
}

std::vector<std::uint8_t> VariantBytes(const VARIANT& value) {
    SAFEARRAY* array = ArrayOf(value);
    if (!array) return {};
    ArrayAccess access(array);
    if (FAILED(access.Result())) return {};
    const auto* data = static_cast<const std::uint8_t*>(access.Data());
    const ULONG count = ElementCount(array);
    return std::vector<std::uint8_t>(data, data + count);
}

}  // namespace enrollui
